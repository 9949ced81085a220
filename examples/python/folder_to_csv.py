"""Lists the songs of a folder, and of the folders in it, as CSV.

    python3 folder_to_csv.py MUSIC_FOLDER > songs.csv

kestrel.scan reads the files on C++ threads while this loop writes rows.
"""

import csv
import sys

import kestrel


def text(result, frame, v1_field):
    """The ID3v2 frame's text, else the trailer's field."""
    v2 = result["v2"] or {}
    value = v2.get("frames", {}).get(frame)
    if value:
        return value
    return str((result["v1"] or {}).get(v1_field) or "")


def main(folder):
    out = csv.writer(sys.stdout)
    out.writerow(["file", "artist", "title", "album", "year", "track", "seconds", "kbps"])
    failed = 0
    for result in kestrel.scan(folder):
        if result["error"] is not None and result["v1"] is None and result["v2"] is None:
            print(f"{result['path']}: {result['error']}", file=sys.stderr)
            failed += 1
            continue
        mpeg = result["mpeg"] or {}
        out.writerow([result["path"], text(result, "TPE1", "artist"), text(result, "TIT2", "title"),
                      text(result, "TALB", "album"), text(result, "TYER", "year"),
                      text(result, "TRCK", "track"), mpeg.get("length_ms", 0) / 1000 if mpeg else "",
                      mpeg.get("bitrate", "")])
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: folder_to_csv.py MUSIC_FOLDER")
    sys.exit(main(sys.argv[1]))
