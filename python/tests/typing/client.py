"""A client of every public name of kestrel, for mypy --strict and
pyright --strict (tests/test_typing.py): it must check clean."""

from __future__ import annotations

import io
import pickle
from typing import Any, Dict, Iterator, List, Optional, Tuple, Union

import kestrel


def use_version() -> str:
    version: str = kestrel.__version__
    return version


def use_file(path: str) -> None:
    f = kestrel.File(path, force=False)
    kestrel.File(path, pictures="lazy")
    title: Optional[str] = f.title
    artist: Optional[str] = f.artist
    album: Optional[str] = f.album
    year: Optional[str] = f.year
    track: Optional[str] = f.track
    genre: Optional[str] = f.genre
    comment: Optional[str] = f.comment
    tempo: Optional[str] = f.tempo
    mood: Optional[str] = f.mood
    situation: Optional[str] = f.situation
    preference: Optional[str] = f.preference
    f.title = "t"
    f.artist = None
    f.comment = "c"
    f.mood = "calm"
    del f.album
    value: Union[str, float, bytes, None, List[str]] = f["TPE1"]
    easy: Union[str, float, bytes, None, List[str]] = f.get("artist", [])
    f["artist"] = ["A", "B"]
    f["TXXX:REPLAYGAIN_TRACK_GAIN"] = "-6 dB"
    present: bool = "COMM::eng" in f
    del f["TIT2"]
    picture: kestrel.AttachedPicture
    for picture in f.pictures:
        data: bytes = picture.data
        shared: memoryview = picture.view
        mime: str = picture.mime
        size: int = picture.size
        kind: int = picture.type
        description: str = picture.description
        image: Optional[kestrel.Picture] = picture.image()
        if image is not None:
            width: int = image.width
    added: kestrel.AttachedPicture = f.pictures.add("cover.jpg", "Front", type=3)
    added = f.pictures.add(data=b"...", mime="image/jpeg")
    first: kestrel.AttachedPicture = f.pictures[0]
    marks: List[kestrel.Chapter] = f.chapters
    f.chapters = marks + [kestrel.Chapter(0, 1000, "Intro", url="https://example.com", picture=None)]
    span: int = marks[0].start + marks[0].end
    mark_text: str = marks[0].title + marks[0].url
    mark_image: Optional[bytes] = marks[0].picture
    count: int = len(f.pictures)
    del f.pictures[0]
    f.pictures.clear()
    note: kestrel.Comment = f.comments.add("text", "description", language="eng")
    language: str = note.language
    text: str = f.comments[0].text
    frames: List[kestrel.Frame] = f.frames
    for frame in frames:
        ident: str = frame.id
        texts: List[str] = frame.texts
        counter: int = frame.counter
        body: bytes = frame.body
    tags: Dict[str, List[kestrel.Frame]] = f.tags
    gain: Optional[str] = f.user_text.get("REPLAYGAIN_TRACK_GAIN")
    f.user_text["REPLAYGAIN_TRACK_GAIN"] = "-6 dB"
    link: str = f.user_urls["Home"]
    descriptions: List[str] = list(f.user_text)
    lyrics: Optional[str] = f.lyrics
    f.lyrics = "la la"
    f.set_lyrics("la", "d", "eng")
    more: Optional[str] = f.get_lyrics("d", "eng")
    version: Optional[int] = f.version
    dropped: List[str] = f.dropped_frames
    removed: int = f.remove_frames("PRIV", "owner")
    f.add_frame("PRIV", b"owner\x00data")
    v1: bool = f.has_v1
    v2: bool = f.has_v2
    name: str = f.path
    tag: kestrel.ID3Tag = f.tag
    mpeg: Optional[kestrel.Mpeg] = f.mpeg
    if mpeg is not None:
        length: float = mpeg.length
        bitrate: int = mpeg.bitrate
        rate: float = mpeg.sample_rate
        channels: int = mpeg.channels
        delay: int = mpeg.encoder_delay
        padding: int = mpeg.encoder_padding
    f.save(version=4)
    f.delete()
    buffer = io.BytesIO(b"")
    in_memory = kestrel.File(buffer)
    in_memory.save()
    in_memory.save(buffer, version=3)
    with open(path, "r+b") as opened:
        kestrel.File(opened).save(opened)
    with kestrel.File(path) as g:
        g.title = "x"


