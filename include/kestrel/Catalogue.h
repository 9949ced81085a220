#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

class FrameV2;

/// The kinds of field that ID3v2 frame bodies are made of, as a frame's
/// layout lists them in body order.
enum class FrameField : std::uint8_t {
    Encoding,        ///< one byte, the encoding of the frame's texts
    Language,        ///< three ISO-8859-1 bytes (ISO 639-2)
    Description,     ///< encoded string, terminated
    Text,            ///< encoded string to the end of the frame
    TextList,        ///< encoded strings to the end, each but the last terminated
    Url,             ///< ISO-8859-1 to the end
    Owner,           ///< ISO-8859-1, terminated: UFID and PRIV owner, POPM email
    MimeType,        ///< ISO-8859-1, terminated
    ImageFormat,     ///< three ISO-8859-1 bytes ("JPG", "PNG"): ID3v2.2 pictures
    PictureType,     ///< one byte
    Rating,          ///< one byte
    Counter,         ///< big-endian integer to the end, at least four bytes
    OptionalCounter, ///< as Counter, or nothing at all (POPM)
    Data,            ///< bytes to the end
    FileName,        ///< encoded string, terminated: GEOB
    TimeFormat,      ///< one byte: 1 MPEG frames, 2 milliseconds
    ContentType,     ///< one byte: SYLT's kind of text (1 lyrics, 5 events, ...)
    SyncedTexts,     ///< to the end: encoded strings, each terminated and followed by a 32-bit time
    Channels,        ///< to the end: RVA2's channels (type, adjustment, peak bits and peak)
    Symbol,          ///< one byte: ENCR's method, GRID's and SIGN's group
    LinkedID,        ///< four ISO-8859-1 bytes: the id of the frame that LINK links
    Price,           ///< ISO-8859-1, terminated: OWNE and COMR
    Date,            ///< eight ISO-8859-1 digits, YYYYMMDD: OWNE's purchase, COMR's "valid until"
    ReceivedAs,      ///< one byte: how COMR's goods are delivered
    Seller,          ///< encoded string, terminated
    Interpolation,   ///< one byte: EQU2's method
    Preview,         ///< two 16-bit numbers: AENC's preview start and length in frames
    ElementID,       ///< ISO-8859-1, terminated: CHAP and CTOC
    ChapterTimes,    ///< four 32-bit numbers: start and end in ms, start and end byte offsets
    TocFlags,        ///< one byte: CTOC's top-level (2) and ordered (1) flags
    ChildIDs,        ///< a count byte, then that many ISO-8859-1 element ids, terminated
    EmbeddedFrames,  ///< frames to the end, headers as the tag's own: CHAP and CTOC
};

/// What a frame holds, as Kestrel reads and writes it.
enum class FrameKind : std::uint8_t {
    Text,                 ///< a text frame: T... (but TXXX, TIPL, TMCL), and iTunes' GRP1, MVIN, MVNM
    UserText,             ///< TXXX: a description and texts
    Link,                 ///< a URL frame: W... but WXXX
    UserLink,             ///< WXXX: a description and a URL
    Comment,              ///< COMM
    Lyrics,               ///< USLT: unsynchronised lyrics
    Picture,              ///< APIC (PIC in ID3v2.2)
    People,               ///< IPLS, TIPL, TMCL: role and name pairs in a text list
    Private,              ///< PRIV: owner and data
    UniqueFileIdentifier, ///< UFID: owner and identifier
    PlayCounter,          ///< PCNT
    Popularimeter,        ///< POPM: e-mail, rating, play count
    EncapsulatedObject,   ///< GEOB: MIME type, file name, description, data
    SyncedLyrics,         ///< SYLT: language, time format, content type, description, timed texts
    TimedTable,           ///< ETCO, SYTC, POSS: a time format and its binary table
    BinaryTable,          ///< MLLT, RVAD, EQUA, RVRB, RBUF, SEEK, ASPI, MCDI: binary fields as one data field
    VolumeAdjustment,     ///< RVA2 (and XRVA): identification and channels
    Equalisation,         ///< EQU2: interpolation method, identification, points
    AudioEncryption,      ///< AENC: owner, preview start and length, data
    EncryptionMethod,     ///< ENCR: owner, method symbol, data
    GroupIdentification,  ///< GRID: owner, group symbol, data
    Signature,            ///< SIGN: group symbol, signature
    LinkedInformation,    ///< LINK: frame id, URL, the frame's identification
    TermsOfUse,           ///< USER: language, text
    Ownership,            ///< OWNE: price paid, purchase date, seller
    Commercial,           ///< COMR: price, valid until, contact URL, delivery, seller, description, logo
    Chapter,              ///< CHAP: element id, times and offsets, embedded frames
    TableOfContents,      ///< CTOC: element id, flags, child ids, embedded frames
    Other,                ///< a frame kept as the file holds it: its body is not read
};

/// How a frame's identity key is made, in the manner of mutagen's HashKey:
/// the id, then ":" and the fields named.
enum class FrameKeyRule : std::uint8_t {
    ID,                     ///< "TIT2": a tag holds one such frame
    Description,            ///< "TXXX:description", "WXXX:...", "APIC:description"
    DescriptionAndLanguage, ///< "COMM:description:eng", "USLT:description:eng"
    Owner,                  ///< "PRIV:owner", "UFID:owner"
    Email,                  ///< "POPM:email"
    ElementID,              ///< "CHAP:element id", "CTOC:..."
    Language,               ///< "USER:eng"
    Symbol,                 ///< "GRID:128": the group symbol in decimal
};

