"""kestrel.File.chapters and the ChaptersV2 collection against mutagen's
CHAP and CTOC, both ways, in ID3v2.3 and 2.4."""

import mutagen.id3 as m
import pytest

import kestrel
from conftest import PNG, mutagen_save, mutagen_tags

VERSIONS = pytest.mark.parametrize("version", [3, 4])


def chapters_in_mutagen(path):
    tags = mutagen_tags(path)
    chaps = {f.element_id: f for f in tags.getall("CHAP")}
    tocs = tags.getall("CTOC")
    return chaps, tocs


@VERSIONS
def test_reads_what_mutagen_wrote_in_table_order(mp3, version):
    path = mp3()
    encoding = 3 if version == 4 else 1
    mutagen_save(
        path, version,
        m.CTOC(element_id="toc", flags=m.CTOCFlags.TOP_LEVEL | m.CTOCFlags.ORDERED, child_element_ids=["two", "one"]),
        m.CHAP(element_id="one", start_time=1000, end_time=2000,
               sub_frames=[m.TIT2(encoding=encoding, text=["Eins \u00e4"]), m.WXXX(encoding=0, url="http://a.example")]),
        m.CHAP(element_id="two", start_time=0, end_time=1000,
               sub_frames=[m.TIT2(encoding=encoding, text=["Zwei"]),
                           m.APIC(encoding=0, mime="image/png", type=0, desc="", data=PNG)]))
    f = kestrel.File(path)
    assert f.chapters == [kestrel.Chapter(0, 1000, "Zwei", "", PNG),
                          kestrel.Chapter(1000, 2000, "Eins \u00e4", "http://a.example", None)]
    table = f.tag.ChaptersV2.TableOfContents
    assert (table.ElementID, table.TopLevel, table.Ordered, table.ChildIDs()) == ("toc", True, True, ["two", "one"])


@VERSIONS
def test_mutagen_reads_what_we_wrote(mp3, version):
    path = mp3()
    f = kestrel.File(path)
    f.chapters = [kestrel.Chapter(0, 1500, "Intro \u2013 \u00fc", url="https://example.com/1"),
                  kestrel.Chapter(1500, 2000, "Outro", picture=PNG)]
    f.save(version=version)
    chaps, tocs = chapters_in_mutagen(path)
    assert mutagen_tags(path).version[1] == version
    assert sorted(chaps) == ["chp0", "chp1"]
    assert (chaps["chp0"].start_time, chaps["chp0"].end_time) == (0, 1500)
    assert chaps["chp0"].start_offset == 0xFFFFFFFF
    assert str(chaps["chp0"].sub_frames["TIT2"]) == "Intro \u2013 \u00fc"
    assert chaps["chp0"].sub_frames["WXXX:"].url == "https://example.com/1"
    assert chaps["chp1"].sub_frames["APIC:"].data == PNG
    assert len(tocs) == 1
    assert tocs[0].flags == m.CTOCFlags.TOP_LEVEL | m.CTOCFlags.ORDERED
    assert tocs[0].child_element_ids == ["chp0", "chp1"]
    # A list assigned again in another order moves the entries of the table.
    f.chapters = list(reversed(f.chapters))
    f.save()
    chaps, tocs = chapters_in_mutagen(path)
    assert [str(chaps[i].sub_frames["TIT2"]) for i in tocs[0].child_element_ids] == ["Outro", "Intro \u2013 \u00fc"]
    assert [c.title for c in kestrel.File(path).chapters] == ["Outro", "Intro \u2013 \u00fc"]


@pytest.mark.parametrize("bad", [
    kestrel.Chapter(2000, 1000, "backwards"),
    kestrel.Chapter(-1, 1000),
    kestrel.Chapter(0, 2 ** 32),
    kestrel.Chapter(0, 10, picture=b"no image"),
])
def test_a_chapter_that_cannot_be_written_changes_nothing(mp3, bad):
    path = mp3()
    f = kestrel.File(path)
    f.chapters = [kestrel.Chapter(0, 10, "kept")]
    f.save()
    with pytest.raises(ValueError):
        f.chapters = [kestrel.Chapter(0, 5, "new"), bad]
    assert f.chapters == [kestrel.Chapter(0, 10, "kept")]
    with pytest.raises(TypeError):
        f.chapters = [("0", "10")]


def test_the_library_collection_in_python(mp3):
    path = mp3()
    tag = kestrel.ID3Tag()
    chapters = tag.ChaptersV2
    first = chapters.Add(0, 1000, "One")
    chapters.Add(1000, 2000, "Two", "second").Subtitle = "Sub"
    chapters.Move(2, 1)
    with pytest.raises(kestrel.Error) as refused:
        chapters.Add(0, 1, "", "second")
    assert refused.value.number == 5
    assert tag.UpdateID3v2Tag(path) == 0
    assert [c.ElementID for c in chapters] == ["second", "chp0"]
    assert first.Title == "One" and len(chapters) == 2
    chaps, tocs = chapters_in_mutagen(path)
    assert str(chaps["second"].sub_frames["TIT3"]) == "Sub"
    assert tocs[0].child_element_ids == ["second", "chp0"]
