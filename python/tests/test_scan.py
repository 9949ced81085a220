"""kestrel.scan: many files on C++ threads, and Python threads sharing the
library while the GIL is released."""

from __future__ import annotations

import os
import threading

import pytest

import kestrel
from conftest import PNG, mutagen_tags, mutagen_whole_tag


def make_library(mp3) -> str:
    """A folder with files at several depths, hidden ones, a name in upper
    case and a file that is no MP3; the folder's name."""
    for name in ["a.mp3", "b/c.MP3", "b/d/e.mp3", "b/.hidden.mp3", ".hid/f.mp3", "b/notes.txt", "z.mp3"]:
        path = mp3("tagged", name)
    return os.path.dirname(path)


def frame(id: str, body: bytes) -> bytes:
    """An ID3v2.3 frame of that id and body."""
    return id.encode() + len(body).to_bytes(4, "big") + b"\0\0" + body


def with_v23_tag(path: str, body: bytes) -> str:
    """Puts an ID3v2.3 tag of those frames before the file's content; the path."""
    size = bytes((len(body) >> shift) & 0x7F for shift in (21, 14, 7, 0))
    with open(path, "rb") as stream:
        audio = stream.read()
    with open(path, "wb") as stream:
        stream.write(b"ID3\x03\x00\x00" + size + body + audio)
    return path


