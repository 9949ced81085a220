"""Changes the title of a song and nothing else.

    python3 set_title.py SONG.mp3 "New title"

Every other frame, the trailer and the audio stay byte for byte.
"""

import sys

import kestrel


def main(path, title):
    song = kestrel.File(path)
    song.title = title
    song.save()
    print(f"{path}: {song.tag.LastWriteV2}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: set_title.py SONG.mp3 TITLE")
    try:
        sys.exit(main(sys.argv[1], sys.argv[2]))
    except kestrel.Error as error:
        sys.exit(f"{sys.argv[1]}: {error}")
