#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the manual pages: each renders with no warning (groff, and mandoc
# when it is there), has the sections a reader looks for, and carries the
# project's version; every function the header declares has a page whose
# SYNOPSIS gives its prototype exactly, and no page names a function the
# header lacks; the C examples of section 3 compile; the viewer's page lists
# exactly the keys the viewer handles; and, installed, every page shows
# in full through man -l.
# Usage: check_pages.sh SOURCE_DIR BUILD_DIR VERSION MANDIR [CC]
set -euo pipefail
src=$1
build=$2
version=$3
mandir_rel=$4
cc=${5:-cc}
man=$src/man
header=$src/framebuffer/include/framebuffer.h
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$man" # .so requests name their target from here, as from share/man

failed=0
fail() {
  echo "FAIL $*"
  failed=1
}

# Sections every page has, and those of each manual section.
common=("NAME" "SYNOPSIS" "DESCRIPTION" "SEE ALSO")
declare -A wanted=(
  [1]="EXIT STATUS|ENVIRONMENT|EXAMPLE"
  [3]="RETURN VALUE|EXAMPLE"
)

# The page as plain text, lines wide enough that no prototype wraps.
render() { groff -man -Tascii -P-cbou -rLL=200n "$1" 2>/dev/null; }
# The lines of section $2 in rendered text $1.
section() { awk -v want="$2" '/^[A-Z]/ { on = ($0 == want); next } on' "$1"; }
# A declaration with runs of blanks made one and none around ( ) , * ;
normalise() { tr -s ' \t\n' '   ' | sed -E 's/ *([(),*;]) */\1/g; s/^ //; s/ $//'; }
# The declarations in a rendered page's SYNOPSIS, one a line, normalised.
synopsis_declarations() {
  section "$1" SYNOPSIS | sed '/#include/d' | normalise | tr ';' '\n' | sed '/^$/d; s/$/;/'
}
# The target of a link page, one line ".so man3/x.3" alone; else nothing.
link_target() { [ "$(wc -l <"$1")" -le 1 ] && sed -n 's/^\.so \(man[0-9]\/[^ ]*\)$/\1/p' "$1" || true; }

have_mandoc=1
command -v mandoc >/dev/null || {
  have_mandoc=0
  echo "mandoc not found: groff alone checks the pages"
}

