"""File.pictures.add: image files and image bytes, front cover by default,
what is no image refused; the pictures read back in mutagen."""

from __future__ import annotations

import pytest

import kestrel
from conftest import PNG, mutagen_tags

JPEG_HEAD = bytes.fromhex("ffd8ffe000104a46494600010100000100010000")


def test_file_and_bytes_read_back_in_mutagen(mp3, png):
    path = mp3("plain")
    with kestrel.File(path) as f:
        assert f.pictures.add(png).type == 3
        from_bytes = f.pictures.add(data=PNG, description="bytes", type=4)
        assert (from_bytes.mime, from_bytes.type, from_bytes.data) == ("image/png", 4, PNG)
        f.pictures.add(PNG, "positional")  # bytes first: data, never a name
        f.pictures.add(data=PNG, mime="image/x-mine", description="mime given")
    pictures = {frame.desc: frame for frame in mutagen_tags(path).getall("APIC")}
    assert sorted(pictures) == ["", "bytes", "mime given", "positional"]
    assert [(pictures[d].type, pictures[d].mime) for d in ("", "bytes", "mime given")] == [
        (3, "image/png"), (4, "image/png"), (3, "image/x-mine")]
    assert all(frame.data == PNG for frame in pictures.values())


@pytest.mark.parametrize("content", [b"root:x:0:0:root:/root:/bin/bash\n", JPEG_HEAD, b""])
def test_what_is_no_image_is_refused(mp3, tmp_path, content):
    path = mp3("plain")
    other = tmp_path / "passwd"
    other.write_bytes(content)
    f = kestrel.File(path)
    with pytest.raises(kestrel.Error) as failure:
        f.pictures.add(other)
    assert failure.value.number == 5 and failure.value.filename == str(other)
    with pytest.raises(kestrel.Error) as failure:
        f.pictures.add(data=content, mime="image/jpeg")
    assert failure.value.number == 5 and len(str(failure.value)) < 100  # the message holds no data
    with pytest.raises(kestrel.Error):
        f.pictures.add(content)
    assert len(f.pictures) == 0 and not f._changed


def test_arguments_that_name_nothing(mp3, png):
    f = kestrel.File(mp3("plain"))
    for call in (lambda: f.pictures.add(), lambda: f.pictures.add(png, data=PNG),
                 lambda: f.pictures.add(PNG, data=PNG), lambda: f.pictures.add(png, mime="image/png")):
        with pytest.raises(TypeError):
            call()
    with pytest.raises(ValueError):
        f.pictures.add(png, type=256)
    assert len(f.pictures) == 0


def test_library_collection_adds_bytes(mp3):
    tag = kestrel.ID3Tag()
    tag.GetID3v2Tag(mp3("plain"))
    added = tag.PicturesV2.AddBytes(PNG, "", "d", 3)
    assert (added.MIMEType, added.PictureType, added.Bytes, added.Picture.width) == ("image/png", 3, PNG, 1)
    with pytest.raises(kestrel.Error) as failure:
        tag.PicturesV2.AddBytes(b"not an image")
    assert failure.value.number == 5 and tag.PicturesV2.Count == 1


def test_views_share_the_bytes_read_and_outlive_changes_and_the_file(mp3, png):
    import gc

    path = mp3("plain")
    cover = PNG + bytes(range(256)) * 400  # 100 KB: bytes after the image stay
    with kestrel.File(path) as f:
        f.pictures.add(data=cover, mime="image/png")
        f.pictures.add(data=PNG, description="back", type=4)
    f = kestrel.File(path)
    views = [picture.view for picture in f.pictures]
    assert [bytes(v) for v in views] == [cover, PNG] == [p.data for p in f.pictures]
    assert all(v.readonly for v in views) and mutagen_tags(path).getall("APIC")[0].data == views[0]
    f.pictures[0].type = 6  # a change of the picture, a new read, the object gone: the views stay
    f.pictures.add(png, "another")
    del f
    gc.collect()
    assert [bytes(v) for v in views] == [cover, PNG]
    with pytest.raises(TypeError):
        views[0][0] = 0


# A cover large enough to be left in the file by a lazy read.
LARGE_COVER = PNG + bytes(i % 251 for i in range(200000))


def with_large_cover(path, title):
    """The song at path with a title and LARGE_COVER, as mutagen writes them."""
    import mutagen.id3

    tags = mutagen.id3.ID3()
    tags.add(mutagen.id3.TIT2(encoding=3, text=[title]))
    tags.add(mutagen.id3.APIC(encoding=3, mime="image/png", type=3, desc="cover", data=LARGE_COVER))
    tags.save(path)
    return path


def test_lazy_pictures_are_read_when_asked_and_kept_by_a_save(mp3):
    import os

    path = with_large_cover(mp3("plain"), "Old")
    cover = LARGE_COVER

    with kestrel.File(path, pictures="lazy") as f:
        assert f.tag.LazyPicturesV2 is True
        assert [(p.description, p.size) for p in f.pictures] == [("cover", len(cover))]
        assert f.pictures[0].data == cover
        f.title = "New"
    assert mutagen_tags(path)["TIT2"].text == ["New"]
    assert mutagen_tags(path).getall("APIC")[0].data == cover

    f = kestrel.File(path, pictures="lazy")
    with open(path, "r+b") as changed:
        changed.seek(len(PNG) + 5000 + 100)
        changed.write(b"\xaa")
    stat = os.stat(path)
    os.utime(path, ns=(stat.st_atime_ns, stat.st_mtime_ns + 10**9))
    with pytest.raises(kestrel.Error) as failure:
        f.pictures[0].data
    assert failure.value.number == 75 and "changed since its tag was read" in str(failure.value)
    with pytest.raises(ValueError):
        kestrel.File(path, pictures="sometimes")


def test_a_lazy_scan_lists_pictures_with_their_sizes_and_no_data(mp3):
    path = with_large_cover(mp3("plain"), "Song")
    cover = LARGE_COVER

    [whole] = list(kestrel.scan([path]))
    [lazy] = list(kestrel.scan([path], pictures="lazy"))
    assert bytes(whole["v2"]["pictures"][0]["data"]) == cover
    assert [(p["description"], p["size"], p["data"]) for p in lazy["v2"]["pictures"]] == [("cover", len(cover), None)]
    assert lazy["v2"]["frames"] == whole["v2"]["frames"] and lazy["mpeg"] == whole["mpeg"]
    with pytest.raises(ValueError):
        kestrel.scan([path], pictures="sometimes")
