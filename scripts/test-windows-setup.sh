#!/usr/bin/env bash
# Under wine (WINEPREFIX and DISPLAY set, as scripts/test-windows.sh sets them): installs the
# setup program silently, checks what it put in place, starts the program through its Start-menu
# shortcut and finds its window by its title, then uninstalls silently and checks that the
# program's folder, shortcut and uninstall entry are gone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_WINDOWS_BUILD_DIR:-$root/build-windows}
wine=/usr/lib/wine/wine64
setup=$(ls "$build"/slovar-*-setup.exe)
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user_dir/AppData/Local/Programs/Slovar"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Словарь.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Slovar'

fail() {
    echo "setup under wine: $*" >&2
    exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

start=$SECONDS
"$wine" "$setup" /S
[ -f "$installed/slovar.exe" ] || fail "no slovar.exe in $installed"
[ -f "$installed/Словари/начальные формы.txt" ] || fail "no ready-made dictionaries in $installed/Словари"
[ -f "$shortcut" ] || fail "no Start-menu entry «Словарь»"
"$wine" reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry $key"
echo "setup under wine: installed into $installed"

"$wine" start "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Словарь.lnk"
wait_for 60 xdotool search --name '^Словарь$' >/dev/null || fail "no window «Словарь» within a minute"
window=$(xdotool search --name '^Словарь$' | head -n1)
echo "setup under wine: the installed program shows its window «Словарь» ($window)"
# Closed as Windows closes a program, by a message to its window.
"$wine" taskkill /im slovar.exe >/dev/null 2>&1
wait_for 30 bash -c "! pgrep -f '[P]rograms.Slovar.slovar.exe' >/dev/null" || fail "the program did not close"

"$wine" "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself: wait for the folder to go.
wait_for 60 test ! -e "$installed" || fail "$installed is still there after uninstalling"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there after uninstalling"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
echo "setup under wine: installed, started, found and uninstalled in $((SECONDS - start)) s"
