#!/usr/bin/env bash
# Starts the services the tests need, runs the whole CTest suite, stops the services.
set -euo pipefail
BUILD_DIR=${1:-build}
cd "$(dirname "$0")/.."

# A private CUPS scheduler with test queues (scripts/test-services.sh); stopped on every exit.
trap 'bash scripts/test-services.sh stop "$BUILD_DIR"' EXIT
bash scripts/test-services.sh start "$BUILD_DIR"
export KESTREL_TEST_SERVICES_ENV="$(cd "$BUILD_DIR" && pwd)/test-services.env"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j"$(nproc)"
