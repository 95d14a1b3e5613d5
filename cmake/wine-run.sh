#!/usr/bin/env bash
# CTest's emulator for the Windows build: runs a test program under wine64 (prefix, DLL path and
# display from scripts/test-windows.sh) and prints what QtTest wrote, since under wine a Windows
# program's standard output does not reach a pipe. Its exit code is the program's.
set -uo pipefail
program=$1
shift
log=$(mktemp -p . "$(basename "$program" .exe).XXXXXX.txt")
/usr/lib/wine/wine64 "$program" "$@" -o "$(basename "$log"),txt"
status=$?
cat "$log"
rm -f "$log"
exit $status
