"""A client that uses kestrel wrongly: each marked line must be caught."""

from __future__ import annotations

import kestrel


def wrong(path: str) -> None:
    f = kestrel.File(path)
    title: int = f.title  # WRONG
    f.pictures.add(data="not bytes")  # WRONG
    gain: int = f.user_text["d"]  # WRONG
    f.save(version="4")  # WRONG
    length: str = f.mpeg.length if f.mpeg else ""  # WRONG
    kestrel.ID3Tag().SetFrameV2(3, "t")  # WRONG