class TestScan:
    def test_walks_folders_as_the_tool_does(self, mp3):
        root = make_library(mp3)
        found = [os.path.relpath(r["path"], root) for r in kestrel.scan(root)]
        assert found == ["a.mp3", "b/c.MP3", "b/d/e.mp3", "z.mp3"]
        assert [os.path.relpath(r["path"], root) for r in kestrel.scan([root], recursive=False)] == [os.curdir]

    def test_results_are_plain_data_matching_file(self, mp3, png):
        path = mp3("tagged")
        with kestrel.File(path) as f:
            f.pictures.add(png, "Front")
        (result,) = kestrel.scan(path)
        f = kestrel.File(path)
        assert result["error"] is None and result["path"] == path
        assert result["v1"]["title"] == f.tag.TitleV1 and result["v1"]["genre_name"] == "Jazz"
        frames = result["v2"]["frames"]
        assert frames["TIT2"] == f.title and frames["TRCK"] == f.track
        assert result["v2"]["comments"] == [{"description": "", "text": "made by lame"}]
        assert result["v2"]["pictures"] == [{"mime": "image/png", "description": "Front", "size": f.pictures[0].size,
                                              "data": f.pictures[0].data}]
        mpeg = f.mpeg
        assert result["mpeg"] == mpeg._asdict()

    @pytest.mark.parametrize("version", [3, 4])
    def test_frames_by_identity_key_in_either_version(self, mp3, version):
        import mutagen.id3 as id3

        path = mp3("plain")
        tags = id3.ID3()
        tags.add(id3.TIT2(encoding=1, text=["Title ☃"]))
        tags.add(id3.TCOM(encoding=0, text=["Composer"]))
        tags.add((id3.TDRC if version == 4 else id3.TYER)(encoding=0, text=["2021"]))  # the year of each version
        tags.add(id3.PCNT(count=3))
        tags.add(id3.TXXX(encoding=0, desc="d", text=["user"]))
        tags.add(id3.COMM(encoding=0, lang="eng", desc="c", text=["comment"]))
        tags.add(id3.POPM(email="a@b.c", rating=196, count=2))
        tags.save(path, v2_version=version)
        (result,) = kestrel.scan(path)
        frames = result["v2"]["frames"]
        year = "TDRC" if version == 4 else "TYER"
        assert frames == {"TIT2": "Title ☃", "TCOM": "Composer", year: "2021", "PCNT": 3, "TXXX:d": "user",
                          "COMM:c:eng": "comment", "POPM:a@b.c": {"email": "a@b.c", "rating": 196, "counter": 2}}
        assert set(frames) == set(mutagen_tags(path).keys())
        assert result["v2"]["titles"]["TIT2"] == "Title" and result["v2"]["titles"]["TXXX:d"] == \
            kestrel.Catalogue.Find("TXXX").Title

    def test_every_frame_as_show_json_lists_them_and_pickles(self, mp3):
        import pickle

        path = mp3("plain")
        mutagen_whole_tag(path, 4)
        (result,) = kestrel.scan(path)
        frames = result["v2"]["frames"]
        assert set(frames) == set(kestrel.File(path).tags)
        assert frames["APIC:Back"] == {"mime": "image/png", "type": 4, "description": "Back", "size": len(PNG)}
        assert frames["PRIV:org.example"] == b"\x00\x01\xff" and frames["TSOP"] == "Beatles, The"
        assert frames["TXXX:multi"] == "a\x00b" and frames["WOAR"] == "https://artist.example/"
        assert frames["USLT:v2:deu"] == "deutsch" and frames["UFID:http://musicbrainz.org"] == b"abc-123"
        assert pickle.loads(pickle.dumps(result)) == result
        (failed,) = kestrel.scan(path + ".missing")
        back = pickle.loads(pickle.dumps(failed))
        assert isinstance(back["error"], FileNotFoundError) and back["error"].number == 53
        assert back["path"] == failed["path"] and back["v2"] is None

    def test_picture_data_are_views_that_outlive_the_scan_and_pickle_as_bytes(self, mp3):
        import gc
        import pickle

        path = mp3("plain")
        mutagen_whole_tag(path, 3)
        results = list(kestrel.scan([path, path], jobs=2))
        gc.collect()  # the scanner and its workers are gone: the views keep the bytes
        for result in results:
            (picture,) = result["v2"]["pictures"]
            data = picture["data"]
            assert isinstance(data, memoryview) and data.readonly and data == PNG
            with pytest.raises(TypeError):
                data[0] = 0
            plain = pickle.loads(pickle.dumps(result))
            assert type(plain) is dict and type(plain["v2"]["pictures"][0]) is dict
            assert type(plain["v2"]["pictures"][0]["data"]) is bytes and plain == result
        assert [type(v) for v in (results[0]["v2"]["frames"]["PRIV:org.example"],)] == [bytes]

    def test_a_key_of_several_frames_gives_all(self, mp3):
        # Two TXXX frames of one description and two TIT2 frames, as some writers leave them.
        body = (frame("TXXX", b"\0same\0one") + frame("TXXX", b"\0same\0two") + frame("TIT2", b"\0a")
                + frame("TIT2", b"\0b"))
        path = with_v23_tag(mp3("plain"), body)
        (result,) = kestrel.scan(path)
        assert result["v2"]["frames"] == {"TXXX:same": ["one", "two"], "TIT2": ["a", "b"]}

    def test_keys_of_many_and_long_descriptions(self, mp3):
        # More distinct keys than the scan keeps made between results, and
        # descriptions too long to keep: each still gives its own key.
        descriptions = [f"d{i}" for i in range(5000)] + ["long " * 40]
        body = b"".join(frame("TXXX", b"\0" + d.encode() + b"\0" + str(i).encode())
                        for i, d in enumerate(descriptions))
        path = with_v23_tag(mp3("plain"), body)
        for _ in range(2):
            (result,) = kestrel.scan(path)
            assert result["v2"]["frames"] == {f"TXXX:{d}": str(i) for i, d in enumerate(descriptions)}

    def test_errors_per_file_and_order_kept(self, mp3, tmp_path):
        good = mp3("plain")
        missing = str(tmp_path / "missing.mp3")
        results = list(kestrel.scan([good, missing, good], jobs=3))
        assert [r["path"] for r in results] == [good, missing, good]
        error = results[1]["error"]
        assert isinstance(error, FileNotFoundError) and error.number == 53 and error.filename == missing
        assert results[1]["v2"] is None and results[1]["mpeg"] is None
        assert results[0]["error"] is None and results[2]["error"] is None

    @pytest.mark.parametrize("jobs", [1, 2, 8])
    def test_same_results_on_any_number_of_threads(self, mp3, jobs):
        paths = [mp3("tagged" if i % 3 else "vbr", f"{i}.mp3") for i in range(40)]
        single = list(kestrel.scan(paths, jobs=1))
        assert list(kestrel.scan(paths, jobs=jobs)) == single
        assert len(kestrel.scan(paths, jobs=jobs)) == 40

    @pytest.mark.parametrize("count", [1, 7, 8, 9, 17, 33])
    def test_every_result_of_a_count_around_the_read_ahead(self, mp3, count):
        # The consumer waits for several results at once; the last ones,
        # fewer than it waits for otherwise, still come, in order.
        paths = [mp3("plain", f"{i}.mp3") for i in range(count)]
        for jobs in (1, 3):
            assert [r["path"] for r in kestrel.scan(paths, jobs=jobs)] == paths

    def test_stopping_early_stops_the_threads(self, mp3):
        paths = [mp3("plain")] * 500
        for i, _ in enumerate(kestrel.scan(paths, jobs=4)):
            if i == 3:
                break
        before = threading.active_count()
        scanner = kestrel.scan(paths, jobs=4)
        next(scanner)
        del scanner  # joins its threads
        assert threading.active_count() == before

    def test_file_names_that_are_no_utf8(self, mp3, tmp_path):
        name = os.fsdecode(b"caf\xe9.mp3")  # Latin-1 bytes: a surrogate in the str
        path = mp3("tagged", name)
        (result,) = kestrel.scan(tmp_path)
        assert result["path"] == path and result["error"] is None
        with kestrel.File(result["path"]) as f:
            f.title = "found"
        assert kestrel.File(os.fsencode(path)).title == "found"

    def test_bad_arguments(self, mp3):
        with pytest.raises(ValueError):
            kestrel.scan(mp3("plain"), jobs=0)
        with pytest.raises(TypeError):
            kestrel.scan([42])


