#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup othertags
/// @{

/// One item of an APEv2 tag: a key (2 to 255 printable ASCII characters,
/// compared without regard to case), a type and the value's bytes.
struct APEItem {
    /// The item's type, from its flags.
    enum class Type : std::uint8_t {
        Text = 0,         ///< UTF-8, one or more values separated by NUL
        Binary = 1,       ///< bytes (cover art, MP3Gain's data in some writers)
        ExternalLink = 2, ///< UTF-8 locators of the data: listed, never opened
        Reserved = 3,     ///< kept as bytes
    };

    std::string key;        ///< as the tag spells it
    Type type = Type::Text; ///< what the value holds
    bool readOnly = false;  ///< the item's read-only flag: Set and Remove refuse it
    ByteString value;       ///< as the tag holds it

    /// The values of a text or link item as UTF-8 (bytes that are no valid
    /// UTF-8 taken as ISO-8859-1); empty for the other types.
    KESTREL_API std::vector<std::string> Values() const;
    /// The values joined by "; ", for showing.
    KESTREL_API std::string Text() const;
};

/// An APEv2 (or APEv1) tag at the end of an MP3 file: before an ID3v1
/// trailer, after or before a Lyrics3 block.
///
/// \code
/// kestrel::APETag ape;
/// if (kestrel::ReadAPETag("song.mp3", ape) == 0)
///     for (const kestrel::APEItem& item : ape.items)
///         std::cout << item.key << " = " << item.Text() << '\n';
/// ape.Set("REPLAYGAIN_TRACK_GAIN", {"-6.54 dB"});
/// kestrel::WriteAPETag("song.mp3", ape);
/// \endcode
struct APETag {
    std::int32_t version = 2000; ///< 1000 for APEv1, 2000 for APEv2
    bool header = false;         ///< a 32-byte header leads the tag
    std::int64_t offset = 0;     ///< where the tag starts in the file (header included)
    std::int64_t size = 0;       ///< its bytes in the file, header and footer included; 0 for none
    std::vector<APEItem> items;  ///< in tag order
    /// The tag's own read-only flag (bit 0 of its footer's flags, APEv2
    /// only). Kestrel keeps it: WriteAPETag writes the flag of this tag, so an
    /// edit of a read-only tag leaves it read-only for the players and
    /// taggers that honour it. The flag does not stop Set, Remove or
    /// RemoveAPETag: a read-only item does (error 5).
    bool readOnly = false;

    /// The file that ReadAPETag read the tag from, so that WriteAPETag of
    /// this tag writes no other file that was put in its place (unless that
    /// file's owner could have written the one read): error 75. All 0 for a
    /// tag that was not read from a file, which any file takes.
    struct Source {
        /// The file's device and inode.
        ///@{
        std::uint64_t device = 0, inode = 0;
        ///@}
        /// The file's owner, group and mode bits.
        ///@{
        std::uint32_t owner = 0, group = 0, mode = 0;
        ///@}
    } source; ///< the file read, as stat gave it

    /// The item of that key (any case), or nullptr.
    KESTREL_API const APEItem* Find(const std::string& key) const;
    /// Sets a text item: its values replace those of the item of that key
    /// (which keeps its place and spelling) or a new item is appended.
    /// Throws kestrel::Error 5 for a key that APEv2 forbids (fewer than 2 or more than 255
    /// characters, characters outside 0x20..0x7E, "ID3", "TAG", "OggS",
    /// "MP+"), for no values, and for a read-only item.
    KESTREL_API void Set(const std::string& key, const std::vector<std::string>& values);
    /// Removes the item of that key; false when there is none. Throws kestrel::Error 5 for
    /// a read-only item.
    KESTREL_API bool Remove(const std::string& key);
};

/// Reads the file's APEv2 tag into `out`. 0 when one was read; 1 when the
/// file has none, or a malformed one (sizes or counts that do not fit the
/// tag or the file, bad keys, items past the footer), `out` then without
/// items and, for a malformed tag, with the offset and size that its footer
/// declares (what RemoveAPETag takes), else size 0; otherwise the error number of a file that cannot be read (53, 70,
/// 75). Every size is checked against the tag and the file before anything is allocated.
KESTREL_API std::int32_t ReadAPETag(const std::string& FileName, APETag& out);

/// Writes `tag`'s items as the file's APEv2 tag (version 2000, with header
/// and footer): in place of the tag the file has, else before its ID3v1
/// trailer (else at the end); a tag without items removes the file's tag.
/// What follows the tag in the file stays as it is. The end of the file is
/// rewritten through a record beside it, so that a kill never leaves it
/// torn, or the file is built anew where the folder takes no record. 0 when
/// written (or unchanged); 1 when the file's tag is malformed, which is left
/// as it is and the file unwritten; 5 for an item that APEv2 cannot hold
/// (and for a tag that would start within the first ten bytes of a file and
/// make them read as another ID3v2 header);
/// otherwise the error number of a file that cannot be written.
KESTREL_API std::int32_t WriteAPETag(const std::string& FileName, const APETag& tag);

/// Removes the file's APEv2 tag, also a malformed one whose extent its
/// footer and the file's end give. 0 when removed, 1 when there is none,
/// otherwise the error number of a file that cannot be written.
KESTREL_API std::int32_t RemoveAPETag(const std::string& FileName);

/// @}

} // namespace kestrel
