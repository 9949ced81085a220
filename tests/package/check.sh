#!/usr/bin/env bash
# Installs the built library into a scratch prefix and uses it from outside
# the source tree, as a new developer would: a client found with
# find_package(Kestrel), one built with pkg-config, and the installed tool.
# Nothing here sets LD_LIBRARY_PATH: the installed files must find each other.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" > /dev/null
libdir=$(dirname "$(find "$prefix" -name 'libkestrel.so' -print -quit)")

fail() { echo "FAIL: $*" >&2; exit 1; }

# Only the public API leaves the shared library.
internal='(kestrel::(cls|mod|detail::)|kestrel::[A-Za-z]*Binding|TagLib::)'
internals=$(nm -D --defined-only -C "$libdir/libkestrel.so" |
  grep -E "^[0-9a-f]+ [A-Za-z] ((typeinfo|typeinfo name|vtable|VTT) for )?$internal" || true)
[ -z "$internals" ] || fail "internal symbols exported: $(echo "$internals" | head -5)"
# Nor does any exported signature name an internal type (a parameter, a
# template argument) or a private implementation (ID3Tag::State).
named='kestrel::(cls|mod|detail::|engine::|id3v2::|PosixFile|ID3v1Record|[A-Za-z0-9]+::State\b)'
naming=$(nm -D --defined-only -C "$libdir/libkestrel.so" | grep -E "$named" || true)
[ -z "$naming" ] || fail "exported symbols name internal types: $(echo "$naming" | head -5)"
soname=$(readelf -d "$libdir/libkestrel.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -e "$libdir/$soname" ] || fail "no file for the soname $soname"

cmake -S "$source_dir" -B "$work/client" -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
cmake --build "$work/client" > /dev/null || fail "find_package client does not build"
"$work/client/client" > /dev/null || fail "find_package client failed"

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion kestrel)" = "$(sed -n 's/^Version: //p' "$libdir/pkgconfig/kestrel.pc")" ]
# shellcheck disable=SC2046
c++ -o "$work/pc-client" "$source_dir/client.cpp" $(pkg-config --cflags --libs kestrel) \
  -Wl,-rpath,"$(pkg-config --variable=libdir kestrel)" || fail "pkg-config client does not build"
"$work/pc-client" > /dev/null || fail "pkg-config client failed"

tool=$prefix/bin/kestrel
runpath=$(readelf -d "$tool" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$(cd "$prefix/bin/$(echo "$runpath" | sed 's/^\$ORIGIN//')" && pwd)" = "$(cd "$libdir" && pwd)" ] ||
  fail "tool RUNPATH '$runpath' does not lead to $libdir"
env -u LD_LIBRARY_PATH "$tool" genres | grep -qx ' *17 Rock' || fail "installed tool does not run"
# The tool is a client of the installed shared library, not of a copy of
# the library's objects linked into it.
readelf -d "$tool" | grep -q "(NEEDED).*\[$soname\]" || fail "the tool does not link $soname"
loaded=$(env -u LD_LIBRARY_PATH ldd "$tool" | sed -n "s/^[[:space:]]*$soname => \(.*\) (0x.*/\1/p")
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$libdir/$soname")" ] ||
  fail "the installed tool loads '$loaded', not $libdir/$soname"
# A write and a read of a song through it: 1000 bytes before an ID3v1
# trailer (title, artist, album, year, comment, genre 17).
song=$work/song.mp3
{
  head -c 1000 /dev/zero
  printf 'TAG%-30s%-30s%-30s%-4s%-30s\021' Old Artist Album 2001 ''
} > "$song"
env -u LD_LIBRARY_PATH "$tool" set --title "Installed title" "$song" > /dev/null 2>&1 ||
  fail "installed tool does not write a song"
shown=$(env -u LD_LIBRARY_PATH "$tool" show "$song" 2> /dev/null) || fail "installed tool does not read a song"
grep -q 'TIT2 .*Installed title' <<< "$shown" || fail "installed tool does not read back what it wrote: $shown"
echo "installed package: find_package, pkg-config and tool all work ($soname)"
