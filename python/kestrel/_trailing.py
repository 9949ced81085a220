"""The APEv2 tag and the ReplayGain view of kestrel.File."""

from __future__ import annotations

from collections.abc import Mapping
from typing import Dict, Iterator, List, NamedTuple, Optional, Tuple, Union

from . import _kestrel
from ._fields import document_fields

APEValue = Union[List[str], bytes]

TEXT, BINARY, EXTERNAL_LINK = 0, 1, 2


class APEItem(NamedTuple):
    """One APEv2 item: its key as the tag spells it, its type (0 text, 1
    binary, 2 external link, 3 reserved), the read-only flag and its bytes.
    ``values`` gives the UTF-8 values of a text or link item."""

    key: str
    type: int
    read_only: bool
    raw: bytes

    @property
    def values(self) -> List[str]:
        """The UTF-8 values of a text or link item; [] for another item."""
        if self.type not in (TEXT, EXTERNAL_LINK):
            return []
        return self.raw.decode("utf-8", "replace").split("\0")


document_fields(APEItem, {
    "key": "The key as the tag spells it.",
    "type": "0 text, 1 binary, 2 external link, 3 reserved.",
    "read_only": "The item's read-only flag.",
    "raw": "The item's value as bytes.",
})


class APETag(Mapping[str, APEValue]):
    """The APEv2 tag at the end of the file, read-only, as a mapping by key
    (any case, as APEv2 compares them): a text or link item gives its list of
    values, another item its bytes. External links are listed, never opened."""

    def __init__(self, items: List[Tuple[str, int, bool, bytes]]) -> None:
        self._items = [APEItem(*item) for item in items]

    def item(self, key: str) -> APEItem:
        """The whole item of that key; KeyError when there is none."""
        if isinstance(key, str):
            for item in self._items:
                if item.key.lower() == key.lower():
                    return item
        raise KeyError(key)

    def __getitem__(self, key: str) -> APEValue:
        item = self.item(key)
        return item.values if item.type in (TEXT, EXTERNAL_LINK) else item.raw

    def __iter__(self) -> Iterator[str]:
        return iter([item.key for item in self._items])

    def __len__(self) -> int:
        return len(self._items)

    def __repr__(self) -> str:
        return f"<kestrel.APETag {dict(self)!r}>"


class Reading(NamedTuple):
    """One ReplayGain value: ``quantity`` ("track gain", "track peak",
    "album gain", "album peak"), ``value`` (dB, or a fraction of full scale),
    ``text`` as stored, ``source`` ("TXXX:REPLAYGAIN_TRACK_GAIN",
    "RVA2:track", "APEv2:REPLAYGAIN_TRACK_GAIN")."""

    quantity: str
    value: float
    text: str
    source: str


document_fields(Reading, {
    "quantity": '"track gain", "track peak", "album gain" or "album peak".',
    "value": "dB for a gain, a fraction of full scale for a peak.",
    "text": "The value as the tag stores it.",
    "source": 'Where it was read: "TXXX:REPLAYGAIN_TRACK_GAIN", "RVA2:track", "APEv2:REPLAYGAIN_TRACK_GAIN".',
})


class ReplayGain:
    """The file's ReplayGain from TXXX, RVA2 and APEv2 in one view:
    ``track_gain``, ``track_peak``, ``album_gain``, ``album_peak`` are the
    values a player reading the first of those places gets (None when
    absent), ``readings`` every value with where it came from, and
    ``mp3gain_undo``, ``mp3gain_minmax``, ``mp3gain_album_minmax`` MP3Gain's
    undo data as stored (None when absent)."""

    def __init__(self, fields: Tuple[List[Tuple[str, float, str, str]], str, str, str]) -> None:
        readings, undo, minmax, album = fields
        self.readings: List[Reading] = [Reading(*r) for r in readings]
        self.mp3gain_undo: Optional[str] = undo or None
        self.mp3gain_minmax: Optional[str] = minmax or None
        self.mp3gain_album_minmax: Optional[str] = album or None

    def get(self, quantity: str) -> Optional[Reading]:
        """The preferred reading of a quantity ("track gain", ...)."""
        return next((r for r in self.readings if r.quantity == quantity), None)

    def _value(self, quantity: str) -> Optional[float]:
        reading = self.get(quantity)
        return None if reading is None else reading.value

    @property
    def track_gain(self) -> Optional[float]:
        """Track gain in dB."""
        return self._value("track gain")

    @property
    def track_peak(self) -> Optional[float]:
        """Track peak, 1.0 full scale."""
        return self._value("track peak")

    @property
    def album_gain(self) -> Optional[float]:
        """Album gain in dB."""
        return self._value("album gain")

    @property
    def album_peak(self) -> Optional[float]:
        """Album peak, 1.0 full scale."""
        return self._value("album peak")

    def as_dict(self) -> Dict[str, Optional[float]]:
        """The four values by quantity ("track gain", ...), None when absent."""
        return {q: self._value(q) for q in ("track gain", "track peak", "album gain", "album peak")}

    def __repr__(self) -> str:
        return f"<kestrel.ReplayGain {self.as_dict()!r}>"


def read_ape(name: bytes) -> Optional[APETag]:
    items = _kestrel.ReadAPETag(name)
    return None if items is None else APETag(items)


def read_replaygain(name: bytes) -> ReplayGain:
    return ReplayGain(_kestrel.ReadReplayGain(name))
