#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compiles the installed header in each C and C++ dialect with gcc and clang,
# warnings as errors: once as it is, and once with a field's size changed,
# which its compile-time layout checks must refuse in every dialect.
# Usage: check_header.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
mkdir "$tmp/broken"
sed 's/uint8_t reserved\[2\];/uint8_t reserved[3];/' "$tmp/prefix/include/framebuffer.h" \
  >"$tmp/broken/framebuffer.h"
cmp -s "$tmp/prefix/include/framebuffer.h" "$tmp/broken/framebuffer.h" && {
  echo "could not break the layout"; exit 1; }

compilers=(gcc g++)
command -v clang >/dev/null && compilers+=(clang clang++) || echo "clang not found: gcc only"
failed=0
tried=0
for cc in "${compilers[@]}"; do
  case $cc in
    *++) lang=c++; dialects=(c++98 c++11 c++17 c++20) ;;
    *) lang=c; dialects=(c89 c99 c11 c17 gnu89 gnu99) ;;
  esac
  for std in "${dialects[@]}"; do
    flags=(-x "$lang" "-std=$std" -Wall -Wextra -pedantic-errors -Werror -c "$here/dialect.c")
    tried=$((tried + 1))
    if ! out=$("$cc" "${flags[@]}" -I"$tmp/prefix/include" -o "$tmp/ok.o" 2>&1); then
      echo "FAIL $cc -std=$std:"; echo "$out"; failed=1
    fi
    if "$cc" "${flags[@]}" -I"$tmp/broken" -o "$tmp/broken.o" >/dev/null 2>&1; then
      echo "FAIL $cc -std=$std: a wrong layout compiled"; failed=1
    fi
  done
done
[ $failed = 0 ] && echo "header: $tried compiler and dialect pairs, layout checked in each"
exit $failed
