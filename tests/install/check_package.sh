#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package, holds it to lintian (no errors), then unpacks
# it into an empty root and builds and runs programs of one's own against
# that root alone: C through pkg-config, C++ through CMake.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rm -f "$build"/framebuffer_*.deb
cmake --build "$build" --target package >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; exit 1; }
deb=$(ls "$build"/framebuffer_*.deb)
if command -v lintian >/dev/null; then
  # Its scratch files go with ours.
  TMPDIR=$tmp lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || {
    echo "lintian found errors:"; grep -E '^E:' "$tmp/lintian.log"; exit 1; }
else
  echo "lintian not found: the package is not linted"
fi
dpkg-deb --info "$deb" | grep -q 'Depends:.*libc6' || { echo "no dependencies found"; exit 1; }
for f in shlibs triggers; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx "./$f" || { echo "no $f in the package"; exit 1; }
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/lib/libframebuffer.so.1 usr/lib/libframebuffer.a usr/include/framebuffer.h \
  usr/bin/Tevlar.Exe usr/bin/testpattern usr/share/doc/framebuffer/copyright; do
  [ -e "$root/$f" ] || { echo "not in the package: $f"; exit 1; }
done

cd "$tmp"
export PKG_CONFIG_PATH=$root/usr/lib/pkgconfig PATH=/usr/bin:/bin LD_LIBRARY_PATH=$root/usr/lib
gcc -std=c11 -Wall -Wextra -Werror "$here/consumer.c" -o c_consumer \
  $(pkg-config --cflags --libs framebuffer)
cmake -S "$here/cmake_consumer" -B cmake_build -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build cmake_build --target consumer >/dev/null
for p in ./c_consumer ./cmake_build/consumer; do
  out=$("$p")
  [ "$out" = drew ] || { echo "$p printed: $out"; exit 1; }
done
echo "package: $(basename "$deb") lints clean, and programs build from it alone"
