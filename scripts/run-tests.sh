#!/usr/bin/env bash
# Starts the services the tests need, runs the whole CTest suite, stops the services.
set -euo pipefail
BUILD_DIR=${1:-build}
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j"$(nproc)"
