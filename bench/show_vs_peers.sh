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
# (a second edit, which the padding of the first takes in place), ratings
# (POPM) on the album, track numbers 1..n with their total; and on a
# library of as many files in 20 album folders, each with its cover.jpg:
# every song takes its folder's cover, and a regular expression's
# replacement in every title. Each job by kestrel (-j 1 and the default)
# beside eyeD3, mid3v2 and kid3-cli where they have a command for it, and
# bench/peer_jobs.py (mutagen, as a user's script) for the jobs that none
# has; every run on a fresh copy. Ratings need kestrel's set --rating.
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
# The library: the album's files in 20 folders, each with its cover.
for ((i = 0; i < write_count; i++)); do
  folder=$work/library/$((i % 20))
  mkdir -p "$folder"
  cp "$work/one.mp3" "$folder/song$i.mp3"
  [[ -f $folder/cover.jpg ]] || cp "$work/cover.jpg" "$folder/cover.jpg"
done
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
kid3() {
  local -a commands=()
  while [[ $1 != -- ]]; do
    commands+=(-c "$1")
    shift
  done
  shift
  kid3-cli "${commands[@]}" -c save "$@"
}
peer_script() { /usr/bin/python3 bench/peer_jobs.py "$@"; }
k_set() { "$tool" set -q "$@" -t "New Title" -a "New Artist" -A "New Album" -y 2025 -T 3/12 -g Jazz "$work"/job/*.mp3; }
e_set() { eyed3 -t "New Title" -a "New Artist" -A "New Album" -Y 2025 -n 3 -N 12 -G Jazz "$work"/job/*.mp3; }
m_set() { mid3v2 -t "New Title" -a "New Artist" -A "New Album" -y 2025 -T 3/12 -g Jazz "$work"/job/*.mp3; }
q_set() {
  kid3 'set title "New Title"' 'set artist "New Artist"' 'set album "New Album"' 'set date 2025' \
    'set track 3/12' 'set genre Jazz' -- "$work"/job/*.mp3
}
k_cover() { "$tool" picture add -q "$@" -d Cover "$work"/job/*.mp3 "$work/cover.jpg"; }
e_cover() { eyed3 --add-image "$work/cover.jpg:FRONT_COVER:Cover" "$work"/job/*.mp3; }
m_cover() { mid3v2 -p "$work/cover.jpg:Cover:3:image/jpeg" "$work"/job/*.mp3; }
q_cover() { kid3 "set picture:\"$work/cover.jpg\" Cover" -- "$work"/job/*.mp3; }
k_v1() { "$tool" remove -q --v1 "$@" "$work"/job/*.mp3; }
e_v1() { eyed3 --remove-v1 "$work"/job/*.mp3; }
m_v1() { mid3v2 --delete-v1 "$work"/job/*.mp3; }
q_v1() { kid3 'remove 1' -- "$work"/job/*.mp3; }
k_export() { "$tool" picture extract -q --all --force "$@" "$work"/job/*.mp3 -o "$work/out/"; }
e_export() { eyed3 --write-images "$work/out" "$work"/job/*.mp3; }
wmp="Windows Media Player 9 Series"
k_rating() { "$tool" set -q "$@" --rating 4 "$work"/job/*.mp3; }
e_rating() { eyed3 --add-popularity "$wmp:196:0" "$work"/job/*.mp3; }
m_rating() { mid3v2 --POPM "$wmp:196:0" "$work"/job/*.mp3; }
q_rating() { kid3 'set rating 196' -- "$work"/job/*.mp3; }
k_number() { "$tool" set -q "$@" --auto-number "$work"/job/*.mp3; }
q_number() { kid3 'numbertracks 1 2' -- "$work"/job/*.mp3; }
p_number() { peer_script auto-number "$work"/job/*.mp3; }
k_folders() { "$tool" picture add -q "$@" --from-folder "$work"/job/*/*.mp3; }
p_folders() { peer_script covers-from-folders "$work"/job/*/*.mp3; }
k_replace() { "$tool" set -q "$@" --replace 'title/^Bench (\w+)$/$1 of the bench/' "$work"/job/*/*.mp3; }
p_replace() { peer_script replace title '^Bench (\w+)$' '\1 of the bench' "$work"/job/*/*.mp3; }

have() { command -v "$1" >/dev/null 2>&1; }
echo
echo "writing jobs on $write_count files, best of $runs runs, $(nproc) cores (n/a: the peer has no such job or is not installed;"
echo "script: bench/peer_jobs.py with mutagen; the ratios: the fastest peer's time / kestrel's)"
printf "%-22s %10s %10s %10s %10s %10s %10s %8s %8s\n" job "kestrel-j1" kestrel eyeD3 mid3v2 kid3-cli script "peer/j1" "peer/k"
# job NAME TEMPLATE KESTREL EYED3 MID3V2 KID3 SCRIPT, a peer's function - for none.
job() {
  local name=$1 template=$2 k=$3 one all fastest="" cell peer t
  shift 3
  one=$(fresh_best "$template" "$k" -j 1)
  all=$(fresh_best "$template" "$k")
  local -a cells=()
  local -a tools=(eyeD3 mid3v2 kid3-cli /usr/bin/python3)
  for ((i = 0; i < 4; i++)); do
    peer=${1:--}
    shift || true
    cell="n/a"
    if [[ $peer != - ]] && have "${tools[i]}"; then
      t=$(fresh_best "$template" "$peer")
      fastest=$(awk -v a="$t" -v b="${fastest:-$t}" 'BEGIN { print (a < b ? a : b) }')
      cell=$(printf "%.3f s" "$t")
    fi
    cells+=("$cell")
  done
  local ratio_one="n/a" ratio_all="n/a"
  if [[ -n $fastest ]]; then
    ratio_one=$(awk -v p="$fastest" -v k="$one" 'BEGIN { printf "%.1f", p / k }')
    ratio_all=$(awk -v p="$fastest" -v k="$all" 'BEGIN { printf "%.1f", p / k }')
  fi
  printf "%-22s %8.3f s %8.3f s %10s %10s %10s %10s %8s %8s\n" "$name" "$one" "$all" "${cells[@]}" "$ratio_one" "$ratio_all"
}
job "set fields" "$work/album" k_set e_set m_set q_set -
job "add a cover" "$work/album" k_cover e_cover m_cover q_cover -
job "remove ID3v1" "$work/album" k_v1 e_v1 m_v1 q_v1 -
job "export all covers" "$work/covered" k_export e_export - - -
job "set fields, 2nd edit" "$work/covered" k_set e_set m_set q_set -
if "$tool" set --help | grep -q -- '--rating'; then
  job "ratings" "$work/album" k_rating e_rating m_rating q_rating -
else
  echo "ratings: n/a (this kestrel has no set --rating)"
fi
job "auto-number" "$work/album" k_number - - q_number p_number
job "covers from folders" "$work/library" k_folders - - - p_folders
job "regex replace" "$work/library" k_replace - - - p_replace
