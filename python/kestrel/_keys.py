"""The keys of kestrel.File's mapping: mutagen's EasyID3 names ("artist",
"date", "tracknumber", "performer:guitar", ...), its hash keys ("TXXX:REPLAYGAIN_TRACK_GAIN",
"COMM::eng") and the four-character frame names ("TPE1")."""

from __future__ import annotations

from typing import NamedTuple, Optional

from . import _kestrel, _performers


class Key(NamedTuple):
    """Where a key leads: a frame reached by name ("TPE1"), or a frame of a
    kind that a description tells apart ("TXXX", "WXXX", "COMM", "USLT")
    with its description and language, or the UFID frame of an owner
    (the owner as description)."""

    id: str
    description: Optional[str] = None  # None: the frame by its name alone
    language: str = ""


def _user(description: str) -> Key:
    return Key("TXXX", description)


# EasyID3's names, each with the frame it stands for ("date" and
# "originaldate" depend on the tag's version: see resolve).
EASY = {
    "album": Key("TALB"), "albumartist": Key("TPE2"), "albumsort": Key("TSOA"), "arranger": Key("TPE4"),
    "artist": Key("TPE1"), "artistsort": Key("TSOP"), "author": Key("TOLY"), "bpm": Key("TBPM"),
    "compilation": Key("TCMP"), "composer": Key("TCOM"), "composersort": Key("TSOC"), "conductor": Key("TPE3"),
    "copyright": Key("TCOP"), "date": Key("TDRC"), "discnumber": Key("TPOS"), "discsubtitle": Key("TSST"),
    "encodedby": Key("TENC"), "genre": Key("TCON"), "grouping": Key("TIT1"), "isrc": Key("TSRC"),
    "language": Key("TLAN"), "length": Key("TLEN"), "lyricist": Key("TEXT"), "media": Key("TMED"),
    "mood": Key("TMOO"), "organization": Key("TPUB"), "originaldate": Key("TDOR"), "title": Key("TIT2"),
    "titlesort": Key("TSOT"), "tracknumber": Key("TRCK"), "version": Key("TIT3"), "website": Key("WOAR"),
    "acoustid_fingerprint": _user("Acoustid Fingerprint"), "acoustid_id": _user("Acoustid Id"),
    "albumartistsort": _user("ALBUMARTISTSORT"), "asin": _user("ASIN"), "barcode": _user("BARCODE"),
    "catalognumber": _user("CATALOGNUMBER"), "performer": _user("PERFORMER"),
    "releasecountry": _user("MusicBrainz Album Release Country"),
    "musicip_fingerprint": _user("MusicMagic Fingerprint"), "musicip_puid": _user("MusicIP PUID"),
    # Taggers (foobar2000, Picard) keep ReplayGain in TXXX frames of these names.
    "replaygain_track_gain": _user("REPLAYGAIN_TRACK_GAIN"), "replaygain_track_peak": _user("REPLAYGAIN_TRACK_PEAK"),
    "replaygain_album_gain": _user("REPLAYGAIN_ALBUM_GAIN"), "replaygain_album_peak": _user("REPLAYGAIN_ALBUM_PEAK"),
    # The recording's id is the identifier of MusicBrainz's UFID frame.
    "musicbrainz_trackid": Key("UFID", "http://musicbrainz.org"),
}
for _name in ("albumartistid", "albumid", "albumstatus", "albumtype", "artistid", "discid", "releasegroupid",
              "releasetrackid", "trmid", "workid"):
    _words = {"albumartistid": "Album Artist Id", "albumid": "Album Id", "albumstatus": "Album Status",
              "albumtype": "Album Type", "artistid": "Artist Id", "discid": "Disc Id",
              "releasegroupid": "Release Group Id", "releasetrackid": "Release Track Id", "trmid": "TRM Id",
              "workid": "Work Id"}[_name]
    EASY["musicbrainz_" + _name] = _user("MusicBrainz " + _words)

# In an ID3v2.3 tag the dates have the names of that version.
_V23 = {"TDRC": "TYER", "TDOR": "TORY"}

# The kinds whose frames a description (and language) tells apart.
_DESCRIBED = {"UserText": "TXXX", "UserLink": "WXXX", "Comment": "COMM", "Lyrics": "USLT"}


def is_language(code: str) -> bool:
    """A language code as COMM and USLT hold it: three letters ("eng", "XXX")."""
    return len(code) == 3 and code.isascii() and code.isalpha()


def is_easy(key: str) -> bool:
    """An EasyID3 name, which gives and takes lists of str."""
    return key in EASY or key.startswith(_performers.PREFIX)


def resolve(key: str, version: int) -> Key:
    """Where a key leads in a tag of that ID3v2 version (2, 3, 4; 0 for a
    file without a tag, written as 2.3); KeyError for a key that names no
    frame the mapping reaches."""
    if not isinstance(key, str):
        raise KeyError(key)
    if key.startswith(_performers.PREFIX):
        role = key[len(_performers.PREFIX) :]
        if not role:
            raise KeyError(key)
        return Key(_performers.frame_in(version), role)
    easy = EASY.get(key)
    if easy is not None:
        if easy.description is None and version in (0, 2, 3):
            return Key(_V23.get(easy.id, easy.id))
        return easy
    id, colon, rest = key.partition(":")
    row = _kestrel.Catalogue.Find(id) if id and id == id.upper() else None
    if row is None:
        raise KeyError(key)
    kind = _DESCRIBED.get(row.Kind)
    if kind is None:
        if not row.ReachedByName:
            raise KeyError(key)
        if colon or row.KeyRule != "ID":
            # PRIV, UFID, POPM and the like: File.tags lists them, add_frame adds them.
            raise KeyError(key)
        return Key(id)
    if not colon:
        raise KeyError(f"{key}: name the frame with its description, as {id}:description")
    description, _, language = rest.partition(":")
    if kind in ("TXXX", "WXXX") and language:
        raise KeyError(key)
    if language and not is_language(language):
        raise KeyError(key)
    return Key(kind, description, language)
