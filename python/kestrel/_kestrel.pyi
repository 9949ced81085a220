"""Kestrel's C++ classes under their own names (the extension module)."""

import enum
import os
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Union

FrameValue = Union[str, float, bytes, None]
# A file name as os.fsencode takes it: a str with surrogate escapes reaches
# the file whose name is no UTF-8.
PathName = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Position = Union[int, float, str, bytes, None]
# What takes a file's content: an object of the buffer protocol.
Buffer = Union[bytes, bytearray, memoryview]

__version__: str
"""The version of the Kestrel library that the extension runs with (kestrel::Version())."""

def ErrorNumberFromErrno(err: int) -> int:
    """The library's error number for an errno value of a failed file operation."""

def ErrorMessage(number: int) -> str:
    """A short text for an error number."""

def DisplayJoin(Values: List[str]) -> str:
    """The values of a text frame as one line for display: "A / B"."""

DEFAULT_RATING_EMAIL: str
"""The e-mail of Windows Media Player's POPM, the rating most players read."""

def RatingFromStars(Stars: int) -> int:
    """The POPM rating byte of 0 to 5 stars: 0, 1, 64, 128, 196, 255."""

def StarsFromRating(Rating: int) -> int:
    """The stars (0 to 5) of a POPM rating byte."""

def GenreNamesOf(FrameText: str) -> List[str]:
    """The genres that a TCON text names: "(17)" and "17" are Rock,
    "(9)Metal" Metal, "(4)Eurodisco" Disco and Eurodisco; strings
    separated by NUL each apart; other texts as they stand."""

def ReadFile(tag: ID3Tag, FileName: PathName) -> Optional[Tuple[Any, ...]]:
    """Reads both tags and the MPEG audio properties into the tag object;
    raises kestrel.Error when the file cannot be read. Gives the fields of
    kestrel.Mpeg, or None when the file has no MPEG audio frame."""

def ReadBytes(tag: ID3Tag, FileBytes: Buffer) -> Optional[Tuple[Any, ...]]:
    """ReadFile on the whole content of a file held in memory: both tags
    and the MPEG audio properties; nothing on disk is read."""

def ReadAPETag(FileName: PathName) -> Optional[List[Tuple[str, int, bool, bytes]]]:
    """The items of the file's APEv2 tag as (key, type, read_only, value
    bytes), type 0 text (UTF-8 values separated by NUL), 1 binary, 2
    external link; None when the file has none or a malformed one. Raises
    kestrel.Error when the file cannot be read."""
def UpdateAPETag(FileName: PathName, Removals: Sequence[str], Sets: Sequence[Tuple[str, List[str]]],
                 Remove: bool = False) -> int:
    """Changes the file's APEv2 tag now: removals, then text items set; with
    Remove the whole tag goes. 0 written, 1 malformed tag (left) or none to
    remove, else the write's error number."""

def ReadReplayGain(FileName: PathName) -> Tuple[List[Tuple[str, float, str, str]], str, str, str]:
    """The file's ReplayGain values from TXXX, RVA2 and APEv2 as (readings,
    MP3Gain undo, min/max, album min/max), each reading (quantity name,
    value, text as stored, source), TXXX first, then RVA2, then APEv2.
    Raises kestrel.Error when the file cannot be read."""

