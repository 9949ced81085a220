"""Binary file objects as kestrel.File reads and saves them: the whole
content through read() and seek(), with no lock and no crash safety (the
caller owns the object)."""

from __future__ import annotations

import io
import os
from typing import BinaryIO, Union


def is_file_object(thing: object) -> bool:
    """A file object rather than a name: it reads, and is no str, bytes or
    path object."""
    return not isinstance(thing, (str, bytes, os.PathLike)) and callable(getattr(thing, "read", None))


def _can_seek(fileobj: BinaryIO) -> bool:
    """It says it can seek (or does not say: an object of a framework may
    have only read, seek and tell), and a seek to where it stands works."""
    try:
        seekable = getattr(fileobj, "seekable", None)
        if seekable is not None and not seekable():
            return False
        fileobj.seek(fileobj.tell())
    except (AttributeError, OSError, ValueError):
        return False
    return True


def read_all(fileobj: BinaryIO) -> bytes:
    """The whole content from the start; io.UnsupportedOperation for an
    object that cannot seek (a pipe, a socket, a stream of a request), which
    could give its bytes only once; TypeError for a text file object."""
    if not _can_seek(fileobj):
        raise io.UnsupportedOperation(
            "kestrel.File reads a file object that can seek; this one cannot (read it into io.BytesIO first)"
        )
    fileobj.seek(0)
    data: Union[bytes, bytearray, memoryview, str] = fileobj.read()
    if isinstance(data, str):
        raise TypeError("kestrel.File reads a binary file object, not a text one (open the file with 'rb')")
    return bytes(data)


def check_writable(fileobj: BinaryIO) -> None:
    """io.UnsupportedOperation, before anything is read or written, for an
    object that cannot both seek and be written."""
    writable = getattr(fileobj, "writable", None)
    can_write = writable() if writable is not None else callable(getattr(fileobj, "write", None))
    if not _can_seek(fileobj) or not can_write:
        raise io.UnsupportedOperation("File.save writes a file object that can seek and be written; this one cannot")


def _first_difference(old: bytes, new: bytes, chunk: int = 65536) -> int:
    """Where the two first differ (the length of the shorter when one
    begins the other), compared a chunk at a time."""
    shorter = min(len(old), len(new))
    start = 0
    while start + chunk <= shorter and old[start : start + chunk] == new[start : start + chunk]:
        start += chunk
    while start < shorter and old[start] == new[start]:
        start += 1
    return start


def write_over(fileobj: BinaryIO, old: bytes, new: bytes) -> None:
    """Puts `new` in place of the content `old`: an unchanged content is not
    written; else the bytes from the first that differs, and the object is
    cut to the new length (io.UnsupportedOperation, nothing written, where it
    must shrink and cannot)."""
    if new == old:
        return
    truncate = getattr(fileobj, "truncate", None)
    if len(new) < len(old) and truncate is None:
        raise io.UnsupportedOperation("File.save cannot make this file object shorter: it has no truncate()")
    start = _first_difference(old, new)
    fileobj.seek(start)
    fileobj.write(new[start:])
    if truncate is not None:
        truncate(len(new))
    flush = getattr(fileobj, "flush", None)
    if flush is not None:
        flush()
