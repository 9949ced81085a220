"""Lists the chapters of a song (CHAP frames, in the order of their table
of contents) with their times and titles.

    python3 list_chapters.py SONG.mp3
"""

import sys

import kestrel


def clock(ms):
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02}.{ms % 1000:03}"


def main(path):
    chapters = kestrel.File(path).chapters
    for n, chapter in enumerate(chapters, 1):
        print(f"{n}. {clock(chapter.start)}-{clock(chapter.end)} {chapter.title}")
    if not chapters:
        print(f"{path}: no chapters")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: list_chapters.py SONG.mp3")
    try:
        sys.exit(main(sys.argv[1]))
    except kestrel.Error as error:
        sys.exit(f"{sys.argv[1]}: {error}")
