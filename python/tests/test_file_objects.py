"""kestrel.File on binary file objects (io.BytesIO, open files): what it
reads and saves there equals what it reads and saves through a path, byte
for byte, and mutagen reads it."""

from __future__ import annotations

import io
import os
from pathlib import Path

import mutagen.id3
import pytest

import kestrel
from conftest import PNG, mutagen_tags, mutagen_whole_tag


def _seen(f: kestrel.File) -> tuple:
    """Everything a reader sees of a File."""
    return (f.title, f.artist, f.album, f.year, f.track, f.genre, f.comment, f.has_v1, f.has_v2, f.version,
            f.mpeg, [(fr.id, fr.body) for fr in f.frames], [(p.type, p.mime, p.data) for p in f.pictures],
            [(c.description, c.language, c.text) for c in f.comments], dict(f.user_text))


def _with_mutagens_tag(path: str, version: int) -> str:
    mutagen_whole_tag(path, version)
    return path


# The files the cases start from: lame's streams and mutagen's tags of every field kind.
SOURCES = {
    "no tags": lambda mp3: mp3("plain"),
    "lame's trailer and ID3v2.3 tag": lambda mp3: mp3("tagged"),
    "mutagen's ID3v2.3 tag": lambda mp3: _with_mutagens_tag(mp3("vbr"), 3),
    "mutagen's ID3v2.4 tag": lambda mp3: _with_mutagens_tag(mp3("odd"), 4),
}


def _edit_texts(f: kestrel.File) -> None:
    f.title = "Neue Lieder ☃"
    f.artist = ["A", "B"]


def _edit_trailer_too(f: kestrel.File) -> None:
    f.track = "9"
    f.comment = "changed"


def _grow_the_tag(f: kestrel.File) -> None:
    f.pictures.add(data=PNG + bytes(200_000), mime="image/png")


def _remove_frames(f: kestrel.File) -> None:
    for frame in {fr.id for fr in f.frames}:
        f.remove_frames(frame)


# Edits paired with the version save() is given.
EDITS = {
    "texts": (_edit_texts, None),
    "trailer fields too": (_edit_trailer_too, None),
    "a tag that must grow": (_grow_the_tag, None),
    "every frame removed": (_remove_frames, None),
    "converted to ID3v2.4": (_edit_texts, 4),
    "converted to ID3v2.3": (_edit_texts, 3),
}


@pytest.mark.parametrize("source", SOURCES)
def test_read_through_a_file_object_equals_read_through_the_path(mp3, source):
    path = SOURCES[source](mp3)
    by_path = _seen(kestrel.File(path))
    assert _seen(kestrel.File(io.BytesIO(Path(path).read_bytes()))) == by_path
    with open(path, "rb") as opened:
        f = kestrel.File(opened)
        assert _seen(f) == by_path and f.path == path


@pytest.mark.parametrize("edit", EDITS)
@pytest.mark.parametrize("source", SOURCES)
def test_save_into_a_file_object_writes_the_bytes_a_save_to_the_path_writes(mp3, tmp_path, source, edit):
    change, version = EDITS[edit]
    path = SOURCES[source](mp3)
    original = Path(path).read_bytes()
    buffer = io.BytesIO(original)
    for f in (kestrel.File(path), kestrel.File(buffer)):
        change(f)
        f.save(version=version)
    written = Path(path).read_bytes()
    assert buffer.getvalue() == written
    # The object stands for what it wrote, as after a save to a path: a second save changes nothing.
    f.save()
    assert buffer.getvalue() == written
    # A File of the path saved into another object gives those bytes too.
    other = io.BytesIO(original)
    g = kestrel.File(SOURCES[source](lambda kind: mp3(kind, "other.mp3")))
    change(g)
    g.save(other, version=version)
    assert other.getvalue() == written


def test_mutagen_reads_what_a_save_into_a_file_object_wrote(mp3):
    buffer = io.BytesIO(Path(mp3("tagged")).read_bytes())
    f = kestrel.File(buffer)
    f.title = "Über"
    f.artist = ["One", "Two"]
    f.user_text["MOOD"] = "calm"
    f.pictures.add(data=PNG, mime="image/png")
    f.save()
    tags = mutagen.id3.ID3(io.BytesIO(buffer.getvalue()), translate=False)
    # ID3v2.3 has no lists: the artists are joined by its "/".
    assert tags.version == (2, 3, 0)
    assert tags["TIT2"].text == ["Über"] and tags["TPE1"].text == ["One/Two"]
    assert tags["TXXX:MOOD"].text == ["calm"] and tags.getall("APIC")[0].data == PNG


