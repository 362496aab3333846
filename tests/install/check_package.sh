#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source and binary packages from a copy of the source
# tree, holds them to lintian --pedantic (no errors, no warnings), then
# unpacks the binary packages into an empty root and runs the packages'
# own test (debian/tests) against that root alone: the README's example
# built with pkg-config and CMake and shown by the packaged viewer. A
# program built against libframebuffer-dev must need nothing from the
# packages but libframebuffer1.
# Usage: check_package.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
project=$(sed -n 's/^project(framebuffer VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ "$version" = "$project" ] ||
  { echo "debian/changelog is at $version, the project at $project"; exit 1; }

# The tree as git knows it (what a clone has), so that no build folder or
# other leftover goes into the source package and the tree stays clean.
tree=$tmp/framebuffer-$version
mkdir "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    tar -C "$src" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$tree" -xf -
else
  tar -C "$src" --exclude='./build*' -cf - . | tar -C "$tree" -xf -
fi
(cd "$tree" && DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)} dpkg-buildpackage -us -uc) \
  >"$tmp/build.log" 2>&1 || { tail -40 "$tmp/build.log"; exit 1; }
changes=$tmp/framebuffer_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes

# Its scratch files go with ours.
TMPDIR=$tmp lintian --pedantic --info --fail-on error,warning "$changes" >"$tmp/lintian.log" 2>&1 || {
  echo "lintian found errors or warnings:"; grep -E '^[EW]:' "$tmp/lintian.log" || cat "$tmp/lintian.log"; exit 1; }
# What is left below warnings, for the log.
grep -E '^[IP]:' "$tmp/lintian.log" || true

root=$tmp/root
for p in libframebuffer1 libframebuffer-dev framebuffer-viewer python3-framebuffer; do
  dpkg-deb -x "$tmp/${p}_${version}_"*.deb "$root"
done
# Where dpkg-shlibdeps looks for the library's symbols file.
dpkg-deb -e "$tmp/libframebuffer1_${version}_"*.deb "$root/DEBIAN"

triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
export PATH=$root/usr/bin:/usr/bin:/bin PKG_CONFIG_PATH=$root/usr/lib/$triplet/pkgconfig \
  CMAKE_PREFIX_PATH=$root/usr LD_LIBRARY_PATH=$root/usr/lib/$triplet
mkdir "$tmp/autopkgtest"
(cd "$tree" && AUTOPKGTEST_TMP=$tmp/autopkgtest sh debian/tests/build-and-run)
mkdir "$tmp/autopkgtest-python"
(cd "$tree" && PYTHONPATH=$root/usr/lib/python3/dist-packages AUTOPKGTEST_TMP=$tmp/autopkgtest-python \
  sh debian/tests/python-module)

# What a program gains in dependencies by using the library, against a
# program that uses nothing.
cd "$tmp"
mkdir debian && touch debian/control
gcc "$here/consumer.c" $(pkg-config --cflags --libs framebuffer) -o consumer
echo 'int main(void) { return 0; }' | gcc -x c - -o plain
depends() { dpkg-shlibdeps -O -S"$root" "$1" 2>/dev/null | sed 's/^shlibs:Depends=//; s/ ([^)]*)//g' |
  tr ',' '\n' | tr -d ' ' | sort; }
added=$(comm -23 <(depends consumer) <(depends plain))
[ "$added" = libframebuffer1 ] ||
  { echo "a program built against libframebuffer-dev needs: $(depends consumer | xargs)"; exit 1; }
echo "packages: $(cd "$tmp" && ls ./*.deb | grep -v dbgsym | xargs -n1 basename | xargs) lint clean;" \
  "the README's example builds and shows from them alone, and needs libframebuffer1 alone"
