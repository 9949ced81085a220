"""Reads a music folder into a pandas DataFrame and prints a summary.

    python3 scan_dataframe.py MUSIC_FOLDER

One row per song; pandas is not needed by Kestrel, only by this example.
"""

import sys

import pandas

import kestrel


def rows(folder):
    for result in kestrel.scan(folder):
        frames = (result["v2"] or {}).get("frames", {})
        mpeg = result["mpeg"] or {}
        yield {
            "path": result["path"],
            "artist": frames.get("TPE1"),
            "album": frames.get("TALB"),
            "title": frames.get("TIT2"),
            "seconds": mpeg.get("length_ms", 0) / 1000,
            "kbps": mpeg.get("bitrate"),
            "pictures": len((result["v2"] or {}).get("pictures", [])),
        }


def main(folder):
    songs = pandas.DataFrame(rows(folder))
    print(songs.groupby("album")["seconds"].sum().to_string())
    print(f"{len(songs)} songs, {int(songs['pictures'].gt(0).sum())} with a picture")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: scan_dataframe.py MUSIC_FOLDER")
    sys.exit(main(sys.argv[1]))
