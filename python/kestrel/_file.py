"""kestrel.File: the Pythonic face of a tag object."""

from __future__ import annotations

import io
import os
from operator import attrgetter
from collections.abc import Mapping, MutableMapping
from typing import Any, BinaryIO, Callable, Dict, Generic, Iterable, Iterator, List, NamedTuple, Optional, Sequence, Tuple, TypeVar, Union, overload

from . import _fileobj, _keys, _kestrel, _performers, _rva2
from ._chapters import Chapter, read_chapters, write_chapters
from ._errors import Error, error
from ._fields import document_fields
from ._trailing import APETag, ReplayGain, read_ape, read_replaygain

# The e-mail of the POPM that Windows Media Player and most players read.
DEFAULT_RATING_EMAIL: str = _kestrel.DEFAULT_RATING_EMAIL

FrameValue = Union[str, float, bytes, None]
# Any name the system allows: a str (one from os.listdir may hold surrogate
# escapes for bytes that are no UTF-8), bytes, or a path object.
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class Mpeg(NamedTuple):
    """MPEG audio properties; the same names as the "mpeg" dict of kestrel.scan."""

    version: str
    layer: str
    bitrate: int
    vbr: bool
    sample_rate: float
    length: float
    channel_mode: str
    emphasis: str
    crc: bool
    copyrighted: bool
    original: bool
    file_size: int
    length_ms: float
    encoder: str
    encoder_delay: int
    encoder_padding: int
    channels: int


document_fields(Mpeg, {
    "version": 'The MPEG version: "1.0", "2.0" or "2.5".',
    "layer": 'The layer: "1", "2" or "3".',
    "bitrate": "The bit rate in kbit/s; the average one of a VBR stream.",
    "vbr": "True for a stream of varying bit rate.",
    "sample_rate": "The sample rate in Hz.",
    "length": "Seconds with the fraction, without the encoder delay and padding (mutagen's info.length).",
    "channel_mode": 'The channel mode: "Stereo", "Joint Stereo", "2 Channel" or "Mono".',
    "emphasis": 'The emphasis that the frame headers declare: "None", "50/15 microsec" or "CITT j. 17".',
    "crc": "The frames carry a CRC.",
    "copyrighted": "The copyright bit of the frame headers.",
    "original": "The original bit of the frame headers.",
    "file_size": "The file's size in bytes.",
    "length_ms": "Whole milliseconds, without the encoder delay and padding of a LAME tag.",
    "encoder": 'The encoder of the LAME tag ("LAME3.100"); "" without one.',
    "encoder_delay": "Samples before the source's first, as the LAME tag records; 0 without one.",
    "encoder_padding": "Samples after the source's last, as the LAME tag records; 0 without one.",
    "channels": "1 for mono, 2 otherwise.",
})


# The units of SYLT's times, and its content type of lyrics.
MPEG_FRAMES, MILLISECONDS = 1, 2
LYRICS = 1


class SyncedLyrics(NamedTuple):
    """Synchronised lyrics (SYLT): ``lines`` as (time, text) pairs in the
    frame's order, ``time_format`` the unit of the times (2 milliseconds, 1
    MPEG frames) and ``content_type`` what the texts are (1 lyrics, 2
    transcription, 3 movement, 4 events, 5 chords, 6 trivia, 7 web pages, 8
    images, 0 other)."""

    lines: List[Tuple[int, str]]
    time_format: int = MILLISECONDS
    content_type: int = LYRICS


document_fields(SyncedLyrics, {
    "lines": "The (time, text) pairs in the frame's order.",
    "time_format": "The unit of the times: 2 milliseconds, 1 MPEG frames.",
    "content_type": "What the texts are: 1 lyrics, 2 transcription, ... 0 other.",
})


def _without_name(message: str, name: str) -> str:
    """The library's message without the file name it starts with."""
    prefix = name + ": "
    return message[len(prefix):] if message.startswith(prefix) else message


def _raise_for(number: int, path: str) -> None:
    if number != 0:
        raise error(number, _kestrel.ErrorMessage(number), path)


def _text(value: FrameValue) -> Optional[str]:
    """A frame value as text: numbers without a point when whole, bytes as
    ISO-8859-1; None when empty."""
    if value is None:
        return None
    if isinstance(value, float):
        value = str(int(value)) if value.is_integer() else repr(value)
    elif isinstance(value, bytes):
        value = value.decode("latin-1")
    return value or None


def _values(value: FrameValue) -> List[str]:
    """A frame's value as the list of its strings."""
    text = _text(value)
    return [] if text is None else text.split("\x00")


def _easy_value(key: str, value: object) -> Union[str, List[str], None]:
    """What an EasyID3 name takes: a str or a list of str (several strings:
    the library's list rule); an empty list removes the frame."""
    if value is None or isinstance(value, str):
        return value
    if not isinstance(value, Iterable) or isinstance(value, (bytes, bytearray)):
        raise TypeError(f"{key} takes a str or a list of str")
    values = list(value)
    if not all(isinstance(item, str) for item in values):
        raise TypeError(f"{key} takes a str or a list of str")
    return values[0] if len(values) == 1 else (values or None)


def _language(code: str) -> str:
    """A language code as the frames hold it: three letters ("eng", "XXX"),
    or "" for none; another raises ValueError rather than be cut or padded."""
    if code and not _keys.is_language(code):
        raise ValueError(f"{code!r} is no three-letter language code")
    return code


def _counter(value: object) -> float:
    """A play count: a whole number from 0."""
    try:
        number = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ValueError(f"a play count is a whole number, not {value!r}") from None
    if number < 0 or not number.is_integer():
        raise ValueError(f"a play count is a whole number from 0, not {value!r}")
    return number


def _sequence_values(value: object) -> Optional[List[str]]:
    """The values of a list or tuple of texts; None for one value (a str, a
    number) or None."""
    if value is None or isinstance(value, (str, bytes)) or not isinstance(value, (list, tuple)):
        return None
    values = list(value)
    if not all(isinstance(v, str) for v in values):
        raise TypeError("a text frame takes a str or a sequence of str")
    return values


_Default = TypeVar("_Default")
_Result = TypeVar("_Result")


