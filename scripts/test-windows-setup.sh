#!/usr/bin/env bash
# Under wine (DISPLAY set, as scripts/test-windows.sh sets it), in a wine prefix of its own made
# afresh, as a new user's: checks the zip's names as an unzipper that follows the format reads
# them; installs the setup program silently
# and checks what it put in place; starts the program through its Start-menu shortcut, finds its
# window by its title, opens and cancels the open dialog and the save dialog of «Найденные слова»
# as a person does, closes it and checks that the run wrote nothing to the registry (the prefix's
# user.reg before and after, and no key HKCU\Software\QtProject at all); then puts a file of the user's in «Словари» and one in the
# installation folder, uninstalls silently and checks that the program's files, shortcut and
# uninstall entry are gone and the user's files are where they were.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_WINDOWS_BUILD_DIR:-$root/build-windows}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX="$build/wine-setup" WINEDEBUG=-all WINEARCH=win64
setup=$(ls "$build"/slovar-*-setup.exe)
zip=$(ls "$build"/slovar-*-windows-x64.zip)
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user_dir/AppData/Local/Programs/Slovar"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Словарь.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Slovar'
work="$build/setup-test"
rm -rf "$work"
mkdir -p "$work"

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
# The program's visible windows titled $1 (a regular expression), newest last.
windows_titled() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^slovar\.exe$' 2>/dev/null); do
        [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] && echo "$w"
    done
    return 0
}
# Windows' own file dialog, which wine shows without a title.
file_dialog() { [ -n "$(windows_titled '^$')" ]; }
no_file_dialog() { ! file_dialog; }
# Esc in the file dialog, brought to the front first, until it has closed.
cancel_file_dialog() {
    local dialog
    dialog=$(windows_titled '^$' | tail -n1)
    [ -z "$dialog" ] && return 0
    xdotool windowactivate "$dialog" 2>/dev/null || true
    sleep 0.3
    xdotool key Escape
    sleep 0.5
    no_file_dialog
}
found_words() { [ -n "$(windows_titled '^Найденные слова')" ]; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# Waits for the registry to be written out: wine keeps it in memory while a program runs.
registry_written() { "$wineserver" -w; }

start=$SECONDS
python3 "$root/scripts/check-zip.py" "$zip" "$(basename "$zip" -windows-x64.zip)"

[ -d "$WINEPREFIX" ] && "$wineserver" -w
rm -rf "$WINEPREFIX"
# Without .NET and the HTML engine, whose installers would ask on the screen.
WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1

"$wine" "$setup" /S
[ -f "$installed/slovar.exe" ] || fail "no slovar.exe in $installed"
[ -f "$installed/Словари/начальные формы.txt" ] || fail "no ready-made dictionaries in $installed/Словари"
[ -f "$shortcut" ] || fail "no Start-menu entry «Словарь»"
"$wine" reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry $key"
echo "setup under wine: installed into $installed"
registry_written
cp "$WINEPREFIX/user.reg" "$work/user-before.reg"

"$wine" start "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Словарь.lnk"
wait_for 60 xdotool search --name '^Словарь$' >/dev/null || fail "no window «Словарь» within a minute"
window=$(xdotool search --name '^Словарь$' | head -n1)
echo "setup under wine: the installed program shows its window «Словарь» ($window)"

# The two file dialogs, opened and cancelled: the controls where the window's design puts them.
sleep 1
click "$window" 276 252 # «Загрузить словарь из..»
wait_for 30 file_dialog || fail "no open dialog after «Загрузить словарь из..»"
wait_for 10 cancel_file_dialog || fail "the open dialog did not close"
click "$window" 276 90 # EdWVoc
xdotool type --delay 50 cat
click "$window" 276 42 # «Добавить слово»
click "$window" 92 90 # EdWord
xdotool type --delay 50 cat
click "$window" 92 126 # «Посчитать»
xdotool key --window "$window" ctrl+l
wait_for 30 found_words || fail "no «Найденные слова» after Ctrl+L"
found=$(windows_titled '^Найденные слова' | head -n1)
sleep 1
# «Сохранить…», the second button at the window's bottom left.
click "$found" 128 $(($(xdotool getwindowgeometry "$found" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p') - 23))
wait_for 30 file_dialog || fail "no save dialog after «Сохранить…»"
wait_for 10 cancel_file_dialog || fail "the save dialog did not close"

# Closed as Windows closes a program, by a message to its window.
"$wine" taskkill /im slovar.exe >/dev/null 2>&1
wait_for 30 bash -c "! pgrep -f '[P]rograms.Slovar.slovar.exe' >/dev/null" || fail "the program did not close"
registry_written
cp "$WINEPREFIX/user.reg" "$work/user-after.reg"
python3 "$root/scripts/compare-user-reg.py" "$work/user-before.reg" "$work/user-after.reg" \
    slovar словари "$(id -un)\\\\AppData\\\\Local\\\\Programs" ||
    fail "the program wrote to the registry (see $work/user-*.reg)"
! grep -q '^\[Software\\\\QtProject' "$work/user-after.reg" || fail "a key HKCU\Software\QtProject after a run"
echo "setup under wine: both file dialogs opened and cancelled, nothing written to the registry"

# What the user keeps there stays: a list saved in «Словари», a file in the program's folder.
echo "список" >"$installed/Словари/мой список.txt"
echo "заметки" >"$installed/заметки.txt"
"$wine" "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself: wait for its files to go.
wait_for 60 test ! -e "$installed/slovar.exe" || fail "$installed/slovar.exe is still there after uninstalling"
wait_for 60 test ! -e "$installed/uninstall.exe" || fail "the uninstaller is still there after uninstalling"
[ "$(cat "$installed/Словари/мой список.txt" 2>/dev/null)" = "список" ] ||
    fail "the user's list in «Словари» did not survive the uninstall"
[ "$(cat "$installed/заметки.txt" 2>/dev/null)" = "заметки" ] ||
    fail "the user's file in the installation folder did not survive the uninstall"
left=$(cd "$installed" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./Словари ./Словари/мой список.txt ./заметки.txt " ] ||
    fail "after uninstalling $installed holds more than the user's files: $left"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there after uninstalling"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
echo "setup under wine: uninstalled, the user's files kept"

# Without the user's files the folder goes as a whole.
rm -rf "$installed"
"$wine" "$setup" /S
"$wine" "$installed/uninstall.exe" /S
wait_for 60 test ! -e "$installed" || fail "$installed is still there after uninstalling: $(ls -R "$installed")"
registry_written
echo "setup under wine: installed, started, found and uninstalled in $((SECONDS - start)) s"
