"""Text in the wrong code page: the detector and reads in a code page."""

import pytest

import kestrel


def test_detector_names_the_code_page_of_mojibake():
    guess = kestrel.DetectCodePage("Привет мир".encode("cp1251"))
    assert guess.page == "CP1251"
    assert guess.text == "Привет мир"
    assert guess.sure
    assert guess.score > guess.latin1Score

    correct = kestrel.DetectCodePage("Café crème".encode("latin-1"))
    assert correct.page == "ISO-8859-1"
    assert not correct.sure
    assert correct.text == "Café crème"


def test_reads_bytes_in_a_named_code_page():
    assert kestrel.ReadInCodePage("東京".encode("gbk"), "GBK") == "東京".encode("gbk").decode("gbk")
    assert kestrel.ReadInCodePage(b"A\x98", "CP1251") is None
    assert kestrel.CodePages()[0] == "ISO-8859-1"
    with pytest.raises(kestrel.Error) as failure:
        kestrel.ReadInCodePage(b"x", "EBCDIC")
    assert failure.value.number == 5


def test_reads_a_frame_in_a_code_page(tmp_path):
    # A 2.3 tag with a TIT2 marked ISO-8859-1 that holds CP1251 bytes.
    body = b"\x00" + "Привет".encode("cp1251")
    frame = b"TIT2" + len(body).to_bytes(4, "big") + b"\x00\x00" + body
    size = len(frame)
    synchsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    path = tmp_path / "song.mp3"
    path.write_bytes(b"ID3\x03\x00\x00" + synchsafe + frame)
    tag = kestrel.ID3Tag()
    assert tag.GetID3v2Tag(str(path)) == 2
    frame = tag.FramesV2.Item(1)
    assert frame.Text == "Ïðèâåò"
    read = kestrel.ReadFrameText(frame, "windows-1251")
    assert read.texts == ["Привет"]
    assert read.readable
    assert read.description == ""


def test_a_tag_reads_latin1_frames_in_its_code_page(tmp_path):
    # TIT2 and TXXX marked ISO-8859-1 holding Shift-JIS bytes (CP932).
    title = b"\x00" + "春の海".encode("cp932")
    user = b"\x00" + "説明".encode("cp932") + b"\x00" + "日本".encode("cp932")
    frames = b"".join(id + len(body).to_bytes(4, "big") + b"\x00\x00" + body
                      for id, body in ((b"TIT2", title), (b"TXXX", user)))
    size = len(frames)
    synchsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    path = tmp_path / "song.mp3"
    path.write_bytes(b"ID3\x03\x00\x00" + synchsafe + frames)
    tag = kestrel.ID3Tag()
    assert tag.ReadCodePageV2 == "ISO-8859-1"
    with pytest.raises(kestrel.Error) as failure:
        tag.ReadCodePageV2 = "EBCDIC"
    assert failure.value.number == 5
    tag.ReadCodePageV2 = "sjis"
    assert tag.ReadCodePageV2 == "Shift-JIS"
    assert tag.GetID3v2Tag(str(path)) == 2
    assert tag.GetFrameV2("TIT2") == "春の海"
    assert tag.GetUserTextV2("説明") == "日本"
    assert tag.FramesV2.Item(2).Description == "説明"
    assert path.read_bytes().endswith(frames)
