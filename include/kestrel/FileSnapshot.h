#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <kestrel/APETag.h>
#include <kestrel/AppendedTag.h>
#include <kestrel/Catalogue.h>
#include <kestrel/ChaptersV2.h>
#include <kestrel/Export.h>
#include <kestrel/FramesV2.h>
#include <kestrel/Lyrics3.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup reading
/// @{

class ID3Tag;

/// What one read of a file found in its tags and audio stream, as plain data
/// that outlives the tag object it came through. A snapshot holds no file
/// open and refers to nothing of the tag object but the frames it shares
/// (read-only), so it may be kept, copied and read from other threads.
///
/// \code
/// for (const kestrel::SongFile& song : kestrel::CollectSongFiles({"Music"}, true)) {
///     kestrel::ID3Tag tag;
///     kestrel::FileSnapshot snapshot;
///     if (song.error == 0 && kestrel::ReadFileSnapshot(tag, song.path, snapshot) == 0 && snapshot.tag)
///         for (const kestrel::FileSnapshot::Frame& frame : snapshot.tag->frames)
///             std::cout << frame.frame->ID() << ' ' << frame.frame->Text() << '\n';
/// }
/// \endcode
struct FileSnapshot {
    /// The ID3v1 trailer.
    struct Trailer {
        /// The text fields as ID3Tag's TitleV1 ... CommentsV1 give them.
        ///@{
        std::string title, artist, album, year, comment;
        ///@}
        std::int32_t track = 0; ///< the ID3v1.1 track number; 0 for none
        std::int32_t genre = 0; ///< the genre byte; 255 is no genre
        std::string genreName;  ///< empty for a byte without a name
    };

    /// One frame of the ID3v2 tag as it stands in the tag.
    struct Frame {
        /// The id, the size and the values of the fields.
        std::shared_ptr<const FrameV2> frame;
        /// The name that GetFrameV2 and SetFrameV2 take for it when it
        /// differs from the id: the ID3v2.3 id of an ID3v2.2 frame ("TT2" is
        /// "TIT2"), also of a 2.2 id padded into a 2.3 tag; empty otherwise.
        std::string name;
        /// The catalogue's row for its kind; nothing for a kind Kestrel does
        /// not know.
        std::optional<CatalogueRow> row;
        /// The fields of its kind in the order the body holds them; empty
        /// for a frame kept as raw bytes (a kind Kestrel does not read, an
        /// encrypted or unreadable body).
        std::span<const FrameField> fields;
        /// The frames that a CHAP or CTOC embeds, listed in the same way;
        /// empty for other frames.
        std::vector<Frame> embedded;
        /// True when `fields` holds a field of that kind.
        KESTREL_API bool has(FrameField field) const;
    };

    /// A frame's value as GetFrameV2 gives it by a frame name.
    struct NamedValue {
        std::string name;  ///< "TIT2"
        std::string title; ///< "Title"
        Value value;       ///< as GetFrameV2 gives it
        /// The value for display: the strings of a list joined as
        /// DisplayJoin joins them ("A / B").
        std::string display;
    };

    /// An attached picture, without its data (ID3Tag::PicturesV2 has it).
    struct Picture {
        /// The MIME type and the description.
        ///@{
        std::string mimeType, description;
        ///@}
        std::int32_t size = 0; ///< of the image data, in bytes
        std::uint8_t type = 0; ///< 3 front cover, ...
    };

    /// A comment (COMM frame).
    struct Comment {
        /// The three-letter language, the description and the text.
        ///@{
        std::string language, description, text;
        ///@}
    };

    /// One chapter (CHAP) as ChaptersV2 orders them.
    struct Chapter {
        std::string elementId; ///< the id that tables of contents name it by
        /// Start and end in ms.
        ///@{
        double start = 0, end = 0;
        ///@}
        /// Start and end as byte offsets; kNoChapterOffset for none.
        ///@{
        double startOffset = 0, endOffset = 0;
        ///@}
        /// The embedded title (TIT2), subtitle (TIT3) and link (WXXX); empty for none.
        ///@{
        std::string title, subtitle, url;
        ///@}
        std::string pictureMIMEType;  ///< of its image; empty without one
        std::int32_t pictureSize = 0; ///< the bytes of its image; 0 without one
    };

    /// The ID3v2 tag.
    struct Tag {
        std::int32_t version = 0;      ///< 2, 3 or 4
        bool truncated = false;        ///< runs past the end of the file (ID3Tag::TruncatedV2)
        std::vector<Frame> frames;     ///< in tag order (Frames::Listing)
        std::vector<NamedValue> named; ///< the non-empty values (Frames::ByName)
        std::vector<Picture> pictures; ///< as PicturesV2 numbers them, from 1
        std::vector<Comment> comments; ///< as CommentsV2 numbers them, from 1
        std::vector<Chapter> chapters; ///< as ChaptersV2 numbers them, from 1
        /// The MusicMatch fields (ID3Tag::TempoV2 ... PreferenceV2).
        ///@{
        std::string tempo, mood, situation, preference;
        ///@}
    };

