#!/usr/bin/env bash
# Runs the window under `prlimit --as` at every limit from 250 MB to 3 GB in steps of 50 MB,
# through a load, a count that matches almost every line, «Найденные слова» (Ctrl+L) and a save,
# for two dictionaries: the ready-made «все формы.txt» (one of its size is generated where it was
# not built) and a generated list of 188 MB. Prints a line a run: the dictionary, the limit and
# how the run ended, then how many runs ended in each way. A run passes when every step ends in
# its result or in a box and the window closes; a crash, an abort or a hang fails it, and the
# script then exits with 1.
#
#   ./scripts/memory-sweep.sh [FROM_MB TO_MB STEP_MB [RUNS [DICTIONARIES]]]
#
# RUNS: runs at each limit (1 unless given); DICTIONARIES: `forms`, `list` or `forms,list` (the
# default). The 250–450 MB sweep of «все формы.txt», three runs a step, is
#   ./scripts/memory-sweep.sh 250 450 5 3 forms
# and the 188 MB list's is `./scripts/memory-sweep.sh 1000 1500 25 1 list`.
#
# The address space a window takes at its start grows with the processors it may run on (a
# thread and a heap arena each), so every run is held to SLOVAR_SWEEP_CPUS (the first two
# unless set; empty: all), as on the two-core machine the figures in the README come from.
#
# It takes about half an hour, so CI leaves it out and runs test_memory_limits instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build}
from=${1:-250}
to=${2:-3000}
step=${3:-50}
runs=${4:-1}
dictionaries=${5:-forms,list}
cpus=${SLOVAR_SWEEP_CPUS-0,1}
pin=()
if [ -n "$cpus" ] && command -v taskset > /dev/null; then
    pin=(taskset -c "$cpus")
fi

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
if [[ ,$dictionaries, == *,list,* ]]; then
    "$bench" --make 18300000 "$list" || exit 2
fi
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
declare -A endings=()
printf '%-12s %8s %4s  %s\n' "dictionary" "limit" "run" "how the run ended"
IFS=, read -r -a names <<< "$dictionaries"
for name in "${names[@]}"; do
    path=$forms
    [ "$name" = list ] && path=$list
    for ((mb = from; mb <= to; mb += step)); do
        for ((run = 1; run <= runs; run++)); do
            rm -f "$work/saved.txt"
            timeout 300 "${pin[@]}" prlimit --as=$((mb * 1024 * 1024)) "$child" sweep "$path" "$word" \
                "$work/saved.txt" > "$work/out" 2> "$work/err"
            rc=$?
            if ! said=$(outcome "$rc" "$work/out" "$work/err"); then
                failed=1
            fi
            printf '%-12s %5d MB %4d  %s\n' "$name" "$mb" "$run" "$said"
            # Tallied by how far it got: the limits and counts make the README's table.
            ending=$(sed -e 's/^started at [0-9]* MB; //' -e 's/loaded [0-9]* lines/loaded/' \
                -e 's/counted [0-9]*/counted/' -e 's/saved [0-9]* MB/saved/' <<< "$said")
            endings["$name: $ending"]=$((${endings["$name: $ending"]:-0} + 1))
        done
    done
done
echo
for ending in "${!endings[@]}"; do
    printf '%5d  %s\n' "${endings[$ending]}" "$ending"
done | sort -k2
exit $failed
