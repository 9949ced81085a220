#!/usr/bin/env bash
# Sets up, builds Kestrel, makes a sample MP3 file and runs the tool on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTREL_BENCH=OFF -DKESTREL_PYTHON=OFF
cmake --build build -j"$(nproc)"

mkdir -p sample
sample=sample/sample.mp3
# From a WAV file rather than a pipe, so that lame knows the length it writes into TLEN.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=5" -ac 2 -ar 44100 sample/sample.wav
lame --quiet -b 128 --tt "Sample Song" --ta "Kestrel" --tl "Demo Album" --ty 2026 \
     --tc "made by demo.sh" --tn 7 --tg Jazz --add-id3v2 sample/sample.wav "$sample"
rm -f sample/sample.wav
build/tools/kestrel show "$sample"
