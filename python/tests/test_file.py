"""kestrel.File, the Pythonic face, against mutagen on files each one writes
for the other."""

from __future__ import annotations

import os

import mutagen.id3
import mutagen.mp3
import pytest

import kestrel
from conftest import PNG, mutagen_save, mutagen_tags, mutagen_v1, mutagen_whole_tag


class TestGenres:
    TEXTS = ["17", "(17)", "(9)Metal", "(51)(39)", "(4)Eurodisco", "((foo)", "(RX)(17)", "CR", "Metal", "(Rock"]

    @pytest.mark.parametrize("text", TEXTS)
    def test_names_as_mutagen_reads_them(self, text):
        assert kestrel.GenreNamesOf(text) == mutagen.id3.TCON(encoding=3, text=[text]).genres

    def test_several_strings_of_id3v24_each_apart(self):
        texts = ["17", "(9)Metal", "Jazz", ""]
        assert kestrel.GenreNamesOf("\0".join(texts)) == mutagen.id3.TCON(encoding=3, text=texts).genres

    @pytest.mark.parametrize("version,texts,genre", [(3, ["(9)Metal"], "Metal"), (4, ["17", "Jazz"], "Rock\0Jazz")])
    def test_file_genre_gives_the_names(self, mp3, version, texts, genre):
        path = mp3("plain")
        mutagen_save(path, version, mutagen.id3.TCON(encoding=3, text=texts))
        assert kestrel.File(path).genre == genre


