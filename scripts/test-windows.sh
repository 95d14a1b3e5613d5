#!/usr/bin/env bash
# Cross-builds the program and its tests for Windows (scripts/build-windows.sh) and runs every
# test program under wine64 on a virtual X display with Qt's windows platform; then installs
# the setup program silently, starts the installed program, finds its window by its title
# and uninstalls it silently.
#   SLOVAR_WINDOWS_BUILD_DIR  build folder (default build-windows/)
#   SLOVAR_WINE_DISPLAY       an X display to use instead of a fresh Xvfb, e.g. :27
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_WINDOWS_BUILD_DIR:-$root/build-windows}
export SLOVAR_WINDOWS_BUILD_DIR=$build

"$root/scripts/deps.sh" wine64 xvfb xauth xdotool openbox
SLOVAR_WINDOWS_TESTS=1 "$root/scripts/build-windows.sh"

wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEARCH=win64
# Qt's DLLs and plugins from the unpacked Qt, the runtime DLLs from MinGW-w64, as wine sees them.
qt="$build/qt6-mingw"
runtime_dirs=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
winepath=""
for d in "${runtime_dirs[@]}"; do
    winepath+="Z:$(realpath "$d" | tr / '\\');"
done
export WINEPATH="$winepath" QT_PLUGIN_PATH="Z:$(tr / '\\' <<<"$qt/plugins")"

cleanup() {
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -n "${SLOVAR_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$SLOVAR_WINE_DISPLAY
else
    # A display number nobody uses, told by the server itself.
    number_file="$build/xvfb-display"
    rm -f "$number_file"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$number_file")"
    # A window manager, as on a desktop: windows are activated at once rather than after Qt's
    # waits for it run out.
    openbox >/dev/null 2>&1 &
    wm_pid=$!
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the wine prefix $WINEPREFIX"
    # Without .NET and the HTML engine, whose installers would ask on the screen.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
fi

start=$SECONDS
# Two at a time: the window tests share one display and wait for their windows to become
# active, so they take turns (CTest's display lock, cmake/SlovarTesting.cmake); the tests without
# a window, the reader's longest among them, run beside them.
ctest --test-dir "$build" --output-on-failure --parallel "${SLOVAR_WINE_TESTS_PARALLEL:-2}"
echo "Tests under wine: $((SECONDS - start)) s"

"$root/scripts/test-windows-setup.sh"
