#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into their own build directory and runs each
# for a bounded time, starting from the committed seed corpora. A crash, a sanitizer report or a
# broken invariant fails the run; the input that caused it is kept under the build directory.
#   SLOVAR_FUZZ_SECONDS   time per target (default 60); 0 installs and builds only
#   SLOVAR_FUZZ_BUILD_DIR build directory (default build-fuzz/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${SLOVAR_FUZZ_SECONDS:-60}

# clang and libFuzzer's runtime; llvm-14 brings the symbolizer for readable reports.
"$root/scripts/deps.sh" clang-14 libclang-rt-14-dev llvm-14
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" --parallel "$(nproc)"
[ "$seconds" = 0 ] && exit 0

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

for target in reader counter; do
    # New inputs go to the build directory; the committed seeds are only read.
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target/"
    log="$build/fuzz_$target.log"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$artifacts")
    if [ -f "$root/fuzz/$target.dict" ]; then
        options+=(-dict="$root/fuzz/$target.dict")
    fi
    echo "fuzz_$target: running for $seconds s"
    if ! "$build/fuzz_$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz_$target FAILED; the input that did it is in $artifacts (full log: $log)" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: $runs inputs, no failure"
done
