"""ReplayGain in RVA2 frames, as mutagen's EasyID3 reads its replaygain_*
keys: the master volume channel of the RVA2 frame whose identification is
"track" or "album", the gain as "%+f dB", the peak as "%f"."""

from __future__ import annotations

from typing import Optional, Tuple

from . import _kestrel

_MASTER_VOLUME = 1


def quantity(description: str) -> Optional[Tuple[str, str]]:
    """("track", "gain") for the TXXX description REPLAYGAIN_TRACK_GAIN,
    and so on; None for another description."""
    words = description.split("_")
    if len(words) == 3 and words[0] == "REPLAYGAIN" and words[1] in ("TRACK", "ALBUM") and words[2] in ("GAIN", "PEAK"):
        return words[1].lower(), words[2].lower()
    return None


def _master(tag: _kestrel.ID3Tag, identification: str) -> Optional[Tuple[int, float, int, float]]:
    for frame in tag.FramesV2:
        if frame.ID == "RVA2" and frame.Owner == identification:
            for channel in frame.Channels:
                if channel[0] == _MASTER_VOLUME:
                    return channel
    return None


def text(tag: _kestrel.ID3Tag, identification: str, kind: str) -> Optional[str]:
    """The gain or peak of the RVA2 frame of that identification as text;
    None without such a frame or its master volume channel."""
    channel = _master(tag, identification)
    if channel is None:
        return None
    _, adjustment, _, peak = channel
    return f"{adjustment:+f} dB" if kind == "gain" else f"{peak:f}"