/// One row of the frame catalogue: a frame id that Kestrel knows, in every
/// ID3v2 version that has it. Rows are plain values; their texts live as
/// long as the program.
class KESTREL_API CatalogueRow {
public:
    /// The four-character id of ID3v2.3 and 2.4 ("TIT2"); empty for a frame
    /// that only ID3v2.2 has (CRM).
    std::string_view ID() const;
    /// The three-character id of ID3v2.2 ("TT2"); empty where 2.2 has none.
    std::string_view V22ID() const;
    /// The id the frame takes in a tag of version Major (2, 3 or 4): the
    /// frame of the other version that it becomes where versions differ
    /// (TYER in 2.4 is TDRC, TDRC in 2.3 is TYER, TIPL in 2.3 is IPLS); empty
    /// where the version has no form for it.
    std::string_view IDIn(std::int32_t Major) const;
    /// True when a tag of version Major (2, 3 or 4) holds the frame as it
    /// is; a conversion drops it or changes it into IDIn(Major).
    bool InVersion(std::int32_t Major) const;
    /// The frame's kind: what its body holds.
    FrameKind Kind() const;
    /// How frames of this id are told apart in one tag (IdentityKey).
    FrameKeyRule KeyRule() const;
    /// The fields of the body in body order; empty for a frame kept as the
    /// file holds it. ID3v2.2 pictures have ImageFormat for MimeType.
    std::span<const FrameField> Fields() const;
    /// True when the body holds a field of that kind.
    bool Has(FrameField Field) const;
    /// The title in words ("Lead performer" frames: "Artist").
    std::string_view Title() const;
    /// A shorter title for a column ("Encoder settings", "User text",
    /// "Lyrics"); the title itself where it is short.
    std::string_view ShortTitle() const;
    /// The frame identifier of the automation layer and FrameInfo (TIT2 36,
    /// APIC 2); 0 for a frame that has none and is reached by its id.
    std::int32_t Number() const;
    /// True for the frames that GetFrameV2 and SetFrameV2 reach by name: those
    /// with a number (but APIC and COMM, reached through their collections)
    /// and the text and URL frames without one (TDRC, TSOP, GRP1, WFED).
    bool ReachedByName() const;
    /// True for the text, URL, lyrics and play counter frames whose whole
    /// content is the one value SetFrameV2 writes (not TXXX, which needs a
    /// description, nor the role and name pairs of IPLS, TIPL and TMCL).
    bool WholeValue() const;

    /// The same row.
    bool operator==(const CatalogueRow& other) const { return index_ == other.index_; }

private:
    friend class Catalogue;
    constexpr explicit CatalogueRow(std::uint16_t index) : index_(index) {}
    std::uint16_t index_;
};

/// The frames of ID3v2 that Kestrel knows: one row per frame, found by its id
/// in any version or by its number.
class KESTREL_API Catalogue {
public:
    /// The row of an id of any version: "TIT2", "TT2", also a 2.2 id padded
    /// into a 2.3 tag ("TT2 "). Exact and case-sensitive; nothing for an id
    /// outside the catalogue.
    static std::optional<CatalogueRow> Find(std::string_view ID);
    /// The row of a frame identifier (1 to 76); nothing for another number.
    static std::optional<CatalogueRow> FindNumber(std::int32_t Number);
    /// Every row, those with numbers first in their order.
    static std::span<const CatalogueRow> Rows();

    /// The id a frame goes by in ID3v2.3 and 2.4 tags: a 2.2 id (also one
    /// padded into a 2.3 tag) becomes its four-character id, empty where
    /// there is none; any other id stays as it is.
    static std::string LaterID(std::string_view ID);
    /// The kind of a frame of this id (of any version): its row's, else a
    /// text frame for an unknown T... id, a URL frame for W..., Other
    /// otherwise.
    static FrameKind KindOf(std::string_view ID);
    /// The fields of a frame of this id (of any version) in body order: those
    /// of its kind ("PIC", the ID3v2.2 picture, has ImageFormat for
    /// MimeType); empty for a frame kept as the file holds it.
    static std::span<const FrameField> FieldsOf(std::string_view ID);
    /// True for TYER and TDAT, which DateFrames writes, and for the recording
    /// time TDRC that TYER stands for in ID3v2.4.
    static bool IsDateFrame(std::string_view ID);
    /// The frame's identity key by its kind's rule, with its ID3v2.3/2.4 id:
    /// "TXXX:description", "COMM:description:eng", "PRIV:owner", "TIT2". A
    /// frame that was not read by its fields goes by its id alone.
    static std::string IdentityKey(const FrameV2& Frame);

    /// The frames and texts that hold a date ("2026", "2026-05-01") in a tag
    /// of version Major, by the names SetFrameV2 takes: in ID3v2.4 TYER
    /// stands for the recording time TDRC, which takes the whole date, and
    /// TDAT is emptied; in 2.3 TYER takes the year (the first four
    /// characters) and TDAT the day of a date as DDMM, empty for a year alone.
    struct DateFrame {
        std::string_view id; ///< the name SetFrameV2 takes ("TYER", "TDAT")
        std::string text;    ///< the text to set; empty: remove the frame
    };
    /// The two frames and texts that hold Date in a tag of version Major
    /// (see DateFrame).
    static std::array<DateFrame, 2> DateFrames(std::string_view Date, std::int32_t Major);
    /// The date that TYER and TDAT, as GetFrameV2 gives them, stand for:
    /// "2026-05-01" from "2026" and "0105", the year text alone otherwise.
    static std::string DateOf(std::string_view Year, std::string_view DayMonth);
};

/// @}

} // namespace kestrel
