#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only when one is missing.
set -euo pipefail

# fonts-dejavu-core: the stand-in font one test lays the window out with.
# qt6-base-private-dev: the switch that turns accessibility on in a test.
packages=(g++ cmake ninja-build qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev fonts-liberation2
    fonts-dejavu-core)
# The Russian word list and unmunch, which the ready-made dictionaries are made from.
packages+=(hunspell-ru hunspell-tools)
if [ "${SLOVAR_WITH_DISPLAY_TOOLS:-0}" = 1 ]; then
    packages+=(xvfb xauth)
    # The accessibility bus test: the bus and its Python reader, real key events in the Russian
    # layout.
    packages+=(at-spi2-core python3-pyatspi dbus-daemon dbus-bin xdotool x11-xkb-utils xkb-data)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
