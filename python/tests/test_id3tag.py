"""The library's classes under their own names: every member of ID3Tag,
checked against what mutagen reads and writes."""

from __future__ import annotations

import os
import struct

import mutagen.id3
import pytest

import kestrel
from conftest import PNG, mutagen_save, mutagen_tags, mutagen_v1, mutagen_whole_tag


def read(path: str, include_mp3: bool = True) -> kestrel.ID3Tag:
    tag = kestrel.ID3Tag()
    tag.GetID3v1v2Tag(path, include_mp3)
    return tag


class TestResultCodes:
    def test_reads_of_a_file_with_both_tags(self, mp3):
        path = mp3("tagged")
        tag = kestrel.ID3Tag()
        assert tag.GetID3v1Tag(path) == 2
        assert tag.GetID3v2Tag(path) == 2
        assert tag.GetMP3Info(path) == 0
        assert tag.GetID3v1v2Tag(FileName=path, IncludeMP3Info=False) == 2

    def test_reads_of_a_file_without_tags(self, mp3):
        path = mp3("plain")
        tag = kestrel.ID3Tag()
        assert tag.GetID3v1Tag(path) == 1
        assert tag.GetID3v2Tag(path) == 1
        assert not tag.TagPresentV1 and not tag.TagPresentV2

    def test_missing_file(self, tmp_path):
        tag = kestrel.ID3Tag()
        missing = str(tmp_path / "missing.mp3")
        assert tag.GetID3v1Tag(missing) == 53
        assert tag.GetID3v2Tag(missing) == 0  # the ID3v2 read answers 0 for no such file
        with pytest.raises(FileNotFoundError) as failure:  # an untrapped failure of the write path
            tag.UpdateID3v2Tag(missing)
        assert failure.value.number == 53 and isinstance(failure.value, kestrel.Error)

    def test_tag_cut_short(self, mp3, tmp_path):
        # A tag that declares 60000 bytes in a file of far fewer.
        body = b"\x00" + b"Cut"
        frame = b"TIT2" + struct.pack(">I", len(body)) + b"\x00\x00" + body
        size = 60000
        syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
        path = tmp_path / "cut.mp3"
        path.write_bytes(b"ID3\x03\x00\x00" + syncsafe + frame + b"\x00" * 32)
        tag = kestrel.ID3Tag()
        assert tag.GetID3v2Tag(str(path)) == 2
        assert tag.TruncatedV2 and tag.GetFrameV2("TIT2") == "Cut"
        (result,) = kestrel.scan([str(path)])
        assert result["v2"]["truncated"] is True
        tag.GetID3v2Tag(mp3("tagged"))
        assert not tag.TruncatedV2

    def test_file_too_short_for_a_trailer(self, tmp_path):
        path = tmp_path / "short.mp3"
        path.write_bytes(b"\xff\xfb\x90")
        assert kestrel.ID3Tag().GetID3v1Tag(str(path)) == 10000

    def test_wrong_argument_types_are_type_errors(self):
        tag = kestrel.ID3Tag()
        with pytest.raises(TypeError):
            tag.GetID3v1Tag(42)
        with pytest.raises(TypeError):
            tag.TrackV1 = 256
        with pytest.raises(TypeError):
            tag.GenreV1 = -1
        with pytest.raises(TypeError):
            tag.SetFrameV2("TIT2", object())


