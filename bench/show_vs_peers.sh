#!/usr/bin/env bash
# Times `kestrel show -r` over 2000 MP3 files (with the default number of
# workers and with -j 1) against TagLib's and mutagen's reading of the same
# files, in one run, and prints the ratios. Each reader runs once to warm
# the page cache, then the best of RUNS runs (default 3) counts; on a busy
# machine more runs steady the figures.
#
#   [COUNT=2000] [RUNS=3] bench/show_vs_peers.sh [BUILD_DIR]    (default: build; RelWithDebInfo or Release)
set -euo pipefail
shopt -s inherit_errexit  # a reader that fails inside $(...) stops the script
cd "$(dirname "$0")/.."
build=${1:-build}
count=${COUNT:-2000}
runs=${RUNS:-3}

cmake --build "$build" --target kestrel_tool taglib_read_bench >/dev/null
tool=$build/tools/kestrel
taglib_reader=$build/bench/taglib_read_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file with both tags as lame writes them, copied into 20 folders.
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=3" -ac 2 -ar 44100 -f wav - |
  lame --quiet -b 128 --tt "Bench Song" --ta "Kestrel" --tl "Bench Album" --ty 2026 --tc "bench" \
       --tn 3 --tg Rock --add-id3v2 - "$work/one.mp3"
mkdir -p "$work/files"
for ((i = 0; i < count; i++)); do
  folder=$work/files/$((i % 20))
  mkdir -p "$folder"
  cp "$work/one.mp3" "$folder/song$i.mp3"
done

mutagen_reader='
import os, sys
from mutagen.mp3 import MP3
n = 0
for root, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.endswith(".mp3"):
            audio = MP3(os.path.join(root, name))
            for frame in audio.tags.values():
                str(frame)
            audio.info.bitrate, audio.info.length
            n += 1
print(n, "files")
'

# Seconds of the best of $runs runs of a command (after one warm-up run);
# a command that fails stops the script.
best_of() {
  "$@" >/dev/null
  local best="" t0 t1 t
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    best=$(awk -v t="$t" -v b="${best:-$t}" 'BEGIN { print (t < b ? t : b) }')
  done
  echo "$best"
}

kestrel_all=$(best_of "$tool" show -q -r "$work/files")
kestrel_one=$(best_of "$tool" show -q -r -j 1 "$work/files")
taglib=$(best_of "$taglib_reader" "$work/files")
mutagen=$(best_of /usr/bin/python3 -c "$mutagen_reader" "$work/files")

row() { awk -v n="$1" -v t="$2" -v c="$count" 'BEGIN { printf "%-34s %8.3f s %10.0f files/s\n", n, t, c / t }'; }
echo "$count files, $(nproc) cores, best of $runs runs"
row "kestrel show -r (default -j)" "$kestrel_all"
row "kestrel show -r -j 1" "$kestrel_one"
row "TagLib reader (one thread)" "$taglib"
row "mutagen (one thread)" "$mutagen"
ratio() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-44s %6.2f\n", n, a / b }'; }
echo "ratios (time of the peer / time of kestrel; above 1: kestrel is faster)"
ratio "TagLib / kestrel -j 1" "$taglib" "$kestrel_one"
ratio "TagLib / kestrel default -j" "$taglib" "$kestrel_all"
ratio "mutagen / kestrel -j 1" "$mutagen" "$kestrel_one"
ratio "mutagen / kestrel default -j" "$mutagen" "$kestrel_all"
ratio "kestrel -j 1 / kestrel default -j (speed-up)" "$kestrel_one" "$kestrel_all"
