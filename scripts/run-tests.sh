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
# For the sanitizer build (`make test`): any report, a leak included, ends the program with a
# failure. Only leaks inside system libraries that keep one-time state until exit are suppressed.
ROOT=$PWD
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j"$(nproc)"
