#!/usr/bin/env bash
# Builds a small album with lame, runs every example on it and checks what
# each did with mutagen:
#
#   examples/run.sh EXAMPLES_BUILD_DIR [PYTHON_PACKAGE_DIR]
#
# The Python examples run when the package folder holds the module; the
# pandas and Dask ones only where those are installed (they say so when
# skipped).
set -euo pipefail
bin=$1
pydir=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3
fail() { echo "FAIL: $*" >&2; exit 1; }

make_album() {
  local album=$1
  mkdir -p "$album/disc"
  ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=2" -ac 2 -ar 44100 "$work/tone.wav"
  lame --quiet -b 128 --tt "First" --ta "Artist, Inc." --tl "Album" --ty 2026 --tn 1 --add-id3v2 \
    "$work/tone.wav" "$album/01.mp3"
  lame --quiet -b 128 --tt 'Second "quoted"' --ta "Artist, Inc." --tl "Album" --tn 2 --add-id3v2 \
    "$work/tone.wav" "$album/disc/02.mp3"
  # An untagged song: nothing of the others may show in its row.
  lame --quiet -b 128 "$work/tone.wav" "$album/disc/03.mp3"
  # Other tools' frames that a title change must keep byte for byte.
  "$py" - "$album/01.mp3" <<'PY'
import sys
from mutagen.id3 import ID3, TXXX, PRIV, COMM
tags = ID3(sys.argv[1])
tags.add(TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.5 dB"]))
tags.add(PRIV(owner="example.org", data=b"\x00\x01\x02"))
tags.add(COMM(encoding=3, lang="eng", desc="", text=["kept"]))
tags.save(v2_version=3)
PY
  ffmpeg -loglevel error -y -f lavfi -i "color=c=red:s=32x32" -frames:v 1 "$work/cover.jpg"
}

# The frames of a song but its title, as mutagen reads them.
others() {
  "$py" - "$1" <<'PY'
import sys
from mutagen.id3 import ID3
tags = ID3(sys.argv[1])
for key in sorted(tags.keys()):
    if key != "TIT2":
        print(key, repr(tags[key]))
PY
}

title() { "$py" -c 'import sys; from mutagen.id3 import ID3; print(ID3(sys.argv[1])["TIT2"].text[0])' "$1"; }
fronts() { "$py" -c 'import sys; from mutagen.id3 import ID3; print(sum(1 for p in ID3(sys.argv[1]).getall("APIC") if p.type == 3))' "$1"; }

check_csv() {
  local csv=$1
  "$py" - "$csv" <<'PY' || fail "the CSV of $(basename "$1") is not as the album"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
assert len(rows) == 3, rows
by = {r["file"].rsplit("/", 1)[-1]: r for r in rows}
assert by["01.mp3"]["title"] == "First" and by["01.mp3"]["artist"] == "Artist, Inc.", by["01.mp3"]
assert by["02.mp3"]["title"] == 'Second "quoted"' and by["02.mp3"]["track"] in ("2", "2/0"), by["02.mp3"]
assert by["03.mp3"]["title"] == "" and by["03.mp3"]["artist"] == "", by["03.mp3"]
assert 1.9 < float(by["01.mp3"]["seconds"]) < 2.1 and by["01.mp3"]["kbps"] == "128", by["01.mp3"]
PY
}

# Runs one face's three examples: "cpp" or "python".
run_face() {
  local face=$1 album=$work/$1
  shift
  make_album "$album"
  "$@" folder_to_csv "$album" > "$work/$face.csv" || fail "$face folder_to_csv"
  check_csv "$work/$face.csv"

  others "$album/01.mp3" > "$work/before"
  "$@" set_title "$album/01.mp3" "Renamed" > /dev/null || fail "$face set_title"
  [ "$(title "$album/01.mp3")" = Renamed ] || fail "$face set_title wrote no title"
  others "$album/01.mp3" | diff "$work/before" - || fail "$face set_title changed other frames"

  "$@" album_cover "$work/cover.jpg" "$album/01.mp3" "$album/disc/02.mp3" > /dev/null || fail "$face album_cover"
  "$@" album_cover "$work/cover.jpg" "$album/01.mp3" | grep -q kept || fail "$face album_cover added a second cover"
  [ "$(fronts "$album/01.mp3")" = 1 ] && [ "$(fronts "$album/disc/02.mp3")" = 1 ] || fail "$face album_cover"
  cp "$album/disc/03.mp3" "$work/untouched.mp3"
  if "$@" album_cover "$here/run.sh" "$album/disc/03.mp3" 2> /dev/null; then fail "$face took a script for a cover"; fi
  cmp -s "$album/disc/03.mp3" "$work/untouched.mp3" || fail "$face album_cover changed a song for a bad cover"
  echo "$face examples: ok"
}

cpp() { local name=$1; shift; "$bin/$name" "$@"; }
run_face cpp cpp

if [ -n "$pydir" ] && [ -d "$pydir/kestrel" ]; then
  python() { local name=$1; shift; PYTHONPATH=$pydir "$py" "$here/python/$name.py" "$@"; }
  run_face python python
  if "$py" -c 'import pandas' 2> /dev/null; then
    PYTHONPATH=$pydir "$py" "$here/python/scan_dataframe.py" "$work/python" | grep -q '3 songs' ||
      fail "scan_dataframe"
  else
    echo "scan_dataframe.py skipped: pandas is not installed"
  fi
  if "$py" -c 'import pandas, dask.bag, distributed' 2> /dev/null; then
    # Its own cluster of two worker processes on 127.0.0.1, partitions of one folder.
    PYTHONPATH=$pydir timeout 300 "$py" "$here/python/dask_scan.py" --workers 2 --partition-size 1 \
      --out "$work/dask.pkl" "$work/python" | grep -q '^3 songs in 1 albums, 0 unread' || fail "dask_scan"
    "$py" -c 'import pandas, sys; s = pandas.read_pickle(sys.argv[1]); assert sorted(s.title.dropna()) == ["Renamed", "Second \"quoted\""], s' \
      "$work/dask.pkl" || fail "dask_scan's frame"
  else
    echo "dask_scan.py skipped: pandas, dask or distributed is not installed"
  fi
else
  echo "Python examples skipped: no module in '${pydir}' (configure with -DKESTREL_PYTHON=ON)"
fi
