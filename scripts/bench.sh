#!/usr/bin/env bash
# Builds a Release build into build-release/ (or $SLOVAR_BUILD_DIR) and runs slovar-bench.
# Arguments go to slovar-bench, e.g. ./scripts/bench.sh --runs 3 --sizes 10000,1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build-release}

SLOVAR_BUILD_DIR="$build" SLOVAR_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release ${SLOVAR_CMAKE_ARGS:-}" \
    "$root/scripts/build.sh" >&2
exec "$build/bench/slovar-bench" "$@"