class _Field:
    """A field that both tags hold: read from the ID3v2 frame, else from the
    ID3v1 trailer; set in the frame and, when the file has a trailer, in the
    trailer too (which keeps Latin-1: other characters become "?")."""

    def __init__(self, frame: str, v1: str, doc: str) -> None:
        self.frame = frame
        self.v1 = v1
        self.__doc__ = doc

    def __set_name__(self, owner: type, name: str) -> None:
        self.name = name

    def frame_for(self, tag: _kestrel.ID3Tag) -> str:
        return self.frame

    @overload
    def __get__(self, file: None, owner: Optional[type] = None) -> "_Field": ...
    @overload
    def __get__(self, file: "File", owner: Optional[type] = None) -> Optional[str]: ...
    def __get__(self, file: Optional["File"], owner: Optional[type] = None) -> Union["_Field", Optional[str]]:
        if file is None:
            return self
        tag = file.tag
        text = _text(tag.GetFrameV2(self.frame_for(tag)))
        if text is not None:
            return self.v2_text(text)
        return (self.v1_text(tag) or None) if tag.TagPresentV1 else None

    def v2_text(self, text: str) -> str:
        if "\0" in text:
            return _kestrel.DisplayJoin(text.split("\0"))
        return text

    def v1_text(self, tag: _kestrel.ID3Tag) -> str:
        return str(getattr(tag, self.v1))

    def __set__(self, file: "File", value: Union[None, str, Sequence[str]]) -> None:
        tag = file.tag
        values = _sequence_values(value)
        if values is None:
            text = "" if value is None else str(value)
            tag.SetFrameV2(self.frame_for(tag), text)
        else:
            _raise_for(tag.SetTextsV2(self.frame_for(tag), values), file.path)
            text = _kestrel.DisplayJoin(values)
        if tag.TagPresentV1:
            self.set_v1(tag, text)
            file._v1_changed = True
        file._changed = True

    def __delete__(self, file: "File") -> None:
        self.__set__(file, None)

    def set_v1(self, tag: _kestrel.ID3Tag, text: str) -> None:
        setattr(tag, self.v1, text)


def _id_in(name: str, major: int) -> str:
    """The id that a frame of the catalogue has in that ID3v2 version."""
    row = _kestrel.Catalogue.Find(name)
    assert row is not None, name
    return row.IDIn(major)


class _YearField(_Field):
    """An ID3v2.4 tag holds the year in the recording time TDRC."""

    _recorded = _id_in("TYER", 4)

    def frame_for(self, tag: _kestrel.ID3Tag) -> str:
        if tag.GetFrameV2(self.frame) is None and tag.GetFrameV2(self._recorded) is not None:
            return self._recorded
        return self.frame


class _TrackField(_Field):
    def v1_text(self, tag: _kestrel.ID3Tag) -> str:
        return str(tag.TrackV1) if tag.TrackV1 else ""

    def set_v1(self, tag: _kestrel.ID3Tag, text: str) -> None:
        number = text.split("/")[0].strip()
        tag.TrackV1 = int(number) if number.isdigit() and int(number) < 256 else 0


class _GenreField(_Field):
    def v2_text(self, text: str) -> str:
        # "(9)Metal" is Metal; several genres keep the frame's NUL between them.
        return "\0".join(_kestrel.GenreNamesOf(text)) or text

    def v1_text(self, tag: _kestrel.ID3Tag) -> str:
        return tag.GetGenreFromByte(tag.GenreV1)

    def set_v1(self, tag: _kestrel.ID3Tag, text: str) -> None:
        tag.GenreV1 = _genre_number(tag, text)


def _genre_number(tag: _kestrel.ID3Tag, name: str) -> int:
    """The ID3v1 genre number of a name (any case); 255, "none", otherwise."""
    wanted = name.strip().lower()
    for number in range(256):
        genre = tag.GetGenreFromByte(number)
        if not genre:
            break
        if genre.lower() == wanted:
            return number
    return 255


class _MusicMatch:
    def __init__(self, member: str, doc: str) -> None:
        self.member = member
        self.__doc__ = doc

    @overload
    def __get__(self, file: None, owner: Optional[type] = None) -> "_MusicMatch": ...
    @overload
    def __get__(self, file: "File", owner: Optional[type] = None) -> Optional[str]: ...
    def __get__(self, file: Optional["File"], owner: Optional[type] = None) -> Union["_MusicMatch", Optional[str]]:
        if file is None:
            return self
        return getattr(file.tag, self.member) or None

    def __set__(self, file: "File", value: Optional[str]) -> None:
        setattr(file.tag, self.member, "" if value is None else str(value))
        file._changed = True


class _Item:
    """An item of one of a File's collections, with its description."""

    __slots__ = ("_item", "_file")
    _item: Union[_kestrel.PictureV2, _kestrel.CommentV2]

    def __init__(self, item: Any, file: "File") -> None:
        self._item = item
        self._file = file

    @property
    def description(self) -> str:
        """The description that tells the item apart from others of its
        kind; settable."""
        return self._item.Description

    @description.setter
    def description(self, text: str) -> None:
        self._item.Description = text
        self._file._changed = True


class AttachedPicture(_Item):
    """An attached picture of a File: data (bytes), mime, description."""

    __slots__ = ()
    _item: _kestrel.PictureV2

    @property
    def data(self) -> bytes:
        """The image's bytes as the frame holds them."""
        return self._item.Bytes

    @property
    def view(self) -> memoryview:
        """The image data without a copy: a read-only memoryview over the
        bytes the library holds, which it keeps alive; a later change of the
        picture leaves it as it is."""
        return self._item.BytesView

    @property
    def mime(self) -> str:
        """The MIME type ("image/jpeg", "image/png"; "-->" for a link)."""
        return self._item.MIMEType

    @property
    def size(self) -> int:
        """The size of the image data in bytes."""
        return self._item.Size

    @property
    def type(self) -> int:
        """The picture type: 0 other, 3 front cover, 4 back cover, ..."""
        return self._item.PictureType

    @type.setter
    def type(self, number: int) -> None:
        self._item.PictureType = number
        self._file._changed = True

    def image(self) -> Optional[_kestrel.Picture]:
        """The decoded image (width, height, channels, pixels), or None."""
        return self._item.Picture

    def __repr__(self) -> str:
        return f"<kestrel.AttachedPicture type {self.type} {self.mime} {self.size} bytes {self.description!r}>"


class Comment(_Item):
    """An ID3v2 comment of a File: text, description and language."""

    __slots__ = ()
    _item: _kestrel.CommentV2

    @property
    def language(self) -> str:
        """The three-letter language code ("eng"); "" when the frame holds
        none. A comment saved without one gets "XXX"."""
        return self._item.Language

    @language.setter
    def language(self, code: str) -> None:
        self._item.Language = _language(code)
        self._file._changed = True

    @property
    def text(self) -> str:
        """The comment's text; settable."""
        return self._item.Comment

    @text.setter
    def text(self, text: str) -> None:
        self._item.Comment = text
        self._file._changed = True

    def __repr__(self) -> str:
        return f"<kestrel.Comment {self.description!r} [{self.language}]: {self.text!r}>"


