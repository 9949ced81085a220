"""kestrel.File as a mutagen user reaches it: EasyID3's names as lists of
str, mutagen's hash keys, File.tags; keys that name no frame and values a
frame cannot hold raise, where the library's own classes give result codes."""

from __future__ import annotations

import mutagen.easyid3
import mutagen.id3 as id3
import pytest

import kestrel
from conftest import mutagen_save, mutagen_tags, mutagen_whole_tag

EASY_WRITES = {
    "artist": ["Kestrel"], "album": ["Demo"], "title": ["Song ☃"], "albumartist": ["Various"],
    "tracknumber": ["3/12"], "discnumber": ["1/2"], "genre": ["Jazz"], "composer": ["C"], "bpm": ["120"],
    "date": ["2021"], "originaldate": ["1999"], "musicbrainz_albumid": ["abc-def"], "barcode": ["0123"],
    "artistsort": ["Kestrel, The"], "website": ["https://kestrel.example/"],
    "musicbrainz_trackid": ["3f1e-0042"],
}


@pytest.mark.parametrize("version", [3, 4])
def test_easy_names_read_back_in_easyid3(mp3, version):
    path = mp3("plain")
    mutagen_save(path, version, id3.TIT2(encoding=1, text=["before"]))
    with kestrel.File(path) as f:
        for key, values in EASY_WRITES.items():
            f[key] = values if key != "title" else values[0]  # a str as one value
    easy = mutagen.easyid3.EasyID3(path)
    assert {key: easy[key] for key in EASY_WRITES} == EASY_WRITES
    f = kestrel.File(path)
    assert {key: f[key] for key in EASY_WRITES} == EASY_WRITES
    f["musicbrainz_trackid"] = "changed"
    assert f["musicbrainz_trackid"] == ["changed"]  # before the save too
    f.save()
    assert mutagen.easyid3.EasyID3(path)["musicbrainz_trackid"] == ["changed"]
    assert len(mutagen_tags(path).getall("UFID")) == 1
    del f["musicbrainz_trackid"]
    assert "musicbrainz_trackid" not in f
    del f["barcode"]
    f["composer"] = []
    f.save()
    easy = mutagen.easyid3.EasyID3(path)
    assert "barcode" not in easy and "composer" not in easy and "barcode" not in f
    assert "musicbrainz_trackid" not in easy


@pytest.mark.parametrize("version", [3, 4])
def test_easy_names_take_and_give_several_values_as_easyid3(mp3, version):
    # ID3v2.3 holds no list: EasyID3 and the library both write the values joined by "/".
    several = {"artist": ["One", "Two"], "composer": ["C", "D", "E"], "barcode": ["1", "2"]}
    expected = several if version == 4 else {key: ["/".join(values)] for key, values in several.items()}
    path = mp3("plain")
    mutagen_save(path, version, id3.TIT2(encoding=1, text=["t"]))
    with kestrel.File(path) as f:
        for key, values in several.items():
            f[key] = values
        with pytest.raises(ValueError):
            f["website"] = ["https://a.example/", "https://b.example/"]  # a URL frame holds one
    easy = mutagen.easyid3.EasyID3(path)
    assert {key: easy[key] for key in several} == expected and "website" not in easy
    for key, values in several.items():
        easy[key] = values
    easy.save(v2_version=version)
    assert {key: kestrel.File(path)[key] for key in several} == expected


def test_easyid3_writes_read_as_lists(mp3):
    path = mp3("plain")
    easy = mutagen.easyid3.EasyID3()
    easy.update({"artist": "A", "date": "2020-05-01", "tracknumber": "7", "musicbrainz_albumid": "id-1"})
    easy.save(path)
    f = kestrel.File(path)
    assert (f["artist"], f["date"], f["tracknumber"], f["musicbrainz_albumid"]) == (["A"], ["2020-05-01"], ["7"],
                                                                                      ["id-1"])
    assert f.get("albumartist") is None and f.get("albumartist", []) == []