def use_library(path: str) -> None:
    tag = kestrel.ID3Tag()
    code: int = tag.GetID3v1v2Tag(path, True)
    value = tag.GetFrameV2("TIT2")
    code = tag.SetFrameV2("TIT2", "t")
    pictures: kestrel.PicturesV2 = tag.PicturesV2
    picture: kestrel.PictureV2 = pictures.Add(path, "d", 3)
    picture = pictures.AddBytes(b"...", "image/png")
    comments: kestrel.CommentsV2 = tag.CommentsV2
    comment: kestrel.CommentV2 = comments.Item(1)
    chapters: kestrel.ChaptersV2 = tag.ChaptersV2
    chapter: kestrel.ChapterV2 = chapters.Add(0, 1000, "Intro", "c1")
    chapter.Title = chapter.Subtitle + chapter.URL + chapter.ElementID + chapter.PictureMIMEType
    chapter.StartTime = chapter.EndTime + chapter.StartOffset + chapter.EndOffset
    chapter.SetPicture(chapter.PictureBytes, "image/png")
    chapters.Move(1, chapters.Count)
    toc: Optional[kestrel.TableOfContentsV2] = chapters.TableOfContents
    if toc is not None:
        toc.Ordered = toc.TopLevel
        ids: List[str] = toc.ChildIDs() + [toc.ElementID]
    chapters.Remove(len(chapters))
    chapters.Item(1)
    chapters.Clear()
    frames: kestrel.FramesV2 = tag.FramesV2
    for frame in frames:
        key: str = kestrel.Catalogue.IdentityKey(frame)
    row: Optional[kestrel.CatalogueRow] = kestrel.Catalogue.Find("TIT2")
    info: kestrel.MP3Info = tag.MP3Info
    delay: int = info.encoder_delay
    number: int = kestrel.ErrorNumberFromErrno(2)
    genres: List[str] = kestrel.GenreNamesOf("(9)Metal")


def use_every_library_member(path: str) -> None:
    tag = kestrel.ID3Tag()
    codes: List[int] = [
        tag.GetID3v1Tag(path), tag.GetID3v2Tag(path, False), tag.GetMP3Info(path), tag.UpdateID3v1Tag(path),
        tag.UpdateID3v2Tag(path), tag.UpdateID3v1v2Tag(path), tag.RemoveID3v1Tag(path), tag.RemoveID3v2Tag(path),
        tag.RemoveID3v1v2Tag(path), tag.SetUserTextV2("d", "t"), tag.SetUserURLV2("d", "u"),
        tag.SetLyricsV2("l", "d", "eng"), tag.RemoveFramesV2("PRIV", "o"), tag.AddFrameV2("PRIV", b"o\x00d"),
        tag.CopyFramesV2(path, ["TIT2", "TXXX:d"]), len(tag.PreviewUpdateV2(path)["frames"]),
        tag.TagVersionV2, tag.UpdateVersionV2, tag.TrackV1, tag.GenreV1, tag.FileSize,
        tag.GetID3v1v2TagFromBytes(b"ID3", True),
    ]
    updated: bytes = tag.UpdatedFileBytes(bytearray(b"ID3"), False)
    texts: List[str] = [
        tag.TitleV1, tag.ArtistV1, tag.AlbumV1, tag.YearV1, tag.CommentsV1, tag.GetGenreFromByte(17), tag.Layer,
        tag.Version, tag.Encoding, tag.Emphasis, tag.ChannelMode, tag.Encoder, tag.GenreList, tag.TempoV2,
        tag.MoodV2, tag.SituationV2, tag.PreferenceV2, tag.GetUserTextV2("d"), tag.GetUserURLV2("d"),
        tag.GetLyricsV2(), tag.DroppedFramesV2, tag.LastWriteV2, tag.DroppedByUpdateV2(path), tag.PendingCopy,
        tag.ReadCodePageV2,
    ]
    numbers: List[float] = [tag.Length, tag.Audio, tag.LengthMs]
    flags: List[bool] = [tag.TagPresentV1, tag.TagPresentV2, tag.CRCProtection, tag.Copyrighted, tag.Original,
                         tag.MP3FilesOnly, tag.TruncatedV2, tag.InPlaceWritesV2, tag.LazyPicturesV2]
    tag.TitleV1 = "t"
    tag.UpdateVersionV2 = 4
    tag.MP3FilesOnly = True
    tag.InPlaceWritesV2 = True
    tag.LazyPicturesV2 = True
    tag.ReadCodePageV2 = "CP1251"
    tag.ClearGenreV1()
    tag.PicturesV2 = kestrel.ID3Tag().PicturesV2
    tag.CommentsV2 = tag.CommentsV2

    info = tag.MP3Info
    version: kestrel.MP3Info.Version = info.version
    mode: kestrel.MP3Info.ChannelMode = info.channel_mode
    emphasis: kestrel.MP3Info.Emphasis = info.emphasis
    counts: List[int] = [info.layer, info.bit_rate, info.sampling_rate, info.frames, info.length_ms, info.seconds,
                         info.file_size, info.audio_start, info.audio_end, info.encoder_padding]
    marks: List[bool] = [info.vbr, info.crc_protection, info.copyrighted, info.original]
    seconds: float = info.length
    encoder: str = info.encoder

    pictures = tag.PicturesV2
    for picture in pictures:
        image: Optional[kestrel.Picture] = picture.Picture
        changed: Optional[kestrel.PictureV2] = picture.Change(path, "d")
        data: bytes = picture.Bytes
        view: memoryview = picture.BytesView
        size: int = picture.Size + picture.PictureType
        words: str = picture.Description + picture.MIMEType
    decoded = kestrel.Picture.FromFile(path) or kestrel.Picture.FromBytes(b"")
    if decoded is not None:
        shape: List[int] = [decoded.width, decoded.height, decoded.channels]
        pixels: bytes = decoded.pixels
    pictures.Remove(1)
    pictures.Clear()
    total: int = pictures.Count + len(pictures)

    comments = tag.CommentsV2
    added: str = comments.Add("c", "d", "eng")
    for comment in comments:
        parts: List[str] = [comment.Description, comment.Comment, comment.Language]
    comments.Remove(1)
    comments.Clear()
    total = comments.Count

    frames = tag.FramesV2
    frame: kestrel.FrameV2 = frames.Item(1)
    fields: List[str] = [frame.ID, frame.Description, frame.Language, frame.Text, frame.TextItem(1), frame.URL,
                         frame.Owner, frame.Email, frame.MIMEType]
    sizes: List[int] = [frame.Size, frame.Encoding, frame.TextCount, frame.Rating, frame.PictureType,
                        frame.DataSize, frames.Count]
    raw: List[bytes] = [frame.Data, frame.Body]
    strings: List[str] = frame.Texts()
    counted: float = frame.Counter
    parsed: bool = frame.Parsed

    rows: List[kestrel.CatalogueRow] = kestrel.Catalogue.Rows()
    row = kestrel.Catalogue.FindNumber(1)
    if row is not None:
        about: List[str] = [row.ID, row.V22ID, row.IDIn(4), row.Kind, row.KeyRule, row.Title, row.ShortTitle]
        named: List[str] = row.Fields
        facts: List[bool] = [row.InVersion(3), row.ReachedByName, row.WholeValue]
        place: int = row.Number
    later: str = kestrel.Catalogue.LaterID("TYE") + kestrel.Catalogue.KindOf("TIT2")