class ID3Tag:
    """The tags of one MP3 file: its ID3v1 trailer, its ID3v2 tag and the
    properties of its MPEG audio stream. Result codes: 2 a tag was found,
    1 the file has no such tag, 0 an update or removal succeeded, 10000 a
    file too short for an ID3v1 trailer, any other value an error number."""

    def __init__(self) -> None: ...
    def GetFrameV2(self, FrameName: str) -> FrameValue:
        """The value of the ID3v2 frame by its four-character name: str,
        float, bytes, or None when the tag has no such frame."""
    def SetFrameV2(self, FrameName: str, Value: FrameValue) -> int:
        """Sets the frame's value (pending until UpdateID3v2Tag); an empty
        value (None, "") removes the frame."""
    def UpdateID3v2Tag(self, FileName: PathName) -> int: ...
    def UpdateID3v1Tag(self, FileName: PathName) -> int: ...
    def GetID3v1Tag(self, FileName: PathName, IncludeMP3Info: bool = False) -> int: ...
    def RemoveID3v1Tag(self, FileName: PathName) -> int: ...
    def RemoveID3v2Tag(self, FileName: PathName) -> int: ...
    def RemoveID3v1v2Tag(self, FileName: PathName) -> int: ...
    def GetID3v2Tag(self, FileName: PathName, IncludeMP3Info: bool = False) -> int:
        """Reads the ID3v2 tag; 0 when the file does not exist."""
    def GetID3v1v2Tag(self, FileName: PathName, IncludeMP3Info: bool = False) -> int: ...
    def GetID3v1v2TagFromBytes(self, FileBytes: Buffer, IncludeMP3Info: bool = False) -> int:
        """Reads both tags (and the MPEG audio properties) from the whole
        content of a file held in memory, with GetID3v1v2Tag's result
        codes; nothing on disk is read."""
    def UpdatedFileBytes(self, FileBytes: Buffer, UpdateV1: bool = False) -> bytes:
        """The whole content that UpdateID3v2Tag (and with UpdateV1 first
        UpdateID3v1Tag) would leave in a file holding these bytes, rendered
        in memory; nothing is written. Raises kestrel.Error with the number
        the updates would give."""
    def GetMP3Info(self, FileName: PathName) -> int: ...
    def UpdateID3v1v2Tag(self, FileName: PathName) -> int: ...
    def GetGenreFromByte(self, GenreIndex: int) -> str: ...
    @property
    def TagPresentV1(self) -> bool: ...
    TitleV1: str
    ArtistV1: str
    AlbumV1: str
    YearV1: str
    CommentsV1: str
    TrackV1: int
    GenreV1: int
    @property
    def FileSize(self) -> int: ...
    @property
    def Length(self) -> float: ...
    @property
    def Layer(self) -> str: ...
    @property
    def Version(self) -> str: ...
    @property
    def Encoding(self) -> str: ...
    @property
    def Audio(self) -> float: ...
    @property
    def CRCProtection(self) -> bool: ...
    @property
    def Copyrighted(self) -> bool: ...
    @property
    def Original(self) -> bool: ...
    @property
    def Emphasis(self) -> str: ...
    @property
    def ChannelMode(self) -> str: ...
    @property
    def LengthMs(self) -> float:
        """Play length in whole milliseconds, without the encoder delay and
        padding that a LAME tag records."""
    @property
    def Encoder(self) -> str:
        """The encoder string of the LAME tag ("LAME3.100"); "" without one."""
    @property
    def MP3Info(self) -> MP3Info:
        """The stream in numbers as the last analysis that gave 0 measured
        it; version NONE otherwise."""
    @property
    def GenreList(self) -> str: ...
    @property
    def TagPresentV2(self) -> bool: ...
    TempoV2: str
    MoodV2: str
    SituationV2: str
    PreferenceV2: str
    @property
    def PicturesV2(self) -> PicturesV2: ...
    @PicturesV2.setter
    def PicturesV2(self, newPicturesV2: Optional[PicturesV2]) -> None: ...
    @property
    def CommentsV2(self) -> CommentsV2: ...
    @CommentsV2.setter
    def CommentsV2(self, newCommentsV2: Optional[CommentsV2]) -> None: ...
    @property
    def ChaptersV2(self) -> ChaptersV2:
        """The chapters (CHAP) and their table of contents (CTOC), written by
        the next UpdateID3v2Tag when changed."""
    @property
    def FramesV2(self) -> FramesV2:
        """Every frame of the ID3v2 tag in tag order, as the last read or
        update found it in the file."""
    def GetUserTextV2(self, Description: str) -> str:
        """The text of the TXXX frame of that description; "" when none."""
    def SetUserTextV2(self, Description: str, Text: str) -> int:
        """Changes or adds the TXXX frame of that description; "" removes it."""
    def GetUserURLV2(self, Description: str) -> str:
        """The link of the WXXX frame of that description; "" when none."""
    def SetUserURLV2(self, Description: str, URL: str) -> int:
        """Changes or adds the WXXX frame of that description; "" removes it."""
    def GetLyricsV2(self, Description: str = "", Language: str = "") -> str:
        """The lyrics (USLT) of that description and language ("": any)."""
    def SetLyricsV2(self, Lyrics: str, Description: str = "", Language: str = "") -> int:
        """Sets the lyrics of that description and language; "" removes them."""
    @property
    def TagVersionV2(self) -> int:
        """The ID3v2 version as the last read or update found it: 2, 3, 4;
        0 without a tag."""
    UpdateVersionV2: int
    @property
    def DroppedFramesV2(self) -> str:
        """The ids of the frames the last update left out, separated by spaces."""
    @property
    def TruncatedV2(self) -> bool:
        """True when the ID3v2 tag read runs past the end of the file;
        UpdateID3v2Tag then refuses the file with error 57."""
    @property
    def LastWriteV2(self) -> str:
        """How the last update or removal put the tag into the file:
        "unchanged", "in place", "rewritten", "copied back"; "" when none wrote."""
    def DroppedByUpdateV2(self, FileName: PathName) -> str:
        """What UpdateID3v2Tag(FileName) would drop now, found in memory:
        nothing is written and the object stays as it is."""
    def PreviewUpdateV2(self, FileName: PathName) -> Dict[str, Any]:
        """The tag UpdateID3v2Tag(FileName) would write, rendered in memory:
        "version", "frames" (dicts of "id", "key", "size", "kept"),
        "dropped" and "unchanged"; nothing is written."""
    def CopyFramesV2(self, SourceFile: PathName, Keys: List[str]) -> int:
        """Copies every frame of the identity keys from SourceFile's tag,
        converted into the version the next update writes; 0 or an error."""
    def RemoveFramesV2(self, ID: str, Key: str = "") -> int:
        """Marks the frames of that id (and description, owner or email) for
        removal at the next update; returns how many."""
    def AddFrameV2(self, ID: str, Body: bytes) -> int:
        """Adds a PRIV, UFID or POPM frame with that body at the next
        update; 5 for another id or a body not in the form written."""
    def GetTextsV2(self, FrameName: str, Separator: str = "") -> List[str]:
        """The values of a text frame one by one (a 2.3 text is split only
        on a Separator given)."""
    def SetTextsV2(self, FrameName: str, Values: List[str], Separator: str = "/") -> int:
        """Sets a text frame to these values at the next update."""
    def GetUserTextsV2(self, Description: str, Separator: str = "") -> List[str]:
        """The values of the TXXX frame of that description."""
    def SetUserTextsV2(self, Description: str, Values: List[str], Separator: str = "/") -> int:
        """Sets the TXXX frame of that description to these values."""
    def GetRatingV2(self, Email: str = "Windows Media Player 9 Series") -> int:
        """The POPM rating under that e-mail: 1 to 255, 0 unknown or none."""
    def GetRatingCountV2(self, Email: str = "Windows Media Player 9 Series") -> float:
        """The play count that the POPM of that e-mail keeps; 0 none."""
    def SetRatingV2(self, Email: str = "Windows Media Player 9 Series", Rating: int = 0, Count: float = -1.0) -> int:
        """Sets the POPM of that e-mail at the next update (negative Count:
        no play count); 5 for a rating out of range or an empty e-mail."""
    def GetPlayCountV2(self) -> float:
        """The play counter (PCNT); 0 without one."""
    def SetPlayCountV2(self, Count: float) -> int:
        """Sets the play counter at the next update; 5 for a negative count."""
    def GetSyncedLyricsV2(self, Description: str = "", Language: str = "") -> Optional[Tuple[int, int, List[Tuple[int, str]]]]:
        """The synced lyrics (SYLT) of that description and language ("":
        any) as (time format: 1 MPEG frames, 2 ms; content type; lines of
        (time, text)); None without such a frame."""
    def SetSyncedLyricsV2(self, Lines: Sequence[Tuple[int, str]], Description: str = "", Language: str = "",
                          TimeFormat: int = 2, ContentType: int = 1) -> int:
        """Sets the SYLT of that description and language at the next update;
        no lines remove it; 5, nothing changed, for what SYLT cannot hold."""
    def GetSyncedLyricsLRCV2(self, Description: str = "", Language: str = "") -> str:
        """The same lyrics as LRC text; "" without them or for MPEG frames."""
    def SetSyncedLyricsLRCV2(self, LRC: str, Description: str = "", Language: str = "") -> int:
        """Sets the SYLT from LRC text; 5 for text that is not UTF-8 or a bad
        time stamp; text without timed lines removes it."""
    MP3FilesOnly: bool
    """True: updates and removals write only a file that holds MPEG audio or
    an ID3 tag as it is once locked; another gives 13."""
    InPlaceWritesV2: bool
    """True: a tag that changes size in a folder that takes no new file is
    written by moving the audio within the file read, without a recovery
    record; False (the default): that update fails with 70."""
    LazyPicturesV2: bool
    """True: the reads that follow leave the data of APIC, PIC and GEOB
    frames of 16 KiB and more in the file, read when first asked, only while
    the file is still the one read (else kestrel.Error 75)."""
    ReadCodePageV2: str
    """The code page ("CP1251", "Shift-JIS", ...) in which the reads that
    follow take the strings of ISO-8859-1 frames; "ISO-8859-1" by default.
    Another name raises kestrel.Error 5."""
    @property
    def PendingCopy(self) -> str:
        """What the last tag read found beside the file: "" when nothing,
        else the record of a write cut short (or one not acted on) and why."""
    def ClearGenreV1(self) -> None:
        """GenreV1 becomes 255, and the next UpdateID3v1Tag writes 255 (no
        genre) over the genre of an existing trailer too."""

