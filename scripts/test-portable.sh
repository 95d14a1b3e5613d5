#!/usr/bin/env bash
# Builds the core tests with the portable file access and buffers, which other systems use in
# place of the POSIX and Linux ones, and runs them: that half is compiled on no machine we test.
# Only the core tests: the window's tests add nothing to it and take long to build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_PORTABLE_BUILD_DIR:-$root/build-portable}
tests=(test_words test_dictionary test_line_store test_placements test_matched_lines test_reader_formats test_reader_files
    test_reader_limits test_reader_threads test_read_progress)

cmake -S "$root" -B "$build" -G Ninja -DSLOVAR_PORTABLE_PLATFORM=ON -DSLOVAR_BUILD_BENCH=OFF
cmake --build "$build" --target "${tests[@]}"
pattern=$(IFS='|'; echo "${tests[*]}")
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -R "^(${pattern})\$"
