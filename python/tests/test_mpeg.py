"""kestrel.File's .mpeg against mutagen.mp3.MP3's info and the tool's JSON:
the length in seconds with its fraction, the LAME tag's encoder delay and
padding, the channels."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path

import mutagen.mp3
import pytest

import kestrel

TOOL = Path(kestrel.__file__).parents[2] / "tools" / "kestrel"


@pytest.mark.parametrize("kind, channels", [("plain", 2), ("vbr", 2), ("odd", 1)])
def test_mpeg_as_mutagen_gives_it(mp3, kind, channels):
    path = mp3(kind)
    f = kestrel.File(path)
    info = mutagen.mp3.MP3(path).info
    mpeg = f.mpeg
    assert mpeg.length == pytest.approx(info.length, abs=1e-9)
    assert (mpeg.sample_rate, mpeg.channels) == (info.sample_rate, info.channels) == (44100, channels)
    assert abs(mpeg.bitrate - info.bitrate // 1000) <= 1
    # LAME puts 576 samples before the source; delay and padding take the
    # whole frames' samples down to the length mutagen plays.
    assert mpeg.encoder_delay == 576 and mpeg.encoder_padding > 0
    frames = f.tag.MP3Info.frames
    assert frames * 1152 - mpeg.encoder_delay - mpeg.encoder_padding == round(info.length * 44100)
    assert (f.tag.MP3Info.encoder_delay, f.tag.MP3Info.encoder_padding) == (mpeg.encoder_delay,
                                                                             mpeg.encoder_padding)


def test_length_keeps_its_fraction_where_id3tag_gives_whole_seconds(mp3):
    path = mp3("odd")
    f = kestrel.File(path)
    assert 4.38 < f.mpeg.length < 4.40
    assert f.tag.Length == 4.0  # whole seconds, as the library's member has always given them
    assert f.mpeg.length_ms == round(f.mpeg.length * 1000)
    (result,) = kestrel.scan(path)
    assert result["mpeg"]["length"] == f.mpeg.length
    assert result["mpeg"]["channels"] == 1 and result["mpeg"]["encoder_delay"] == 576
    assert result["mpeg"] == f.mpeg._asdict()
    if TOOL.exists():
        shown = json.loads(subprocess.run([str(TOOL), "show", "--json", path], check=True, capture_output=True,
                                          text=True).stdout)
        (entry,) = shown if isinstance(shown, list) else [shown]
        assert entry["mpeg"]["length"] == pytest.approx(f.mpeg.length, abs=5e-4)


def test_stream_without_lame_tag_has_no_gap(tmp_path):
    wav = tmp_path / "tone.wav"
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=1.5", "-ac", "2", "-ar", "44100", str(wav)], check=True)
    path = tmp_path / "no-lame.mp3"
    subprocess.run(["lame", "--quiet", "-t", "-b", "128", str(wav), str(path)], check=True)
    mpeg = kestrel.File(path).mpeg
    info = mutagen.mp3.MP3(path).info
    assert (mpeg.encoder_delay, mpeg.encoder_padding, mpeg.encoder) == (0, 0, "")
    assert mpeg.length == pytest.approx(info.length, rel=1e-3)
    assert os.path.getsize(path) == mpeg.file_size