class MP3Info:
    """The MPEG audio stream in numbers (ID3Tag.MP3Info)."""

    class Version(enum.Enum):
        NONE = 0
        MPEG1 = 1
        MPEG2 = 2
        MPEG25 = 3

    class ChannelMode(enum.Enum):
        STEREO = 0
        JOINT_STEREO = 1
        DUAL_CHANNEL = 2
        MONO = 3

    class Emphasis(enum.Enum):
        NONE = 0
        MICROSECONDS_50_15 = 1
        RESERVED = 2
        CCITT_J17 = 3

    @property
    def version(self) -> MP3Info.Version: ...
    @property
    def layer(self) -> int: ...
    @property
    def bit_rate(self) -> int: ...
    @property
    def vbr(self) -> bool: ...
    @property
    def sampling_rate(self) -> int: ...
    @property
    def channel_mode(self) -> MP3Info.ChannelMode: ...
    @property
    def emphasis(self) -> MP3Info.Emphasis: ...
    @property
    def crc_protection(self) -> bool: ...
    @property
    def copyrighted(self) -> bool: ...
    @property
    def original(self) -> bool: ...
    @property
    def frames(self) -> int: ...
    @property
    def length(self) -> float:
        """Seconds with fraction, without the encoder delay and padding."""
    @property
    def length_ms(self) -> int: ...
    @property
    def seconds(self) -> int: ...
    @property
    def encoder(self) -> str: ...
    @property
    def encoder_delay(self) -> int:
        """Samples the encoder put before the source's first (LAME tag); 0 without one."""
    @property
    def encoder_padding(self) -> int:
        """Samples the encoder put after the source's last (LAME tag); 0 without one."""
    @property
    def file_size(self) -> int: ...
    @property
    def audio_start(self) -> int: ...
    @property
    def audio_end(self) -> int: ...

