"""The chapters of a File as plain values: a list of them replaces the
file's chapters at the save."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Iterable, List, Optional

from . import _kestrel

# CHAP holds its times as 32-bit numbers of milliseconds.
_LONGEST = 0xFFFFFFFF


@dataclass
class Chapter:
    """One chapter of a file.

    ``start`` and ``end`` are milliseconds from the start of the audio;
    ``title`` is its title (TIT2), ``url`` its link (WXXX) and ``picture``
    its image (APIC: the bytes of a JPEG, PNG, ... or None)."""

    start: int
    end: int
    title: str = ""
    url: str = ""
    picture: Optional[bytes] = None


def read_chapters(tag: _kestrel.ID3Tag) -> List[Chapter]:
    return [
        Chapter(int(c.StartTime), int(c.EndTime), c.Title, c.URL, c.PictureBytes or None) for c in tag.ChaptersV2
    ]


def _check(chapter: object) -> Chapter:
    if not isinstance(chapter, Chapter):
        raise TypeError(f"chapters are kestrel.Chapter objects, not {type(chapter).__name__}")
    for name in ("start", "end"):
        value = getattr(chapter, name)
        if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= _LONGEST:
            raise ValueError(f"a chapter's {name} is a whole number of ms from 0 to {_LONGEST}, not {value!r}")
    if chapter.end < chapter.start:
        raise ValueError(f"the chapter {chapter.title!r} ends before it starts")
    if chapter.picture is not None and _kestrel.Picture.FromBytes(bytes(chapter.picture)) is None:
        raise ValueError(f"the picture of the chapter {chapter.title!r} is no image that can be decoded")
    return chapter


def write_chapters(tag: _kestrel.ID3Tag, chapters: Iterable[Chapter]) -> None:
    """Replaces the tag's chapters; every chapter is checked first, so a bad
    one changes nothing."""
    checked = [_check(chapter) for chapter in chapters]
    collection = tag.ChaptersV2
    collection.Clear()
    for chapter in checked:
        added = collection.Add(chapter.start, chapter.end, chapter.title)
        added.URL = chapter.url
        if chapter.picture:
            added.SetPicture(bytes(chapter.picture))
