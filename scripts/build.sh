#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $SLOVAR_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja ${SLOVAR_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