class CommentV2:
    """One ID3v2 comment: its text and its description."""

    Description: str
    Comment: str
    Language: str

class CommentsV2:
    """The ID3v2 comments of a tag object, 1-based."""

    def Add(self, Comment: str, Description: str = "", Language: str = "") -> str: ...
    def Item(self, vntIndexKey: Position) -> CommentV2: ...
    @property
    def Count(self) -> int: ...
    def Remove(self, vntIndexKey: Position) -> None: ...
    def Clear(self) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[CommentV2]: ...

class Picture:
    """A decoded image."""

    @property
    def width(self) -> int:
        """The width in pixels."""
    @property
    def height(self) -> int:
        """The height in pixels."""
    @property
    def channels(self) -> int: ...
    @property
    def pixels(self) -> bytes: ...
    @staticmethod
    def FromFile(fileName: PathName) -> Optional[Picture]: ...
    @staticmethod
    def FromBytes(data: bytes) -> Optional[Picture]: ...

class PictureV2:
    """One attached picture (APIC frame)."""

    @property
    def Picture(self) -> Optional[Picture]: ...
    def Change(self, FileName: PathName, Description: str = "") -> Optional[PictureV2]: ...
    @property
    def Bytes(self) -> bytes: ...
    @property
    def BytesView(self) -> memoryview:
        """The image data without a copy: a read-only memoryview that keeps
        them alive (a later change of the picture leaves it as it is)."""
    @property
    def Size(self) -> int: ...
    Description: str
    @property
    def MIMEType(self) -> str: ...
    PictureType: int

