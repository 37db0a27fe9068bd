#!/usr/bin/env bash
# Installs every Debian package Kestrel needs to build, test and run.
# Idempotent: packages already present are skipped without touching the network.
#   scripts/deps.sh            everything `make run` and `make test` need
#   scripts/deps.sh --windows  only what `make test-windows` needs (the MinGW-w64 cross compiler,
#                              Wine, the private print services and Ghostscript to read a page
#                              back), so `make test` never pays for Wine
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format git
  # the sanitizer and fuzzing build (clang with AddressSanitizer, UBSan and libFuzzer)
  clang libclang-rt-14-dev libfuzzer-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  libgl-dev
  # libraries
  nlohmann-json3-dev zlib1g-dev libdeflate-dev
  # barcode encoding (zint) and decoding (ZXing-C++, also used by import)
  libzint-dev libzxing-dev
  # spreadsheets: xlsx read (zip + XML), xls read, CSV encoding detection, xlsx write
  libzip-dev libpugixml-dev libfreexl-dev libgsf-1-dev libuchardet-dev libxlsxwriter-dev
  # PDF import (MuPDF, static; its third-party libraries are linked explicitly); qpdf makes the
  # encrypted test file
  libmupdf-dev libmujs-dev libopenjp2-7-dev libjbig2dec0-dev libgumbo-dev libharfbuzz-dev
  libfreetype-dev libjpeg-dev qpdf
  # text recognition for photo import (Tesseract with Chinese and English trained data)
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng
  # printing: libcups for the print service; a private scheduler, IPP tools and a bus for tests
  libcups2-dev cups-daemon cups-client cups-ipp-utils dbus-daemon python3
  # the model service: libcurl (OpenSSL); the key in the credential store through QtKeychain,
  # with a Secret Service (gnome-keyring on a private bus) for the tests
  libcurl4-openssl-dev qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # reading exported PDFs back in tests (pdfinfo, pdfimages, pdftoppm, pdftotext, pdffonts)
  poppler-utils
  # fonts the labels name
  fonts-noto-cjk fonts-liberation2 fontconfig
  # Qt's own dialogs in Chinese
  qt6-translations-l10n
  # desktop integration checks
  desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
  # windowed runs under a virtual display
  xvfb xauth
)

# The Windows spooler check (scripts/test-windows.sh): cross compiler, the 64-bit Wine loader
# (its spooler prints through libcups), the scheduler and simulated printers of
# scripts/test-services.sh, and Ghostscript for the PostScript Wine's driver produces.
WINDOWS_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64 wine64 libcups2
  cups-daemon cups-client cups-ipp-utils dbus-daemon python3 ghostscript
)
if [ "${1:-}" = "--windows" ]; then
  PACKAGES=("${WINDOWS_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
