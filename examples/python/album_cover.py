"""Gives every song of an album the same front cover, unless it has one.

    python3 album_cover.py COVER.jpg SONG.mp3...
"""

import sys

import kestrel

FRONT_COVER = 3


def main(cover, songs):
    # pictures.add takes the file as it is: the cover is checked once,
    # before any song is touched.
    if kestrel.Picture.FromFile(cover) is None:
        print(f"{cover}: not an image that can be decoded", file=sys.stderr)
        return 1
    failed = 0
    for path in songs:
        try:
            song = kestrel.File(path)
            if any(picture.type == FRONT_COVER for picture in song.pictures):
                print(f"{path}: has a front cover, kept")
                continue
            song.pictures.add(cover, type=FRONT_COVER)
            song.save()
            print(f"{path}: cover added")
        except kestrel.Error as error:
            print(f"{path}: {error}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: album_cover.py COVER.jpg SONG.mp3...")
    sys.exit(main(sys.argv[1], sys.argv[2:]))
