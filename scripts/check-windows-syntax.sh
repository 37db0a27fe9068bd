#!/usr/bin/env bash
# Compiles the print service's Qt-facing sources for Windows without building them: clang with
# the MinGW-w64 target, headers and C++ library (POSIX thread model), and this machine's Qt 6
# headers. No MinGW build of Qt is packaged for Debian, so nothing is linked; the check catches
# what would not compile on Windows (missing declarations, POSIX-only calls, type mismatches)
# in the print service and the Windows spooler. Needs clang++, qt6-base-dev and
# g++-mingw-w64-x86-64.
#
# usage: scripts/check-windows-syntax.sh [FILE...]   (default: src/host/print without CUPS)
set -euo pipefail
cd "$(dirname "$0")/.."
QT=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
CXXINC=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | sort -V | tail -n 1)
FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then
  mapfile -t FILES < <(ls src/host/print/*.cpp src/host/print/windows/*.cpp | grep -v '/cups_')
fi
printf '%s\n' "${FILES[@]}" | xargs -P 2 -I{} sh -c '
  clang++ --target=x86_64-w64-mingw32 -fsyntax-only -std=c++20 -Wall -Wextra \
    -Wno-ignored-attributes -DUNICODE -D_UNICODE -DNOMINMAX \
    -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII \
    -isystem "$1" -isystem "$1/x86_64-w64-mingw32" -isystem /usr/x86_64-w64-mingw32/include \
    -I"$2" -I"$2/QtCore" -I"$2/QtGui" -Isrc "{}" && echo "ok {}"' _ "$CXXINC" "$QT"