def use_python_layer_items(path: str) -> None:
    f = kestrel.File(path)
    for frame in f.frames:
        fields: List[str] = [frame.description, frame.language, frame.text, frame.url, frame.owner, frame.email,
                             frame.mime]
        numbers: List[int] = [frame.size, frame.encoding, frame.rating, frame.picture_type]
        data: bytes = frame.data
        parsed: bool = frame.parsed
    mpeg = f.mpeg
    if mpeg is not None:
        words: List[str] = [mpeg.version, mpeg.layer, mpeg.channel_mode, mpeg.emphasis, mpeg.encoder]
        marks: List[bool] = [mpeg.vbr, mpeg.crc, mpeg.copyrighted, mpeg.original]
        size: int = mpeg.file_size
        milliseconds: float = mpeg.length_ms
    for picture in f.pictures:
        picture.type = 4
        picture.description = "Back"
    for note in f.comments:
        note.text = "t"
        note.language = "deu"


def use_scan(paths: List[str]) -> None:
    results: Iterator[Dict[str, Any]] = kestrel.scan(paths, recursive=True, jobs=2)
    lazy: Iterator[Dict[str, Any]] = kestrel.scan(paths, pictures="lazy")
    next(lazy, None)
    for result in results:
        error: Optional[kestrel.Error] = result["error"]
        pickle.dumps(result)
    for path, failed_name in kestrel.song_files(paths, recursive=False):
        name: str = path
        refused: Optional[kestrel.Error] = failed_name
    try:
        kestrel.File("missing.mp3")
    except kestrel.FileError as e:
        failed: int = e.number
    except kestrel.Error as e:
        message: str = e.message


def use_code_pages(tag: kestrel.ID3Tag) -> None:
    names: List[str] = kestrel.CodePages()
    guess: kestrel.CodePageGuess = kestrel.DetectCodePage(b"\xcf\xf0\xe8\xe2\xe5\xf2")
    words: List[str] = [guess.page, guess.text, guess.runnerUp]
    scores: List[float] = [guess.score, guess.latin1Score, guess.runnerUpScore]
    sure: bool = guess.sure
    read: Optional[str] = kestrel.ReadInCodePage(b"\xcf", "CP1251")
    for frame in tag.FramesV2:
        text: kestrel.FrameText = kestrel.ReadFrameText(frame, "CP1251")
        strings: List[str] = [text.description] + text.texts
        readable: bool = text.readable


