"""EasyID3's "performer:ROLE" keys: the names that the musician credits
list for a role, in TMCL of an ID3v2.4 tag and in IPLS of an ID3v2.3 tag
(which holds the involved people of TIPL too), as (role, name) pairs."""

from __future__ import annotations

from typing import List, Optional

from . import _kestrel

PREFIX = "performer:"


def frame_in(version: int) -> str:
    """The frame of the credits in a tag of that version (0: none yet,
    written as 2.3)."""
    return "TMCL" if version == 4 else "IPLS"


def _pairs(tag: _kestrel.ID3Tag, frame: str) -> List[List[str]]:
    values = tag.GetTextsV2(frame)
    if len(values) % 2:
        values.append("")  # a last role without a name
    return [values[i : i + 2] for i in range(0, len(values), 2)]


def names(tag: _kestrel.ID3Tag, frame: str, role: str) -> Optional[str]:
    """The names of the role joined by NUL characters; None without one."""
    found = [name for credited, name in _pairs(tag, frame) if credited == role]
    return "\0".join(found) if found else None


def set_names(tag: _kestrel.ID3Tag, frame: str, role: str, new: List[str]) -> int:
    """Credits the role to the names given, after the other roles' pairs,
    in place of its old ones; no names removes the role (and the frame with
    its last pair). The result code of SetTextsV2."""
    pairs = [pair for pair in _pairs(tag, frame) if pair[0] != role] + [[role, name] for name in new]
    return tag.SetTextsV2(frame, [text for pair in pairs for text in pair])
