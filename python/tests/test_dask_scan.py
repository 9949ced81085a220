"""The cluster recipe of examples/python/dask_scan.py: a library scanned by
several worker processes of a Dask cluster on loopback gives the frame of
a scan on this machine."""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

import kestrel

pandas = pytest.importorskip("pandas", reason="the DataFrame of the recipe needs pandas")
pytest.importorskip("dask.bag", reason="the recipe needs python3-dask")
distributed = pytest.importorskip("distributed", reason="the recipe needs python3-distributed")

EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "python"
# The spawned workers take this process's sys.path, and so find the example.
sys.path.insert(0, str(EXAMPLES))
import dask_scan  # noqa: E402
import scan_dataframe  # noqa: E402

# Folders of an album each, songs of several kinds, a song beside the folders.
LIBRARY = [("Artist/First/01.mp3", "tagged"), ("Artist/First/02.mp3", "vbr"), ("Artist/First/03.mp3", "plain"),
           ("Artist/Second/01.mp3", "odd"), ("Artist/Second/02.mp3", "tagged"), ("Other/Live/01.mp3", "tagged"),
           ("Other/Live/cd2/01.mp3", "vbr"), ("loose.mp3", "tagged")]


@pytest.fixture
def library(mp3, png, tmp_path):
    for name, kind in LIBRARY:
        mp3(kind, os.path.join("library", name))
    root = str(tmp_path / "library")
    with kestrel.File(os.path.join(root, "Artist", "Second", "02.mp3")) as f:
        f.pictures.add(png, "Front")
        f["TPE2"] = "Various"
        f.user_text["MOOD"] = "calm"
    # A link that leads nowhere: listed, and its worker reports it.
    os.symlink(os.path.join(root, "gone.mp3"), os.path.join(root, "Other", "Live", "broken.mp3"))
    # A link planted by another user in a folder anyone can write: reported, never read.
    shared = os.path.join(root, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    os.symlink(os.path.join(root, "loose.mp3"), os.path.join(shared, "planted.mp3"))
    os.lchown(os.path.join(shared, "planted.mp3"), 65534, 65534)
    return root


@pytest.fixture(scope="module")
def client():
    """Three worker processes and their scheduler, all on 127.0.0.1."""
    cluster = distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None, silence_logs=40)
    try:
        with distributed.Client(cluster, timeout=60) as connected:
            connected.wait_for_workers(3, timeout=60)
            yield connected
    finally:
        cluster.close(timeout=30)


def plain(songs):
    """A frame's columns as comparable data: an error by its number and text."""
    def described(error):
        return None if error is None else (type(error).__name__, error.number, str(error))

    records = [{**r, "error": described(r["error"])} for r in songs["record"]]
    return songs.drop(columns="record"), records


class TestDaskScan:
    def test_cluster_on_loopback_gives_the_frame_of_a_local_scan(self, client, library):
        assert client.scheduler.address.startswith("tcp://127.0.0.1:")
        workers = client.scheduler_info()["workers"]
        assert len(workers) == 3 and all(address.startswith("tcp://127.0.0.1:") for address in workers)
        assert os.getpid() not in client.run(os.getpid).values()

        for size in (1, 2, 100):
            songs = dask_scan.scan_on(client, library, partition_size=size, jobs=2, timeout=120)
            local = scan_dataframe.frame(kestrel.scan(library))
            assert list(songs.columns) == scan_dataframe.COLUMNS
            columns, records = plain(songs)
            local_columns, local_records = plain(local)
            pandas.testing.assert_frame_equal(columns, local_columns)
            assert records == local_records, size

    def test_rows_hold_the_fields_and_the_errors(self, client, library):
        songs = dask_scan.scan_on(client, library, partition_size=3, jobs=2, timeout=120).set_index("path")
        cover = songs.loc[os.path.join(library, "Artist", "Second", "02.mp3")]
        assert (cover["title"], cover["artist"], cover["album_artist"], cover["album"]) == \
            ("Sample Song", "Kestrel", "Various", "Demo Album")
        assert (cover["track"], cover["year"], cover["genre"], cover["pictures"]) == ("7", "2026", "Jazz", 1)
        assert cover["kbps"] == 128 and 1.9 < cover["seconds"] < 2.1 and cover["error"] is None
        assert cover["record"]["v2"]["frames"]["TXXX:MOOD"] == "calm"
        plain_song = songs.loc[os.path.join(library, "Artist", "First", "03.mp3")]
        assert plain_song[["title", "artist", "album", "year", "genre"]].isna().all() and plain_song["kbps"] == 128
        planted = songs.loc[os.path.join(library, "shared", "planted.mp3")]
        assert planted["record"]["error"].number == 70 and planted[["title", "seconds"]].isna().all()
        assert songs.loc[os.path.join(library, "Other", "Live", "broken.mp3")]["record"]["error"].number == 53

    def test_an_empty_library(self, client, tmp_path):
        songs = dask_scan.scan_on(client, str(tmp_path), timeout=120)
        assert songs.empty and list(songs.columns) == scan_dataframe.COLUMNS


@pytest.mark.parametrize("sizes, size, groups", [
    ({"a": 3, "b": 1, "c": 2}, 1, [["a"] * 3, ["b"], ["c"] * 2]),
    ({"a": 3, "b": 1, "c": 2}, 4, [["a"] * 3 + ["b"], ["c"] * 2]),
    ({"a": 5}, 2, [["a"] * 5]),  # a folder is never split
    ({"a": 1, "b": 1, "c": 1}, 2, [["a", "b"], ["c"]]),
    ({}, 2, []),
])
def test_partitions_keep_folders_whole(sizes, size, groups):
    listed = [(f"/m/{folder}/{i}.mp3", None) for folder, count in sizes.items() for i in range(count)]
    listed.insert(1, ("/m/refused.mp3", kestrel.Error(70, "refused")))
    found = [[path.split("/")[2] for path in group] for group in dask_scan.partitions(listed, size)]
    assert found == groups