    /// The properties of the MPEG audio stream.
    struct Mpeg {
        /// In words, as ID3Tag::Version, Layer, ChannelMode and Emphasis give them.
        ///@{
        std::string version, layer, channelMode, emphasis;
        ///@}
        std::int32_t bitRate = 0; ///< kbit/s; the average one for a VBR file
        bool vbr = false;         ///< a VBR header counts the frames
        double samplingRate = 0;  ///< Hz
        double length = 0;        ///< whole seconds
        std::int32_t size = 0;    ///< of the file, in bytes
        /// The frame header's flags: CRC protection, copyright, original.
        ///@{
        bool crc = false, copyrighted = false, original = false;
        ///@}
        double lengthMs = 0; ///< without the encoder's delay and padding
        std::string encoder; ///< of the LAME tag; empty without one
        /// The play length in seconds with its fraction, without the
        /// encoder's delay and padding (MP3Info::length).
        double exactLength = 0;
        /// The samples of the encoder's delay and padding that the LAME tag
        /// records; 0 without one.
        ///@{
        std::int32_t encoderDelay = 0, encoderPadding = 0;
        ///@}
        std::int32_t channels = 0; ///< 1 for a mono stream, else 2
        /// Where an ID3v2 tag begins that junk precedes, which is not read
        /// (MP3Info::id3v2BehindJunk); 0 when there is none.
        std::int64_t id3v2BehindJunk = 0;
    };

    /// How much of the ID3v2 tag a read takes: nothing (the frames stay in
    /// the tag object only), every frame in tag order, or the values by
    /// frame name.
    enum class Frames : std::uint8_t { None, Listing, ByName };

    std::string file;               ///< the name read
    std::optional<Trailer> trailer; ///< absent: no trailer
    bool trailerTooShort = false;   ///< the file is too short to hold one
    std::optional<Tag> tag;         ///< absent: no ID3v2 tag
    std::optional<Mpeg> mpeg;       ///< absent: no MPEG audio properties
    /// The analysis' result code when mpeg is absent: 13 no audio frame, 11
    /// an unknown bit rate or an empty VBR header, 6 a file too large.
    std::int32_t mpegCode = 0;
    /// A write of the file cut short or a record beside it not acted on
    /// (ID3Tag::PendingCopy); empty when there is none.
    std::string pendingCopy;
    /// The blocks at the end of the file beside the ID3 tags (ReadAPETag,
    /// ReadLyrics3): absent when there is none; apeMalformed when an APEv2
    /// footer is there but the tag is malformed (and so absent).
    std::optional<APETag> ape;
    bool apeMalformed = false;      ///< an APEv2 footer, but a malformed tag
    std::optional<Lyrics3> lyrics3; ///< absent: no Lyrics3 block

    /// An ID3v2 tag appended at the end (ReadAppendedID3v2Tag); absent: none.
    std::optional<AppendedID3v2Tag> appendedTag;
};

/// Reads the trailer, the ID3v2 tag and the MPEG audio properties of a file
/// through the tag object (which then holds the file's tags, as after
/// GetID3v1v2Tag with the MPEG analysis) into `out`. Returns 0, or the error
/// number that made the file unreadable, `out` then partly filled; a file
/// without tags or without an MPEG audio frame is no error. With the tag
/// object's LazyPicturesV2 set, the data of large pictures and objects stays
/// in the file: the snapshot lists them with their sizes, and their frames'
/// Data() reads it when first asked (ID3Tag::LazyPicturesV2 tells how).
KESTREL_API std::int32_t ReadFileSnapshot(ID3Tag& tag, const std::string& FileName, FileSnapshot& out,
                                          FileSnapshot::Frames frames = FileSnapshot::Frames::Listing);

/// The same from the whole content of a file held in memory, through
/// ID3Tag::GetID3v1v2TagFromBytes: the trailer, the ID3v2 tag and the MPEG
/// audio properties; the blocks beside the ID3 tags at the end (APEv2,
/// Lyrics3, an appended ID3v2 tag) are not looked for, and `out.file` stays
/// as it is. Nothing on disk is read. Returns 0 or the error number.
KESTREL_API std::int32_t ReadFileSnapshotFromBytes(ID3Tag& tag, const ByteString& FileBytes, FileSnapshot& out,
                                                   FileSnapshot::Frames frames = FileSnapshot::Frames::Listing);

/// The same with a tag object of its own; throws kestrel::Error with the
/// error number and its text (ErrorMessage) when the file cannot be read.
KESTREL_API FileSnapshot ReadFileSnapshot(const std::string& FileName,
                                          FileSnapshot::Frames frames = FileSnapshot::Frames::Listing);

/// Reads the file's ID3v2 tag into the tag object: 0 when it was read, a
/// file without a tag included, else the error number (53 for a missing
/// file, which GetID3v2Tag answers with 0).
KESTREL_API std::int32_t ReadID3v2Tag(ID3Tag& tag, const std::string& FileName);

/// @}

} // namespace kestrel
