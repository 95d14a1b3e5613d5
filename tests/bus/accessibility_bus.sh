#!/usr/bin/env bash
# The program read through the accessibility bus a screen reader uses on Linux (AT-SPI): an X
# display of its own (the bus bridge does not run on the offscreen platform), the Russian keyboard
# layout, a D-Bus session with the accessibility bus in it, then read_bus.py.
#   accessibility_bus.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it took once it is ready.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
setxkbmap ru

# Debian's pyatspi is for Debian's Python, whatever python3 comes first on the path.
export SLOVAR_BUS_PROGRAM=$program
dbus-run-session -- bash -c '
    set -euo pipefail
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    /usr/bin/python3 "'"$here"'/read_bus.py" "$SLOVAR_BUS_PROGRAM"
'
