#!/usr/bin/env bash
# Times `kestrel show -r` over 2000 MP3 files (with the default number of
# workers and with -j 1) against TagLib's and mutagen's reading of the same
# files, in one run, and prints the ratios. Each reader runs once to warm
# the page cache, then the best of RUNS runs (default 3) counts; on a busy
# machine more runs steady the figures.
#
# Then the writing jobs on an album of WRITE_COUNT files (default 400):
# set fields, add a cover to every file, remove ID3v1 everywhere, export
# all covers, and set fields again on the album that kestrel gave a cover
# (a second edit, which the padding of the first takes in place), each by
# kestrel (-j 1 and the default) beside eyeD3 and mid3v2 (which exports no
# pictures), every run on a fresh copy of the album.
#
#   [COUNT=2000] [WRITE_COUNT=400] [RUNS=3] bench/show_vs_peers.sh [BUILD_DIR]    (default: build; RelWithDebInfo or Release)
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
kestrel_json=$(best_of "$tool" show -q --json -r -j 1 "$work/files")
taglib=$(best_of "$taglib_reader" "$work/files")
mutagen=$(best_of /usr/bin/python3 -c "$mutagen_reader" "$work/files")

row() { awk -v n="$1" -v t="$2" -v c="$count" 'BEGIN { printf "%-34s %8.3f s %10.0f files/s\n", n, t, c / t }'; }
echo "$count files, $(nproc) cores, best of $runs runs"
row "kestrel show -r (default -j)" "$kestrel_all"
row "kestrel show -r -j 1" "$kestrel_one"
row "kestrel show --json -r -j 1" "$kestrel_json"
row "TagLib reader (one thread)" "$taglib"
row "mutagen (one thread)" "$mutagen"
ratio() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-44s %6.2f\n", n, a / b }'; }
echo "ratios (time of the peer / time of kestrel; above 1: kestrel is faster)"
ratio "TagLib / kestrel -j 1" "$taglib" "$kestrel_one"
ratio "TagLib / kestrel default -j" "$taglib" "$kestrel_all"
ratio "mutagen / kestrel -j 1" "$mutagen" "$kestrel_one"
ratio "mutagen / kestrel default -j" "$mutagen" "$kestrel_all"
ratio "kestrel -j 1 / kestrel default -j (speed-up)" "$kestrel_one" "$kestrel_all"

# ---- writing jobs ----

write_count=${WRITE_COUNT:-400}
mkdir -p "$work/album"
for ((i = 0; i < write_count; i++)); do
  cp "$work/one.mp3" "$work/album/song$i.mp3"
done
ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc=size=500x500" -frames:v 1 "$work/cover.jpg"
cp -r "$work/album" "$work/covered"
"$tool" picture add -q "$work"/covered/*.mp3 "$work/cover.jpg"

# Seconds of the best of $runs runs of a command on a fresh copy of the
# album TEMPLATE in $work/job (the copy is not timed), after one warm-up run.
fresh_best() {
  local template=$1 best="" t0 t1 t r
  shift
  for ((r = 0; r <= runs; r++)); do
    rm -rf "$work/job" "$work/out"
    cp -r "$template" "$work/job"
    mkdir -p "$work/out"
    sync
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    ((r == 0)) && continue
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    best=$(awk -v t="$t" -v b="${best:-$t}" 'BEGIN { print (t < b ? t : b) }')
  done
  echo "$best"
}

eyed3() { eyeD3 -Q --no-color --no-config "$@"; }
k_set() { "$tool" set -q "$@" -t "New Title" -a "New Artist" -A "New Album" -y 2025 -T 3/12 -g Jazz "$work"/job/*.mp3; }
e_set() { eyed3 -t "New Title" -a "New Artist" -A "New Album" -Y 2025 -n 3 -N 12 -G Jazz "$work"/job/*.mp3; }
m_set() { mid3v2 -t "New Title" -a "New Artist" -A "New Album" -y 2025 -T 3/12 -g Jazz "$work"/job/*.mp3; }
k_cover() { "$tool" picture add -q "$@" -d Cover "$work"/job/*.mp3 "$work/cover.jpg"; }
e_cover() { eyed3 --add-image "$work/cover.jpg:FRONT_COVER:Cover" "$work"/job/*.mp3; }
m_cover() { mid3v2 -p "$work/cover.jpg:Cover:3:image/jpeg" "$work"/job/*.mp3; }
k_v1() { "$tool" remove -q --v1 "$@" "$work"/job/*.mp3; }
e_v1() { eyed3 --remove-v1 "$work"/job/*.mp3; }
m_v1() { mid3v2 --delete-v1 "$work"/job/*.mp3; }
k_export() { "$tool" picture extract -q --all --force "$@" "$work"/job/*.mp3 -o "$work/out/"; }
e_export() { eyed3 --write-images "$work/out" "$work"/job/*.mp3; }

have_eyed3=$(command -v eyeD3 || true)
have_mid3v2=$(command -v mid3v2 || true)
echo
echo "writing jobs on an album of $write_count files, best of $runs runs (n/a: the peer has no such job or is not installed)"
printf "%-22s %12s %12s %12s %12s %10s\n" job "kestrel -j 1" "kestrel" eyeD3 mid3v2 "peer/k -j1"
job() {
  local name=$1 template=$2 k=$3 e=$4 m=$5 one all eye="n/a" mid="n/a" fastest=""
  one=$(fresh_best "$template" "$k" -j 1)
  all=$(fresh_best "$template" "$k")
  if [[ -n $have_eyed3 ]]; then
    eye=$(fresh_best "$template" "$e")
    fastest=$eye
    eye=$(printf "%.3f s" "$eye")
  fi
  if [[ -n $have_mid3v2 && $m != - ]]; then
    mid=$(fresh_best "$template" "$m")
    fastest=$(awk -v a="$mid" -v b="${fastest:-$mid}" 'BEGIN { print (a < b ? a : b) }')
    mid=$(printf "%.3f s" "$mid")
  fi
  local ratio="n/a"
  [[ -n $fastest ]] && ratio=$(awk -v p="$fastest" -v k="$one" 'BEGIN { printf "%.1f", p / k }')
  printf "%-22s %10.3f s %10.3f s %12s %12s %10s\n" "$name" "$one" "$all" "$eye" "$mid" "$ratio"
}
job "set fields" "$work/album" k_set e_set m_set
job "add a cover" "$work/album" k_cover e_cover m_cover
job "remove ID3v1" "$work/album" k_v1 e_v1 m_v1
job "export all covers" "$work/covered" k_export e_export -
job "set fields, 2nd edit" "$work/covered" k_set e_set m_set
