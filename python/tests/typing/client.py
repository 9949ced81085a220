"""A client of every public name of kestrel, for mypy --strict and
pyright --strict (tests/test_typing.py): it must check clean."""

from __future__ import annotations

import pickle
from typing import Any, Dict, Iterator, List, Optional, Union

import kestrel


def use_file(path: str) -> None:
    f = kestrel.File(path, force=False)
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
    frames: kestrel.FramesV2 = tag.FramesV2
    for frame in frames:
        key: str = kestrel.Catalogue.IdentityKey(frame)
    row: Optional[kestrel.CatalogueRow] = kestrel.Catalogue.Find("TIT2")
    info: kestrel.MP3Info = tag.MP3Info
    delay: int = info.encoder_delay
    number: int = kestrel.ErrorNumberFromErrno(2)


def use_scan(paths: List[str]) -> None:
    results: Iterator[Dict[str, Any]] = kestrel.scan(paths, recursive=True, jobs=2)
    for result in results:
        error: Optional[kestrel.Error] = result["error"]
        pickle.dumps(result)
    try:
        kestrel.File("missing.mp3")
    except kestrel.FileError as e:
        failed: int = e.number
    except kestrel.Error as e:
        message: str = e.message
