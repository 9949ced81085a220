#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds and runs a
# client that finds it with find_package(Kestrel).
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" > /dev/null
cmake -S "$source_dir" -B "$work/client" -DCMAKE_PREFIX_PATH="$work/prefix" > /dev/null
cmake --build "$work/client" > /dev/null
LD_LIBRARY_PATH="$work/prefix/lib:$work/prefix/lib/x86_64-linux-gnu" "$work/client/client"
