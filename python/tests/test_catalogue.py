"""The frame catalogue as the module gives it."""

from __future__ import annotations

import kestrel


def test_rows_by_id_of_any_version_and_by_number():
    row = kestrel.Catalogue.Find("TT2")
    assert row == kestrel.Catalogue.Find("TIT2") == kestrel.Catalogue.FindNumber(36)
    assert (row.ID, row.V22ID, row.Kind, row.KeyRule, row.Title) == ("TIT2", "TT2", "Text", "ID", "Title")
    assert row.Fields == ["Encoding", "TextList"]
    assert kestrel.Catalogue.Find("tit2") is None
    assert kestrel.Catalogue.FindNumber(0) is None
    numbers = [r.Number for r in kestrel.Catalogue.Rows() if r.Number]
    assert numbers == list(range(1, 77))


def test_kinds_keys_and_versions():
    cases = {
        "TXXX": ("UserText", "Description", "User text"),
        "COMM": ("Comment", "DescriptionAndLanguage", "Comments"),
        "USLT": ("Lyrics", "DescriptionAndLanguage", "Lyrics"),
        "PRIV": ("Private", "Owner", "Private frame"),
        "POPM": ("Popularimeter", "Email", "Popularimeter"),
        "TSSE": ("Text", "ID", "Encoder settings"),
        "GEOB": ("EncapsulatedObject", "Description", "Encapsulated object"),
        "CHAP": ("Chapter", "ElementID", "Chapter"),
        "RGAD": ("Other", "ID", "Replay gain adjustment"),
    }
    for id, (kind, key, short) in cases.items():
        row = kestrel.Catalogue.Find(id)
        assert (row.Kind, row.KeyRule, row.ShortTitle) == (kind, key, short), id
    tyer = kestrel.Catalogue.Find("TYER")
    assert (tyer.InVersion(3), tyer.InVersion(4), tyer.IDIn(4)) == (True, False, "TDRC")
    assert kestrel.Catalogue.Find("GRP1").IDIn(2) == "GP1"
    assert kestrel.Catalogue.LaterID("TXX ") == "TXXX"
    assert kestrel.Catalogue.LaterID("CRM") == ""
    assert kestrel.Catalogue.KindOf("TZZZ") == "Text"
    assert kestrel.Catalogue.KindOf("ZZZZ") == "Other"
