#!/usr/bin/env bash
# Runs the engine, host and command-line test programs of the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer, see `make test-sanitize`). Any report, a leak
# included, ends the program with a failure.
#
# usage: scripts/run-sanitize-tests.sh [SANITIZE_BUILD_DIR]
set -euo pipefail
BUILD_DIR=${1:-build-sanitize}
cd "$(dirname "$0")/.."
ROOT=$PWD
TESTS=(host_tests document_tests data_tests render_tests print_tests import_tests cli_tests)

trap 'bash scripts/test-services.sh stop "$BUILD_DIR"' EXIT
bash scripts/test-services.sh start "$BUILD_DIR"
export KESTREL_TEST_SERVICES_ENV="$(cd "$BUILD_DIR" && pwd)/test-services.env"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only leaks inside system libraries that keep one-time state until exit are suppressed.
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"

failed=()
for t in "${TESTS[@]}"; do
  binary="$BUILD_DIR/bin/$t"
  [ -x "$binary" ] || continue
  echo "== $t"
  if ! "$binary" --gtest_brief=1; then failed+=("$t"); fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "sanitizer run failed: ${failed[*]}" >&2
  exit 1
fi
echo "sanitizer run clean"
