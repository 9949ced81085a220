#!/usr/bin/python3
"""Reads the same MP3 files from Python with mutagen (in this process, and
in a process pool on every core) and with Kestrel (the library's own
classes, kestrel.File, and kestrel.scan on 1, 2, 4, 8 threads and on every
core) in one run, and prints microseconds per file, the ratio to mutagen
and, for scan, the speed-up over its one-thread speed. Each reader runs once
to warm the page cache, then the best of RUNS runs counts.

The files: COUNT songs of 10 text frames (Latin-1 and UTF-16), 2 comments,
and in half of them a cover of 30 to 300 KB, ID3v2.3 and 2.4 by turns; every
reader touches every frame's text, every picture's data, every comment and
the length.

  [COUNT=1000] [RUNS=3] [JOBS=1,2,4,8] taskset -c 0-7 /usr/bin/python3 bench/python_read_bench.py [BUILD_DIR]

BUILD_DIR is a CMake build with -DKESTREL_PYTHON=ON (RelWithDebInfo or
Release; default: build). The cores are those the process may run on
(taskset): measure on cores that other work leaves idle, and give the load.
"""

import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build") / "python"))

import kestrel  # noqa: E402
import mutagen.id3 as id3  # noqa: E402
import mutagen.mp3  # noqa: E402

COUNT = int(os.environ.get("COUNT", "1000"))
RUNS = int(os.environ.get("RUNS", "3"))
CORES = len(os.sched_getaffinity(0))
JOBS = [int(n) for n in os.environ.get("JOBS", "1,2,4,8").split(",") if int(n) < CORES] + [CORES]

# Ten text frames, Latin-1 (0) and UTF-16 (1) by turns.
TEXTS = [("TIT2", "Bench Song"), ("TPE1", "Kestrel Ensemble"), ("TALB", "Bench Album"), ("TCON", "Rock"),
         ("TRCK", "3/12"), ("TCOM", "Compösér Ünal"), ("TPE2", "Various Artists"), ("TIT3", "Live ☃ version"),
         ("TPUB", "Label"), ("TCOP", "2026 Kestrel")]


def make_files(folder: Path) -> list:
    wav, base = folder / "tone.wav", folder / "base.mp3"
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                    "-ac", "2", "-ar", "44100", str(wav)], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(base)], check=True)
    audio = base.read_bytes()
    randomness = random.Random(7)
    paths = []
    for i in range(COUNT):
        sub = folder / "files" / str(i % 20)
        sub.mkdir(parents=True, exist_ok=True)
        path = sub / f"song{i}.mp3"
        path.write_bytes(audio)
        tags = id3.ID3()
        for n, (frame, text) in enumerate(TEXTS):
            # Latin-1 and UTF-16 by turns; UTF-16 where Latin-1 lacks a character.
            encoding = 1 if max(map(ord, text)) > 255 else (n + i) % 2
            tags.add(getattr(id3, frame)(encoding=encoding, text=[f"{text} {i}"]))
        tags.add(id3.COMM(encoding=1, lang="eng", desc="", text=[f"a comment ☃ {i}"]))
        tags.add(id3.COMM(encoding=0, lang="eng", desc="notes", text=["made for the bench " * 4]))
        if i % 2:
            size = randomness.randrange(30_000, 300_000)
            tags.add(id3.APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                              data=b"\xff\xd8\xff\xe0" + randomness.randbytes(size - 4)))
        tags.save(str(path), v2_version=3 + i % 2)
        paths.append(str(path))
    return paths


def touch_mutagen(path: str) -> float:
    audio = mutagen.mp3.MP3(path)
    for frame in audio.tags.values():
        if frame.FrameID == "APIC":
            len(frame.data)
        elif hasattr(frame, "text"):
            frame.text[0]
    return audio.info.length


def read_mutagen(paths):
    for path in paths:
        touch_mutagen(path)


def mutagen_pool(pool):
    # The pool's processes start before the timing, as a long-running service keeps them.
    def read(paths):
        for _ in pool.map(touch_mutagen, paths, chunksize=16):
            pass
    return read


def read_raw(paths):
    for path in paths:
        tag = kestrel.ID3Tag()
        tag.GetID3v1v2Tag(path, True)
        for frame in tag.FramesV2:
            frame.Text
        for picture in tag.PicturesV2:
            len(picture.BytesView)
        for comment in tag.CommentsV2:
            comment.Comment
        tag.LengthMs


def read_file(paths):
    for path in paths:
        f = kestrel.File(path)
        for frame in f.frames:
            frame.text
        for picture in f.pictures:
            len(picture.view)
        for comment in f.comments:
            comment.text
        f.mpeg.length


def scan_with(jobs):
    def read(paths):
        for result in kestrel.scan(paths, jobs=jobs):
            v2 = result["v2"]
            for value in v2["frames"].values():
                value
            for picture in v2["pictures"]:
                len(picture["data"])
            for comment in v2["comments"]:
                comment["text"]
            result["mpeg"]["length"]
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
    with tempfile.TemporaryDirectory(prefix="kestrel-pybench-") as folder, \
            concurrent.futures.ProcessPoolExecutor(CORES) as pool:
        paths = make_files(Path(folder))
        readers = [
            ("mutagen (MP3)", read_mutagen),
            (f"mutagen, pool of {CORES}", mutagen_pool(pool)),
            ("kestrel.ID3Tag", read_raw),
            ("kestrel.File", read_file),
        ] + [(f"kestrel.scan, {jobs} thread{'s' if jobs > 1 else ''}", scan_with(jobs)) for jobs in JOBS]
        figures = [(name, best(reader, paths)) for name, reader in readers]
    base = figures[0][1]
    one_thread = dict(figures)["kestrel.scan, 1 thread"]
    print(f"{len(paths)} files, best of {RUNS} runs, {CORES} cores, load {os.getloadavg()[0]:.1f}, "
          f"Python {sys.version.split()[0]}")
    for name, us in figures:
        growth = f"   {one_thread / us:4.1f}x 1 thread" if name.startswith("kestrel.scan") else ""
        print(f"  {name:28s} {us:8.1f} us/file   {base / us:6.1f}x mutagen{growth}")


if __name__ == "__main__":
    main()