class PicturesV2:
    """The attached pictures of a tag object, 1-based."""

    def Add(self, FileName: PathName, Description: str = "", PictureType: int = 0) -> PictureV2: ...
    def AddBytes(self, Data: bytes, MIMEType: str = "", Description: str = "", PictureType: int = 0) -> PictureV2:
        """Adds image data as a new picture; data that is no image raises kestrel.Error 5."""
    def Item(self, vntIndexKey: Position) -> PictureV2: ...
    @property
    def Count(self) -> int: ...
    def Remove(self, vntIndexKey: Position) -> None: ...
    def Clear(self) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[PictureV2]: ...

class ChapterV2:
    """One chapter (CHAP frame): element id, times in ms, title, subtitle,
    link, image."""

    @property
    def ElementID(self) -> str: ...
    StartTime: float
    EndTime: float
    StartOffset: float
    EndOffset: float
    Title: str
    Subtitle: str
    URL: str
    @property
    def PictureBytes(self) -> bytes: ...
    @property
    def PictureMIMEType(self) -> str: ...
    def SetPicture(self, Data: bytes, MIMEType: str = "") -> None:
        """Sets the embedded image; data that is no image raises kestrel.Error 5."""

class TableOfContentsV2:
    """The table of contents (CTOC frame) of the chapters."""

    @property
    def ElementID(self) -> str: ...
    TopLevel: bool
    Ordered: bool
    def ChildIDs(self) -> List[str]: ...

class ChaptersV2:
    """The chapters of a tag object, 1-based, in the order of the table of
    contents."""

    def Add(self, StartTime: float, EndTime: float, Title: str = "", ElementID: str = "") -> ChapterV2:
        """Adds a chapter at the end; kestrel.Error 5 for times or an element id that cannot be written."""
    def Item(self, vntIndexKey: Position) -> ChapterV2: ...
    @property
    def Count(self) -> int: ...
    def Remove(self, vntIndexKey: Position) -> None: ...
    def Clear(self) -> None: ...
    def Move(self, From: Position, To: Position) -> None: ...
    @property
    def TableOfContents(self) -> Optional[TableOfContentsV2]: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[ChapterV2]: ...

class FrameV2:
    """One frame of the ID3v2 tag as the file holds it, read-only; the
    fields its kind lacks are empty or 0."""

    @property
    def ID(self) -> str: ...
    @property
    def Size(self) -> int: ...
    @property
    def Parsed(self) -> bool: ...
    @property
    def Encoding(self) -> int: ...
    @property
    def Description(self) -> str: ...
    @property
    def Language(self) -> str: ...
    @property
    def Text(self) -> str: ...
    def Texts(self) -> List[str]: ...
    @property
    def TextCount(self) -> int: ...
    def TextItem(self, Index: int) -> str: ...
    @property
    def URL(self) -> str: ...
    @property
    def Owner(self) -> str: ...
    @property
    def Email(self) -> str: ...
    @property
    def Rating(self) -> int: ...
    @property
    def Counter(self) -> float: ...
    @property
    def MIMEType(self) -> str: ...
    @property
    def PictureType(self) -> int: ...
    @property
    def Data(self) -> bytes: ...
    @property
    def DataSize(self) -> int: ...
    @property
    def FileName(self) -> str: ...
    @property
    def TimeFormat(self) -> int: ...
    @property
    def ContentType(self) -> int: ...
    @property
    def Symbol(self) -> int: ...
    @property
    def LinkedID(self) -> str: ...
    @property
    def Price(self) -> str: ...
    @property
    def Date(self) -> str: ...
    @property
    def ReceivedAs(self) -> int: ...
    @property
    def Seller(self) -> str: ...
    @property
    def Interpolation(self) -> int: ...
    @property
    def PreviewStart(self) -> int: ...
    @property
    def PreviewLength(self) -> int: ...
    @property
    def ElementID(self) -> str: ...
    @property
    def StartTime(self) -> float: ...
    @property
    def EndTime(self) -> float: ...
    @property
    def StartOffset(self) -> float: ...
    @property
    def EndOffset(self) -> float: ...
    @property
    def TopLevel(self) -> bool: ...
    @property
    def Ordered(self) -> bool: ...
    @property
    def Remark(self) -> str: ...
    @property
    def Identifier(self) -> str: ...
    @property
    def ChildIDs(self) -> List[str]: ...
    @property
    def SyncedTexts(self) -> List[Tuple[int, str]]: ...
    @property
    def Channels(self) -> List[Tuple[int, float, int, float]]: ...
    @property
    def EmbeddedFrames(self) -> FramesV2: ...
    @property
    def Body(self) -> bytes: ...

