"""kestrel.scan: many files read on C++ threads; kestrel.song_files: the
files that a scan reads, not read."""

from __future__ import annotations

import os
from typing import Any, Dict, Iterable, Iterator, List, Optional, Tuple, Union

from . import _kestrel
from ._errors import Error, error

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class Result(Dict[str, Any]):
    """One file's result of kestrel.scan: a dict whose picture data are
    memory views over the bytes the C++ worker read (no copy). It pickles as
    plain data: dicts, lists, and bytes for the views."""

    def __reduce__(self) -> Tuple[Any, ...]:
        return (dict, (_plain(self),))


def _plain(value: Any) -> Any:
    """The value with memory views as bytes and our dicts as plain ones."""
    if isinstance(value, memoryview):
        return value.tobytes()
    if isinstance(value, dict):
        return {key: _plain(item) for key, item in value.items()}
    if isinstance(value, list):
        return [_plain(item) for item in value]
    return value


def _names(paths: Union[PathLike, Iterable[PathLike]]) -> List[bytes]:
    if isinstance(paths, (str, bytes, os.PathLike)):
        return [os.fsencode(paths)]
    return [os.fsencode(p) for p in paths]


def song_files(paths: Union[PathLike, Iterable[PathLike]], recursive: bool = True) -> List[Tuple[str, Optional[Error]]]:
    """The files that ``kestrel.scan(paths, recursive)`` reads, in its order,
    without reading them: (path, None) for each, or (path, kestrel.Error)
    for a name that the scan reports without reading (a folder named
    without ``recursive``, a folder that cannot be walked, a link in the
    tree that a write would not follow: error 70). A client that spreads
    the files over processes or machines lists them so and gives each its
    share by name (``kestrel.scan(share, recursive=False)``)."""
    return [(path, None if number == 0 else error(number, message, path))
            for path, number, message in _kestrel.SongFiles(_names(paths), recursive)]


def scan(
    paths: Union[PathLike, Iterable[PathLike]],
    recursive: bool = True,
    jobs: Optional[int] = None,
    pictures: str = "read",
) -> Iterator[Dict[str, Any]]:
    """Reads every file named, and with ``recursive`` every ".mp3" file (any
    case, hidden ones left out) below the folders named, on ``jobs`` C++
    threads (default: one per core) that read ahead while the caller takes
    the results. Yields one dict per file, in order::

        {"path": str, "error": kestrel.Error | None,
         "v1": {"title", "artist", "album", "year", "comment", "track",
                "genre", "genre_name"} | None,
         "v2": {"frames": {key: value}, "titles": {key: str},
                "pictures": [{"mime",
                "description", "size", "data"}], "comments": [{"description",
                "text"}], "tempo", "mood", "situation", "preference",
                "truncated" (the tag runs past the end of the file)} | None,
         "mpeg": {the fields of kestrel.Mpeg} | None}

    ``frames`` holds every frame of the ID3v2 tag by its identity key,
    mutagen's hash key ("TIT2", "TXXX:description", "COMM:description:eng",
    "APIC:description", "PRIV:owner"); a key that names several frames gives
    the list of their values. A value is the text (several strings joined
    by NUL characters), the URL, the count (PCNT), {"email", "rating",
    "counter"} (POPM), {"mime", "type", "description", "size"} (APIC), the
    data (PRIV, UFID), or the body of a frame not read by its fields.
    ``titles`` gives the catalogue's name of each key's frame ("Title").
    A picture's "data" is a read-only memoryview over the bytes the C++
    worker read (no copy; the view keeps them alive), or None where the
    pictures and the APIC frames cannot be paired. Each result is a
    kestrel._scan.Result, a dict; it pickles as plain data (dicts, lists,
    the views as bytes), and so crosses process boundaries.
    A file that cannot be read has its error and None elsewhere.

    ``pictures="lazy"`` leaves the data of large pictures and objects (APIC
    and GEOB frames of 16 KiB and more) in the files, as
    ``File(path, pictures="lazy")`` does: the results list them with their
    sizes, and every picture's "data" is None. For scans of large libraries
    with large covers.
    """
    if pictures not in ("read", "lazy"):
        raise ValueError(f"pictures must be 'read' or 'lazy', not {pictures!r}")
    names = _names(paths)
    if jobs is None:
        jobs = os.cpu_count() or 1
    if jobs < 1:
        raise ValueError("jobs must be at least 1")
    return _kestrel.Scanner(names, recursive, jobs, max(16, 4 * jobs), pictures == "lazy")
