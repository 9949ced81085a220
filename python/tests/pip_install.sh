#!/usr/bin/env bash
# pip builds and installs the module without network, the two ways the
# README shows: into a folder (--target) and into a virtual environment that
# sees Debian's packages. Each install must import and read a real file
# from outside the source tree.
set -euo pipefail
source_dir=$1
python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pip builds in the tree it is given (build-pip/, python/*.egg-info): a copy
# keeps the checkout clean. The second install reuses the first one's build.
mkdir "$work/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude='./sample' -cf - . | tar -C "$work/src" -xf -
pip=("$python" -m pip install --no-build-isolation --no-index --no-deps --quiet --disable-pip-version-check --root-user-action=ignore)

ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 -ac 2 -ar 44100 "$work/tone.wav"
lame --quiet -b 128 --tt "Installed" "$work/tone.wav" "$work/song.mp3"
check='import sys, kestrel
assert kestrel.__file__.startswith(sys.argv[1]), kestrel.__file__
assert kestrel.File(sys.argv[2]).title == "Installed"
assert next(iter(kestrel.scan(sys.argv[2])))["v1"]["title"] == "Installed"'

"${pip[@]}" --target "$work/target" "$work/src"
(cd "$work" && PYTHONPATH="$work/target" "$python" -c "$check" "$work/target" "$work/song.mp3")

"$python" -m venv --system-site-packages --without-pip "$work/venv"
pip[0]=$work/venv/bin/python
"${pip[@]}" "$work/src"
(cd "$work" && "$work/venv/bin/python" -c "$check" "$work/venv" "$work/song.mp3")
echo "pip installs kestrel with --target and into a virtual environment"