def plant_link(root: str) -> str:
    """A link to a song, owned by another user in a folder that anyone can
    write: a walk must not read through it. Its name."""
    shared = os.path.join(root, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    link = os.path.join(shared, "planted.mp3")
    os.symlink(os.path.join(root, "a.mp3"), link)
    os.lchown(link, 65534, 65534)
    return link


def described(error):
    return None if error is None else (type(error), error.number, error.message, error.filename)


class TestSongFiles:
    """kestrel.song_files lists what kestrel.scan reads, so that a client can
    share the files out by name and get the results of one scan."""

    @pytest.mark.parametrize("recursive", [True, False])
    def test_lists_what_a_scan_reads_in_its_order(self, mp3, tmp_path, recursive):
        root = make_library(mp3)
        link = plant_link(root)
        names = [root, os.path.join(root, "a.mp3"), str(tmp_path / "missing.mp3")]
        listed = kestrel.song_files(names, recursive=recursive)
        scanned = list(kestrel.scan(names, recursive=recursive))
        assert [path for path, _ in listed] == [r["path"] for r in scanned]
        # A missing name is listed as it stands: reading it reports it.
        refused = [r["error"] if r["error"] is not None and r["error"].number in (70, 75) else None for r in scanned]
        assert [described(e) for _, e in listed] == [described(e) for e in refused]
        if recursive:
            assert dict(listed)[link].number == 70 and dict(listed)[link].filename == link
        else:
            assert listed[0][1].number == 75

    def test_a_share_scanned_by_name_gives_the_results_of_the_whole_scan(self, mp3):
        root = make_library(mp3)
        plant_link(root)
        whole = list(kestrel.scan(root))
        listed = kestrel.song_files(root)
        readable = [path for path, failed in listed if failed is None]
        halves = list(kestrel.scan(readable[:2], recursive=False)) + list(kestrel.scan(readable[2:], recursive=False))
        assert halves == [r for r in whole if r["error"] is None or r["error"].number != 70]
        assert [path for path, failed in listed if failed is not None] == \
            [r["path"] for r in whole if r["error"] is not None]

    def test_a_single_name_and_bad_names(self, mp3):
        path = mp3("plain")
        assert kestrel.song_files(path) == [(path, None)]
        with pytest.raises(TypeError):
            kestrel.song_files([42])


class TestThreads:
    def test_python_threads_read_and_write_at_once(self, mp3):
        paths = [mp3("tagged", f"t{i}.mp3") for i in range(8)]
        failures = []

        def work(path, n):
            try:
                for round in range(5):
                    with kestrel.File(path) as f:
                        f.title = f"{n}-{round}"
                    assert kestrel.File(path).title == f"{n}-{round}"
            except Exception as e:  # reported to the main thread
                failures.append(e)

        threads = [threading.Thread(target=work, args=(p, n)) for n, p in enumerate(paths)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert failures == []

    def test_one_tag_shared_by_threads(self, mp3):
        path = mp3("tagged")
        tag = kestrel.ID3Tag()
        failures = []

        def work():
            try:
                for _ in range(50):
                    assert tag.GetID3v1v2Tag(path, True) == 0
                    tag.CommentsV2.Add("x")
                    assert tag.TitleV1 == "Sample Song"
            except Exception as e:
                failures.append(e)

        threads = [threading.Thread(target=work) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert failures == []
