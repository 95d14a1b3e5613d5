#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
program="$build/ui/slovar"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Built $program, but there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "Run it from a desktop session, or under Xvfb: xvfb-run $program" >&2
    exit 1
fi
exec "$program"
