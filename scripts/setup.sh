#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
set -euo pipefail
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  clang-format  # the format check of the tree, in the tests
  zlib1g-dev libutfcpp-dev libstb-dev libcli11-dev nlohmann-json3-dev
  libpcre2-dev  # the regular expressions of the kestrel tool (set --replace, tags-from-name)
  libssl-dev  # OpenSSL's libcrypto: the tool's SHA-256 digests
  libtag1-dev  # TagLib: an oracle of the tests and a peer of the benchmarks, never linked by the library
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-mutagen ffmpeg lame valgrind
  help2man  # the man page of the kestrel tool, made from its help texts
  doxygen  # the C++ reference of the public headers (the target docs, in the tests)
  eyed3 kid3-cli  # peers of bench/show_vs_peers.sh
  # The Python module: its binding, the build through pip without network, its tests.
  pybind11-dev python3-pybind11 python3-dev python3-pytest
  python3-pip python3-setuptools python3-wheel python3-build python3-venv
  python3-mypy  # a checker of the package's types (pyright, the other, from npm below)
  # The Python manual (Sphinx, its theme, the Markdown pages) and the examples' DataFrame and Dask cluster.
  python3-sphinx python3-sphinx-rtd-theme python3-myst-parser python3-pandas python3-dask python3-distributed
  strace  # the system calls of the write paths, in the tests
  util-linux bsdutils  # setpriv and script for the tool's tests (essential, named all the same)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
# pyright, the other checker of the package's types, comes from npm's
# registry; npm from Debian where no Node.js with npm is installed.
if ! command -v pyright >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! command -v npm >/dev/null 2>&1; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
  fi
  $sudo npm install -g pyright
fi
