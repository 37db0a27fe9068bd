#!/usr/bin/env bash
# Cross-builds the Windows spooler backend and its check program (tests/windows) with MinGW-w64
# and runs the program under Wine against the private CUPS scheduler of test-services.sh: it
# lists the queues, sends a raw ZPL job that must arrive byte-exact at the raw queue's printer,
# probes a printer and prints a driver page whose raster is then read back from what the printer
# received (tests/windows/check_driver_page.py).
#
# How Wine's spooler reaches our scheduler (Wine 8 as packaged in Debian 12): every process that
# loads winspool.drv opens libcups.so.2 and registers each CUPS destination as a printer of the
# same name, port "CUPS:<queue>", driver Wine's PostScript driver with the queue's PPD (or Wine's
# generic PPD for a raw queue); the CUPS default destination is the default printer. libcups finds
# the scheduler as any CUPS client does: CUPS_SERVER from the environment (Wine passes the Unix
# environment on), else client.conf, else /run/cups/cups.sock. So exporting the variables of
# test-services.env before starting Wine is all it takes; nothing under /etc/cups is touched.
# A document is spooled to a file and handed to CUPS (cupsPrintFile) at EndDocPrinter/EndDoc; a
# raw queue passes it to its printer unchanged. Known Wine limits: printer and job status bits
# are always 0, AbortPrinter is a no-op (the partial document prints when the handle closes),
# DocumentPropertiesW does not take custom paper sizes, and a job name that is not ASCII reaches
# CUPS with stray bytes after it.
#
# usage: scripts/test-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
BUILD_DIR=${1:-build-windows}
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/deps.sh --windows

WINE=$(command -v wine64 || true)
if [ -z "$WINE" ] && [ -x /usr/lib/wine/wine64 ]; then WINE=/usr/lib/wine/wine64; fi
[ -n "$WINE" ] || { echo "test-windows: wine64 not found" >&2; exit 1; }
WINESERVER=$(command -v wineserver || true)
if [ -z "$WINESERVER" ] && [ -x /usr/lib/wine/wineserver64 ]; then
  WINESERVER=/usr/lib/wine/wineserver64
fi

cmake -S tests/windows -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

WINEPREFIX=$(mktemp -d /tmp/kestrel-wine.XXXXXX)
WORK=$(mktemp -d /tmp/kestrel-windows-check.XXXXXX)
export WINEPREFIX
cleanup() {
  # Ends only this prefix's wineserver (and the Wine processes attached to it).
  if [ -n "$WINESERVER" ]; then "$WINESERVER" -k 2>/dev/null || true; fi
  bash "$ROOT/scripts/test-services.sh" stop "$BUILD_DIR" || true
  rm -rf "$WINEPREFIX" "$WORK"
}
trap cleanup EXIT

bash scripts/test-services.sh start "$BUILD_DIR"
set -a
# shellcheck disable=SC1091
. "$BUILD_DIR/test-services.env"
set +a

# Headless: no display, no Mono or Gecko installers, no Wine debug output.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 "$WINE" wineboot -i >"$WORK/wineboot.log" 2>&1 || {
  echo "test-windows: wineboot failed" >&2; tail -n 20 "$WORK/wineboot.log" >&2; exit 1; }

winpath() { printf 'Z:%s' "${1//\//\\}"; }
status=0
timeout 600 "$WINE" "$BUILD_DIR/spooler_check.exe" \
  --raw-queue="$KESTREL_TEST_RAW_QUEUE" --sink="$(winpath "$KESTREL_TEST_RAW_SINK")" \
  --driver-queue="$KESTREL_TEST_RAW_QUEUE" --work="$(winpath "$WORK")" \
  --expect="$KESTREL_TEST_RAW_QUEUE,$KESTREL_TEST_IPP_QUEUE,$KESTREL_TEST_LABEL_QUEUE,$KESTREL_TEST_PAUSED_QUEUE" \
  --default="$KESTREL_TEST_RAW_QUEUE" --described-queue="$KESTREL_TEST_IPP_QUEUE" || status=$?
# The documents' UTF-16 names reach the scheduler as the jobs' names (its page log names each
# job). Wine 8 appends stray bytes to a name that is not ASCII (its own UTF-8 conversion), so
# the name is checked as the start of what the scheduler recorded.
PAGE_LOG="$KESTREL_TEST_CUPS_RUN/log/page_log"
for title in "Kestrel 标签 raw" "Kestrel 驱动 page"; do
  # The scheduler logs a job when it has finished it, a moment after the printer got it.
  for _ in $(seq 300); do
    grep -aqF " localhost $title" "$PAGE_LOG" 2>/dev/null && break
    sleep 0.1
  done
  if grep -aqF " localhost $title" "$PAGE_LOG" 2>/dev/null; then
    echo "PASS the job name \"$title\" reaches the scheduler"
  else
    echo "FAIL the job name \"$title\" reaches the scheduler: $(cut -d' ' -f9- "$PAGE_LOG" 2>/dev/null | tr '\n' '|')"
    status=1
  fi
done
if [ -f "$WORK/driver-page.txt" ]; then
  python3 tests/windows/check_driver_page.py "$WORK/driver-page.txt" || status=1
else
  echo "FAIL the driver page's raster: no page to read back"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "test-windows: FAILED" >&2
  exit 1
fi
echo "test-windows: passed"
