#!/usr/bin/env bash
# Runs every libFuzzer target of the sanitizer build for SECONDS seconds each, starting from
# the committed seeds (fuzz/corpus/<reader>/, read only) and the dictionary if there is one.
# A crash, a timeout, a leak or an allocation past the memory limit fails the run; the input
# that did it is kept in BUILD_DIR/fuzz-findings/<reader>/ for a regression test.
#
# usage: scripts/fuzz.sh [SANITIZE_BUILD_DIR] [SECONDS]
set -euo pipefail
BUILD_DIR=${1:-build-sanitize}
SECONDS_EACH=${2:-20}
cd "$(dirname "$0")/.."
ROOT=$PWD
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"

failed=()
for binary in "$BUILD_DIR"/bin/fuzz_*; do
  [ -x "$binary" ] || { echo "no fuzz targets in $BUILD_DIR/bin" >&2; exit 1; }
  reader=$(basename "$binary")
  reader=${reader#fuzz_}
  work="$BUILD_DIR/fuzz-work/$reader"
  findings="$BUILD_DIR/fuzz-findings/$reader"
  mkdir -p "$work" "$findings"
  args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
        -max_len=262144 -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "fuzz/dict/$reader.dict" ] && args+=(-dict="fuzz/dict/$reader.dict")
  seeds=()
  [ -d "fuzz/corpus/$reader" ] && seeds+=("fuzz/corpus/$reader")
  echo "== $reader (${SECONDS_EACH}s)"
  if ! "$binary" "${args[@]}" "$work" "${seeds[@]}" > "$BUILD_DIR/fuzz-work/$reader.log" 2>&1; then
    tail -n 60 "$BUILD_DIR/fuzz-work/$reader.log"
    failed+=("$reader")
  else
    grep -E "^stat::number_of_executed_units" "$BUILD_DIR/fuzz-work/$reader.log" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $BUILD_DIR/fuzz-findings/)" >&2
  exit 1
fi
echo "fuzzing found nothing"
