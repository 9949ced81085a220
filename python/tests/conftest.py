"""Fixtures: real MPEG streams made once by ffmpeg and lame, copied into
each test's folder, and mutagen as the independent reader and writer."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

# A PNG of one red pixel, with bytes of every value after it so that byte
# data must survive untouched.
PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
    "53de0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082"
)


def _lame(tmp: Path, name: str, *args: str, seconds: float = 2, channels: int = 2) -> bytes:
    wav = tmp / f"tone-{seconds}-{channels}.wav"
    if not wav.exists():
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"sine=frequency=440:duration={seconds}", "-ac", str(channels), "-ar", "44100", str(wav)],
                       check=True)
    out = tmp / name
    subprocess.run(["lame", "--quiet", *args, str(wav), str(out)], check=True)
    return out.read_bytes()


@pytest.fixture(scope="session")
def streams(tmp_path_factory):
    """Bytes of real MP3 files: "plain" (no tags), "tagged" (lame's ID3v1
    trailer and ID3v2 tag), "vbr" (a VBR stream with a Xing header), "odd"
    (4.39 seconds of mono at 96 kbit/s: a length with a fraction)."""
    tmp = tmp_path_factory.mktemp("streams")
    return {
        "plain": _lame(tmp, "plain.mp3", "-b", "128"),
        "tagged": _lame(tmp, "tagged.mp3", "-b", "128", "--tt", "Sample Song", "--ta", "Kestrel", "--tl",
                        "Demo Album", "--ty", "2026", "--tc", "made by lame", "--tn", "7", "--tg", "Jazz",
                        "--add-id3v2"),
        "vbr": _lame(tmp, "vbr.mp3", "-V", "4", "--noreplaygain"),
        "odd": _lame(tmp, "odd.mp3", "-b", "96", seconds=4.39, channels=1),
    }


@pytest.fixture
def mp3(streams, tmp_path):
    """mp3(kind="plain", name="song.mp3"): a fresh copy of a stream in the test's folder."""

    def make(kind: str = "plain", name: str = "song.mp3") -> str:
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(streams[kind])
        return str(path)

    return make


@pytest.fixture
def png(tmp_path):
    path = tmp_path / "cover.png"
    path.write_bytes(PNG)
    return str(path)


def mutagen_tags(path: str):
    import mutagen.id3

    return mutagen.id3.ID3(path, translate=False, load_v1=False)


def mutagen_save(path: str, version: int, *frames) -> None:
    """Writes with mutagen an ID3v2 tag of the version holding the frames."""
    import mutagen.id3

    tags = mutagen.id3.ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version)


def mutagen_v1(path: str) -> dict:
    """The ID3v1 trailer as mutagen parses it: frame name -> frame."""
    import mutagen.id3

    return mutagen.id3.ParseID3v1(Path(path).read_bytes()[-128:]) or {}


def copy(src: str, dst: str) -> str:
    shutil.copyfile(src, dst)
    return dst


def mutagen_whole_tag(path: str, version: int = 4) -> list:
    """Writes with mutagen a tag with a frame of every field kind the frame
    listing has; gives the frame ids in file order as mutagen reads them."""
    import mutagen.id3 as id3

    tags = id3.ID3()
    tags.add(id3.TIT2(encoding=3 if version == 4 else 1, text=["one", "two ☃"]))
    tags.add(id3.TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.5 dB"]))
    tags.add(id3.TXXX(encoding=1, desc="multi", text=["a", "b"]))
    tags.add(id3.WXXX(encoding=0, desc="Home", url="https://example.com/"))
    tags.add(id3.WOAR(url="https://artist.example/"))
    tags.add(id3.USLT(encoding=1, lang="eng", desc="", text="la la\nline ☃"))
    tags.add(id3.USLT(encoding=1, lang="deu", desc="v2", text="deutsch"))
    tags.add(id3.POPM(email="a@b.c", rating=196, count=12))
    tags.add(id3.PCNT(count=7))
    tags.add(id3.PRIV(owner="org.example", data=b"\x00\x01\xff"))
    tags.add(id3.UFID(owner="http://musicbrainz.org", data=b"abc-123"))
    tags.add(id3.APIC(encoding=0, mime="image/png", type=4, desc="Back", data=PNG))
    tags.add(id3.COMM(encoding=1, lang="deu", desc="n", text=["Kommentar"]))
    if version == 4:
        tags.add(id3.TSOP(encoding=3, text=["Beatles, The"]))
    tags.save(path, v2_version=version)
    return [frame.FrameID for frame in mutagen_tags(path).values()]
