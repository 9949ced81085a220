"""kestrel.scan: many files read on C++ threads."""

from __future__ import annotations

import os
from typing import Any, Dict, Iterable, Iterator, Optional, Union

from . import _kestrel

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def scan(
    paths: Union[PathLike, Iterable[PathLike]], recursive: bool = True, jobs: Optional[int] = None
) -> Iterator[Dict[str, Any]]:
    """Reads every file named, and with ``recursive`` every ".mp3" file (any
    case, hidden ones left out) below the folders named, on ``jobs`` C++
    threads (default: one per core) that read ahead while the caller takes
    the results. Yields one dict per file, in order::

        {"path": str, "error": kestrel.Error | None,
         "v1": {"title", "artist", "album", "year", "comment", "track",
                "genre", "genre_name"} | None,
         "v2": {"frames": {name: value}, "pictures": [{"mime",
                "description", "size"}], "comments": [{"description",
                "text"}], "tempo", "mood", "situation", "preference",
                "truncated" (the tag runs past the end of the file)} | None,
         "mpeg": {the fields of kestrel.Mpeg} | None}

    A file that cannot be read has its error and None elsewhere.
    """
    if isinstance(paths, (str, bytes)) or hasattr(paths, "__fspath__"):
        paths = [paths]
    names = [os.fsencode(p) for p in paths]
    if jobs is None:
        jobs = os.cpu_count() or 1
    if jobs < 1:
        raise ValueError("jobs must be at least 1")
    return _kestrel.Scanner(names, recursive, jobs, max(16, 4 * jobs))
