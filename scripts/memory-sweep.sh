#!/usr/bin/env bash
# Runs the window under `prlimit --as` at every limit from 250 MB to 3 GB in steps of 50 MB,
# through a load, a count that matches almost every line, «Найденные слова» (Ctrl+L) and a save,
# for two dictionaries: the ready-made «все формы.txt» (one of its size is generated where it was
# not built) and a generated list of 188 MB. Prints a line a run: the dictionary, the limit and
# how the run ended. A run passes when every step ends in its result or in a box and the window
# closes; a crash, an abort or a hang fails it, and the script then exits with 1.
#
#   ./scripts/memory-sweep.sh [FROM_MB TO_MB STEP_MB]
#
# It takes about half an hour, so CI leaves it out and runs test_memory_limits instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build}
from=${1:-250}
to=${2:-3000}
step=${3:-50}

"$root/scripts/build.sh" >&2 || exit 2
child=$build/tests/memory_limit_child
bench=$build/bench/slovar-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

forms="$build/share/slovar/dictionaries/Словари/все формы.txt"
if [ ! -f "$forms" ]; then
    forms=$work/forms.txt
    "$bench" --make 1255462 "$forms" || exit 2
fi
list=$work/list.txt
"$bench" --make 18300000 "$list" || exit 2
# Every Russian letter four times: almost every line can be made of it.
letters=абвгдеёжзийклмнопрстуфхцчшщъыьэюя
word=$letters$letters$letters$letters

# How one run ended, in a few words.
outcome() {
    local rc=$1 output=$2 errors=$3
    if [ "$rc" -eq 124 ]; then
        echo "HANG"
        return 1
    fi
    if [ "$rc" -ge 128 ]; then
        local why="signal $((rc - 128))"
        grep -q "terminate called" "$errors" && why="$why, std::terminate"
        echo "CRASH ($why)"
        return 1
    fi
    if [ "$rc" -ne 0 ] || ! grep -q "^closed: yes" "$output"; then
        echo "FAILED (exit $rc): $(tail -n 3 "$errors" | tr '\n' ' ')"
        return 1
    fi
    local said=() line
    local lines count found saved
    lines=$(sed -n 's/^lines: //p' "$output")
    count=$(sed -n 's/^count: //p' "$output")
    found=$(grep -c "^found: " "$output")
    saved=$(sed -n 's/^saved: //p' "$output")
    said+=("started at $(sed -n 's/^started at: //p' "$output")")
    [ "$lines" != 0 ] && said+=("loaded $lines lines")
    [ -n "$count" ] && said+=("counted $count")
    [ "$found" -gt 0 ] && said+=("listed")
    [ -n "$saved" ] && [ "$saved" != -1 ] && [ "$saved" != 0 ] && said+=("saved $((saved / 1000000)) MB")
    # A box by the step it ends and its reason.
    while IFS= read -r line; do
        said+=("$line")
    done < <(sed -n -e 's/^box: Не удалось прочитать файл «.*»: \(.*\)\.$/load: \1/p' \
        -e 's/^box: Не удалось сохранить файл «.*»: \(.*\)\.$/save: \1/p' \
        -e '/^box: Не удалось \(прочитать\|сохранить\) файл/!s/^box: \(.*\)/box «\1»/p' "$output")
    local IFS=';'
    echo "${said[*]}" | sed 's/;/; /g'
}

failed=0
printf '%-12s %8s  %s\n' "dictionary" "limit" "how the run ended"
for name in forms list; do
    path=$forms
    [ "$name" = list ] && path=$list
    for ((mb = from; mb <= to; mb += step)); do
        rm -f "$work/saved.txt"
        timeout 300 prlimit --as=$((mb * 1024 * 1024)) "$child" sweep "$path" "$word" "$work/saved.txt" \
            > "$work/out" 2> "$work/err"
        rc=$?
        if ! said=$(outcome "$rc" "$work/out" "$work/err"); then
            failed=1
        fi
        printf '%-12s %5d MB  %s\n' "$name" "$mb" "$said"
    done
done
exit $failed
