"""Synced lyrics (SYLT) of kestrel.File and ID3Tag against mutagen's SYLT."""

from __future__ import annotations

import mutagen.id3
import pytest

import kestrel
from conftest import mutagen_save, mutagen_tags


def mutagen_sylt(path):
    return sorted((f.desc, f.lang, int(f.format), int(f.type), [(t, s) for s, t in f.text])
                  for f in mutagen_tags(path).getall("SYLT"))


@pytest.mark.parametrize("version", [3, 4])
def test_reads_what_mutagen_wrote(mp3, version):
    path = mp3()
    mutagen_save(path, version,
                 mutagen.id3.SYLT(encoding=1, lang="eng", format=2, type=1, desc="", text=[("One Ж", 0), ("Two", 1500)]),
                 mutagen.id3.SYLT(encoding=0, lang="fra", format=1, type=5, desc="accords", text=[("Am", 10)]))
    f = kestrel.File(path)
    assert f.synced_lyrics == [(0, "One Ж"), (1500, "Two")]
    assert f.get_synced_lyrics("accords") == kestrel.SyncedLyrics([(10, "Am")], 1, 5)
    assert f.get_synced_lyrics("accords", "eng") is None
    assert f.get_synced_lyrics("nothing") is None
    assert f.tag.GetSyncedLyricsLRCV2() == "[00:00.00]One Ж\n[00:01.50]Two\n"


@pytest.mark.parametrize("version", [3, 4])
def test_mutagen_reads_what_we_wrote_and_other_frames_stay(mp3, version):
    path = mp3()
    mutagen_save(path, version, mutagen.id3.TIT2(encoding=0, text=["t"]),
                 mutagen.id3.SYLT(encoding=0, lang="fra", format=1, type=5, desc="accords", text=[("Am", 10)]))
    with kestrel.File(path) as f:
        f.synced_lyrics = [(250, "Раз"), (4294967295, "end")]
        f.set_synced_lyrics([(7, "x")], "other", "deu", time_format=1, content_type=2)
    assert mutagen_sylt(path) == [
        ("", "XXX", 2, 1, [(250, "Раз"), (4294967295, "end")]),
        ("accords", "fra", 1, 5, [(10, "Am")]),
        ("other", "deu", 1, 2, [(7, "x")]),
    ]
    unicode = [f for f in mutagen_tags(path).getall("SYLT") if f.desc == ""][0]
    assert unicode.encoding == (3 if version == 4 else 1)  # 2.3 has no UTF-8
    f = kestrel.File(path)
    del f.synced_lyrics
    assert f.synced_lyrics is None
    f.set_synced_lyrics(None, "other", "deu")
    f.save()
    assert mutagen_sylt(path) == [("accords", "fra", 1, 5, [(10, "Am")])]


@pytest.mark.parametrize("lines, options", [
    ([(-1, "a")], {}), ([(2**32, "a")], {}), ([(1.5, "a")], {}), ([(True, "a")], {}),
    ([(1, "a\0b")], {}), ([(1, "a")], {"time_format": 3}), ([(1, "a")], {"content_type": 9}),
    ([(1, "a")], {"language": "en"}),
])
def test_what_sylt_cannot_hold_raises_and_changes_nothing(mp3, lines, options):
    path = mp3()
    before = open(path, "rb").read()
    f = kestrel.File(path)
    with pytest.raises(ValueError):
        f.set_synced_lyrics(lines, "d", **options)
    assert f.get_synced_lyrics("d") is None
    f.save()
    assert open(path, "rb").read() == before


def test_lrc_text_through_the_library_layer(mp3):
    path = mp3()
    tag = kestrel.ID3Tag()
    tag.GetID3v2Tag(path)
    assert tag.SetSyncedLyricsLRCV2("[ar:Me]\n[offset:+500]\n[00:01.00]One\n", "lrc", "eng") == 0
    assert tag.SetSyncedLyricsLRCV2("[00:xx.00]bad\n") == 5
    assert tag.GetSyncedLyricsV2("lrc", "eng") == (2, 1, [(500, "One")])
    assert tag.SetSyncedLyricsV2([(1, "a")], "", "", 3) == 5
    assert tag.UpdateID3v2Tag(path) == 0
    assert mutagen_sylt(path) == [("lrc", "eng", 2, 1, [(500, "One")])]