def test_hash_keys_as_mutagen_gives_them(mp3):
    path = mp3("plain")
    mutagen_whole_tag(path)
    f = kestrel.File(path)
    mutagen = mutagen_tags(path)
    assert f["TXXX:REPLAYGAIN_TRACK_GAIN"] == str(mutagen["TXXX:REPLAYGAIN_TRACK_GAIN"]) == "-6.5 dB"
    assert f["COMM:n:deu"] == f["COMM:n"] == "Kommentar"
    assert f["USLT::eng"] == mutagen["USLT::eng"].text and f["WXXX:Home"] == "https://example.com/"
    with pytest.raises(KeyError):
        f["COMM::eng"]
    f["COMM::eng"] = "english"
    f["TXXX:REPLAYGAIN_TRACK_GAIN"] = "-7.0 dB"
    f["TXXX:"] = "no description"
    del f["WXXX:Home"]
    f.save()
    mutagen = mutagen_tags(path)
    assert mutagen["COMM::eng"].text == ["english"] and mutagen["COMM:n:deu"].text == ["Kommentar"]
    assert mutagen["TXXX:REPLAYGAIN_TRACK_GAIN"].text == ["-7.0 dB"] and mutagen["TXXX:"].text == ["no description"]
    assert "WXXX:Home" not in mutagen
    # File.tags: every frame by the same keys as mutagen's, PRIV and WOAR by owner and id.
    tags = kestrel.File(path).tags
    assert set(tags) == {key for key in mutagen.keys() if not key.startswith(("PRIV", "WOAR"))} | {
        "PRIV:org.example", "WOAR"}
    assert [frame.text for frame in tags["TXXX:multi"]] == ["a\x00b"]


def test_keys_that_name_no_frame_raise(mp3):
    f = kestrel.File(mp3("plain"))
    for key in ("XXXX", "TXXX", "WXXX", "COMM", "USLT", "tit2", "nonsense", "TXXX:d:eng", "TIT2:x", "APIC:", "PRIV",
                "POPM", ""):
        with pytest.raises(KeyError):
            f[key] = "v"
        with pytest.raises(KeyError):
            f[key]
        assert key not in f
    with pytest.raises(KeyError):
        f[3] = "v"  # type: ignore[index]
    for value in ("many", -1, 2.5):
        with pytest.raises(ValueError):
            f["PCNT"] = value
    with pytest.raises(TypeError):
        f["artist"] = ["A", 3]
    assert not f._changed and f.frames == []
    f["PCNT"] = 5
    assert f["PCNT"] == 5.0


@pytest.mark.parametrize("code", ["english", "de", "e1g", "\0\0\0"])
def test_language_codes_that_a_frame_cannot_hold_raise(mp3, code):
    path = mp3("plain")
    mutagen_whole_tag(path)
    f = kestrel.File(path)
    with pytest.raises(ValueError):
        f.comments.add("text", "d", language=code)
    with pytest.raises(ValueError):
        f.comments[0].language = code
    with pytest.raises(ValueError):
        f.set_lyrics("la", "d", code)
    with pytest.raises(KeyError):
        f[f"COMM:d:{code}"] = "text"
    assert not f._changed and len(f.comments) == 1 and f.comments[0].language == "deu"
    f.comments.add("text", "d", language="XXX")
    f.set_lyrics("la", "d", "fra")
    f.save()
    assert mutagen_tags(path)["COMM:d:XXX"].text == ["text"] and mutagen_tags(path)["USLT:d:fra"].text == "la"


def test_add_frame_raises_where_the_library_gives_5(mp3):
    path = mp3("plain")
    f = kestrel.File(path)
    assert f.tag.AddFrameV2("POPM", b"x") == 5  # the library's classes keep their result codes
    with pytest.raises(ValueError):
        f.add_frame("POPM", b"x")
    with pytest.raises(ValueError):
        f.add_frame("TIT2", b"\x00title")
    for name in ("XXXX", "popm", ""):
        with pytest.raises(KeyError):
            f.add_frame(name, b"x")
    f.add_frame("PRIV", b"org.example\x00data")
    f.save()
    assert mutagen_tags(path)["PRIV:org.example:data"].data == b"data"