_Wrapped = TypeVar("_Wrapped", bound=_Item)


class _Items(Generic[_Wrapped]):
    """A list view (0-based) of one of the tag's collections."""

    _wrap: Callable[[Any, "File"], _Wrapped]

    _collection: Any  # the tag's PicturesV2 or CommentsV2

    def __init__(self, file: "File", collection: Any) -> None:
        self._file = file
        self._collection = collection

    def __len__(self) -> int:
        return int(self._collection.Count)

    def _position(self, index: int) -> int:
        count = self._collection.Count
        if index < 0:
            index += count
        if not 0 <= index < count:
            raise IndexError(f"{type(self).__name__[1:].lower()} index out of range")
        return index + 1

    def __getitem__(self, index: int) -> _Wrapped:
        return self._wrap(self._collection.Item(self._position(index)), self._file)

    def __iter__(self) -> Iterator[_Wrapped]:
        return (self._wrap(item, self._file) for item in self._collection)

    def __delitem__(self, index: int) -> None:
        self._collection.Remove(self._position(index))
        self._file._changed = True

    def clear(self) -> None:
        self._collection.Clear()
        self._file._changed = True

    def __repr__(self) -> str:
        return repr(list(self))


class _Pictures(_Items[AttachedPicture]):
    _wrap = AttachedPicture

    def add(
        self,
        path: Union[PathLike, bytes, None] = None,
        description: str = "",
        type: int = 3,
        *,
        data: Optional[bytes] = None,
        mime: str = "",
    ) -> AttachedPicture:
        """Attaches an image (JPEG, PNG, GIF, BMP, WebP) as a picture of that
        type (default 3, the front cover): from a file, ``add("cover.jpg")``,
        or from bytes, ``add(data=b"...", mime="image/jpeg")`` (the MIME type
        from the data when not given). A bytes first argument is image data,
        never a file name. What is no image that can be decoded raises
        kestrel.Error 5, a missing file 53, a name that is no regular file (a
        FIFO, a device, a folder) 75; nothing is added then."""
        if not 0 <= type <= 255:
            raise ValueError(f"picture type {type} is not in 0..255")
        if isinstance(path, (bytes, bytearray, memoryview)):
            if data is not None:
                raise TypeError("pictures.add takes the image as a file name or as data, not both")
            path, data = None, path
        if (path is None) == (data is None):
            raise TypeError("pictures.add takes an image file name or data=bytes")
        if data is not None:
            try:
                added = self._collection.AddBytes(bytes(data), mime, description, type)
            except Error as e:
                raise error(e.number, "the data is no image that can be decoded") from None
        else:
            if mime:
                raise TypeError("the MIME type of an image file comes from the file")
            assert path is not None
            added = self._add_file(path, description, type)
        self._file._changed = True
        return AttachedPicture(added, self._file)

    def _add_file(self, path: PathLike, description: str, type: int) -> _kestrel.PictureV2:
        name = os.fsencode(path)
        shown = os.fsdecode(path)
        if not os.path.exists(name):
            raise error(53, _kestrel.ErrorMessage(53), shown)
        try:
            added = self._collection.Add(name, description, type)
        except Error as e:
            raise error(e.number, _without_name(e.message, shown), shown) from None
        picture: _kestrel.PictureV2 = added
        if picture.Picture is None:
            # The collection keeps any file's bytes; an attached picture must be an image.
            self._collection.Remove(self._collection.Count)
            raise error(5, "not an image that can be decoded", shown)
        return picture


class _Comments(_Items[Comment]):
    _wrap = Comment

    def add(self, text: str, description: str = "", language: str = "") -> Comment:
        """Appends a comment; one without language is saved with "XXX"."""
        self._collection.Add(text, description, _language(language))
        self._file._changed = True
        return self[-1]


class Frame:
    """One frame of the ID3v2 tag as the file holds it (read-only): the
    fields of its kind, empty or 0 for those it lacks. A frame kept as raw
    bytes (a kind not read, an encrypted body) has only id, size and body."""

    __slots__ = ("_frame",)

    def __init__(self, frame: _kestrel.FrameV2) -> None:
        self._frame = frame

    id = property(attrgetter("_frame.ID"), doc='The id as the tag holds it: "TIT2", "TT2" in ID3v2.2.')
    size = property(attrgetter("_frame.Size"), doc="The body size that the frame header declares.")
    parsed = property(attrgetter("_frame.Parsed"), doc="False when the body was kept as raw bytes.")
    encoding = property(attrgetter("_frame.Encoding"), doc="0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8.")
    description = property(attrgetter("_frame.Description"),
                           doc="The description of TXXX, WXXX, COMM, USLT and APIC.")
    language = property(attrgetter("_frame.Language"), doc="The language code of COMM and USLT.")
    text = property(attrgetter("_frame.Text"), doc="The text; several strings joined by NUL characters.")
    texts = property(lambda self: self._frame.Texts(), doc="The strings of the text, as a list.")
    url = property(attrgetter("_frame.URL"), doc="The link of a URL frame (W...) and of WXXX.")
    owner = property(attrgetter("_frame.Owner"), doc="The owner of UFID and PRIV.")
    email = property(attrgetter("_frame.Email"), doc="The email of POPM.")
    rating = property(attrgetter("_frame.Rating"), doc="The rating of POPM: 1 to 255, 0 unknown.")
    counter = property(lambda self: int(self._frame.Counter), doc="The play count of PCNT and POPM.")
    mime = property(attrgetter("_frame.MIMEType"), doc="The MIME type of APIC.")
    picture_type = property(attrgetter("_frame.PictureType"), doc="The picture type of APIC.")
    data = property(attrgetter("_frame.Data"), doc="Byte data: picture, UFID identifier, PRIV data.")
    body = property(attrgetter("_frame.Body"), doc="The whole body, unsynchronisation and compression undone.")

    def __repr__(self) -> str:
        return f"<kestrel.Frame {self.id} {self.size} bytes>"