class TestID3v1:
    def test_reads_lames_trailer(self, mp3):
        tag = read(mp3("tagged"))
        assert tag.TagPresentV1
        assert (tag.TitleV1, tag.ArtistV1, tag.AlbumV1, tag.YearV1) == ("Sample Song", "Kestrel", "Demo Album", "2026")
        assert tag.CommentsV1 == "made by lame"
        assert tag.TrackV1 == 7
        assert tag.GetGenreFromByte(tag.GenreV1) == "Jazz"

    def test_written_trailer_reads_back_in_mutagen(self, mp3):
        path = mp3("plain")
        tag = read(path)
        tag.TitleV1, tag.ArtistV1, tag.AlbumV1 = "Titel", "Künstler", "Album"
        tag.YearV1, tag.CommentsV1, tag.TrackV1, tag.GenreV1 = "1999", "note", 12, 17
        assert tag.UpdateID3v1Tag(path) == 0
        v1 = mutagen_v1(path)
        assert (str(v1["TIT2"]), str(v1["TPE1"]), str(v1["TALB"])) == ("Titel", "Künstler", "Album")
        assert str(v1["TDRC"]) == "1999" and str(v1["TRCK"]) == "12" and v1["TCON"].genres == ["Rock"]
        again = read(path)
        assert (again.TitleV1, again.ArtistV1, again.TrackV1, again.GenreV1) == ("Titel", "Künstler", 12, 17)

    def test_clear_genre_writes_no_genre_over_the_trailers(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        tag.GenreV1 = 255
        assert tag.UpdateID3v1Tag(path) == 0
        assert tag.GetGenreFromByte(read(path).GenreV1) == "Jazz"
        tag.ClearGenreV1()
        assert tag.GenreV1 == 255
        assert tag.UpdateID3v1Tag(path) == 0
        again = read(path)
        assert again.GenreV1 == 255 and again.TitleV1 == "Sample Song"
        assert "TCON" not in mutagen_v1(path)

    def test_characters_outside_latin1_become_question_marks(self, mp3):
        path = mp3("plain")
        tag = read(path)
        tag.TitleV1 = "Ωmega"
        assert tag.UpdateID3v1Tag(path) == 0
        assert read(path).TitleV1 == "?mega"

    def test_genre_table(self):
        tag = kestrel.ID3Tag()
        assert tag.GetGenreFromByte(0) == "Blues"
        assert tag.GetGenreFromByte(17) == "Rock"
        assert tag.GetGenreFromByte(255) == ""
        assert "Rock" in tag.GenreList

    def test_removal(self, mp3):
        path = mp3("tagged")
        tag = kestrel.ID3Tag()
        assert tag.RemoveID3v1Tag(path) == 0
        assert tag.GetID3v1Tag(path) == 1
        assert mutagen_tags(path)["TIT2"].text == ["Sample Song"]  # the ID3v2 tag stays


class TestFrames:
    def test_values_by_kind(self, mp3):
        path = mp3("tagged")
        tags = mutagen_tags(path)
        tags.add(mutagen.id3.PCNT(count=42))
        tags.add(mutagen.id3.TBPM(encoding=3, text=["120"]))
        tags.save(path, v2_version=3)
        tag = read(path)
        assert tag.GetFrameV2("TIT2") == "Sample Song"
        assert tag.GetFrameV2(" tit2 ") == "Sample Song"  # any case, spaces around
        assert tag.GetFrameV2("PCNT") == 42.0 and isinstance(tag.GetFrameV2("PCNT"), float)
        assert tag.GetFrameV2("TBPM") == "120"
        assert tag.GetFrameV2("TCOM") is None
        assert tag.GetFrameV2("APIC") is None  # pictures and comments have their collections

    def test_set_frames_read_back_in_mutagen(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        assert tag.SetFrameV2("TPE1", "Артист ☃") == 0
        assert tag.SetFrameV2("TCOM", "Composer") == 0
        assert tag.SetFrameV2("PCNT", 7) == 0
        assert tag.SetFrameV2("TALB", None) == 0  # empty: removed
        assert tag.UpdateID3v2Tag(path) == 0
        tags = mutagen_tags(path)
        assert tags["TPE1"].text == ["Артист ☃"]
        assert tags["TCOM"].text == ["Composer"]
        assert tags["PCNT"].count == 7
        assert "TALB" not in tags
        assert tags["TIT2"].text == ["Sample Song"]

    def test_bytes_as_a_frame_value(self, mp3):
        tag = kestrel.ID3Tag()
        tag.SetFrameV2("TIT2", b"ab\xff")
        assert tag.GetFrameV2("TIT2") == b"ab\xff"
        tag.SetFrameV2("TIT2", bytearray(b"\x00z"))
        assert tag.GetFrameV2("TIT2") == b"\x00z"

    @pytest.mark.parametrize("version", [3, 4])
    @pytest.mark.parametrize("encoding", [0, 1, 2, 3])
    def test_reads_every_text_encoding_mutagen_writes(self, mp3, version, encoding):
        if version == 3 and encoding > 1:
            pytest.skip("ID3v2.3 has ISO-8859-1 and UTF-16 only")
        text = "Café" if encoding == 0 else "Café ☕ 日本"
        path = mp3("plain")
        mutagen_save(path, version,
                     mutagen.id3.TIT2(encoding=encoding, text=[text]),
                     mutagen.id3.COMM(encoding=encoding, lang="eng", desc="d", text=[text]))
        tag = read(path)
        assert tag.GetFrameV2("TIT2") == text
        assert [(c.Description, c.Comment) for c in tag.CommentsV2] == [("d", text)]

    def test_musicmatch_fields(self, mp3):
        path = mp3("plain")
        tag = read(path)
        tag.TempoV2, tag.MoodV2, tag.SituationV2, tag.PreferenceV2 = "Fast", "Calm", "Party", "Good"
        assert tag.UpdateID3v2Tag(path) == 0
        again = read(path)
        assert (again.TempoV2, again.MoodV2, again.SituationV2, again.PreferenceV2) == ("Fast", "Calm", "Party", "Good")
        comments = {c.desc: c.text[0] for c in mutagen_tags(path).getall("COMM")}
        assert comments["MusicMatch_Mood"] == "Calm"

    def test_removal(self, mp3):
        path = mp3("tagged")
        tag = kestrel.ID3Tag()
        assert tag.RemoveID3v1v2Tag(path) == 0
        assert tag.GetID3v2Tag(path) == 1 and tag.GetID3v1Tag(path) == 1


class TestFrameListing:
    def test_lists_mutagens_frames_in_tag_order(self, mp3):
        path = mp3("plain")
        ids = mutagen_whole_tag(path)
        frames = read(path).FramesV2
        assert [f.ID for f in frames] == ids and frames.Count == len(frames) == len(ids)
        by_id = {}
        for f in frames:
            assert f.Parsed and f.Size == len(f.Body)
            by_id.setdefault(f.ID, []).append(f)
        (title,) = by_id["TIT2"]
        assert (title.Encoding, title.Text, title.TextCount) == (3, "one\0two ☃", 2)
        assert title.Texts() == ["one", "two ☃"]
        assert title.TextItem(2) == "two ☃" and title.Body == b"\x03one\x00two \xe2\x98\x83\x00"
        (popm,) = by_id["POPM"]
        assert (popm.Email, popm.Rating, popm.Counter) == ("a@b.c", 196, 12.0)
        assert by_id["PCNT"][0].Counter == 7.0
        (priv,) = by_id["PRIV"]
        assert (priv.Owner, priv.Data) == ("org.example", b"\x00\x01\xff") and isinstance(priv.Data, bytes)
        assert (by_id["UFID"][0].Owner, by_id["UFID"][0].Data) == ("http://musicbrainz.org", b"abc-123")
        (apic,) = by_id["APIC"]
        assert (apic.MIMEType, apic.PictureType, apic.Description, apic.Data) == ("image/png", 4, "Back", PNG)
        assert (by_id["WXXX"][0].Description, by_id["WXXX"][0].URL) == ("Home", "https://example.com/")
        assert by_id["WOAR"][0].URL == "https://artist.example/"
        assert sorted((u.Language, u.Description, u.Text) for u in by_id["USLT"]) == [
            ("deu", "v2", "deutsch"), ("eng", "", "la la\nline ☃")]
        assert (by_id["COMM"][0].Language, by_id["COMM"][0].Text) == ("deu", "Kommentar")
        assert by_id["TSOP"][0].Text == "Beatles, The"
        assert (apic.Text, apic.URL, apic.Rating, title.Data) == ("", "", 0, b"")  # fields the kind lacks

    @pytest.mark.parametrize("position, number", [(0, 9), (99, 9), ("TIT2", 5)])
    def test_bad_positions(self, mp3, position, number):
        path = mp3("plain")
        mutagen_whole_tag(path)
        frames = read(path).FramesV2
        with pytest.raises(kestrel.Error) as failure:
            frames.Item(position)
        assert failure.value.number == number
        with pytest.raises(kestrel.Error) as failure:
            frames.Item(1).TextItem(3)
        assert failure.value.number == 9

    def test_shows_the_file_until_the_update(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        before = [f.ID for f in tag.FramesV2]
        tag.SetFrameV2("TCOM", "Composer")
        assert [f.ID for f in tag.FramesV2] == before
        assert tag.UpdateID3v2Tag(path) == 0
        assert [f.ID for f in tag.FramesV2] == [f.FrameID for f in mutagen_tags(path).values()]
        assert "TCOM" in [f.ID for f in tag.FramesV2]
        assert list(kestrel.ID3Tag().FramesV2) == [] and read(mp3("plain")).FramesV2.Count == 0

    def test_version_24_frames_by_their_own_ids(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path, 4)
        tag = read(path)
        assert tag.GetFrameV2("TSOP") == "Beatles, The"
        assert tag.SetFrameV2("TMOO", "Calm ☃") == 0 and tag.SetFrameV2("TSOP", None) == 0
        assert tag.UpdateID3v2Tag(path) == 0
        tags = mutagen_tags(path)
        assert tags["TMOO"].text == ["Calm ☃"] and "TSOP" not in tags


class TestUserFrames:
    def test_reads_mutagens_user_texts_and_links(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        assert tag.GetUserTextV2("REPLAYGAIN_TRACK_GAIN") == "-6.5 dB"
        assert tag.GetUserTextV2("multi") == "a\0b"
        assert tag.GetUserTextV2("replaygain_track_gain") == "" and tag.GetUserTextV2("none") == ""
        assert tag.GetUserURLV2(Description="Home") == "https://example.com/" and tag.GetUserURLV2("home") == ""

    def test_sets_read_back_in_mutagen(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        assert tag.SetUserTextV2("REPLAYGAIN_TRACK_GAIN", "-7.25 dB") == 0
        assert tag.SetUserTextV2(Description="MusicBrainz Album Id", Text="ünï ☃") == 0
        assert tag.SetUserTextV2("multi", "") == 0
        assert tag.SetUserURLV2("Home", "") == 0
        assert tag.SetUserURLV2("Shop", "https://shop.example/") == 0
        assert tag.UpdateID3v2Tag(path) == 0
        tags = mutagen_tags(path)
        texts = {t.desc: t.text for t in tags.getall("TXXX")}
        assert texts == {"REPLAYGAIN_TRACK_GAIN": ["-7.25 dB"], "MusicBrainz Album Id": ["ünï ☃"]}
        assert {w.desc: w.url for w in tags.getall("WXXX")} == {"Shop": "https://shop.example/"}


class TestLyrics:
    def test_reads_mutagens_lyrics_by_description_and_language(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        assert tag.GetLyricsV2() == "la la\nline ☃"
        assert tag.GetLyricsV2("v2") == "deutsch" and tag.GetLyricsV2(Description="v2", Language="deu") == "deutsch"
        assert tag.GetLyricsV2("v2", "fra") == "" and tag.GetLyricsV2("", "deu") == ""

    def test_sets_read_back_in_mutagen(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        assert tag.SetLyricsV2("neu\nzeile", "", "eng") == 0
        assert tag.SetLyricsV2("", "v2", "deu") == 0
        assert tag.SetLyricsV2(Lyrics="sans langue", Description="x") == 0
        assert tag.UpdateID3v2Tag(path) == 0
        lyrics = {(u.lang, u.desc): u.text for u in mutagen_tags(path).getall("USLT")}
        assert lyrics == {("eng", ""): "neu\nzeile", ("XXX", "x"): "sans langue"}


class TestTagVersion:
    @pytest.mark.parametrize("source, target", [(3, 4), (4, 3)])
    def test_update_converts_and_mutagen_reads_that_version(self, mp3, source, target):
        path = mp3("plain")
        mutagen_save(path, source,
                     mutagen.id3.TIT2(encoding=1, text=["Title ☃"]),
                     mutagen.id3.TDRC(encoding=1, text=["2021-05-01"]))
        tag = read(path)
        assert (tag.TagVersionV2, tag.UpdateVersionV2) == (source, 0)
        tag.UpdateVersionV2 = target
        assert tag.UpdateID3v2Tag(path) == 0
        assert tag.TagVersionV2 == target and tag.DroppedFramesV2 == ""
        again = mutagen_tags(path)
        assert again.version == (2, target, 0) and again["TIT2"].text == ["Title ☃"]
        assert str(again.getall("TDRC")[0] if target == 4 else again["TYER"]).startswith("2021")

    def test_frames_without_a_form_are_dropped_and_named(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 3,
                     mutagen.id3.TIT2(encoding=1, text=["t"]),
                     mutagen.id3.TSIZ(encoding=0, text=["12345"]))
        tag = read(path)
        tag.UpdateVersionV2 = 4
        assert tag.UpdateID3v2Tag(path) == 0
        assert tag.DroppedFramesV2 == "TSIZ"
        assert "TSIZ" not in mutagen_tags(path) and mutagen_tags(path).version == (2, 4, 0)

    def test_remove_frames_by_id_and_owner(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 4,
                     mutagen.id3.TIT2(encoding=1, text=["t"]),
                     mutagen.id3.PRIV(owner="x.example", data=b"1"),
                     mutagen.id3.PRIV(owner="y.example", data=b"2"))
        tag = read(path)
        assert tag.RemoveFramesV2("PRIV", Key="x.example") == 1
        assert tag.RemoveFramesV2("TPE1") == 0
        assert tag.UpdateID3v2Tag(path) == 0
        again = mutagen_tags(path)
        assert [f.owner for f in again.getall("PRIV")] == ["y.example"] and again["TIT2"].text == ["t"]

    def test_a_read_tells_of_a_write_cut_short_and_an_update_finishes_it(self, mp3):
        path = mp3("tagged")
        with open(path, "rb") as f:
            old = f.read()
        fresh = old[:-128] + b"TAGWanted" + old[-119:]
        st = os.stat(path)
        name = os.path.basename(path).encode()
        # The record of a write of `fresh` at offset 0, as a killed write leaves it.
        fields = [st.st_dev, st.st_ino, 0, len(fresh), len(fresh), len(name)]
        check = 0xCBF29CE484222325
        for byte in struct.pack("<6Q", *fields) + name:
            check = ((check ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        record = os.path.join(os.path.dirname(path), ".kestrel-redo-%x" % st.st_ino)
        with open(record, "wb") as f:
            f.write(fresh + name + b"KestrelR" + struct.pack("<7Q", *fields, check))
        os.chmod(record, 0o600)
        tag = read(path)
        assert tag.PendingCopy.startswith(record + ": a write of this file was cut short")
        with open(path, "rb") as f:
            assert f.read() == old
        assert tag.RemoveID3v1Tag(path) == 0
        assert not os.path.exists(record)
        with open(path, "rb") as f:
            assert f.read() == fresh[:-128]
        assert read(path).PendingCopy == ""

    def test_add_frame_of_an_owner(self, mp3):
        path = mp3("plain")
        mutagen_save(path, 3,
                     mutagen.id3.TIT2(encoding=1, text=["t"]))
        tag = read(path)
        assert tag.AddFrameV2("UFID", b"http://o.example\x00id-1") == 0
        assert tag.AddFrameV2("POPM", b"me@example.com\x00\xc4\x00\x00\x00\x07") == 0
        assert tag.AddFrameV2("PRIV", b"no terminator") == 5
        assert tag.AddFrameV2("TIT2", b"\x00t") == 5
        assert tag.UpdateID3v2Tag(path) == 0
        again = mutagen_tags(path)
        assert again["UFID:http://o.example"].data == b"id-1" and again["TIT2"].text == ["t"]
        popm = again["POPM:me@example.com"]
        assert (popm.rating, popm.count) == (196, 7) and not again.getall("PRIV")

    def test_preview_and_copy_of_frames_by_key(self, mp3):
        source = mp3("plain", "source.mp3")
        mutagen_save(source, 4,
                     mutagen.id3.TPE1(encoding=3, text=["Ann", "Bob"]),
                     mutagen.id3.TDOR(encoding=0, text=["1968"]),
                     mutagen.id3.TXXX(encoding=0, desc="mood", text=["calm"]))
        dest = mp3("plain", "dest.mp3")
        mutagen_save(dest, 3, mutagen.id3.TIT2(encoding=1, text=["t"]))
        tag = read(dest)
        assert tag.CopyFramesV2(source, ["TPE1", "TDOR", "TXXX:mood"]) == 0
        assert tag.CopyFramesV2(source + ".missing", ["TPE1"]) == 53
        with open(dest, "rb") as f:
            before = f.read()
        preview = tag.PreviewUpdateV2(dest)
        with open(dest, "rb") as f:
            assert f.read() == before
        assert preview["version"] == 3 and preview["dropped"] == [] and not preview["unchanged"]
        assert [(f["key"], f["kept"]) for f in preview["frames"]] == [
            ("TIT2", True), ("TPE1", False), ("TORY", False), ("TXXX:mood", False)]
        assert tag.UpdateID3v2Tag(dest) == 0
        again = mutagen.id3.ID3(dest, translate=False)
        assert again["TPE1"].text == ["Ann/Bob"] and again["TORY"].text == ["1968"]
        written = read(dest).FramesV2
        assert [(f.ID, f.Size) for f in written] == [(f["id"], f["size"]) for f in preview["frames"]]

    def test_mp3_files_only(self, mp3, tmp_path):
        notes = tmp_path / "notes.mp3"
        notes.write_bytes(b"x" * 4000)
        tag = kestrel.ID3Tag()
        assert tag.MP3FilesOnly is False
        tag.MP3FilesOnly = True
        tag.TitleV1 = "t"
        tag.SetFrameV2("TIT2", "t")
        assert tag.UpdateID3v2Tag(str(notes)) == 13 and tag.UpdateID3v1Tag(str(notes)) == 13
        assert notes.read_bytes() == b"x" * 4000
        path = mp3("plain")
        assert tag.UpdateID3v2Tag(path) == 0 and mutagen_tags(path)["TIT2"].text == ["t"]

    def test_in_place_writes_keep_the_safe_write_where_the_folder_takes_a_file(self, mp3):
        path = mp3("plain")
        tag = read(path)
        assert tag.InPlaceWritesV2 is False
        tag.InPlaceWritesV2 = True
        assert tag.InPlaceWritesV2 is True
        tag.SetFrameV2("TIT2", "t" * 5000)
        assert tag.UpdateID3v2Tag(path) == 0 and tag.LastWriteV2 == "rewritten"
        assert mutagen_tags(path)["TIT2"].text == ["t" * 5000]

    def test_dropped_by_update_writes_nothing(self, mp3):
        path = mp3("plain")
        tags = mutagen.id3.ID3()
        tags.add(mutagen.id3.TIT2(encoding=1, text=["t"]))
        tags.add(mutagen.id3.TSIZ(encoding=0, text=["1234"]))
        tags.save(path, v2_version=3)
        tag = read(path)
        tag.UpdateVersionV2 = 4
        with open(path, "rb") as f:
            before = f.read()
        assert tag.DroppedByUpdateV2(path) == "TSIZ"
        with open(path, "rb") as f:
            assert f.read() == before
        assert tag.LastWriteV2 == ""
        assert tag.UpdateID3v2Tag(path) == 0 and tag.DroppedFramesV2 == "TSIZ"
        assert tag.LastWriteV2 in ("in place", "rewritten")
        assert tag.UpdateID3v2Tag(path) == 0 and tag.LastWriteV2 == "unchanged"
        with pytest.raises(FileNotFoundError) as missing:
            tag.DroppedByUpdateV2(path + ".missing")
        assert missing.value.number == 53

    @pytest.mark.parametrize("version", [1, 2, 5, -1])
    def test_versions_that_updates_cannot_write(self, version):
        tag = kestrel.ID3Tag()
        with pytest.raises(kestrel.Error) as failure:
            tag.UpdateVersionV2 = version
        assert failure.value.number == 5 and tag.UpdateVersionV2 == 0
        assert kestrel.ID3Tag().TagVersionV2 == 0


class TestCombined:
    def test_update_both_tags_reads_back_in_mutagen(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        tag.TitleV1 = "Both"
        tag.SetFrameV2("TIT2", "Beide ☃")
        assert tag.UpdateID3v1v2Tag(path) == 0
        assert str(mutagen_v1(path)["TIT2"]) == "Both"
        assert mutagen_tags(path)["TIT2"].text == ["Beide ☃"]
        again = read(path)
        assert (again.TitleV1, again.GetFrameV2("TIT2"), again.TagPresentV2) == ("Both", "Beide ☃", True)


class TestMpeg:
    @pytest.mark.parametrize("kind", ["plain", "vbr"])
    def test_properties_match_mutagen(self, mp3, kind):
        import mutagen.mp3

        path = mp3(kind)
        tag = read(path)
        info = mutagen.mp3.MP3(path).info
        assert tag.Version == "1.0" and tag.Layer == "3"
        assert tag.Audio == info.sample_rate
        assert tag.Length == int(info.length)
        assert abs(int(tag.Encoding.split(" ")[0]) - info.bitrate // 1000) <= 1
        assert ("VBR" in tag.Encoding) == (kind == "vbr")
        assert tag.ChannelMode == "Joint Stereo"
        assert tag.FileSize == len(open(path, "rb").read())
        assert not tag.CRCProtection and not tag.Copyrighted
        assert isinstance(tag.Original, bool) and isinstance(tag.Emphasis, str)

    @pytest.mark.parametrize("kind", ["plain", "vbr"])
    def test_lame_tag_matches_mutagen(self, mp3, kind):
        import mutagen.mp3

        path = mp3(kind)
        tag = read(path)
        info = mutagen.mp3.MP3(path).info
        assert tag.LengthMs == round(info.length * 1000) and tag.LengthMs == 2000  # the tone lasts 2 s
        assert tag.Encoder.startswith("LAME") and info.encoder_info.replace(" ", "").startswith(tag.Encoder)

    def test_no_lame_tag(self, tmp_path):
        path = tmp_path / "ffmpeg.mp3"
        import subprocess

        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", "-write_xing", "0", "-c:a", "libmp3lame", str(path)],
                       check=True)
        tag = read(str(path))
        assert tag.Encoder == "" and abs(tag.LengthMs - 1000) < 60

    def test_not_read_unless_asked(self, mp3):
        tag = read(mp3("plain"), include_mp3=False)
        assert tag.Version == "" and tag.FileSize == 0

    @pytest.mark.parametrize("kind", ["plain", "vbr"])
    def test_record_gives_the_members_in_numbers(self, mp3, kind):
        import mutagen.mp3

        path = mp3(kind)
        tag = read(path)
        info = tag.MP3Info
        assert info.version == kestrel.MP3Info.Version.MPEG1 and info.layer == 3
        assert info.bit_rate == int(tag.Encoding.split(" ")[0]) and info.vbr == (kind == "vbr")
        assert info.sampling_rate == tag.Audio and info.channel_mode == kestrel.MP3Info.ChannelMode.JOINT_STEREO
        assert info.emphasis == kestrel.MP3Info.Emphasis.NONE
        assert (info.seconds, info.length_ms, info.file_size) == (tag.Length, tag.LengthMs, tag.FileSize)
        assert info.encoder == tag.Encoder and info.frames > 0  # lame writes an Info header into CBR files too
        # The tone lasts 2 s, as a gapless player plays it.
        assert abs(info.length - mutagen.mp3.MP3(path).info.length) < 0.03 and round(info.length * 1000) == 2000
        assert 0 <= info.audio_start < info.audio_end <= info.file_size

    def test_record_is_reset_without_audio(self, tmp_path):
        path = tmp_path / "noise.mp3"
        path.write_bytes(bytes(4096))
        tag = read(str(path))
        assert tag.GetMP3Info(str(path)) == 13
        assert tag.MP3Info.version == kestrel.MP3Info.Version.NONE and tag.MP3Info.file_size == 0


class TestComments:
    def test_collection_members(self):
        comments = kestrel.ID3Tag().CommentsV2
        assert comments.Add("one") == "one"
        assert comments.Add(Comment="two", Description="second") == "two"
        assert comments.Count == 2 and len(comments) == 2
        assert comments.Item(2).Description == "second"
        comments.Item(1).Comment = "uno"
        assert [c.Comment for c in comments] == ["uno", "two"]
        comments.Remove(1)
        assert [c.Comment for c in comments] == ["two"]
        comments.Clear()
        assert comments.Count == 0

    @pytest.mark.parametrize("position, number", [(0, 9), (3, 9), ("first", 5)])
    def test_bad_positions(self, position, number):
        comments = kestrel.ID3Tag().CommentsV2
        comments.Add("one")
        with pytest.raises(kestrel.Error) as failure:
            comments.Item(position)
        assert failure.value.number == number
        assert not isinstance(failure.value, OSError)
        assert failure.value.message

    def test_written_comments_read_back_in_mutagen(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        tag.CommentsV2.Add("Zweiter ☃", "notes")
        assert tag.UpdateID3v2Tag(path) == 0
        comments = {c.desc: c.text[0] for c in mutagen_tags(path).getall("COMM")}
        assert comments == {"": "made by lame", "notes": "Zweiter ☃"}

    def test_languages_both_ways_with_mutagen(self, mp3):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        (comment,) = tag.CommentsV2
        assert comment.Language == "deu"
        comment.Language = "fra"
        tag.CommentsV2.Add("Italiano", "it", "ita")
        tag.CommentsV2.Add(Comment="ohne", Description="none")
        assert tag.CommentsV2.Item(3).Language == ""
        assert tag.UpdateID3v2Tag(path) == 0
        comments = {c.desc: (c.lang, c.text[0]) for c in mutagen_tags(path).getall("COMM")}
        assert comments == {"n": ("fra", "Kommentar"), "it": ("ita", "Italiano"), "none": ("XXX", "ohne")}

    def test_setting_the_collection_copies_it(self, mp3):
        source = kestrel.ID3Tag()
        source.CommentsV2.Add("copied", "c")
        target = kestrel.ID3Tag()
        target.CommentsV2 = source.CommentsV2
        source.CommentsV2.Item(1).Comment = "changed later"
        assert [(c.Description, c.Comment) for c in target.CommentsV2] == [("c", "copied")]
        target.CommentsV2 = None
        assert target.CommentsV2.Count == 0


class TestPictures:
    def test_added_picture_reads_back_in_mutagen(self, mp3, png):
        path = mp3("plain")
        tag = read(path)
        picture = tag.PicturesV2.Add(png, "Front")
        assert (picture.MIMEType, picture.Description, picture.Size) == ("image/png", "Front", len(PNG))
        assert picture.Bytes == PNG
        assert tag.UpdateID3v2Tag(path) == 0
        (apic,) = mutagen_tags(path).getall("APIC")
        assert (apic.mime, apic.desc, apic.data) == ("image/png", "Front", PNG)

    def test_reads_mutagens_picture_bytes_exactly(self, mp3):
        path = mp3("plain")
        data = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4
        mutagen_save(path, 4,
                     mutagen.id3.APIC(encoding=3, mime="image/png", type=3, desc="Cover ☃", data=data))
        picture = read(path).PicturesV2.Item(1)
        assert picture.Bytes == data and isinstance(picture.Bytes, bytes)
        assert picture.Description == "Cover ☃"

    def test_picture_types_both_ways_with_mutagen(self, mp3, png):
        path = mp3("plain")
        mutagen_whole_tag(path)
        tag = read(path)
        (back,) = tag.PicturesV2
        assert back.PictureType == 4
        back.PictureType = 8
        assert tag.PicturesV2.Add(png, "Front", 3).PictureType == 3
        assert tag.PicturesV2.Add(FileName=png, Description="Other").PictureType == 0
        with pytest.raises(TypeError):
            back.PictureType = 256
        assert tag.UpdateID3v2Tag(path) == 0
        types = {a.desc: a.type for a in mutagen_tags(path).getall("APIC")}
        assert types == {"Back": 8, "Front": 3, "Other": 0}

    def test_decoded_image(self, png):
        tag = kestrel.ID3Tag()
        picture = tag.PicturesV2.Add(png)
        image = picture.Picture
        assert (image.width, image.height, image.channels) == (1, 1, 3)
        assert image.pixels == b"\xff\x00\x00"
        assert kestrel.Picture.FromBytes(PNG).width == 1
        assert kestrel.Picture.FromBytes(b"no image") is None
        assert kestrel.Picture.FromFile("/nonexistent.png") is None

    def test_change_remove_clear(self, png, tmp_path):
        pictures = kestrel.ID3Tag().PicturesV2
        first = pictures.Add(png, "a")
        assert first.Change(str(tmp_path / "missing.png")) is None
        changed = first.Change(png, "b")
        assert changed.Description == "b"
        first.Description = "c"
        assert pictures.Item(1).Description == "c"
        pictures.Add(png)
        pictures.Remove(1)
        assert pictures.Count == 1
        pictures.Clear()
        assert len(pictures) == 0 and list(pictures) == []


class TestErrors:
    def test_error_numbers_and_classes(self):
        missing = kestrel._errors.error(53, "file not found", "x.mp3")
        assert isinstance(missing, FileNotFoundError) and isinstance(missing, kestrel.Error)
        assert isinstance(missing, kestrel.FileError)
        assert missing.number == 53 and missing.errno == 2 and missing.filename == "x.mp3"
        denied = kestrel._errors.error(70, "permission denied")
        assert isinstance(denied, PermissionError)
        other = kestrel._errors.error(13, "type mismatch")
        assert not isinstance(other, OSError) and str(other) == "error 13: type mismatch"

    def test_errors_pickle(self):
        import pickle

        error = pickle.loads(pickle.dumps(kestrel._errors.error(53, "file not found", "x.mp3")))
        assert isinstance(error, FileNotFoundError) and error.number == 53

    def test_errno_translation(self):
        import errno

        assert kestrel.ErrorNumberFromErrno(errno.ENOENT) == 53
        assert kestrel.ErrorNumberFromErrno(errno.EACCES) == 70


class TestRatings:
    def test_ratings_and_play_counts_with_mutagen(self, mp3):
        path = mp3("tagged")
        tag = read(path)
        assert tag.GetRatingV2() == 0
        assert tag.SetRatingV2(Rating=kestrel.RatingFromStars(3), Count=12) == 0
        assert tag.SetRatingV2("me@example.org", 255) == 0
        assert tag.SetRatingV2("me@example.org", 256) == 5
        assert tag.SetPlayCountV2(9) == 0
        assert tag.UpdateID3v2Tag(path) == 0
        popm = {f.email: (f.rating, getattr(f, "count", None)) for f in mutagen_tags(path).getall("POPM")}
        assert popm == {"Windows Media Player 9 Series": (128, 12), "me@example.org": (255, None)}
        assert [f.count for f in mutagen_tags(path).getall("PCNT")] == [9]
        back = read(path)
        assert (back.GetRatingV2(), back.GetRatingCountV2(), back.GetPlayCountV2()) == (128, 12, 9)
        assert kestrel.StarsFromRating(back.GetRatingV2("me@example.org")) == 5