def test_reads_what_mutagen_saved_into_a_file_object(mp3):
    buffer = io.BytesIO(Path(mp3("plain")).read_bytes())
    tags = mutagen.id3.ID3()
    tags.add(mutagen.id3.TPE1(encoding=3, text=["X", "Y"]))
    tags.add(mutagen.id3.COMM(encoding=1, lang="eng", desc="", text=["note"]))
    tags.save(buffer, v2_version=4)
    f = kestrel.File(buffer)
    assert f.get_list("TPE1") == ["X", "Y"] and f.comment == "note" and f.mpeg is not None


def test_an_open_file_is_saved_in_place(mp3):
    path = mp3("tagged")
    with open(path, "r+b") as opened:
        f = kestrel.File(opened)
        f.title = "In place"
        f.save()
    assert mutagen_tags(path)["TIT2"].text == ["In place"]
    assert kestrel.File(path).title == "In place"


class _Minimal:
    """A file object of a framework: read, seek, tell, write and truncate,
    none of the io module's questions."""

    def __init__(self, data: bytes) -> None:
        self.buffer = io.BytesIO(data)
        self.read, self.seek, self.tell = self.buffer.read, self.buffer.seek, self.buffer.tell
        self.write, self.truncate = self.buffer.write, self.buffer.truncate


def test_an_object_with_only_the_calls_it_needs(mp3):
    path = mp3("tagged")
    target = _Minimal(Path(path).read_bytes())
    f = kestrel.File(target)
    assert f.title == kestrel.File(path).title
    f.title = "minimal"
    f.save()
    assert kestrel.File(io.BytesIO(target.buffer.getvalue())).title == "minimal"
    # Without truncate() it cannot shrink: refused before a byte is written.
    del target.truncate
    before = target.buffer.getvalue()
    for frame in {fr.id for fr in f.frames}:
        f.remove_frames(frame)  # no frame left: no tag
    with pytest.raises(io.UnsupportedOperation, match="shorter"):
        f.save()
    assert target.buffer.getvalue() == before


class _Stream(io.RawIOBase):
    """A pipe's or a socket's face: it reads, but cannot seek."""

    def __init__(self, data: bytes) -> None:
        self._data = io.BytesIO(data)

    def readable(self) -> bool:
        return True

    def readinto(self, buffer) -> int:
        chunk = self._data.read(len(buffer))
        buffer[: len(chunk)] = chunk
        return len(chunk)


class TestRefusals:
    def test_an_object_that_cannot_seek_is_refused_clearly(self, mp3):
        data = Path(mp3("tagged")).read_bytes()
        with pytest.raises(io.UnsupportedOperation, match="seek"):
            kestrel.File(_Stream(data))
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as pipe, os.fdopen(write_end, "wb"):
            with pytest.raises(io.UnsupportedOperation, match="seek"):
                kestrel.File(pipe)

    def test_a_text_file_object_is_refused(self, tmp_path):
        with pytest.raises(TypeError, match="binary"):
            kestrel.File(io.StringIO("ID3"))

    def test_save_into_an_object_that_cannot_be_written_changes_nothing(self, mp3):
        path = mp3("tagged")
        before = Path(path).read_bytes()
        with open(path, "rb") as opened:
            f = kestrel.File(opened)
            f.title = "never"
            with pytest.raises(io.UnsupportedOperation):
                f.save()
            with pytest.raises(io.UnsupportedOperation):
                f.save(_Stream(before))
        assert Path(path).read_bytes() == before

    def test_content_with_no_audio_and_no_tag_is_saved_only_when_forced(self):
        flac = b"fLaC" + bytes(4000)
        buffer = io.BytesIO(flac)
        f = kestrel.File(buffer)
        assert f.mpeg is None and not f.has_v2
        f.title = "x"
        with pytest.raises(kestrel.Error) as raised:
            f.save()
        assert raised.value.number == 13 and buffer.getvalue() == flac
        forced = kestrel.File(buffer, force=True)
        forced.title = "x"
        forced.save()
        assert buffer.getvalue().startswith(b"ID3") and buffer.getvalue().endswith(flac)

    def test_a_header_that_is_no_tags_is_refused_with_nothing_written(self, mp3):
        broken = b"ID3\x09\x00\x00\x00\x00\x00\x10" + Path(mp3("plain")).read_bytes()
        buffer = io.BytesIO(broken)
        f = kestrel.File(buffer, force=True)
        f.title = "x"
        with pytest.raises(kestrel.Error) as raised:
            f.save()
        assert raised.value.number == 5 and buffer.getvalue() == broken

    @pytest.mark.parametrize("member", ["delete", "ape", "replaygain"])
    def test_members_of_a_path_say_so_on_a_file_object(self, mp3, member):
        f = kestrel.File(io.BytesIO(Path(mp3("tagged")).read_bytes()))
        with pytest.raises(io.UnsupportedOperation, match="path"):
            attribute = getattr(f, member)
            attribute()