class _UserFrames(MutableMapping[str, str]):
    """The frames of one kind by their description (exact, case-sensitive):
    an empty text is no frame, and setting one removes the frame of that
    description."""

    _kind = ""
    _get = ""
    _set = ""
    _list_set: Optional[str] = None

    def __init__(self, file: "File") -> None:
        self._file = file

    def _lookup(self, description: str) -> str:
        return self._file._pending(self._get, description, "", getattr(self._file.tag, self._get)(description))

    def __getitem__(self, description: str) -> str:
        text = self._lookup(description) if isinstance(description, str) else ""
        if not text:
            raise KeyError(description)
        return _kestrel.DisplayJoin(text.split("\0"))

    def get_list(self, description: str) -> List[str]:
        """The values of the frame of that description one by one; [] when
        there is none."""
        text = self._lookup(description) if isinstance(description, str) else ""
        return text.split("\0") if text else []

    def __setitem__(self, description: str, text: Union[str, Sequence[str]]) -> None:
        old = self._lookup(description)
        values = _sequence_values(text)
        if values is None and not isinstance(text, str):
            raise TypeError(f"{description!r} takes a str or a list of str")
        written = text if isinstance(text, str) else "\0".join(values or [])
        if values is None or self._list_set is None:
            getattr(self._file.tag, self._set)(description, written)
        else:
            _raise_for(getattr(self._file.tag, self._list_set)(description, values), self._file.path)
            written = getattr(self._file.tag, self._get)(description)
        self._file._note_set(self._get, description, "", written, old)

    def __delitem__(self, description: str) -> None:
        self[description]
        self[description] = ""

    def __iter__(self) -> Iterator[str]:
        # The listing shows the file; descriptions set since then come after.
        seen = set()
        listed = [f.Description for f in self._file.tag.FramesV2 if _kestrel.Catalogue.KindOf(f.ID) == self._kind]
        pending = [d for kind, d, _ in self._file._set_descriptions if kind == self._get]
        for description in listed + sorted(pending):
            if description not in seen:
                seen.add(description)
                if self._lookup(description):
                    yield description

    def __len__(self) -> int:
        return sum(1 for _ in self)

    def __repr__(self) -> str:
        return repr(dict(self))


class _UserTexts(_UserFrames):
    _kind = "UserText"
    _get = "GetUserTextV2"
    _set = "SetUserTextV2"
    _list_set = "SetUserTextsV2"


class _UserURLs(_UserFrames):
    _kind = "UserLink"
    _get = "GetUserURLV2"
    _set = "SetUserURLV2"