class TestReading:
    def test_fields_of_lames_tags(self, mp3):
        f = kestrel.File(mp3("tagged"))
        assert (f.title, f.artist, f.album, f.year) == ("Sample Song", "Kestrel", "Demo Album", "2026")
        assert (f.track, f.genre, f.comment) == ("7", "Jazz", "made by lame")
        assert f.has_v1 and f.has_v2
        assert f["TPE1"] == "Kestrel" and f.get("TCOM") is None and f.get("TCOM", "-") == "-"
        assert "TIT2" in f and "TCOM" not in f and 42 not in f
        with pytest.raises(KeyError):
            f["TCOM"]

    def test_fields_fall_back_to_the_trailer(self, mp3):
        path = mp3("tagged")
        kestrel.ID3Tag().RemoveID3v2Tag(path)
        f = kestrel.File(path)
        assert not f.has_v2
        assert (f.title, f.track, f.genre, f.comment) == ("Sample Song", "7", "Jazz", "made by lame")

    def test_file_without_tags(self, mp3):
        f = kestrel.File(mp3("plain"))
        assert (f.title, f.artist, f.track, f.genre, f.comment) == (None, None, None, None, None)
        assert len(f.pictures) == 0 and list(f.comments) == []

    def test_version_24_year_from_recording_time(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 4,
                     mutagen.id3.TDRC(encoding=3, text=["2021-05-01"]))
        f = kestrel.File(path)
        assert f.year.startswith("2021")
        f.year = "2022"
        f.save()
        assert str(mutagen_tags(path)["TDRC"]) == "2022"

    @pytest.mark.parametrize("kind", ["plain", "vbr"])
    def test_mpeg_matches_mutagen(self, mp3, kind):
        path = mp3(kind)
        mpeg = kestrel.File(path).mpeg
        info = mutagen.mp3.MP3(path).info
        assert (mpeg.version, mpeg.layer, mpeg.sample_rate) == ("1.0", "3", info.sample_rate)
        assert abs(mpeg.bitrate - info.bitrate // 1000) <= 1 and mpeg.vbr == (kind == "vbr")
        assert mpeg.length == pytest.approx(info.length, abs=1e-9) and mpeg.file_size == os.path.getsize(path)

    @pytest.mark.parametrize("kind", ["plain", "vbr"])
    def test_lame_tag_matches_mutagen(self, mp3, kind):
        path = mp3(kind)
        mpeg = kestrel.File(path).mpeg
        info = mutagen.mp3.MP3(path).info
        assert mpeg.length_ms == round(info.length * 1000) == 2000
        assert mpeg.encoder.startswith("LAME") and info.encoder_info.replace(" ", "").startswith(mpeg.encoder)

    def test_no_mpeg_audio(self, tmp_path):
        path = tmp_path / "text.mp3"
        path.write_bytes(b"not audio at all " * 20)
        assert kestrel.File(path).mpeg is None


class TestWholeTag:
    def test_frames_as_mutagen_wrote_them(self, mp3):
        path = mp3("plain")
        ids = mutagen_whole_tag(path)
        f = kestrel.File(path)
        frames = f.frames
        assert [frame.id for frame in frames] == ids and all(isinstance(x, kestrel.Frame) for x in frames)
        by_id = {frame.id: frame for frame in reversed(frames)}  # the first of each id
        assert by_id["TIT2"].texts == ["one", "two ☃"] and by_id["TIT2"].encoding == 3
        assert (by_id["POPM"].email, by_id["POPM"].rating, by_id["POPM"].counter) == ("a@b.c", 196, 12)
        assert (by_id["PRIV"].owner, by_id["PRIV"].data) == ("org.example", b"\x00\x01\xff")
        assert (by_id["APIC"].mime, by_id["APIC"].picture_type, by_id["APIC"].data) == ("image/png", 4, PNG)
        assert by_id["WOAR"].url == "https://artist.example/" and by_id["COMM"].language == "deu"
        assert by_id["PCNT"].body == b"\x00\x00\x00\x07" and by_id["PCNT"].size == 4 and by_id["PCNT"].parsed
        assert f["TSOP"] == "Beatles, The"
        assert kestrel.File(mp3("plain")).frames == []

    def test_frames_show_a_change_after_saving(self, mp3):
        path = mp3("tagged")
        f = kestrel.File(path)
        f["TMOO"] = "Calm"
        assert "TMOO" not in [x.id for x in f.frames]
        f.save()
        assert [x.id for x in f.frames] == [x.FrameID for x in mutagen_tags(path).values()]
        assert [x.text for x in f.frames if x.id == "TMOO"] == ["Calm"]

    def test_user_text_mapping_reads_mutagens_frames(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        user = kestrel.File(path).user_text
        # A frame of several values gives them joined for display.
        assert dict(user) == {"REPLAYGAIN_TRACK_GAIN": "-6.5 dB", "multi": "a / b"}
        assert user.get_list("multi") == ["a", "b"]
        assert len(user) == 2 and "multi" in user and "MULTI" not in user and 3 not in user
        assert user.get("none") is None
        with pytest.raises(KeyError):
            user["none"]
        assert dict(kestrel.File(path).user_urls) == {"Home": "https://example.com/"}

    @pytest.mark.parametrize("mapping, kind", [("user_text", "TXXX"), ("user_urls", "WXXX")])
    def test_user_mappings_set_and_delete(self, mp3, mapping, kind):
        path = mp3("plain")
        mutagen_whole_tag(path)
        f = kestrel.File(path)
        user = getattr(f, mapping)
        first = next(iter(user))
        user["Added ☃"] = "https://ü.example/"
        user["Empty"] = ""  # an empty text is no frame
        assert "Added ☃" in user and "Empty" not in user and list(user)[-1] == "Added ☃"
        del user[first]
        with pytest.raises(KeyError):
            del user[first]
        assert first not in user
        user["Back again"] = "https://b.example/"
        del user["Back again"]
        user["Back again"] = "https://c.example/"  # a value after a removal is saved
        assert user["Back again"] == "https://c.example/"
        f.save()
        tags = mutagen_tags(path)
        values = {x.desc: (x.url if kind == "WXXX" else x.text[0]) for x in tags.getall(kind)}
        assert values == {k: v.split("\0")[0] for k, v in getattr(kestrel.File(path), mapping).items()}
        assert values["Added ☃"] == "https://ü.example/" and values["Back again"] == "https://c.example/"
        assert first not in values

    def test_lyrics(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        f = kestrel.File(path)
        assert f.lyrics == "la la\nline ☃"
        assert f.get_lyrics("v2", "deu") == "deutsch" and f.get_lyrics("v2", "fra") is None
        f.lyrics = "neu ☃"
        f.set_lyrics("français", "v3", "fra")
        f.set_lyrics(None, "v2", "deu")
        f.save()
        lyrics = {(u.lang, u.desc): u.text for u in mutagen_tags(path).getall("USLT")}
        assert lyrics == {("eng", ""): "neu ☃", ("fra", "v3"): "français"}
        f = kestrel.File(path)
        del f.lyrics
        assert f.lyrics is None and f.get_lyrics("v3") == "français"  # removed before the save already
        f.save()
        assert kestrel.File(path).lyrics is None and len(mutagen_tags(path).getall("USLT")) == 1
        assert kestrel.File(mp3("plain", "other.mp3")).lyrics is None

    @pytest.mark.parametrize("source, target", [(3, 4), (4, 3)])
    def test_version_and_saving_as_another(self, mp3, source, target):
        path = mp3("plain")
        mutagen_whole_tag(path, source)
        f = kestrel.File(path)
        assert f.version == source
        f.save(version=target)
        assert f.version == target and f.dropped_frames == []
        tags = mutagen_tags(path)
        assert tags.version == (2, target, 0) and tags["TIT2"].text == ["one/two ☃"]  # one string in 2.3
        assert kestrel.File(path).user_text["REPLAYGAIN_TRACK_GAIN"] == "-6.5 dB"
        assert kestrel.File(mp3("plain", "bare.mp3")).version is None

    def test_saving_as_a_version_that_cannot_be_written(self, mp3):
        path = mp3("tagged")
        before = open(path, "rb").read()
        f = kestrel.File(path)
        f.title = "never written"
        with pytest.raises(kestrel.Error) as failure:
            f.save(version=2)
        assert failure.value.number == 5 and open(path, "rb").read() == before

    def test_dropped_frames(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 3,
                     mutagen.id3.TSIZ(encoding=0, text=["12345"]),
                     mutagen.id3.TIT2(encoding=0, text=["t"]))
        f = kestrel.File(path)
        f.save(version=4)
        assert f.dropped_frames == ["TSIZ"] and "TSIZ" not in mutagen_tags(path)

    def test_remove_frames(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 3,
                     mutagen.id3.TIT2(encoding=0, text=["t"]),
                     mutagen.id3.PRIV(owner="x.example", data=b"1"),
                     mutagen.id3.PRIV(owner="y.example", data=b"2"),
                     mutagen.id3.POPM(email="me@example.com", rating=5))
        f = kestrel.File(path)
        assert f.remove_frames("PRIV", "y.example") == 1 and f.remove_frames("POPM") == 1
        assert f.remove_frames("TPE1") == 0
        f.save()
        again = mutagen_tags(path)
        assert [p.owner for p in again.getall("PRIV")] == ["x.example"] and not again.getall("POPM")
        assert [frame.id for frame in f.frames] == ["TIT2", "PRIV"]

    def test_picture_types_and_comment_languages(self, mp3, png):
        path = mp3("plain")
        mutagen_whole_tag(path)
        with kestrel.File(path) as f:
            (back,) = f.pictures
            (comment,) = f.comments
            assert (back.type, comment.language) == (4, "deu")
            back.type = 5
            comment.language = "fra"
            assert f.pictures.add(png, "Front", type=3).type == 3
            assert f.comments.add("ciao", "it", language="ita").language == "ita"
            f.comments.add("no language", "none")
        tags = mutagen_tags(path)
        assert {a.desc: a.type for a in tags.getall("APIC")} == {"Back": 5, "Front": 3}
        assert {c.desc: c.lang for c in tags.getall("COMM")} == {"n": "fra", "it": "ita", "none": "XXX"}


class TestErrors:
    def test_missing_file(self, tmp_path):
        missing = tmp_path / "missing.mp3"
        with pytest.raises(FileNotFoundError) as failure:
            kestrel.File(missing)
        error = failure.value
        assert isinstance(error, kestrel.Error) and isinstance(error, kestrel.FileError)
        assert error.number == 53 and error.message == "no such file or directory" and error.filename == str(missing)

    def test_folder(self, tmp_path):
        with pytest.raises(kestrel.Error) as failure:
            kestrel.File(tmp_path)
        assert failure.value.number != 0

    @pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file")
    def test_unreadable_file(self, mp3):
        path = mp3("plain")
        os.chmod(path, 0)
        with pytest.raises(PermissionError) as failure:
            kestrel.File(path)
        assert failure.value.number == 70

    def test_save_to_a_file_gone_meanwhile(self, mp3):
        path = mp3("plain")
        f = kestrel.File(path)
        f.title = "x"
        os.remove(path)
        with pytest.raises(FileNotFoundError):
            f.save()

    def test_picture_from_a_missing_file(self, mp3, tmp_path):
        f = kestrel.File(mp3("plain"))
        with pytest.raises(FileNotFoundError):
            f.pictures.add(tmp_path / "missing.png")
        assert len(f.pictures) == 0


class TestWriting:
    def test_fields_read_back_in_mutagen(self, mp3):
        path = mp3("plain")
        f = kestrel.File(path)
        f.title, f.artist, f.album = "Tïtle ☃", "Артист", "日本のアルバム"
        f.year, f.track, f.genre, f.comment = 2024, "3/9", "Ambient", "Kommentar ✓"
        f.tempo = "Fast"
        f["TCOM"] = "Composer"
        f["PCNT"] = 5
        f.save()
        tags = mutagen_tags(path)
        assert tags["TIT2"].text == ["Tïtle ☃"] and tags["TPE1"].text == ["Артист"]
        assert tags["TALB"].text == ["日本のアルバム"] and str(tags["TYER"]) == "2024"
        assert tags["TRCK"].text == ["3/9"] and tags["TCON"].text == ["Ambient"]
        assert tags["TCOM"].text == ["Composer"] and tags["PCNT"].count == 5
        assert {c.desc: c.text[0] for c in tags.getall("COMM")}[""] == "Kommentar ✓"
        assert not kestrel.File(path).has_v1  # no trailer is added

    def test_trailer_follows_when_the_file_has_one(self, mp3):
        path = mp3("tagged")
        with kestrel.File(path) as f:
            f.title, f.track, f.genre, f.comment = "Neu", "11/12", "rock", "neu"
        v1 = mutagen_v1(path)
        assert str(v1["TIT2"]) == "Neu" and str(v1["TRCK"]) == "11" and v1["TCON"].genres == ["Rock"]
        assert mutagen_tags(path)["TIT2"].text == ["Neu"]

    def test_deleting_fields_and_frames(self, mp3):
        path = mp3("tagged")
        f = kestrel.File(path)
        del f.album
        f.comment = None
        del f["TPE1"]
        with pytest.raises(KeyError):
            del f["TCOM"]
        f.save()
        tags = mutagen_tags(path)
        assert "TALB" not in tags and "TPE1" not in tags
        assert tags.getall("COMM") == []
        again = kestrel.File(path)
        assert again.album is None and again.artist == "Kestrel"  # the trailer still has the artist

    def test_reads_what_mutagen_writes(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 4,
                     mutagen.id3.TIT2(encoding=1, text=["Ünïcödé ☃"]),
                     mutagen.id3.TPE1(encoding=3, text=["UTF-8 artist"]),
                     mutagen.id3.TRCK(encoding=0, text=["4/10"]),
                     mutagen.id3.COMM(encoding=1, lang="eng", desc="", text=["mutagen comment"]),
                     mutagen.id3.COMM(encoding=1, lang="eng", desc="other", text=["second"]),
                     mutagen.id3.APIC(encoding=1, mime="image/png", type=3, desc="Front ☃", data=PNG))
        f = kestrel.File(path)
        assert (f.title, f.artist, f.track, f.comment) == ("Ünïcödé ☃", "UTF-8 artist", "4/10", "mutagen comment")
        assert sorted((c.description, c.text) for c in f.comments) == [("", "mutagen comment"), ("other", "second")]
        (picture,) = f.pictures
        assert (picture.mime, picture.description, picture.data) == ("image/png", "Front ☃", PNG)
        assert picture.image().width == 1

    def test_rewrite_keeps_what_mutagen_wrote(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 3,
                     mutagen.id3.TIT2(encoding=1, text=["Keep ☃"]),
                     mutagen.id3.TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.5 dB"]),
                     mutagen.id3.APIC(encoding=0, mime="image/png", type=3, desc="", data=PNG))
        with kestrel.File(path) as f:
            f.artist = "Added"
        after = mutagen_tags(path)
        assert after["TIT2"].text == ["Keep ☃"] and after["TPE1"].text == ["Added"]
        assert after["TXXX:REPLAYGAIN_TRACK_GAIN"].text == ["-6.5 dB"]
        assert after.getall("APIC")[0].data == PNG

    def test_pictures_and_comments_lists(self, mp3, png):
        path = mp3("plain")
        with kestrel.File(path) as f:
            added = f.pictures.add(png, "Front")
            assert (added.mime, added.size, added.data) == ("image/png", len(PNG), PNG)
            f.pictures.add(png, "Back")
            f.pictures[1].description = "Rückseite"
            f.comments.add("eins", "1")
            f.comments.add("zwei", "2")
            f.comments[-1].text = "deux"
            del f.comments[0]
        tags = mutagen_tags(path)
        assert sorted(a.desc for a in tags.getall("APIC")) == ["Front", "Rückseite"]
        assert [(c.desc, c.text[0]) for c in tags.getall("COMM")] == [("2", "deux")]
        f = kestrel.File(path)
        with pytest.raises(IndexError):
            f.comments[1]
        f.pictures.clear()
        f.comments.clear()
        f.save()
        again = kestrel.File(path)
        assert len(again.pictures) == 0 and len(again.comments) == 0
        with pytest.raises(mutagen.id3.ID3NoHeaderError):  # no frame left: no tag either
            mutagen_tags(path)

    def test_context_manager_saves_only_on_a_clean_exit(self, mp3):
        path = mp3("tagged")
        before = open(path, "rb").read()
        with pytest.raises(RuntimeError):
            with kestrel.File(path) as f:
                f.title = "never written"
                raise RuntimeError("stop")
        with kestrel.File(path):
            pass  # no change: the file is not written
        assert open(path, "rb").read() == before

    def test_raw_tag_is_reachable(self, mp3):
        f = kestrel.File(mp3("tagged"))
        assert isinstance(f.tag, kestrel.ID3Tag) and f.tag.TitleV1 == "Sample Song"


class TestManyValues:
    """Text fields and user texts of several values: a str or a sequence of
    str, read as the display join and as a list, against mutagen."""

    @pytest.mark.parametrize("version", [3, 4])
    def test_values_that_mutagen_wrote(self, mp3, version):
        path = mp3("plain")
        mutagen_save(path, version, mutagen.id3.TCOM(encoding=1, text=["Anna", "Bert"]),
                     mutagen.id3.TIT2(encoding=1, text=["AC/DC"]),
                     mutagen.id3.TXXX(encoding=1, desc="k", text=["x", "y"]))
        f = kestrel.File(path)
        assert f.title == "AC/DC"
        assert f.get_list("TIT2") == ["AC/DC"]  # never split on "/" unless asked
        if version == 4:
            assert f.get_list("TCOM") == ["Anna", "Bert"]
            assert f.user_text["k"] == "x / y"
            assert f.user_text.get_list("k") == ["x", "y"]
        else:
            assert f.get_list("TCOM") == ["Anna/Bert"]
            assert f.get_list("TCOM", "/") == ["Anna", "Bert"]
            assert f.user_text["k"] == "x/y"
        assert f.get_list("TALB") == []

    @pytest.mark.parametrize("version, frame", [(4, "TIPL"), (4, "TMCL"), (3, "IPLS")])
    def test_people_as_pairs(self, mp3, version, frame):
        path = mp3("plain")
        mutagen_save(path, version, getattr(mutagen.id3, frame)(encoding=1, people=[["producer", "Ann"], ["mix", "Bob"]]))
        assert kestrel.File(path).get_people(frame) == [("producer", "Ann"), ("mix", "Bob")]

    @pytest.mark.parametrize("version", [3, 4])
    def test_sequences_are_written_as_the_version_holds_values(self, mp3, version):
        path = mp3("plain")
        mutagen_save(path, version, mutagen.id3.TIT2(encoding=0, text=["t"]))
        with kestrel.File(path) as f:
            f.artist = ["Simon", "Garfunkel"]
            f.album = ("One",)
            f.user_text["k"] = ["p", "q"]
            assert f.artist == ("Simon / Garfunkel" if version == 4 else "Simon/Garfunkel")
            assert f.get_list("TPE1") == (["Simon", "Garfunkel"] if version == 4 else ["Simon/Garfunkel"])
            with pytest.raises(TypeError):
                f.artist = ["ok", 3]
        tags = mutagen_tags(path)
        if version == 4:
            assert list(tags["TPE1"].text) == ["Simon", "Garfunkel"]
            assert list(tags["TXXX:k"].text) == ["p", "q"]
        else:
            assert list(tags["TPE1"].text) == ["Simon/Garfunkel"]
            assert list(tags["TXXX:k"].text) == ["p/q"]
        assert list(tags["TALB"].text) == ["One"]
        back = kestrel.File(path)
        assert back.artist == ("Simon / Garfunkel" if version == 4 else "Simon/Garfunkel")
        assert back.user_text.get_list("k") == (["p", "q"] if version == 4 else ["p/q"])
