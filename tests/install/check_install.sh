#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix, then builds and runs programs
# of one's own against it: C and C++ through pkg-config, C++ through CMake.
# Usage: check_install.sh BUILD_DIR [EXTRA_FLAGS...]
set -euo pipefail
build=$1
shift
extra=("$@")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
export PKG_CONFIG_PATH=$tmp/prefix/lib/pkgconfig
installed=(include/framebuffer.h lib/libframebuffer.a lib/libframebuffer.so.1 lib/libframebuffer.so
  lib/pkgconfig/framebuffer.pc
  lib/cmake/framebuffer/framebufferConfig.cmake bin/testpattern)
[ -e "$build/viewer/Tevlar.Exe" ] && installed+=(bin/Tevlar.Exe)
for f in "${installed[@]}"; do
  [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

# No viewer can be found from here, so the programs draw without one.
cd "$tmp"
export PATH=/usr/bin:/bin
gcc -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.c" -o c_consumer \
  $(pkg-config --cflags --libs framebuffer)
g++ -std=c++20 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.cpp" -o cxx_consumer \
  $(pkg-config --cflags --libs framebuffer)
# The archive alone, as a user who links statically gets it.
gcc -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.c" -o c_static_consumer \
  $(pkg-config --cflags framebuffer) $(pkg-config --variable=static_libs framebuffer)
if readelf -d c_static_consumer | grep -q 'NEEDED.*libframebuffer'; then
  echo "c_static_consumer needs the shared library"; exit 1
fi
readelf -d c_consumer | grep -q 'NEEDED.*\[libframebuffer\.so\.1\]' ||
  { echo "c_consumer does not use libframebuffer.so.1"; exit 1; }
cmake -S "$here/cmake_consumer" -B cmake_build -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  -DCMAKE_C_FLAGS="${extra[*]:-}" -DCMAKE_CXX_FLAGS="${extra[*]:-}" \
  -DCMAKE_EXE_LINKER_FLAGS="${extra[*]:-}" >/dev/null
cmake --build cmake_build >/dev/null
# The README's first C example, as a newcomer copies it.
sed -n '/^```c$/,/^```$/p' "$here/../../README.md" | sed '1d;/^```$/,$d' >demo.c
[ -s demo.c ] || { echo "no C example in the README"; exit 1; }
gcc -Wall -Wextra -Werror "${extra[@]}" demo.c $(pkg-config --cflags --libs framebuffer) -o demo
gcc -Wall -Wextra -Werror "${extra[@]}" demo.c $(pkg-config --cflags framebuffer) \
  $(pkg-config --variable=static_libs framebuffer) -o demo_static

export LD_LIBRARY_PATH=$tmp/prefix/lib
./demo </dev/null >/dev/null 2>demo.err || { echo "the README's example failed:"; cat demo.err; exit 1; }
[ -s demo.png ] || { echo "the README's example saved no demo.png"; exit 1; }
rm demo.png
./demo_static </dev/null >/dev/null 2>demo.err || { echo "the README's example, linked statically, failed:"; cat demo.err; exit 1; }
[ -s demo.png ] || { echo "the README's example, linked statically, saved no demo.png"; exit 1; }
for p in ./c_consumer ./cxx_consumer ./c_static_consumer ./cmake_build/consumer \
  ./cmake_build/static_consumer ./cmake_build/c_static_consumer; do
  out=$("$p")
  [ "$out" = drew ] || { echo "$p printed: $out"; exit 1; }
done
# The Python package, where Debian's python3 looks under the prefix: it finds
# the installed library by itself and draws.
python=/usr/bin/python3
if [ ${#extra[@]} -eq 0 ] && [ -x $python ]; then # a sanitized library cannot be loaded into Python
  [ -f "$tmp/prefix/lib/python3/dist-packages/framebuffer/__init__.py" ] ||
    { echo "not installed: lib/python3/dist-packages/framebuffer"; exit 1; }
  out=$(env -u LD_LIBRARY_PATH -u FRAMEBUFFER_LIB PYTHONPATH="$tmp/prefix/lib/python3/dist-packages" \
    $python -c '
import framebuffer
fb = framebuffer.open(need_viewer=False)
fb.color = 3
fb.box(0, 0, 9, 9)
fb.save_png("python.png")
print(framebuffer._lib.library_path(), fb.pixels[5, 5])
fb.close()') || { echo "the installed Python package failed"; exit 1; }
  [ "$out" = "$tmp/prefix/lib/libframebuffer.so.1 3" ] || { echo "the Python package printed: $out"; exit 1; }
  [ -s python.png ] || { echo "the Python package saved no python.png"; exit 1; }
fi
echo "install: C and C++ programs and the README's example built through pkg-config and CMake, the Python package"
