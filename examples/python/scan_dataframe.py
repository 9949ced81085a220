"""Reads a music folder into a pandas DataFrame and prints a summary.

    python3 scan_dataframe.py MUSIC_FOLDER

One row per song with the columns a listing needs (COLUMNS); the whole
result of kestrel.scan rides along in the "record" column, so nothing the
scan read is lost. pandas is not needed by Kestrel, only by this example;
dask_scan.py builds the same frame on a cluster.
"""

import sys

import pandas

import kestrel

COLUMNS = ["path", "artist", "album_artist", "album", "title", "track", "disc", "year", "genre",
           "seconds", "kbps", "pictures", "error", "record"]


def text(frames, key):
    """A frame's text for display: several strings (or several frames of
    the key) joined as the library shows them; None without the frame."""
    value = frames.get(key)
    if value is None:
        return None
    values = value if isinstance(value, list) else [value]
    return kestrel.DisplayJoin([part for v in values for part in str(v).split("\0")]) or None


def row(result):
    """One song's row from one result of kestrel.scan: the ID3v2 frame,
    else the ID3v1 field."""
    v1 = result["v1"] or {}
    v2 = result["v2"] or {}
    frames = v2.get("frames", {})
    mpeg = result["mpeg"] or {}
    genre = text(frames, "TCON")
    return {
        "path": result["path"],
        "artist": text(frames, "TPE1") or v1.get("artist") or None,
        "album_artist": text(frames, "TPE2"),
        "album": text(frames, "TALB") or v1.get("album") or None,
        "title": text(frames, "TIT2") or v1.get("title") or None,
        "track": text(frames, "TRCK") or (str(v1["track"]) if v1.get("track") else None),
        "disc": text(frames, "TPOS"),
        "year": text(frames, "TYER") or text(frames, "TDRC") or v1.get("year") or None,
        "genre": kestrel.DisplayJoin(kestrel.GenreNamesOf(genre)) if genre else v1.get("genre_name") or None,
        "seconds": mpeg["length"] if mpeg else None,
        "kbps": mpeg["bitrate"] if mpeg else None,
        "pictures": len(v2.get("pictures", [])),
        "error": None if result["error"] is None else str(result["error"]),
        "record": result,
    }


def frame(results):
    """The DataFrame of scan results, one row each, in COLUMNS."""
    return pandas.DataFrame([row(r) for r in results], columns=COLUMNS)


def main(folder):
    songs = frame(kestrel.scan(folder))
    print(songs.groupby("album")["seconds"].sum().to_string())
    print(f"{len(songs)} songs, {int(songs['pictures'].gt(0).sum())} with a picture")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: scan_dataframe.py MUSIC_FOLDER")
    sys.exit(main(sys.argv[1]))
