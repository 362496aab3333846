#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The binary interface: the shared library exports exactly the functions
# that the header declares, which the Debian symbols file lists too,
# carries its major version in its SONAME, and
# every global symbol of the static archive is named fb_... (or lies in the
# library's namespace fb), so that a static link cannot clash with a
# user's names.
# Usage: check_symbols.sh BUILD_DIR HEADER
set -euo pipefail
lib=$1/framebuffer
header=$2
failed=0

declared=$(sed -n 's/^FB_API [^(]*[ *]\(fb_[a-z_0-9]*\)(.*/\1/p' "$header" | sort)
[ -n "$declared" ] || { echo "no FB_API declarations found in $header"; exit 1; }
exported=$(nm -D --defined-only "$lib/libframebuffer.so" | awk '{print $3}' | sort)
if [ "$declared" != "$exported" ]; then
  echo "FAIL exported set differs from the header (< header, > library):"
  diff <(echo "$declared") <(echo "$exported") || true
  failed=1
fi

# The Debian symbols file, which dpkg-gensymbols holds the package build to,
# lists the same set.
symbols_file=$(dirname "$0")/../../debian/libframebuffer1.symbols
listed=$(sed -n 's/^ \(fb_[a-z_0-9]*\)@Base .*/\1/p' "$symbols_file" | sort)
if [ "$declared" != "$listed" ]; then
  echo "FAIL debian/libframebuffer1.symbols differs from the header (< header, > symbols file):"
  diff <(echo "$declared") <(echo "$listed") || true
  failed=1
fi

soname=$(readelf -d "$lib/libframebuffer.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
major=$(sed -n 's/^project(framebuffer VERSION \([0-9]*\)\..*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
if [ "$soname" != "libframebuffer.so.$major" ]; then
  echo "FAIL SONAME is '$soname', not libframebuffer.so.$major"; failed=1
fi

# Defined global symbols, demangled; weak copies of the standard library's
# templates and a sanitizer's own markers are the compiler's, and so are
# clang's weak copies of fb's templates (named after their result type) and
# its helpers for exceptions.
stray=$(nm -g --defined-only "$lib/libframebuffer.a" | awk 'NF == 3 {print $2, $3}' |
  c++filt | grep -Ev '^. (fb_|fb::|__odr_asan\.fb_)' | grep -Ev '^[WVu] (std::|__gnu_cxx::|[^ (]+ fb::)' |
  grep -Ev '^[WV] (__clang_call_terminate|DW\.ref\.__gxx_personality_v0)$' || true)
if [ -n "$stray" ]; then
  echo "FAIL global symbols of the archive without the library's prefix:"; echo "$stray"; failed=1
fi
[ $failed = 0 ] && echo "symbols: exported $(echo "$exported" | wc -l) functions, as declared and listed;" \
  "SONAME $soname; archive names all fb_"
exit $failed