def use_trailing_tags(f: kestrel.File) -> None:
    ape: Optional[kestrel.APETag] = f.ape
    if ape is not None:
        values: Union[List[str], bytes] = ape["REPLAYGAIN_TRACK_GAIN"]
        item: kestrel.APEItem = ape.item("Artist")
        fields: List[Union[str, int, bool, bytes]] = [item.key, item.type, item.read_only, item.raw]
        texts: List[str] = item.values
        ape["ALBUM"] = "Record"
        ape["ARTIST"] = ["A", "B"]
        del ape["ALBUM"]
    f.set_ape({"TITLE": "T", "ARTIST": ["A", "B"]})
    f.ape = None
    del f.ape
    gain: kestrel.ReplayGain = f.replaygain
    levels: List[Optional[float]] = [gain.track_gain, gain.track_peak, gain.album_gain, gain.album_peak]
    readings: List[kestrel.Reading] = gain.readings
    reading: Optional[kestrel.Reading] = gain.get("track gain")
    if reading is not None:
        parts: List[Union[str, float]] = [reading.quantity, reading.value, reading.text, reading.source]
    undo: List[Optional[str]] = [gain.mp3gain_undo, gain.mp3gain_minmax, gain.mp3gain_album_minmax]
    summary: Dict[str, Optional[float]] = gain.as_dict()


def use_frame_kinds(tag: kestrel.ID3Tag, f: kestrel.File) -> None:
    for frame in tag.FramesV2:
        words: List[str] = [frame.FileName, frame.LinkedID, frame.Price, frame.Date, frame.Seller, frame.ElementID,
                            frame.Remark, frame.Identifier]
        numbers: List[int] = [frame.TimeFormat, frame.ContentType, frame.Symbol, frame.ReceivedAs,
                              frame.Interpolation, frame.PreviewStart, frame.PreviewLength]
        times: List[float] = [frame.StartTime, frame.EndTime, frame.StartOffset, frame.EndOffset]
        flags: List[bool] = [frame.TopLevel, frame.Ordered]
        children: List[str] = frame.ChildIDs
        synced: List[Tuple[int, str]] = frame.SyncedTexts
        channels: List[Tuple[int, float, int, float]] = frame.Channels
        embedded: kestrel.FramesV2 = frame.EmbeddedFrames


def use_values_and_ratings(tag: kestrel.ID3Tag, f: kestrel.File) -> None:
    artists: List[str] = tag.GetTextsV2("TPE1", "/") + tag.GetUserTextsV2("d")
    codes: List[int] = [tag.SetTextsV2("TPE1", ["A", "B"]), tag.SetUserTextsV2("d", ["x", "y"], ";"),
                        tag.SetRatingV2(Rating=kestrel.RatingFromStars(4)), tag.SetPlayCountV2(3)]
    rating: int = tag.GetRatingV2() + kestrel.StarsFromRating(196)
    counts: List[float] = [tag.GetRatingCountV2("me@example.org"), tag.GetPlayCountV2()]
    shown: str = kestrel.DisplayJoin(["A", "B"])
    values: List[str] = f.get_list("TPE1") + f.user_text.get_list("d")
    people: List[Tuple[str, str]] = f.get_people("TMCL")
    f.artist = ["A", "B"]
    f.user_text["d"] = ["x", "y"]


def use_ratings(f: kestrel.File) -> None:
    rating: int = f.rating
    f.rating = 196
    stars: int = f.stars
    f.stars = 4
    other: int = f.get_rating("me@example.org")
    f.set_rating(255, email=kestrel.DEFAULT_RATING_EMAIL, count=3)
    plays: int = f.play_count
    f.play_count = plays + 1


def use_synced_lyrics(tag: kestrel.ID3Tag, f: kestrel.File) -> None:
    found: Optional[Tuple[int, int, List[Tuple[int, str]]]] = tag.GetSyncedLyricsV2("d", "eng")
    codes: List[int] = [tag.SetSyncedLyricsV2([(0, "a")], "d", "eng", 2, 1), tag.SetSyncedLyricsLRCV2("[00:01.00]a\n")]
    lrc: str = tag.GetSyncedLyricsLRCV2()
    lines: Optional[List[Tuple[int, str]]] = f.synced_lyrics
    f.synced_lyrics = [(1000, "One")]
    del f.synced_lyrics
    synced: Optional[kestrel.SyncedLyrics] = f.get_synced_lyrics("d", "eng")
    if synced is not None:
        unit: int = synced.time_format + synced.content_type
        first: Tuple[int, str] = synced.lines[0]
    f.set_synced_lyrics([(10, "x")], "d", "eng", time_format=1, content_type=5)
    made: kestrel.SyncedLyrics = kestrel.SyncedLyrics([(0, "a")])
