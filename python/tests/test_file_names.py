"""File names as Python gives them: str (from os.listdir a name that is no
UTF-8 holds surrogate escapes), bytes and os.PathLike reach the same file in
every member that takes one; and names that are no regular file."""

from __future__ import annotations

import os
from pathlib import Path

import mutagen.id3
import pytest

import kestrel
from conftest import PNG, mutagen_save

# The three forms of one name, from the str that os.listdir gives.
FORMS = {
    "str": lambda name: name,
    "bytes": os.fsencode,
    "path": Path,
}


@pytest.fixture(params=sorted(FORMS))
def form(request):
    return FORMS[request.param]


@pytest.fixture
def song(mp3, tmp_path):
    """A tagged MP3 whose name has the byte 0xff, named as os.listdir names it."""
    mp3("tagged", os.fsdecode(b"song\xff.mp3"))
    mutagen_save(os.fsencode(tmp_path / os.fsdecode(b"song\xff.mp3")), 3,
                 mutagen.id3.TIT2(encoding=0, text=["Before"]))
    (name,) = [n for n in os.listdir(tmp_path) if n.startswith("song")]
    assert "\udcff" in name
    return str(tmp_path / name)


@pytest.fixture
def cover(tmp_path):
    name = tmp_path / os.fsdecode(b"cover\xff.png")
    name.write_bytes(PNG)
    return str(name)


def title_in_mutagen(path: str):
    tags = mutagen.id3.ID3(os.fsencode(path), load_v1=False)
    return str(tags["TIT2"]) if "TIT2" in tags else None


def test_id3tag_reads_and_writes(song, cover, form):
    tag = kestrel.ID3Tag()
    assert tag.GetID3v2Tag(form(song)) == 2
    assert tag.GetFrameV2("TIT2") == "Before"
    assert tag.GetID3v1Tag(form(song)) == 2
    assert tag.GetID3v1v2Tag(form(song)) == 2
    assert tag.GetMP3Info(form(song)) == 0 and tag.Layer == "3"

    tag.SetFrameV2("TIT2", "After")
    tag.PicturesV2.Add(form(cover), "front", 3)
    assert tag.UpdateID3v2Tag(form(song)) == 0
    assert title_in_mutagen(song) == "After"
    assert mutagen.id3.ID3(os.fsencode(song))["APIC:front"].data == PNG

    tag.TitleV1 = "Trailer"
    assert tag.UpdateID3v1Tag(form(song)) == 0
    assert tag.UpdateID3v1v2Tag(form(song)) == 0
    assert kestrel.File(os.fsencode(song)).tag.TitleV1 == "Trailer"

    assert tag.RemoveID3v1Tag(form(song)) == 0
    assert tag.UpdateID3v1Tag(form(song)) == 0
    assert tag.RemoveID3v1v2Tag(form(song)) == 0
    assert kestrel.ID3Tag().GetID3v1v2Tag(form(song)) == 1
    tag.SetFrameV2("TIT2", "Again")
    assert tag.UpdateID3v2Tag(form(song)) == 0 and title_in_mutagen(song) == "Again"
    assert tag.RemoveID3v2Tag(form(song)) == 0
    assert kestrel.ID3Tag().GetID3v2Tag(form(song)) == 1


def test_pictures_from_such_a_name(song, cover, form):
    assert kestrel.Picture.FromFile(form(cover)).width == 1
    tag = kestrel.ID3Tag()
    tag.GetID3v2Tag(song)
    added = tag.PicturesV2.Add(form(cover))
    assert added.Change(form(cover), "changed") is not None and added.Description == "changed"
    assert added.Bytes == PNG


def test_file_and_scan(song, cover, form, tmp_path):
    with kestrel.File(form(song)) as f:
        assert f.title == "Before" and f.path == song
        f.title = "Saved"
        # Bytes given to pictures.add are image data, never a name.
        if form is os.fsencode:
            f.pictures.add(data=Path(cover).read_bytes(), description="front")
        else:
            f.pictures.add(form(cover), "front")
    assert title_in_mutagen(song) == "Saved"
    (result,) = kestrel.scan(form(song))
    assert result["path"] == song and result["error"] is None
    assert result["v2"]["frames"]["TIT2"] == "Saved"
    (result,) = kestrel.scan([form(str(tmp_path))])
    assert result["path"] == song


def test_names_that_reach_no_file_are_refused(tmp_path):
    tag = kestrel.ID3Tag()
    # The system would take the name only up to the NUL.
    with pytest.raises(ValueError):
        tag.GetID3v2Tag(str(tmp_path / "song.mp3\0.txt"))
    with pytest.raises(ValueError):
        kestrel.scan([b"song.mp3\0"])
    # A lone surrogate that no byte escapes: as os.fsencode refuses it.
    with pytest.raises(UnicodeEncodeError):
        tag.UpdateID3v2Tag("song\ud800.mp3")
    with pytest.raises(TypeError):
        tag.GetMP3Info(3.5)


@pytest.fixture
def not_regular(tmp_path):
    """Names that are there but are no regular file: a FIFO (no UTF-8 in its
    name), a device, a folder."""
    fifo = tmp_path / os.fsdecode(b"fifo\xff")
    os.mkfifo(fifo)
    folder = tmp_path / "folder"
    folder.mkdir()
    return [str(fifo), "/dev/zero", str(folder)]


def test_a_picture_that_is_no_regular_file_is_error_75(song, not_regular):
    tag = kestrel.ID3Tag()
    tag.GetID3v2Tag(song)
    with kestrel.File(song) as f:
        for name in not_regular:
            with pytest.raises(kestrel.Error) as failure:
                tag.PicturesV2.Add(name)
            assert failure.value.number == 75 and failure.value.message == name + ": not a regular file"
            assert tag.PicturesV2.Count == 0
            with pytest.raises(kestrel.Error) as failure:
                kestrel.Picture.FromFile(name)
            assert failure.value.number == 75

            with pytest.raises(kestrel.FileError) as failure:
                f.pictures.add(name)
            assert failure.value.number == 75 and failure.value.filename == name
            assert failure.value.message == "not a regular file"
            assert len(f.pictures) == 0
        with pytest.raises(FileNotFoundError) as failure:
            f.pictures.add(song + ".missing.png")
        assert failure.value.number == 53