class File:
    """An MP3 file's tags, read when it is opened.

    ``title``, ``artist``, ``album``, ``year``, ``track``, ``genre`` and
    ``comment`` come from the ID3v2 tag, else from the ID3v1 trailer (None
    when neither has them); ``f["TPE1"]`` reaches any frame by name;
    ``pictures`` and ``comments`` are lists; ``frames`` every frame as the
    file holds it; ``user_text`` and ``user_urls`` the TXXX and WXXX frames
    by description; ``lyrics`` the USLT frame; ``version`` the ID3v2 version;
    ``mpeg`` the audio properties. Changes are written by ``save()``
    (``save(version=4)`` converts the tag); as a context manager the file saves
    on a clean exit when a change was made through it. ``tag`` is the
    underlying kestrel.ID3Tag.

    Opening and reading never fail for a file that holds no MPEG audio and
    no ID3 tag (a FLAC, a WAV, a text file); saving to it raises
    kestrel.Error 13 and writes nothing, unless ``File(path, force=True)``.

    ``File(fileobj)`` reads a binary file object that can seek (io.BytesIO,
    an open file, an upload's file), its whole content from the start, as
    mutagen does; an object that cannot seek raises io.UnsupportedOperation.
    ``save()`` then writes the object back, and ``save(fileobj)`` any
    writable, seekable file object, with the tags rendered in memory. There
    is no lock and no crash safety on a file object: the caller owns it, and
    a failure part way (of its write() or truncate()) can leave it half
    written, where a save to a path never does. ``delete()``, ``ape`` and
    ``replaygain`` work on a file named by a path only.

    ``File(path, pictures="lazy")`` leaves the data of large pictures and
    objects (APIC and GEOB frames of 16 KiB and more) in the file: they are
    listed with their sizes, and their data is read when first asked, only
    while the file is still the one read (else kestrel.Error 75); a save
    keeps every byte of them. For scans of large libraries.
    """

    title = _Field("TIT2", "TitleV1", "Title (TIT2).")
    artist = _Field("TPE1", "ArtistV1", "Artist (TPE1).")
    album = _Field("TALB", "AlbumV1", "Album (TALB).")
    year = _YearField("TYER", "YearV1", "Year (TYER, or TDRC in an ID3v2.4 tag).")
    track = _TrackField("TRCK", "TrackV1", 'Track, as text ("7" or "7/12") (TRCK).')
    genre = _GenreField("TCON", "GenreV1", 'Genre (TCON) by name ("(9)Metal" is "Metal"); from the trailer, its name.')
    tempo = _MusicMatch("TempoV2", "MusicMatch tempo.")
    mood = _MusicMatch("MoodV2", "MusicMatch mood.")
    situation = _MusicMatch("SituationV2", "MusicMatch situation.")
    preference = _MusicMatch("PreferenceV2", "MusicMatch preference.")

    def __init__(self, path: Union[PathLike, BinaryIO], force: bool = False, pictures: str = "read") -> None:
        if pictures not in ("read", "lazy"):
            raise ValueError(f"pictures must be 'read' or 'lazy', not {pictures!r}")
        self._lazy = pictures == "lazy"
        self._fileobj: Optional[BinaryIO] = None
        if _fileobj.is_file_object(path):
            self._fileobj = path  # type: ignore[assignment]
            name = getattr(path, "name", None)
            self.path: str = os.fsdecode(name) if isinstance(name, (str, bytes)) else "<file object>"
            self._name = b""
        else:
            self.path = os.fsdecode(path)  # type: ignore[arg-type]
            self._name = os.fsencode(path)  # type: ignore[arg-type]  # any name the system allows reaches the library
        self._force = force
        self._read()

    def _read(self) -> None:
        self.tag = _kestrel.ID3Tag()
        # A FLAC, a WAV or a text file named .mp3 is left as it is, unless forced.
        self.tag.MP3FilesOnly = not self._force
        self.tag.LazyPicturesV2 = self._lazy
        if self._fileobj is not None:
            data = _fileobj.read_all(self._fileobj)
            mpeg = self._naming_the_file(lambda: _kestrel.ReadBytes(self.tag, data))
        else:
            mpeg = self._naming_the_file(lambda: _kestrel.ReadFile(self.tag, self._name))
        self._mpeg = None if mpeg is None else Mpeg(*mpeg)
        self._changed = False
        self._v1_changed = False
        self._set_descriptions: "set[tuple[str, str, str]]" = set()  # (kind, description, language) set since the read
        self._removed: "dict[tuple[str, str, str], str]" = {}  # (kind, description, language) -> the text removed
        self._identifiers: "dict[str, Optional[str]]" = {}  # UFID owner -> the identifier set since the read
        self._ape: Optional[APETag] = None  # the APEv2 tag once asked for, with the changes made since
        self._ape_read = False
        self._ape_removed = False  # the whole APEv2 tag goes at the save
        self._rva2_removed: "set[str]" = set()  # identifications of the RVA2 frames removed since the read

    def delete(self) -> None:
        """Removes the ID3v2 tag and the ID3v1 trailer from the file now, as
        mutagen's delete() does; changes not saved are dropped, and the File
        reads the file again. A file without tags is left as it is."""
        self._on_a_path("delete()")
        removals = [(self.has_v2, self.tag.RemoveID3v2Tag), (self.has_v1, self.tag.RemoveID3v1Tag)]
        for present, remove in removals:
            if present:
                removed = remove(self._name)
                if removed != 1:  # 1: the tag is gone already
                    _raise_for(removed, self.path)
        self._read()

    @property
    def mpeg(self) -> Optional[Mpeg]:
        """The MPEG audio properties; None when the file has no audio frame."""
        return self._mpeg

    @property
    def ape(self) -> Optional[APETag]:
        """The APEv2 tag at the end of the file as a mapping by key (any
        case): text items give their list of values, binary items their
        bytes; None when the file has none or a malformed one. Read from the
        file when first asked. Items set or removed in it (``f.ape["ALBUM"] =
        "Record"``, ``del f.ape["ALBUM"]``) are written by save(), through
        the library, keeping every other item and the tag's flags;
        set_ape(mapping) gives the tag those text items only (making one
        where there is none); ``del f.ape`` or ``f.ape = None`` removes the
        tag at the save."""
        self._on_a_path("ape")
        if not self._ape_read:
            self._ape = self._naming_the_file(lambda: read_ape(self._name, self._ape_changed))
            self._ape_read = True
        return None if self._ape_removed else self._ape

    @ape.setter
    def ape(self, items: Optional[APETag]) -> None:
        self._on_a_path("ape")
        if items is None:
            self._ape_removed = True
            self._changed = True
            return
        self.set_ape(items)

    @ape.deleter
    def ape(self) -> None:
        self.ape = None

    def set_ape(self, items: Mapping[str, Union[str, List[str], bytes]]) -> None:
        """Gives the APEv2 tag these text items only at the save (``f.ape =
        mapping`` does the same), making a tag where the file has none; an
        item of a key already there keeps its place and spelling. ValueError
        or TypeError, as setting an item raises, for what APEv2 cannot hold
        (bytes other than the item's own: binary items are kept or removed,
        not written anew)."""
        given = dict(items)  # a copy: the mapping may be this very tag
        current = self.ape
        if current is None:
            self._ape = current = APETag([], self._ape_changed)
            self._ape_removed = False
        for key in [key for key in current if key.lower() not in {k.lower() for k in given}]:
            del current[key]
        for key, value in given.items():
            if key not in current or current[key] != value:  # an item as it is (binary too) stays
                current[key] = value

    def _ape_changed(self) -> None:
        self._changed = True

    def _save_ape(self) -> None:
        if self._ape_removed:
            removed = _kestrel.UpdateAPETag(self._name, [], [], True)
            if removed not in (0, 1):  # 1: there is none
                _raise_for(removed, self.path)
        elif self._ape is not None:
            removals, sets = self._ape._pending()
            if removals or sets:
                written = self._naming_the_file(lambda: _kestrel.UpdateAPETag(self._name, removals, sets))
                if written == 1:
                    raise error(5, "the file's APEv2 tag is malformed: it is left as it is", self.path)
                _raise_for(written, self.path)
        self._ape, self._ape_read, self._ape_removed = None, False, False

    @property
    def replaygain(self) -> ReplayGain:
        """Track and album gain and peak from TXXX, RVA2 and APEv2, with
        where each came from (read from the file when asked)."""
        self._on_a_path("replaygain")
        return self._naming_the_file(lambda: read_replaygain(self._name))

    def _on_a_path(self, member: str) -> None:
        if self._fileobj is not None:
            raise io.UnsupportedOperation(f"File.{member} works on a file named by a path, not a file object")

    def _naming_the_file(self, read: Callable[[], _Result]) -> _Result:
        """read(), its errors naming the file as the caller gave it."""
        try:
            return read()
        except Error as e:
            if e.filename is None:
                raise error(e.number, e.message, self.path) from None
            raise

    @property
    def has_v1(self) -> bool:
        """The file has an ID3v1 trailer."""
        return self.tag.TagPresentV1

    @property
    def has_v2(self) -> bool:
        """The file has an ID3v2 tag."""
        return self.tag.TagPresentV2

    @property
    def pictures(self) -> _Pictures:
        """The attached pictures (APIC) as a list of AttachedPicture in tag
        order: ``len``, ``f.pictures[i]``, ``del f.pictures[i]``,
        ``clear()``, and ``add(path_or_bytes, description="", type=3)``
        (type 3 is the front cover)."""
        return _Pictures(self, self.tag.PicturesV2)

    @property
    def comments(self) -> _Comments:
        """The comments (COMM) as a list of Comment in tag order: ``len``,
        ``f.comments[i]``, ``del f.comments[i]``, ``clear()``, and
        ``add(text, description="", language="")``."""
        return _Comments(self, self.tag.CommentsV2)

    @property
    def chapters(self) -> List[Chapter]:
        """The chapters (CHAP) in the order of their table of contents, as
        kestrel.Chapter values (start, end in ms, title, url, picture).
        Assigning a list replaces them at the save, with a top-level ordered
        table of contents; ValueError or TypeError for a chapter that cannot
        be written (an end before its start, a picture that is no image),
        and nothing changes then."""
        return read_chapters(self.tag)

    @chapters.setter
    def chapters(self, chapters: Iterable[Chapter]) -> None:
        write_chapters(self.tag, chapters)
        self._changed = True

    @property
    def frames(self) -> List[Frame]:
        """Every frame of the ID3v2 tag in tag order, as the file holds it
        (changes show after save())."""
        return [Frame(frame) for frame in self.tag.FramesV2]

    @property
    def user_text(self) -> _UserTexts:
        """The user text frames (TXXX) as a mapping by description:
        ``f.user_text["REPLAYGAIN_TRACK_GAIN"] = "-6.5 dB"``; a frame of
        several strings gives them as one line ("a / b"), and
        ``f.user_text.get_list(description)`` one by one."""
        return _UserTexts(self)

    @property
    def user_urls(self) -> _UserURLs:
        """The user link frames (WXXX) as a mapping by description."""
        return _UserURLs(self)

    def get_lyrics(self, description: str = "", language: str = "") -> Optional[str]:
        """The lyrics (USLT) of that description and three-letter language
        (any language when ""); None when there are none."""
        return self._pending("lyrics", description, language, self.tag.GetLyricsV2(description, language)) or None

    def set_lyrics(self, text: Optional[str], description: str = "", language: str = "") -> None:
        """Sets the lyrics of that description and language (a new frame
        without one is saved with "XXX"); None or "" removes them."""
        old = self.get_lyrics(description, language) or ""
        self.tag.SetLyricsV2(text or "", description, _language(language))
        self._note_set("lyrics", description, language, text or "", old)

    # The tag object still finds a frame whose removal is pending, until the
    # save: what was removed through this File reads as gone meanwhile.
    def _pending(self, kind: str, description: str, language: str, found: str) -> str:
        for (k, d, l), old in self._removed.items():
            if k == kind and d == description and (not language or not l or l == language) and old == found:
                return ""
        return found

    def _note_set(self, kind: str, description: str, language: str, text: str, old: str) -> None:
        for key in [key for key in self._removed if key[:2] == (kind, description)]:
            if not language or not key[2] or key[2] == language:
                del self._removed[key]
        if text:
            self._set_descriptions.add((kind, description, language))
        elif old:
            self._removed[(kind, description, language)] = old
        self._changed = True

    def _delete_lyrics(self) -> None:
        self.set_lyrics(None)

    lyrics = property(get_lyrics, set_lyrics, _delete_lyrics,
                      "The lyrics without description, in any language.")

    def get_synced_lyrics(self, description: str = "", language: str = "") -> Optional[SyncedLyrics]:
        """The synced lyrics (SYLT) of that description and three-letter
        language (any language when ""), with pending changes; None when
        there are none."""
        found = self.tag.GetSyncedLyricsV2(description, language)
        if found is None:
            return None
        time_format, content_type, lines = found
        return SyncedLyrics(list(lines), time_format, content_type)

    def set_synced_lyrics(self, lines: Optional[Iterable[Tuple[int, str]]], description: str = "",
                          language: str = "", time_format: int = MILLISECONDS, content_type: int = LYRICS) -> None:
        """Sets the synced lyrics of that description and language at the
        save: (time, text) pairs, times in milliseconds (or MPEG frames for
        time_format 1) from 0 to 2**32 - 1. A new frame without a language is
        saved with "XXX"; None or no lines remove them. ValueError for a time
        out of range, a text with a NUL character, a time format other than
        1 or 2 or a content type outside 0 to 8; nothing changes then."""
        given: List[Tuple[int, str]] = []
        for time, text in lines or []:
            if isinstance(time, bool) or not isinstance(time, int) or not 0 <= time <= 0xFFFFFFFF:
                raise ValueError(f"a time is a whole number from 0 to 2**32 - 1, not {time!r}")
            if not isinstance(text, str):
                raise TypeError(f"a line's text is a str, not {type(text).__name__}")
            given.append((time, text))
        if self.tag.SetSyncedLyricsV2(given, description, _language(language), time_format, content_type) != 0:
            raise ValueError("no synced lyrics of this time format, content type or text can be written")
        self._changed = True

    @property
    def synced_lyrics(self) -> Optional[List[Tuple[int, str]]]:
        """The synced lyrics without description, in any language, as (time,
        text) pairs: milliseconds, as LRC files and players time them (MPEG
        frames where get_synced_lyrics() gives time_format 1); None when
        there are none. Set a list of (milliseconds, text) to replace them,
        None or [] to remove them."""
        found = self.get_synced_lyrics()
        return found.lines if found else None

    @synced_lyrics.setter
    def synced_lyrics(self, lines: Optional[Iterable[Tuple[int, str]]]) -> None:
        self.set_synced_lyrics(lines)

    @synced_lyrics.deleter
    def synced_lyrics(self) -> None:
        self.set_synced_lyrics(None)

    def get_rating(self, email: str = DEFAULT_RATING_EMAIL) -> int:
        """The rating (POPM) under that e-mail: 1 to 255, 0 for unknown or
        none. Windows Media Player's e-mail is the default, as most players
        read it."""
        return self.tag.GetRatingV2(email)

    def set_rating(self, rating: int, email: str = DEFAULT_RATING_EMAIL, count: Optional[int] = None) -> None:
        """Sets the rating under that e-mail at the save: 0 to 255 (0
        unknown); with ``count`` the play count that POPM keeps. ValueError
        for a rating out of range or an empty e-mail."""
        if isinstance(rating, bool) or not isinstance(rating, int) or not 0 <= rating <= 255:
            raise ValueError(f"a rating is a whole number from 0 to 255, not {rating!r}")
        if count is not None and (isinstance(count, bool) or not isinstance(count, int) or count < 0):
            raise ValueError(f"a play count is a whole number, 0 or more, not {count!r}")
        if self.tag.SetRatingV2(email, rating, -1 if count is None else count) != 0:
            raise ValueError(f"no rating can be kept under the e-mail {email!r}")
        self._changed = True

    @property
    def rating(self) -> int:
        """The rating of Windows Media Player's POPM, 0 to 255 (see stars)."""
        return self.get_rating()

    @rating.setter
    def rating(self, value: int) -> None:
        self.set_rating(value)

    @property
    def stars(self) -> int:
        """The rating as 0 to 5 stars, mapped as Windows Media Player and
        most taggers map them (1, 64, 128, 196, 255)."""
        return int(_kestrel.StarsFromRating(self.rating))

    @stars.setter
    def stars(self, value: int) -> None:
        if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= 5:
            raise ValueError(f"stars are a whole number from 0 to 5, not {value!r}")
        self.set_rating(int(_kestrel.RatingFromStars(value)))

    @property
    def play_count(self) -> int:
        """The play counter (PCNT); 0 without one."""
        return int(self.tag.GetPlayCountV2())

    @play_count.setter
    def play_count(self, value: int) -> None:
        if isinstance(value, bool) or not isinstance(value, int) or value < 0:
            raise ValueError(f"a play count is a whole number, 0 or more, not {value!r}")
        self.tag.SetPlayCountV2(value)
        self._changed = True

    @property
    def version(self) -> Optional[int]:
        """The ID3v2 version of the tag as read or last saved: 2, 3 or 4;
        None without a tag."""
        return self.tag.TagVersionV2 or None

    @property
    def dropped_frames(self) -> List[str]:
        """The ids of the frames that the last save left out because the
        version written has no form for them."""
        return self.tag.DroppedFramesV2.split()

    def remove_frames(self, id: str, key: str = "") -> int:
        """Removes at the save every ID3v2 frame of that id ("PRIV", "TDRC",
        a raw one too); with a key only those of that description, owner
        (UFID, PRIV) or e-mail (POPM). Returns how many; the frames show
        gone after save()."""
        count = self.tag.RemoveFramesV2(id, key)
        if count:
            self._changed = True
        return count

    @property
    def comment(self) -> Optional[str]:
        """The comment without description, else the trailer's comment."""
        for item in self.tag.CommentsV2:
            if item.Description == "":
                return item.Comment or None
        if self.tag.TagPresentV1:
            return self.tag.CommentsV1 or None
        return None

    @comment.setter
    def comment(self, text: Optional[str]) -> None:
        text = text or ""
        self._set_comment(_keys.Key("COMM", ""), text)
        if self.tag.TagPresentV1:
            self.tag.CommentsV1 = text
            self._v1_changed = True
        self._changed = True

    # The mapping: f["TPE1"] (the frame's value), f["artist"] (EasyID3's
    # names: a list of str), f["TXXX:description"], f["WXXX:description"],
    # f["COMM:description:language"], f["USLT:description:language"] (mutagen's
    # hash keys; an empty language is any).
    def _key(self, key: str) -> _keys.Key:
        return _keys.resolve(key, self.tag.TagVersionV2)

    def _read_key(self, found: _keys.Key) -> Optional[FrameValue]:
        if found.description is None:
            return self.tag.GetFrameV2(found.id)
        if found.id == "TXXX":
            return self.user_text.get(found.description) or self._gain_of_rva2(found.description)
        if found.id in ("TMCL", "IPLS"):
            return _performers.names(self.tag, found.id, found.description)
        if found.id == "WXXX":
            return self.user_urls.get(found.description)
        if found.id == "USLT":
            return self.get_lyrics(found.description, found.language)
        if found.id == "UFID":
            return self._identifier(found.description)
        comment = self._comment(found)
        return None if comment is None else comment.Comment or None

    def _gain_of_rva2(self, description: str) -> Optional[str]:
        """ReplayGain's TXXX descriptions read the RVA2 frame of the same
        value where the TXXX frame is absent, as mutagen's EasyID3 reads it;
        an RVA2 frame removed since the read is not read."""
        found = _rva2.quantity(description)
        if found is None or found[0] in self._rva2_removed:
            return None
        return _rva2.text(self.tag, *found)

    def _leave_rva2(self, description: str) -> None:
        """Before a ReplayGain value is set or removed in its TXXX frame,
        the RVA2 frame of its identification goes, its other value moving
        into TXXX where that lacks it: one place holds each value, and no
        reader finds an old one in RVA2."""
        found = _rva2.quantity(description)
        if found is None or found[0] in self._rva2_removed or _rva2.text(self.tag, *found) is None:
            return
        identification, kind = found
        other = "peak" if kind == "gain" else "gain"
        other_description = f"REPLAYGAIN_{identification}_{other}".upper()
        kept = _rva2.text(self.tag, identification, other)
        if kept is not None and self.user_text.get(other_description) is None:
            self.user_text[other_description] = kept
        self.tag.RemoveFramesV2("RVA2", identification)
        self._rva2_removed.add(identification)
        self._changed = True

    def _comment(self, found: _keys.Key) -> Optional[_kestrel.CommentV2]:
        for item in self.tag.CommentsV2:
            if item.Description == found.description and found.language in ("", item.Language):
                return item
        return None

    def __getitem__(self, key: str) -> Union[FrameValue, List[str]]:
        """The value by key: a frame name ("TPE1") gives str, float or bytes;
        an EasyID3 name ("artist", "date", "tracknumber") a list of str; a
        hash key ("TXXX:REPLAYGAIN_TRACK_GAIN", "COMM::eng") str. KeyError
        when the tag has no such frame, or the key names none.

        ``replaygain_track_gain`` and the other three read the TXXX frame
        that taggers write, else the master volume of the RVA2 frame
        "track" or "album" as mutagen's EasyID3 gives it ("-6.539062 dB",
        "0.980011"); a set or deletion writes TXXX, and the RVA2 frame goes,
        its other value moving into TXXX. ``performer:ROLE`` gives the names
        credited with the role in TMCL (ID3v2.4) or IPLS (ID3v2.3, which
        also holds TIPL's roles); a set credits the role to the names given
        in place of the old ones."""
        found = self._key(key)
        value = self._read_key(found)
        if value is None:
            raise KeyError(key)
        if _keys.is_easy(key):
            # user_text shows several values joined; EasyID3 gives them apart
            # (a ReplayGain value read from RVA2 has no TXXX frame).
            if found.id == "TXXX" and found.description is not None:
                listed = self.user_text.get_list(found.description)
                if listed:
                    return listed
            return _values(value)
        return value

    def get(self, key: str, default: Optional[_Default] = None) -> Union[FrameValue, List[str], _Default]:
        """The value by key as ``f[key]`` gives it, or ``default`` where
        ``f[key]`` raises KeyError."""
        try:
            return self[key]
        except KeyError:
            return default

    def __setitem__(self, key: str, value: Union[FrameValue, Iterable[str]]) -> None:
        """Sets a frame by key (see __getitem__); an EasyID3 name takes a str
        or a list of str. A key that names no frame raises KeyError (``"TXXX"``
        alone too: its frames need a description), a value its frame cannot
        hold ValueError; nothing changes then."""
        found = self._key(key)
        given: Any = value  # each kind below takes what its frame holds
        if _keys.is_easy(key):
            given = _easy_value(key, value)
        elif found.id == "PCNT" and value is not None:
            given = _counter(value)
        if found.description is None and isinstance(given, list):
            # Several values of an EasyID3 name: the frame's list, as the attributes set one.
            if self.tag.SetTextsV2(found.id, given) != 0:
                raise ValueError(f"{key}: a {found.id} frame holds one value, not {len(given)}")
            self._changed = True
        elif found.description is None:
            self.tag.SetFrameV2(found.id, given)
            self._changed = True
        elif found.id == "TXXX":
            self._leave_rva2(found.description)
            self.user_text[found.description] = given or ""
        elif found.id in ("TMCL", "IPLS"):
            names = [] if given is None else [given] if isinstance(given, str) else list(given)
            if _performers.set_names(self.tag, found.id, found.description, names) != 0:
                raise ValueError(f"{key}: {value!r} holds a name that {found.id} cannot hold")
            self._changed = True
        elif found.id == "WXXX":
            self.user_urls[found.description] = given or ""
        elif found.id == "USLT":
            self.set_lyrics(given, found.description, found.language)
        elif found.id == "UFID":
            self._set_identifier(found.description, given)
        else:
            self._set_comment(found, given or "")

    def _identifier(self, owner: str) -> Optional[str]:
        """The identifier of the UFID frame of that owner, as ISO-8859-1."""
        if owner in self._identifiers:
            return self._identifiers[owner]
        for frame in self.tag.FramesV2:
            if frame.ID == "UFID" and frame.Owner == owner:
                return frame.Data.decode("latin-1") or None
        return None

    def _set_identifier(self, owner: str, value: object) -> None:
        if value is not None and not isinstance(value, str):
            raise TypeError("an identifier is a str")
        identifier = value.encode("latin-1") if value else b""
        self.tag.RemoveFramesV2("UFID", owner)
        if identifier and self.tag.AddFrameV2("UFID", owner.encode("latin-1") + b"\x00" + identifier) != 0:
            raise ValueError(f"{owner}: {value!r} is no identifier a UFID frame holds")
        self._identifiers[owner] = value or None
        self._changed = True

    def _set_comment(self, found: _keys.Key, text: str) -> None:
        comments = self.tag.CommentsV2
        for position, item in enumerate(comments, 1):
            if item.Description == found.description and found.language in ("", item.Language):
                if text:
                    item.Comment = text
                else:
                    comments.Remove(position)
                break
        else:
            if text:
                comments.Add(text, found.description or "", found.language)
        self._changed = True

    def __delitem__(self, key: str) -> None:
        self[key]
        self[key] = None

    def get_list(self, frame: str, separator: str = "") -> List[str]:
        """The values of a text frame one by one (``f.get_list("TPE1")``):
        an ID3v2.4 list; a 2.3 text is one value unless split on the
        separator given. [] when the tag has no such frame."""
        return self.tag.GetTextsV2(frame, separator)

    def get_people(self, frame: str = "TIPL") -> List[Tuple[str, str]]:
        """The (role, name) pairs of an involved people list (TIPL, TMCL;
        IPLS in ID3v2.3); a last role without a name gets ""."""
        values = self.tag.GetTextsV2(frame)
        if len(values) % 2:
            values.append("")
        return list(zip(values[0::2], values[1::2]))

    def __contains__(self, key: object) -> bool:
        try:
            return isinstance(key, str) and self._read_key(self._key(key)) is not None
        except KeyError:
            return False

    @property
    def tags(self) -> Dict[str, List[Frame]]:
        """Every frame of the ID3v2 tag by mutagen's hash key ("TIT2",
        "TXXX:description", "COMM:description:language", "APIC:description",
        "PRIV:owner"), each with the frames of that key in tag order, as the
        file holds them (changes show after save())."""
        found: Dict[str, List[Frame]] = {}
        for frame in self.tag.FramesV2:
            found.setdefault(_kestrel.Catalogue.IdentityKey(frame), []).append(Frame(frame))
        return found

    def add_frame(self, id: str, body: bytes) -> None:
        """Adds a PRIV, UFID or POPM frame with that body (as Frame.body
        gives it) at the save. KeyError for a name that is no frame id,
        ValueError for another frame or a body that is not in the form of its
        fields (or a second UFID of an owner, POPM of an e-mail)."""
        if not isinstance(id, str) or _kestrel.Catalogue.Find(id) is None or id != id.upper():
            raise KeyError(id)
        if self.tag.AddFrameV2(id, bytes(body)) != 0:
            raise ValueError(f"{id}: not a body that a frame added this way can hold")
        self._changed = True

    def save(self, fileobj: Optional[BinaryIO] = None, version: Optional[int] = None) -> None:
        """Writes the ID3v2 tag and, when it was changed, the ID3v1 trailer.
        ``version`` (3 or 4) converts the tag to that ID3v2 version, for this
        save and later ones; otherwise the tag keeps its version (2.2 tags
        become 2.3). Another version raises kestrel.Error (number 5) and
        writes nothing, as does a file with no MPEG audio and no ID3 tag
        (number 13) unless the File was opened with ``force=True``.

        ``save(fileobj)`` writes into that binary file object (readable,
        writable, seekable: else io.UnsupportedOperation) instead, its
        content read whole, the new one rendered in memory and written over
        it from the first byte that changes; a File opened on a file object
        saves into that object by default. The caller owns the object: no
        lock is taken and a failure of its write() part way leaves it half
        written."""
        if isinstance(fileobj, int):  # save(4): the version, as before file objects came first
            fileobj, version = None, fileobj
        if version is not None:
            self.tag.UpdateVersionV2 = version
        target = fileobj if fileobj is not None else self._fileobj
        if target is not None:
            self._save_into(target)
        else:
            if self._v1_changed:
                _raise_for(self.tag.UpdateID3v1Tag(self._name), self.path)
                self._v1_changed = False
            _raise_for(self.tag.UpdateID3v2Tag(self._name), self.path)
            self._save_ape()
        self._changed = False
        self._set_descriptions.clear()  # the listing now shows them
        self._removed.clear()
        self._identifiers.clear()
        self._rva2_removed.clear()

    def _save_into(self, target: BinaryIO) -> None:
        _fileobj.check_writable(target)
        old = _fileobj.read_all(target)
        new = self._naming_the_file(lambda: self.tag.UpdatedFileBytes(old, self._v1_changed))
        self._v1_changed = False
        _fileobj.write_over(target, old, new)

    def __enter__(self) -> "File":
        return self

    def __exit__(self, kind: Optional[type], value: Optional[BaseException], traceback: Any) -> None:
        if kind is None and (self._changed or self._v1_changed):
            self.save()

    def __repr__(self) -> str:
        return f"<kestrel.File {self.path!r}>"
