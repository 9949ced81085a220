"""Ratings and play counts of kestrel.File against mutagen's POPM and PCNT."""

from __future__ import annotations

import mutagen.id3
import pytest

import kestrel
from conftest import mutagen_save, mutagen_tags

WMP = "Windows Media Player 9 Series"


@pytest.mark.parametrize("version", [3, 4])
def test_reads_what_mutagen_wrote(mp3, version):
    path = mp3()
    mutagen_save(path, version, mutagen.id3.POPM(email=WMP, rating=196, count=7),
                 mutagen.id3.POPM(email="me@example.org", rating=10), mutagen.id3.PCNT(count=42))
    f = kestrel.File(path)
    assert (f.rating, f.stars, f.play_count) == (196, 4, 42)
    assert f.get_rating("me@example.org") == 10
    assert f.get_rating("nobody@example.org") == 0
    assert kestrel.DEFAULT_RATING_EMAIL == WMP


@pytest.mark.parametrize("version", [3, 4])
def test_mutagen_reads_what_we_wrote_and_other_ratings_stay(mp3, version):
    path = mp3()
    mutagen_save(path, version, mutagen.id3.TIT2(encoding=3, text=["t"]),
                 mutagen.id3.POPM(email="me@example.org", rating=10, count=1))
    f = kestrel.File(path)
    f.stars = 5
    f.play_count = 3
    f.set_rating(64, email="you@example.org", count=2)
    f.save()
    tags = mutagen_tags(path)
    assert tags[f"POPM:{WMP}"].rating == 255
    assert (tags["POPM:you@example.org"].rating, tags["POPM:you@example.org"].count) == (64, 2)
    assert (tags["POPM:me@example.org"].rating, tags["POPM:me@example.org"].count) == (10, 1)
    assert tags["PCNT"].count == 3
    assert kestrel.File(path).rating == 255


@pytest.mark.parametrize("stars, byte", [(0, 0), (1, 1), (2, 64), (3, 128), (4, 196), (5, 255)])
def test_stars_map_as_windows_media_player_maps_them(mp3, stars, byte):
    path = mp3()
    f = kestrel.File(path)
    f.stars = stars
    assert f.rating == byte
    assert f.stars == stars


@pytest.mark.parametrize("setter, value", [
    ("rating", 256), ("rating", -1), ("rating", 1.5), ("rating", True), ("stars", 6), ("play_count", -1),
    ("play_count", 2.5),
])
def test_values_out_of_range_raise_and_change_nothing(mp3, setter, value):
    path = mp3()
    before = open(path, "rb").read()
    f = kestrel.File(path)
    with pytest.raises(ValueError):
        setattr(f, setter, value)
    f.save()
    assert open(path, "rb").read() == before


def test_an_empty_email_is_refused(mp3):
    f = kestrel.File(mp3())
    with pytest.raises(ValueError):
        f.set_rating(10, email="")
