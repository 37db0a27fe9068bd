#!/usr/bin/env bash
# Installs Kestrel into a temporary prefix and checks what the desktop sees: a valid desktop
# entry, the icon in every size, and label files recognised as their own type.
# usage: desktop_integration_test.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT

cmake --install "$BUILD_DIR" --prefix "$PREFIX" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$PREFIX/bin/kestrel" ] || fail "kestrel not installed"
[ -x "$PREFIX/bin/kestrel-cli" ] || fail "kestrel-cli not installed"
desktop-file-validate "$PREFIX/share/applications/kestrel.desktop" || fail "desktop entry"
grep -q '^MimeType=application/x-kestrel-label+json;$' "$PREFIX/share/applications/kestrel.desktop" \
  || fail "desktop entry does not claim label files"
for size in 16 24 32 48 64 128 256; do
  [ -s "$PREFIX/share/icons/hicolor/${size}x${size}/apps/kestrel.png" ] || fail "icon ${size}"
done
[ -s "$PREFIX/share/icons/hicolor/scalable/apps/kestrel.svg" ] || fail "scalable icon"

update-mime-database "$PREFIX/share/mime"
echo '{"label": {"widthMm": 60, "heightMm": 40}, "elements": []}' > "$PREFIX/box.label.json"
type=$(XDG_DATA_DIRS="$PREFIX/share:/usr/share" XDG_DATA_HOME="$PREFIX/none" \
       xdg-mime query filetype "$PREFIX/box.label.json")
[ "$type" = "application/x-kestrel-label+json" ] || fail "file type is '$type'"
# Other JSON stays JSON.
echo '{}' > "$PREFIX/other.json"
type=$(XDG_DATA_DIRS="$PREFIX/share:/usr/share" XDG_DATA_HOME="$PREFIX/none" \
       xdg-mime query filetype "$PREFIX/other.json")
[ "$type" = "application/json" ] || fail "plain JSON became '$type'"
