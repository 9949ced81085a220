#!/usr/bin/python3
"""Reads the same MP3 files from Python with mutagen and with Kestrel (the
library's own classes, kestrel.File, and kestrel.scan on one thread and on
every core) in one run, and prints microseconds per file and the ratio to
mutagen. Each reader runs once to warm the page cache, then the best of
RUNS runs counts.

  [COUNT=2000] [RUNS=3] /usr/bin/python3 bench/python_read_bench.py [BUILD_DIR]   (default: build)

BUILD_DIR is a CMake build with -DKESTREL_PYTHON=ON (RelWithDebInfo or Release).
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build") / "python"))

import kestrel  # noqa: E402
import mutagen.id3  # noqa: E402
import mutagen.mp3  # noqa: E402

COUNT = int(os.environ.get("COUNT", "2000"))
RUNS = int(os.environ.get("RUNS", "3"))


def make_files(folder: Path) -> list:
    """COUNT files in 20 folders: lame's tags, and in every other file more
    frames, a comment and a small picture from mutagen, in ID3v2.3 and 2.4."""
    wav, base = folder / "tone.wav", folder / "base.mp3"
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                    "-ac", "2", "-ar", "44100", str(wav)], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", "--tt", "Bench Song", "--ta", "Kestrel", "--tl", "Bench Album",
                    "--ty", "2026", "--tc", "bench", "--tn", "3", "--tg", "Rock", "--add-id3v2", str(wav),
                    str(base)], check=True)
    rich = folder / "rich.mp3"
    rich.write_bytes(base.read_bytes())
    tags = mutagen.id3.ID3(str(rich))
    tags.add(mutagen.id3.TCOM(encoding=1, text=["Compösér"]))
    tags.add(mutagen.id3.TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.5 dB"]))
    tags.add(mutagen.id3.COMM(encoding=1, lang="eng", desc="notes", text=["a longer comment ☃"]))
    tags.add(mutagen.id3.APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=b"\xff\xd8\xff" + bytes(4000)))
    kinds = []
    for version in (3, 4):
        copy = folder / f"rich{version}.mp3"
        copy.write_bytes(rich.read_bytes())
        tags.save(str(copy), v2_version=version)
        kinds.append(copy.read_bytes())
    kinds.append(base.read_bytes())
    paths = []
    for i in range(COUNT):
        sub = folder / "files" / str(i % 20)
        sub.mkdir(parents=True, exist_ok=True)
        path = sub / f"song{i}.mp3"
        path.write_bytes(kinds[i % 3] if i % 2 else kinds[2])
        paths.append(str(path))
    return paths


def read_mutagen(paths):
    for path in paths:
        audio = mutagen.mp3.MP3(path)
        tags = audio.tags
        (tags.get("TIT2"), tags.get("TPE1"), tags.get("TALB"), audio.info.bitrate, audio.info.length)


def read_raw(paths):
    for path in paths:
        tag = kestrel.ID3Tag()
        tag.GetID3v1v2Tag(path, True)
        (tag.GetFrameV2("TIT2"), tag.GetFrameV2("TPE1"), tag.GetFrameV2("TALB"), tag.Encoding, tag.Length)


def read_file(paths):
    for path in paths:
        f = kestrel.File(path)
        (f.title, f.artist, f.album, f.mpeg.bitrate, f.mpeg.length)


def scan_with(jobs):
    def read(paths):
        for result in kestrel.scan(paths, jobs=jobs):
            frames = result["v2"]["frames"]
            (frames.get("TIT2"), frames.get("TPE1"), frames.get("TALB"), result["mpeg"]["bitrate"])
    return read


def best(reader, paths) -> float:
    reader(paths)
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        reader(paths)
        times.append(time.perf_counter() - start)
    return min(times) / len(paths) * 1e6


def main():
    cores = os.cpu_count() or 1
    with tempfile.TemporaryDirectory(prefix="kestrel-pybench-") as folder:
        paths = make_files(Path(folder))
        readers = [
            ("mutagen (MP3)", read_mutagen),
            ("kestrel.ID3Tag", read_raw),
            ("kestrel.File", read_file),
            ("kestrel.scan, 1 thread", scan_with(1)),
            (f"kestrel.scan, {cores} threads", scan_with(cores)),
        ]
        figures = [(name, best(reader, paths)) for name, reader in readers]
    base = figures[0][1]
    print(f"{len(paths)} files, best of {RUNS} runs, Python {sys.version.split()[0]}")
    for name, us in figures:
        print(f"  {name:28s} {us:8.1f} us/file   {base / us:6.1f}x mutagen")


if __name__ == "__main__":
    main()
