#!/usr/bin/env bash
# Starts and stops the private print services the integration tests use:
#   - a CUPS scheduler with its own configuration, state and socket in a temporary folder
#     (the system's scheduler and /etc/cups are never touched);
#   - "kestrel-raw" (the default destination): a raw queue whose device is a small backend that
#     stores every job's bytes as a file in the sink folder, so tests can read them back;
#   - "kestrel-paused": the same kind of raw queue, stopped ("paused");
#   - "kestrel-fail": a raw queue whose backend fails every job, which the scheduler aborts;
#   - "kestrel-ipp": an IPP Everywhere queue in front of an ippeveprinter simulation that keeps
#     a copy of the PWG raster of every job it receives;
#   - "kestrel-label": a label printer simulation (203 dpi, 4x6 in default, custom sizes from
#     12.7 x 6.35 mm to 104 x 990 mm, no margins) that keeps its jobs' raster the same way;
#   - "kestrel-nodefault": the label printer behind the PPD CUPS generates for it unchanged but
#     for its filter, whose default page size names a size the PPD does not define;
#   - "kestrel-file": a file queue (device file:/dev/null), a virtual printer;
#   - a chat-completions server for the assistant (tests/services/chat_server.py) on loopback.
# The variables the tests need are written to BUILD_DIR/test-services.env.
#
# usage: scripts/test-services.sh start|stop [BUILD_DIR]
set -euo pipefail

ACTION=${1:-}
BUILD_DIR=${2:-build}
cd "$(dirname "$0")/.."
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
ENV_FILE="$BUILD_DIR/test-services.env"
STATE_FILE="$BUILD_DIR/test-services.state"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

stop_services() {
  if [ -f "$STATE_FILE" ]; then
    # shellcheck disable=SC1090
    . "$STATE_FILE"
    for pid in ${SERVICE_PIDS:-}; do
      kill "$pid" 2>/dev/null || true
    done
    for pid in ${SERVICE_PIDS:-}; do
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    done
    if [ -n "${SERVICE_RUN:-}" ] && [ -d "$SERVICE_RUN" ]; then rm -rf "$SERVICE_RUN"; fi
  fi
  rm -f "$STATE_FILE" "$ENV_FILE"
}

wait_for() {  # wait_for SECONDS COMMAND...
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "test services: timed out waiting for: $*" >&2
  return 1
}