class CatalogueRow:
    """One frame of the catalogue, in every ID3v2 version that has it."""

    @property
    def ID(self) -> str: ...
    @property
    def V22ID(self) -> str: ...
    def IDIn(self, Major: int) -> str: ...
    def InVersion(self, Major: int) -> bool: ...
    @property
    def Kind(self) -> str: ...
    @property
    def KeyRule(self) -> str: ...
    @property
    def Fields(self) -> List[str]: ...
    @property
    def Title(self) -> str: ...
    @property
    def ShortTitle(self) -> str: ...
    @property
    def Number(self) -> int: ...
    @property
    def ReachedByName(self) -> bool: ...
    @property
    def WholeValue(self) -> bool: ...

class Catalogue:
    """The frames of ID3v2 that Kestrel knows."""

    @staticmethod
    def Find(ID: str) -> Optional[CatalogueRow]: ...
    @staticmethod
    def FindNumber(Number: int) -> Optional[CatalogueRow]: ...
    @staticmethod
    def Rows() -> List[CatalogueRow]: ...
    @staticmethod
    def LaterID(ID: str) -> str: ...
    @staticmethod
    def KindOf(ID: str) -> str: ...
    @staticmethod
    def IdentityKey(Frame: FrameV2) -> str: ...

class FramesV2:
    """The frames of the ID3v2 tag in tag order (1-based), read-only."""

    def Item(self, vntIndexKey: Position) -> FrameV2: ...
    @property
    def Count(self) -> int: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[FrameV2]: ...

def SongFiles(paths: Sequence[PathName], recursive: bool) -> List[Tuple[str, int, str]]:
    """The songs that the names stand for, in the order kestrel.scan reads
    them, as (path, error number, message); a non-zero number marks a name
    that is not read (a folder not walked, a link against the rule of every
    write)."""

class Scanner:
    """An iterator over the results of kestrel.scan, one per file in order."""

    def __init__(
        self, paths: Sequence[PathName], recursive: bool, jobs: int, window: int, lazy_pictures: bool = False
    ) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Scanner: ...
    def __next__(self) -> Dict[str, Any]: ...

class CodePageGuess:
    """What the detector makes of a field's bytes; it changes nothing."""

    @property
    def page(self) -> str: ...
    @property
    def text(self) -> str: ...
    @property
    def score(self) -> float: ...
    @property
    def latin1Score(self) -> float: ...
    @property
    def runnerUp(self) -> str: ...
    @property
    def runnerUpScore(self) -> float: ...
    @property
    def sure(self) -> bool: ...

class FrameText:
    """The texts of a frame as a read in a code page gives them."""

    @property
    def description(self) -> str: ...
    @property
    def texts(self) -> List[str]: ...
    @property
    def readable(self) -> bool: ...

def CodePages() -> List[str]:
    """The names of the code pages, ISO-8859-1 first: ISO-8859-1, CP1250,
    CP1251, CP1252, KOI8-R, Shift-JIS, EUC-KR, GBK, Big5."""

def DetectCodePage(Bytes: bytes) -> CodePageGuess:
    """Which code page makes plausible text of a field's bytes marked ISO-8859-1."""

def ReadInCodePage(Bytes: bytes, Page: str) -> Optional[str]:
    """The bytes read in that code page; None where they are no text of it.
    An unknown name raises kestrel.Error 5."""

def ReadFrameText(Frame: FrameV2, Page: str) -> FrameText:
    """The description and texts of a frame marked ISO-8859-1 read in that
    code page; a Unicode frame's as they are."""
