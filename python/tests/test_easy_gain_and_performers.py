"""EasyID3's replaygain_* keys over RVA2 where TXXX is absent, and its
performer:ROLE keys over TMCL (ID3v2.4) and IPLS (ID3v2.3), against
mutagen's EasyID3 and mutagen's frames."""

from __future__ import annotations

import mutagen.easyid3
import mutagen.id3 as id3
import pytest

import kestrel
from conftest import mutagen_save, mutagen_tags

GAIN_KEYS = ["replaygain_track_gain", "replaygain_track_peak", "replaygain_album_gain", "replaygain_album_peak"]

# RVA2 frames as taggers write them: gains of whole and odd steps, a peak of 0 (none kept).
RVA2_CASES = {
    "track and album": [id3.RVA2(desc="track", channel=1, gain=-6.54, peak=0.98),
                        id3.RVA2(desc="album", channel=1, gain=2.0, peak=0)],
    "track alone, loud": [id3.RVA2(desc="track", channel=1, gain=11.25, peak=1.5)],
    "another identification": [id3.RVA2(desc="Track", channel=1, gain=-1.0, peak=0.5)],
}


def _easy(path: str) -> dict:
    return dict(mutagen.easyid3.EasyID3(path))


class TestReplayGainInRVA2:
    @pytest.mark.parametrize("case", RVA2_CASES)
    def test_reads_what_easyid3_reads(self, mp3, case):
        path = mp3("plain")
        mutagen_save(path, 4, *RVA2_CASES[case])
        f = kestrel.File(path)
        expected = {key: values for key, values in _easy(path).items() if key in GAIN_KEYS}
        assert {key: f[key] for key in GAIN_KEYS if key in f} == expected

    def test_only_the_master_volume_is_a_replaygain_value(self, mp3):
        # EasyID3 takes the first channel of any kind; the gain of one
        # loudspeaker is no track gain.
        path = mp3("plain")
        mutagen_save(path, 4, id3.RVA2(desc="track", channel=2, gain=-1.0, peak=0.5))
        assert "replaygain_track_gain" in _easy(path)
        f = kestrel.File(path)
        assert [key for key in GAIN_KEYS if key in f] == []

    def test_txxx_comes_first(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 4, id3.RVA2(desc="track", channel=1, gain=-6.54, peak=0.98),
                     id3.TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text=["-3.10 dB"]))
        f = kestrel.File(path)
        assert f["replaygain_track_gain"] == ["-3.10 dB"]
        assert f["replaygain_track_peak"] == _easy(path)["replaygain_track_peak"]

    @pytest.mark.parametrize("change", ["set", "delete"])
    def test_a_change_moves_the_pair_out_of_rva2(self, mp3, change):
        path = mp3("plain")
        mutagen_save(path, 4, id3.RVA2(desc="track", channel=1, gain=-6.54, peak=0.98),
                     id3.RVA2(desc="album", channel=1, gain=2.0, peak=0.5))
        peak = _easy(path)["replaygain_track_peak"]
        f = kestrel.File(path)
        if change == "set":
            f["replaygain_track_gain"] = "-1.00 dB"
        else:
            del f["replaygain_track_gain"]
        # Before the save as after it: no old gain in RVA2 is read.
        for g in (f, None):
            g = g or kestrel.File(path)
            assert g.get("replaygain_track_gain") == (["-1.00 dB"] if change == "set" else None)
            assert g["replaygain_track_peak"] == peak
            f.save()
        tags = mutagen_tags(path)
        assert [frame.desc for frame in tags.getall("RVA2")] == ["album"]
        assert tags["TXXX:REPLAYGAIN_TRACK_PEAK"].text == peak
        assert ("TXXX:REPLAYGAIN_TRACK_GAIN" in tags) == (change == "set")
        assert "replaygain_track_gain" not in _easy(path)  # EasyID3 reads RVA2 only


class TestPerformers:
    @pytest.mark.parametrize("version", [3, 4])
    def test_what_easyid3_writes_reads_back(self, mp3, version):
        path = mp3("plain")
        easy = mutagen.easyid3.EasyID3()
        easy.update({"performer:guitar": ["Ann", "Bob"], "performer:drums": "Cy", "title": "t"})
        easy.save(path, v2_version=version)
        f = kestrel.File(path)
        assert f["performer:guitar"] == ["Ann", "Bob"] and f["performer:drums"] == ["Cy"]
        assert "performer:bass" not in f
        if version == 4:
            assert {k: v for k, v in _easy(path).items() if k.startswith("performer:")} == {
                "performer:guitar": ["Ann", "Bob"], "performer:drums": ["Cy"]}

    @pytest.mark.parametrize("version,frame", [(3, "IPLS"), (4, "TMCL")])
    def test_what_we_write_mutagen_reads(self, mp3, version, frame):
        path = mp3("plain")
        # The involved people (TIPL) stay apart from the musicians in 2.4; 2.3 has one list for both.
        mutagen_save(path, version, id3.TIT2(encoding=1, text=["t"]))
        with kestrel.File(path) as f:
            f["performer:guitar"] = ["Ann", "Bob"]
            f["performer:drums"] = "Cy"
            f["performer:guitar"] = ["Dee"]  # in place of the old names, after the other roles
            f["performer:bass"] = "Eve"
            del f["performer:bass"]
        tags = mutagen.id3.ID3(path, translate=False)
        assert tags[frame].people == [["drums", "Cy"], ["guitar", "Dee"]]
        if version == 4:
            assert _easy(path)["performer:guitar"] == ["Dee"]
        with kestrel.File(path) as f:
            del f["performer:guitar"]
            del f["performer:drums"]
        assert frame not in mutagen.id3.ID3(path, translate=False)

    @pytest.mark.parametrize("key,error", [("performer:", KeyError), ("performer:bass", KeyError)])
    def test_keys_that_name_nothing(self, mp3, key, error):
        f = kestrel.File(mp3("plain"))
        with pytest.raises(error):
            del f[key]

    def test_a_name_the_frame_cannot_hold_changes_nothing(self, mp3):
        f = kestrel.File(mp3("plain"))
        with pytest.raises(ValueError):
            f["performer:guitar"] = ["A\x00B"]
        with pytest.raises(TypeError):
            f["performer:guitar"] = [1]  # type: ignore[list-item]
        assert "performer:guitar" not in f