start_services() {
  stop_services
  for tool in cupsd lpadmin lpstat ippeveprinter dbus-daemon python3; do
    command -v "$tool" >/dev/null || { echo "test services: $tool is missing (run scripts/deps.sh)" >&2; exit 1; }
  done
  RUN=$(mktemp -d /tmp/kestrel-cups.XXXXXX)
  chmod 0755 "$RUN"
  PIDS=""
  record_state() {
    printf 'SERVICE_RUN=%q\nSERVICE_PIDS=%q\n' "$RUN" "$PIDS" >"$STATE_FILE"
  }
  record_state
  trap 'echo "test services: start failed, stopping; logs:" >&2; tail -n 5 "$RUN"/log/*.log "$RUN"/log/*.out >&2 || true; stop_services' ERR

  mkdir -p "$RUN/etc/ppd" "$RUN/spool/tmp" "$RUN/cache" "$RUN/state" "$RUN/log" "$RUN/bin" \
    "$RUN/sink" "$RUN/ipp-spool" "$RUN/label-spool" "$RUN/ipp-kept" "$RUN/label-kept"
  # A private ServerBin: the stock programs plus our sink backend.
  for item in /usr/lib/cups/*; do ln -s "$item" "$RUN/bin/"; done
  rm "$RUN/bin/backend"; mkdir "$RUN/bin/backend"
  for item in /usr/lib/cups/backend/*; do ln -s "$item" "$RUN/bin/backend/"; done
  cat >"$RUN/bin/backend/kestrelsink" <<SINK
#!/bin/sh
# Stores each job's bytes as sink/job-ID.bin (written aside, then renamed when complete).
if [ \$# -eq 0 ]; then echo 'direct kestrelsink "Unknown" "Kestrel test sink"'; exit 0; fi
out="$RUN/sink/job-\$1.bin"
if [ -n "\$6" ]; then cat "\$6" >"\$out.part"; else cat >"\$out.part"; fi
mv "\$out.part" "\$out"
exit 0
SINK
  chmod 0755 "$RUN/bin/backend/kestrelsink"
  # A printer that takes the job and then fails: the scheduler aborts the job with the
  # backend's message (ErrorPolicy abort-job below).
  cat >"$RUN/bin/backend/kestrelfail" <<'FAIL'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct kestrelfail "Unknown" "Kestrel failing printer"'; exit 0; fi
if [ -n "$6" ]; then cat "$6" >/dev/null; else cat >/dev/null; fi
echo "ERROR: 打印头过热，作业已中止" >&2
exit 1
FAIL
  chmod 0755 "$RUN/bin/backend/kestrelfail"
  chown -R lp:lp "$RUN/spool" "$RUN/cache" "$RUN/state" "$RUN/log" "$RUN/sink" 2>/dev/null || true
  chmod 0777 "$RUN/sink"

  PORT=$(free_port)
  cat >"$RUN/etc/cups-files.conf" <<CONF
User lp
Group lp
ServerRoot $RUN/etc
RequestRoot $RUN/spool
TempDir $RUN/spool/tmp
CacheDir $RUN/cache
StateDir $RUN/state
ServerBin $RUN/bin
AccessLog $RUN/log/access_log
ErrorLog $RUN/log/error_log
PageLog $RUN/log/page_log
Printcap $RUN/printcap
FileDevice Yes
CreateSelfSignedCerts no
CONF
  cat >"$RUN/etc/cupsd.conf" <<CONF
Listen $RUN/cups.sock
Listen 127.0.0.1:$PORT
Browsing No
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
MaxLogSize 0
LogLevel warn
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

  dbus-daemon --session --address="unix:path=$RUN/dbus.sock" --nofork --nopidfile >"$RUN/log/dbus.log" 2>&1 &
  PIDS="$PIDS $!"; record_state
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$RUN/dbus.sock"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$RUN/dbus.sock"
  wait_for 5 test -S "$RUN/dbus.sock"

  cupsd -f -c "$RUN/etc/cupsd.conf" -s "$RUN/etc/cups-files.conf" >"$RUN/log/cupsd.out" 2>&1 &
  PIDS="$PIDS $!"; record_state
  export CUPS_SERVER="$RUN/cups.sock"
  export CUPS_SERVERROOT="$RUN/etc"
  wait_for 10 lpstat -r

  # ippeveprinter deletes a job's document once the job is processed: its print command keeps a
  # copy (written aside, then renamed) in the folder named by its first argument.
  cat >"$RUN/keep-raster" <<'KEEP'
#!/bin/sh
# usage: keep-raster FOLDER DOCUMENT
name=$(basename "$2")
cp "$2" "$1/$name.part" && mv "$1/$name.part" "$1/$name"
KEEP
  chmod 0755 "$RUN/keep-raster"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$RUN/keep-raster" "$RUN/ipp-kept" >"$RUN/keep-ipp"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$RUN/keep-raster" "$RUN/label-kept" >"$RUN/keep-label"
  chmod 0755 "$RUN/keep-ipp" "$RUN/keep-label"

  # A printer is ready once it answers Get-Printer-Attributes (whatever it reports).
  cat >"$RUN/ready.test" <<'TEST'
{
  OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  STATUS successful-ok
}
TEST
  IPP_PORT=$(free_port)
  ippeveprinter -k -r off -n localhost -p "$IPP_PORT" -d "$RUN/ipp-spool" -c "$RUN/keep-ipp" \
    -f image/pwg-raster -M Kestrel -m "Test Everywhere" kestrel-ipp-sim >"$RUN/log/ippeveprinter.log" 2>&1 &
  PIDS="$PIDS $!"; record_state
  wait_for 10 ipptool -q "ipp://localhost:$IPP_PORT/ipp/print" "$RUN/ready.test"

  # The label printer is described by its attributes; ippeveprinter cannot take -f/-M/-m then.
  cat >"$RUN/label.attrs" <<'ATTRS'
ATTR resolution printer-resolution-default 203dpi
ATTR resolution printer-resolution-supported 203dpi
ATTR resolution pwg-raster-document-resolution-supported 203dpi
ATTR keyword pwg-raster-document-type-supported black_1,sgray_8
ATTR keyword print-color-mode-default monochrome
ATTR keyword print-color-mode-supported monochrome
ATTR boolean color-supported false
ATTR keyword media-default oe_4x6-label_4x6in
ATTR keyword media-supported oe_4x6-label_4x6in,oe_2x1-label_2x1in,custom_min_12.7x6.35mm,custom_max_104x990mm
ATTR collection media-size-supported {MEMBER integer x-dimension 10160 MEMBER integer y-dimension 15240},{MEMBER integer x-dimension 5080 MEMBER integer y-dimension 2540},{MEMBER rangeOfInteger x-dimension 1270-10400 MEMBER rangeOfInteger y-dimension 635-99000}
ATTR collection media-col-default {MEMBER collection media-size {MEMBER integer x-dimension 10160 MEMBER integer y-dimension 15240} MEMBER integer media-left-margin 0 MEMBER integer media-right-margin 0 MEMBER integer media-top-margin 0 MEMBER integer media-bottom-margin 0}
ATTR integer media-left-margin-supported 0
ATTR integer media-right-margin-supported 0
ATTR integer media-top-margin-supported 0
ATTR integer media-bottom-margin-supported 0
ATTRS
  LABEL_PORT=$(free_port)
  ippeveprinter -k -r off -n localhost -p "$LABEL_PORT" -d "$RUN/label-spool" -c "$RUN/keep-label" \
    -a "$RUN/label.attrs" kestrel-label-sim >"$RUN/log/label-printer.log" 2>&1 &
  PIDS="$PIDS $!"; record_state
  wait_for 10 ipptool -q "ipp://localhost:$LABEL_PORT/ipp/print" "$RUN/ready.test"

  lpadmin -p kestrel-raw -E -v kestrelsink:/raw -D "Kestrel raw sink" -L "test bench"
  lpadmin -p kestrel-paused -E -v kestrelsink:/paused
  cupsdisable kestrel-paused
  lpadmin -p kestrel-fail -E -v kestrelfail:/fail
  lpadmin -p kestrel-file -E -v file:///dev/null
  lpadmin -p kestrel-ipp -E -v "ipp://localhost:$IPP_PORT/ipp/print" -m everywhere
  wait_for 30 sh -c "lpoptions -p kestrel-ipp | grep -q 'IPP Everywhere'"
  # The PPD generated for an attribute-described printer only takes URF: let PWG raster pass
  # through unchanged, and name its default page so the queue reports a default medium.
  lpadmin -p kestrel-label -E -v "ipp://localhost:$LABEL_PORT/ipp/print" -m everywhere
  wait_for 30 sh -c "lpoptions -p kestrel-label | grep -q 'IPP Everywhere'"
  sed -E -e 's|^\*cupsFilter2: "image/urf image/urf 100 -"|*cupsFilter2: "image/pwg-raster image/pwg-raster 100 -"|' \
    -e 's/^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension): 4x6$/*Default\1: 4x6.Borderless/' \
    "$RUN/etc/ppd/kestrel-label.ppd" >"$RUN/label.ppd"
  lpadmin -p kestrel-label -E -v "ipp://localhost:$LABEL_PORT/ipp/print" -P "$RUN/label.ppd" 2>/dev/null
  # The same printer with the PPD exactly as CUPS generates it for a printer that lists only
  # borderless sizes: "*DefaultPageSize: 4x6" names a size it does not define (only
  # "4x6.Borderless"), so the queue has no usable default medium. Only the filter line changes,
  # as above, so PWG raster passes through.
  lpadmin -p kestrel-nodefault -E -v "ipp://localhost:$LABEL_PORT/ipp/print" -m everywhere
  wait_for 30 sh -c "lpoptions -p kestrel-nodefault | grep -q 'IPP Everywhere'"
  sed -E 's|^\*cupsFilter2: "image/urf image/urf 100 -"|*cupsFilter2: "image/pwg-raster image/pwg-raster 100 -"|' \
    "$RUN/etc/ppd/kestrel-nodefault.ppd" >"$RUN/nodefault.ppd"
  grep -q '^\*DefaultPageSize: 4x6$' "$RUN/nodefault.ppd"
  lpadmin -p kestrel-nodefault -E -v "ipp://localhost:$LABEL_PORT/ipp/print" -P "$RUN/nodefault.ppd" 2>/dev/null
  lpadmin -d kestrel-raw

  # The model service: an OpenAI-compatible chat server on loopback with scripted answers.
  mkdir -p "$RUN/chat-scripts"
  CHAT_PORT=$(free_port)
  python3 tests/services/chat_server.py --port "$CHAT_PORT" --key sk-kestrel-test \
    --log "$RUN/chat-requests.jsonl" --scripts "$RUN/chat-scripts" >"$RUN/log/chat-server.out" 2>&1 &
  PIDS="$PIDS $!"; record_state
  wait_for 30 grep -q PORT "$RUN/log/chat-server.out"

  cat >"$ENV_FILE" <<ENV
CUPS_SERVER=$RUN/cups.sock
CUPS_SERVERROOT=$RUN/etc
KESTREL_TEST_CUPS_RUN=$RUN
KESTREL_TEST_RAW_QUEUE=kestrel-raw
KESTREL_TEST_RAW_SINK=$RUN/sink
KESTREL_TEST_PAUSED_QUEUE=kestrel-paused
KESTREL_TEST_FAIL_QUEUE=kestrel-fail
KESTREL_TEST_FILE_QUEUE=kestrel-file
KESTREL_TEST_IPP_QUEUE=kestrel-ipp
KESTREL_TEST_IPP_SPOOL=$RUN/ipp-kept
KESTREL_TEST_LABEL_QUEUE=kestrel-label
KESTREL_TEST_LABEL_SPOOL=$RUN/label-kept
KESTREL_TEST_NODEFAULT_QUEUE=kestrel-nodefault
KESTREL_TEST_CHAT_URL=http://127.0.0.1:$CHAT_PORT
KESTREL_TEST_CHAT_KEY=sk-kestrel-test
KESTREL_TEST_CHAT_LOG=$RUN/chat-requests.jsonl
KESTREL_TEST_CHAT_SCRIPTS=$RUN/chat-scripts
KESTREL_TEST_CHAT_SERVER=$PWD/tests/services/chat_server.py
ENV
  trap - ERR
  echo "test services: running in $RUN (environment in $ENV_FILE)"
}

case "$ACTION" in
  start) start_services ;;
  stop) stop_services ;;
  *) echo "usage: $0 start|stop [BUILD_DIR]" >&2; exit 2 ;;
esac
