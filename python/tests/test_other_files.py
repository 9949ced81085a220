"""Files that are no MP3 (FLAC, OGG, WAV, text, empty) named like one: a
read-only loop over them works, a save refuses them with kestrel.Error 13
and writes nothing, unless the File was opened with force=True."""

from __future__ import annotations

import subprocess
from pathlib import Path

import mutagen.id3
import pytest

import kestrel
from conftest import mutagen_tags


@pytest.fixture(scope="module")
def others(tmp_path_factory):
    """name -> bytes of files that hold no MPEG audio and no ID3 tag."""
    tmp = tmp_path_factory.mktemp("others")
    made = {"text": b"just some words\n" * 40, "empty": b""}
    for kind, args in {"flac": [], "ogg": ["-c:a", "libvorbis"], "wav": []}.items():
        out = tmp / f"tone.{kind}"
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", *args, str(out)], check=True)
        made[kind] = out.read_bytes()
    return made


KINDS = ["flac", "ogg", "wav", "text", "empty"]


@pytest.mark.parametrize("kind", KINDS)
def test_reads_work_and_saves_refuse(others, tmp_path, kind):
    path = tmp_path / "song.mp3"
    path.write_bytes(others[kind])
    f = kestrel.File(path)
    assert (f.mpeg, f.title, f.version, len(f.pictures), f.frames) == (None, None, None, 0, [])
    f.title = "Not here"
    f.comment = "nor here"
    with pytest.raises(kestrel.Error) as failure:
        f.save()
    assert failure.value.number == 13 and failure.value.filename == str(path)
    f.delete()  # no tag to remove: nothing to write
    assert path.read_bytes() == others[kind]
    # As a context manager too: the refusal reaches the caller.
    with pytest.raises(kestrel.Error):
        with kestrel.File(path) as g:
            g.artist = "x"
    assert path.read_bytes() == others[kind]
    assert list(kestrel.scan(path))[0]["error"] is None


@pytest.mark.parametrize("kind", ["flac", "text", "empty"])
def test_force_writes_a_tag(others, tmp_path, kind):
    path = tmp_path / "song.mp3"
    path.write_bytes(others[kind])
    f = kestrel.File(path, force=True)
    f.title = "Forced"
    f.save()
    assert str(mutagen_tags(str(path))["TIT2"]) == "Forced"
    assert path.read_bytes().endswith(others[kind])
    # Now the file holds an ID3 tag: it is written without force.
    g = kestrel.File(path)
    g.title = "Again"
    g.save()
    assert str(mutagen_tags(str(path))["TIT2"]) == "Again"


def test_mp3_without_tags_is_written_and_delete_removes_both_tags(mp3, streams):
    path = mp3("plain")
    f = kestrel.File(path)
    f.title = "Fine"
    f.save()
    assert str(mutagen.id3.ID3(path)["TIT2"]) == "Fine"
    path = mp3("tagged")
    f = kestrel.File(path)
    assert f.has_v1 and f.has_v2
    f.delete()
    assert not (f.has_v1 or f.has_v2) and f.title is None and f.mpeg is not None
    with pytest.raises(mutagen.id3.ID3NoHeaderError):
        mutagen.id3.ID3(path)
    assert Path(path).read_bytes()[-128:-125] != b"TAG" and kestrel.File(path).mpeg == f.mpeg
