"""kestrel.Error and kestrel.FileError: the library's failures in Python."""

from __future__ import annotations

import errno as _errno
from typing import Callable, Dict, Optional, Tuple, Type

# The library's error numbers of file operations, with the errno that says
# the same, so that `except FileNotFoundError` and friends work.
_FILE_ERRNOS = {
    52: _errno.EINVAL,  # bad file name
    53: _errno.ENOENT,  # file not found
    57: _errno.EIO,  # device I/O error
    70: _errno.EACCES,  # permission denied
    75: _errno.EIO,  # path/file access error
}


class Error(Exception):
    """A failure of the library: its error number and message.

    ``number`` is the library's error number (5 invalid argument, 9 index out
    of range, 13 type mismatch, 53 file not found, ...); ``message`` its text.
    """

    number: int
    message: str
    filename: Optional[str]

    def __init__(self, number: int, message: str, filename: Optional[str] = None) -> None:
        super().__init__(number, message)
        self.number = number
        self.message = message
        self.filename = filename

    def __str__(self) -> str:
        where = f"{self.filename}: " if self.filename else ""
        return f"{where}error {self.number}: {self.message}"

    def __reduce__(self) -> Tuple[Callable[..., "Error"], Tuple[int, str, Optional[str]]]:
        return (error, (self.number, self.message, self.filename))


class FileError(Error, OSError):
    """An Error whose number is that of a failed file operation; also an
    OSError with the matching ``errno`` (``FileNotFoundError`` for 53,
    ``PermissionError`` for 70, ...)."""

    def __init__(self, number: int, message: str, filename: Optional[str] = None) -> None:
        OSError.__init__(self, _FILE_ERRNOS[number], message, filename)
        self.number = number
        self.message = message


def _file_error_class(number: int) -> Type[FileError]:
    """FileError combined with the OSError subclass for its errno."""
    base = {
        _errno.ENOENT: FileNotFoundError,
        _errno.EACCES: PermissionError,
    }.get(_FILE_ERRNOS[number])
    if base is None:
        return FileError
    if base not in _combined:
        made: Type[FileError] = type(base.__name__.replace("Error", "") + "FileError", (FileError, base), {})
        _combined[base] = made
    return _combined[base]


_combined: Dict[type, Type[FileError]] = {}


def error(number: int, message: str, filename: Optional[str] = None) -> Error:
    """The exception for an error number: a FileError (an OSError) for file
    errors, else an Error."""
    if number in _FILE_ERRNOS:
        return _file_error_class(number)(number, message, filename)
    return Error(number, message, filename)
