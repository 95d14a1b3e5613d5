#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into a second build
# directory and runs them. Any report fails the run: UBSan stops at the first finding, ASan
# always does, and LeakSanitizer makes the test exit non-zero.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_SANITIZED_BUILD_DIR:-$root/build-sanitized}

# g++ brings libasan and libubsan with it.
"$root/scripts/deps.sh"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
# Debug keeps Q_ASSERT on; -O1 keeps the run time of the instrumented tests reasonable.
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DSLOVAR_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
# Instrumented, the reader's 20,000 random parses take about four minutes on two busy cores: more
# than QtTest's five minutes a function once other work shares them. CTest's own limit stays.
export QTEST_FUNCTION_TIMEOUT=590000
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
