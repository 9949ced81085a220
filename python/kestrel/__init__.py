"""Kestrel: read and edit the tags of MP3 files (ID3v1, ID3v2, MPEG audio).

Two layers:

- the library's classes under their own names: ``kestrel.ID3Tag()``,
  ``tag.GetID3v1v2Tag(path, True)``, ``tag.GetFrameV2("TIT2")``,
  ``tag.TitleV1``, ``tag.PicturesV2``, ``tag.FramesV2``,
  ``tag.GetUserTextV2(description)``, ... (result codes as in C++);
- a Pythonic face: ``kestrel.File(path)`` with ``.title``, ``f["TPE1"]``,
  ``.pictures``, ``.comments``, ``.chapters``, ``.frames``, ``.user_text``, ``.lyrics``,
  ``.version``, ``.mpeg``, ``.ape`` (the APEv2 tag), ``.replaygain``,
  ``.save(version=4)``, and
  ``kestrel.scan(paths)`` to read many files on C++ threads
  (``kestrel.song_files(paths)`` lists them without reading).

Failures raise ``kestrel.Error`` (``number``, ``message``); those of file
operations are ``kestrel.FileError``, also an ``OSError``.
"""

from ._kestrel import __version__ as __version__
from ._kestrel import (
    Catalogue,
    CatalogueRow,
    ChaptersV2,
    ChapterV2,
    CodePageGuess,
    CodePages,
    CommentsV2,
    CommentV2,
    FramesV2,
    FrameV2,
    ID3Tag,
    MP3Info,
    Picture,
    PicturesV2,
    PictureV2,
    TableOfContentsV2,
    ErrorNumberFromErrno,
    DetectCodePage,
    FrameText,
    ReadFrameText,
    ReadInCodePage,
    GenreNamesOf,
    DisplayJoin,
    DEFAULT_RATING_EMAIL,
    RatingFromStars,
    StarsFromRating,
)
from ._chapters import Chapter
from ._errors import Error, FileError
from ._file import Comment, File, Frame, Mpeg, SyncedLyrics
from ._file import AttachedPicture
from ._scan import scan, song_files
from ._trailing import APEItem, APETag, Reading, ReplayGain

__all__ = [
    "ID3Tag",
    "MP3Info",
    "Catalogue",
    "CatalogueRow",
    "CommentsV2",
    "CommentV2",
    "FramesV2",
    "FrameV2",
    "PicturesV2",
    "PictureV2",
    "Picture",
    "ChaptersV2",
    "ChapterV2",
    "TableOfContentsV2",
    "Chapter",
    "ErrorNumberFromErrno",
    "CodePageGuess",
    "CodePages",
    "DetectCodePage",
    "FrameText",
    "ReadFrameText",
    "ReadInCodePage",
    "GenreNamesOf",
    "DisplayJoin",
    "DEFAULT_RATING_EMAIL",
    "RatingFromStars",
    "StarsFromRating",
    "Error",
    "FileError",
    "File",
    "AttachedPicture",
    "Comment",
    "Frame",
    "Mpeg",
    "SyncedLyrics",
    "APEItem",
    "APETag",
    "Reading",
    "ReplayGain",
    "scan",
    "song_files",
]
