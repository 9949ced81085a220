"""kestrel.File.ape and kestrel.File.replaygain against what mutagen writes."""

from __future__ import annotations

import subprocess

import pytest

import kestrel


def mutagen(program: str, path: str) -> None:
    subprocess.run(["/usr/bin/python3", "-c", program, path], check=True)


def test_ape_is_a_mapping_of_what_mutagen_wrote(mp3):
    path = mp3("tagged")
    mutagen(
        "import sys, mutagen.apev2 as a\n"
        "t = a.APEv2()\n"
        "t['Artist'] = ['Band', 'B\\u00e4nd']\n"
        "t['REPLAYGAIN_TRACK_GAIN'] = '-6.54 dB'\n"
        "t['Cover Art (Front)'] = a.APEValue(b'c.jpg\\x00\\xff\\xd8', a.BINARY)\n"
        "t['Source'] = a.APEValue('http://example.com/', a.EXTERNAL)\n"
        "t.save(sys.argv[1])\n",
        path,
    )
    f = kestrel.File(path)
    ape = f.ape
    assert ape is not None
    assert set(ape) == {"Artist", "REPLAYGAIN_TRACK_GAIN", "Cover Art (Front)", "Source"}
    assert ape["artist"] == ["Band", "B\u00e4nd"]
    assert ape["Cover Art (Front)"] == b"c.jpg\x00\xff\xd8"
    assert ape.item("source").type == 2
    assert ape["Source"] == ["http://example.com/"]
    with pytest.raises(KeyError):
        ape["Album"]
    assert f.title == "Sample Song"  # the ID3 tags are still read


def test_no_ape_tag(mp3):
    assert kestrel.File(mp3()).ape is None


def test_replaygain_merges_every_place(mp3):
    path = mp3()
    mutagen(
        "import sys\nfrom mutagen.id3 import ID3, TXXX, RVA2\n"
        "t = ID3()\n"
        "t.add(TXXX(encoding=1, desc='REPLAYGAIN_TRACK_GAIN', text=['-2.00 dB']))\n"
        "t.add(RVA2(desc='album', channel=1, gain=-3.5, peak=0.5))\n"
        "t.save(sys.argv[1])\n"
        "import mutagen.apev2 as a\n"
        "x = a.APEv2(); x['REPLAYGAIN_TRACK_GAIN'] = '-6.54 dB'; x['MP3GAIN_UNDO'] = '+002,+002,N'\n"
        "x.save(sys.argv[1])\n",
        path,
    )
    gain = kestrel.File(path).replaygain
    assert gain.track_gain == pytest.approx(-2.0)
    assert gain.album_gain == pytest.approx(-3.5)
    assert gain.album_peak == pytest.approx(0.5)
    assert gain.track_peak is None
    assert gain.get("track gain").source == "TXXX:REPLAYGAIN_TRACK_GAIN"
    assert [r.source for r in gain.readings if r.quantity == "track gain"] == [
        "TXXX:REPLAYGAIN_TRACK_GAIN",
        "APEv2:REPLAYGAIN_TRACK_GAIN",
    ]
    assert gain.mp3gain_undo == "+002,+002,N"


def test_a_file_gone_raises_file_error(mp3, tmp_path):
    path = mp3()
    f = kestrel.File(path)
    (tmp_path / "song.mp3").unlink()
    with pytest.raises(kestrel.FileError):
        f.ape
    with pytest.raises(kestrel.FileError):
        f.replaygain
