#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_BUILD_DIR:-$root/build}

# Xvfb, for the tests that need X11 (the middle button's selection paste).
export SLOVAR_WITH_DISPLAY_TOOLS=1
"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
