#!/usr/bin/env bash
# The core benchmark on Linux and under wine, back to back on the same machine: builds the
# Linux Release benchmark (scripts/bench.sh's build, build-release/) and the Windows one
# (scripts/build-windows.sh with the tests, build-windows/), runs them in the order Linux, wine,
# wine, Linux (two rounds each way) with --core-only --runs 3 --sizes 1600000 (or the arguments
# given), and prints each round's wine ÷ Linux table, every time also as a ratio to each side's
# own yardstick row of the same run. The load average is printed before and after.
#   ./scripts/bench-wine.sh [--runs N] [--sizes 1600000,...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=${SLOVAR_BUILD_DIR:-$root/build-release}
windows_build=${SLOVAR_WINDOWS_BUILD_DIR:-$root/build-windows}
arguments=("$@")
[ ${#arguments[@]} -gt 0 ] || arguments=(--runs 3 --sizes 1600000)

"$root/scripts/deps.sh" wine64 python3
SLOVAR_BUILD_DIR="$linux_build" SLOVAR_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release ${SLOVAR_CMAKE_ARGS:-}" \
    "$root/scripts/build.sh" >&2
SLOVAR_WINDOWS_BUILD_DIR="$windows_build" SLOVAR_WINDOWS_TESTS=1 "$root/scripts/build-windows.sh" >&2

wine=/usr/lib/wine/wine64
export WINEPREFIX="$windows_build/wine" WINEDEBUG=-all WINEARCH=win64
qt="$windows_build/qt6-mingw"
winepath=""
for d in "$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")" \
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"; do
    winepath+="Z:$(realpath "$d" | tr / '\\');"
done
export WINEPATH="$winepath" QT_PLUGIN_PATH="Z:$(tr / '\\' <<<"$qt/plugins")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
fi

out="$root/build-release/bench-wine"
mkdir -p "$out"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_linux() { "$linux_build/bench/slovar-bench" --core-only "${arguments[@]}" >"$out/$1.txt"; }
run_wine() { "$wine" "$windows_build/slovar-bench.exe" --core-only "${arguments[@]}" 2>/dev/null | tr -d '\r' >"$out/$1.txt"; }
run_linux linux-1
run_wine wine-1
run_wine wine-2
run_linux linux-2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$root/scripts/wine-vs-linux.py" "$out/linux-1.txt" "$out/wine-1.txt" "$out/wine-2.txt" "$out/linux-2.txt"
