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


def mutagen_ape(path: str):
    out = subprocess.run(
        ["/usr/bin/python3", "-c",
         "import sys, json, mutagen.apev2 as a\n"
         "try:\n    t = a.APEv2(sys.argv[1])\nexcept a.APENoHeaderError:\n    print('null')\n    sys.exit()\n"
         "print(json.dumps({k: (list(v) if v.kind == a.TEXT else v.value.hex()) for k, v in t.items()}))\n",
         path], check=True, capture_output=True, text=True).stdout
    import json
    return json.loads(out)


APE_FIXTURE = (
    "import sys, mutagen.apev2 as a\n"
    "t = a.APEv2()\n"
    "t['Artist'] = ['Band', 'Guest']\n"
    "t['REPLAYGAIN_TRACK_GAIN'] = '-6.54 dB'\n"
    "t['Cover Art (Front)'] = a.APEValue(b'c.jpg\\x00\\xff\\xd8', a.BINARY)\n"
    "t.save(sys.argv[1])\n"
)


def test_ape_items_set_and_removed_are_saved_and_mutagen_reads_them(mp3):
    path = mp3("tagged")
    mutagen(APE_FIXTURE, path)
    with kestrel.File(path) as f:
        f.ape["Album"] = "Record Ж"
        f.ape["artist"] = ["Solo"]  # the item keeps its place and spelling
        del f.ape["REPLAYGAIN_TRACK_GAIN"]
        assert f.ape["Album"] == ["Record Ж"]
        assert "REPLAYGAIN_TRACK_GAIN" not in f.ape
        f.title = "Changed too"
    assert mutagen_ape(path) == {"Artist": ["Solo"], "Cover Art (Front)": "632e6a706700ffd8", "Album": ["Record Ж"]}
    again = kestrel.File(path)
    assert list(again.ape) == ["Artist", "Cover Art (Front)", "Album"]
    assert again.title == "Changed too"
    again.ape = again.ape  # the same items, the binary one too: nothing changes
    again.save()
    assert mutagen_ape(path)["Cover Art (Front)"] == "632e6a706700ffd8"
    # A mapping gives the tag those items only; a file without a tag gets one.
    again.set_ape({"Title": "Only"})
    again.save()
    assert mutagen_ape(path) == {"Title": ["Only"]}
    plain = mp3("plain", "plain.mp3")
    with kestrel.File(plain) as f:
        assert f.ape is None
        f.ape = {"Artist": ["A", "B"]}
    assert mutagen_ape(plain) == {"Artist": ["A", "B"]}


def test_the_whole_ape_tag_is_removed_at_the_save(mp3):
    path = mp3("tagged")
    mutagen(APE_FIXTURE, path)
    f = kestrel.File(path)
    del f.ape
    assert f.ape is None
    assert mutagen_ape(path) is not None  # not before the save
    f.save()
    assert mutagen_ape(path) is None
    assert kestrel.File(path).title == "Sample Song"


@pytest.mark.parametrize("key, value, raised", [
    ("A", "x", ValueError), ("ID3", "x", ValueError), ("K\u00e9y", "x", ValueError), ("Key", b"bytes", TypeError),
    ("Key", [], TypeError), ("Key", "a\0b", ValueError), (7, "x", TypeError),
])
def test_what_apev2_cannot_hold_raises_and_writes_nothing(mp3, key, value, raised):
    path = mp3("tagged")
    mutagen(APE_FIXTURE, path)
    before = open(path, "rb").read()
    f = kestrel.File(path)
    with pytest.raises(raised):
        f.ape[key] = value
    f.save()
    assert open(path, "rb").read() == before


def test_a_read_only_item_refuses_changes(mp3):
    path = mp3()
    audio = open(path, "rb").read()
    item = (4).to_bytes(4, "little") + (1).to_bytes(4, "little") + b"Title\0Kept"
    footer = lambda flags: (b"APETAGEX" + (2000).to_bytes(4, "little") + (len(item) + 32).to_bytes(4, "little")
                            + (1).to_bytes(4, "little") + flags.to_bytes(4, "little") + bytes(8))
    with open(path, "wb") as out:
        out.write(audio + footer(1 << 31 | 1 << 29) + item + footer(1 << 31))
    f = kestrel.File(path)
    assert f.ape.item("title").read_only
    with pytest.raises(ValueError):
        f.ape["Title"] = "New"
    with pytest.raises(ValueError):
        del f.ape["Title"]
    f.ape["Album"] = "Added"
    f.save()
    assert mutagen_ape(path) == {"Title": ["Kept"], "Album": ["Added"]}