pages=(man1/*.1 man3/*.3)
[ -e "${pages[0]}" ] || { fail "no pages in $man"; exit 1; }
for page in "${pages[@]}"; do
  out=$(groff -man -ww -z "$page" 2>&1) || true
  [ -z "$out" ] || fail "$page: groff: $out"
  [ -n "$(groff -man -Tutf8 "$page" 2>/dev/null)" ] || fail "$page: groff -Tutf8 shows nothing"
  target=$(link_target "$page")
  if [ -n "$target" ]; then
    [ -f "$target" ] || fail "$page: links to $target, which is missing"
    continue # a link is checked through its target
  fi
  if [ $have_mandoc = 1 ]; then
    out=$(mandoc -Tlint "$page" 2>&1) || true
    [ -z "$out" ] || fail "$page: $out"
  fi
  if command -v lexgrog >/dev/null && ! lexgrog "$page" >/dev/null; then
    fail "$page: lexgrog finds no NAME line"
  fi
  grep -q "^\.TH [^ ]* [0-9] [0-9-]* \"framebuffer $version\"" "$page" ||
    fail "$page: .TH does not name framebuffer $version"
  render "$page" >"$tmp/text"
  n=${page##*.}
  IFS='|' read -r -a more <<<"${wanted[$n]}"
  # A function that returns a uint32_t has ERRORS: most such results are
  # errno values, and the pages of the rest say there what they have instead.
  section "$tmp/text" SYNOPSIS | grep '^ *uint32_t fb_' >/dev/null && more+=("ERRORS")
  for s in "${common[@]}" "${more[@]}"; do
    grep -qx "$s" "$tmp/text" || fail "$page: no $s section"
  done
done

# Every FB_API declaration in the header, one a line, normalised.
awk '/^FB_API/ { d = ""; on = 1 } on { d = d " " $0 } on && /;/ { print d; on = 0 }' "$header" |
  sed 's/FB_API//' | while read -r line; do normalise <<<"$line"; echo; done >"$tmp/declared"
[ -s "$tmp/declared" ] || fail "no FB_API declaration found in $header"

# What the pages give: every declaration in the SYNOPSIS of every page
# named after a function, one a line, normalised.
: >"$tmp/documented"
for page in man3/fb_*.3; do
  [ -n "$(link_target "$page")" ] && continue
  render "$page" >"$tmp/text"
  synopsis_declarations "$tmp/text" >>"$tmp/documented"
done

while read -r decl; do
  name=$(sed -E 's/^.*[ *](fb_[a-z_0-9]+)\(.*$/\1/' <<<"$decl")
  page=man3/$name.3
  [ -f "$page" ] || { fail "$name: no page $page"; continue; }
  target=$(link_target "$page")
  [ -n "$target" ] && page=$target
  render "$page" >"$tmp/text"
  section "$tmp/text" NAME | grep -w -- "$name" >/dev/null || fail "$name: $page does not name it in NAME"
  synopsis_declarations "$tmp/text" | grep -xF -- "$decl" >/dev/null ||
    fail "$name: $page SYNOPSIS lacks the header's $decl"
done <"$tmp/declared"
while read -r decl; do
  grep -qxF -- "$decl" "$tmp/declared" || fail "a page declares $decl, which the header does not"
done <"$tmp/documented"

# The C examples of section 3 compile against the header.
for page in man3/*.3; do
  [ -n "$(link_target "$page")" ] && continue
  render "$page" >"$tmp/text"
  section "$tmp/text" EXAMPLE | sed -n '/^ *#include/,$p' >"$tmp/example.c"
  [ -s "$tmp/example.c" ] || { fail "$page: EXAMPLE has no C program"; continue; }
  "$cc" -std=c89 -Wall -Wextra -pedantic -Werror -fsyntax-only -I"$(dirname "$header")" \
    -x c "$tmp/example.c" 2>"$tmp/cc.log" || fail "$page: EXAMPLE does not compile: $(cat "$tmp/cc.log")"
done

# The viewer's keys: "{SDLK_x," rows of its key table, as the page names them
# (one character upper case, longer names capitalised: Escape).
keys_in_source=$(cat "$src"/viewer/*/*.cpp | grep -o '{SDLK_[A-Za-z0-9_]*,' | sed 's/{SDLK_\(.*\),/\1/' |
  awk 'length($0) == 1 { print toupper($0); next }
       { print toupper(substr($0, 1, 1)) tolower(substr($0, 2)) }' | sort -u)
keys_on_page=$(awk '/^\.SH/ { on = ($0 == ".SH KEYS"); next }
  on && /^\.T[PQ]/ { tag = 1; next } on && tag && /^\.B / { sub(/^\.B /, ""); gsub(/\\%/, ""); print } { tag = 0 }' \
  man1/Tevlar.Exe.1 | sort -u)
[ -n "$keys_in_source" ] || fail "no key table ({SDLK_...,) found in $src/viewer/*/"
[ "$keys_in_source" = "$keys_on_page" ] ||
  fail "keys: the viewer handles [$(echo $keys_in_source)], Tevlar.Exe.1 lists [$(echo $keys_on_page)]"

# Installed: each page compressed under share/man (a link page as a link),
# shown whole by man -l from there.
cmake -DCMAKE_INSTALL_PREFIX="$tmp/prefix" -P "$build/man/cmake_install.cmake" >/dev/null
mandir=$tmp/prefix/$mandir_rel
for page in "${pages[@]}"; do
  [ -f "$mandir/$page.gz" ] || { fail "$page.gz is not installed in $mandir"; continue; }
  if [ -n "$(link_target "$page")" ] && [ ! -L "$mandir/$page.gz" ]; then
    fail "$page.gz is installed as a copy, not a link"
  fi
  if command -v man >/dev/null; then
    (cd "$mandir" && MANWIDTH=80 man -l "$page.gz" 2>"$tmp/man.log") >"$tmp/shown" || true
  else
    (cd "$mandir" && gzip -dc "$page.gz" | groff -man -Tutf8 2>"$tmp/man.log") >"$tmp/shown" || true
  fi
  [ -s "$tmp/man.log" ] && fail "$page installed: $(cat "$tmp/man.log")"
  for s in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -qx "$s" "$tmp/shown" || fail "$page installed: man -l shows no $s"
  done
done

[ $failed = 0 ] && echo "man pages: ${#pages[@]} pages, $(wc -l <"$tmp/declared") functions checked"
exit $failed
