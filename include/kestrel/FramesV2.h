#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/ByteView.h>
#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup frames
/// @{

class FramesV2;

/// One frame of an ID3v2 tag as the file holds it, read-only. The fields are
/// those of the frame's kind; a field the kind lacks is empty or 0. A frame
/// that Kestrel keeps as raw bytes (a kind it does not read, an encrypted or
/// unreadable body) has only its ID, Size and Body.
///
/// A frame is handed out by shared pointer (ID3Tag::FramesV2) and stays valid
/// after the tag object reads another file or is gone. Its members only read:
/// threads may share a frame.
class KESTREL_API FrameV2 {
public:
    ~FrameV2();
    FrameV2(const FrameV2&) = delete;
    FrameV2& operator=(const FrameV2&) = delete;

    /// The id exactly as the tag holds it: "TIT2", "TT2" in an ID3v2.2 tag.
    std::string ID() const;
    /// The body size that the frame header declares.
    std::int32_t Size() const;
    /// False when the body was not read by the fields of its kind.
    bool Parsed() const;
    /// Text encoding: 0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8.
    std::int32_t Encoding() const;
    /// The description (content descriptor) of TXXX, WXXX, COMM, USLT, APIC,
    /// GEOB and SYLT.
    std::string Description() const;
    /// The three-letter language code of COMM and USLT.
    std::string Language() const;
    /// The text; the strings of a frame that holds several joined by NUL
    /// characters, as GetFrameV2 gives them.
    std::string Text() const;
    /// How many strings the text holds.
    std::int32_t TextCount() const;
    /// The string at a 1-based position. Throws kestrel::Error 9 out of range.
    std::string TextItem(std::int32_t Index) const;
    /// The strings of the text one by one.
    std::vector<std::string> Texts() const;
    /// The URL of a W... frame and of WXXX; LINK's and COMR's URL.
    std::string URL() const;
    /// Owner of UFID and PRIV.
    std::string Owner() const;
    /// The e-mail of POPM.
    std::string Email() const;
    /// The rating of POPM: 1 to 255, 0 unknown.
    std::int32_t Rating() const;
    /// The play count of POPM and PCNT.
    double Counter() const;
    /// The MIME type of APIC and GEOB (COMR: of its logo).
    std::string MIMEType() const;
    /// The picture type of APIC: 0 other, 3 front cover, 4 back cover, ...
    std::int32_t PictureType() const;
    /// Byte data: picture, UFID identifier, PRIV data.
    ByteString Data() const;
    /// The same without a copy: a view of the tag's bytes as read, which
    /// keeps them alive (see ByteView.h).
    ByteView DataView() const;
    /// Its size, without copying a picture to count it.
    std::int32_t DataSize() const;
    /// UFID: the identifier as text where every byte is printable ASCII, as
    /// the ids of MusicBrainz and most databases are; empty for an
    /// identifier of other bytes and for every other frame.
    std::string Identifier() const;
    /// The whole body, unsynchronisation and compression undone.
    ByteString Body() const;
    /// The same without a copy, as DataView.
    ByteView BodyView() const;

    /// GEOB: the object's file name (its MIME type, description and data
    /// are given above).
    std::string FileName() const;
    /// SYLT, ETCO, SYTC and POSS: the unit of their times, 1 MPEG frames, 2
    /// milliseconds.
    std::int32_t TimeFormat() const;
    /// SYLT: what the texts are (0 other, 1 lyrics, 2 transcription, 3
    /// movement, 4 events, 5 chords, 6 trivia, 7 web pages, 8 images).
    std::int32_t ContentType() const;
    /// One text of SYLT and its time.
    struct TimedText {
        std::uint32_t time = 0; ///< in the frame's time format
        std::string text;       ///< UTF-8
    };
    /// SYLT: the texts with their times, in frame order.
    std::vector<TimedText> SyncedTexts() const;
    /// One channel of RVA2.
    struct Channel {
        std::int32_t type = 0;     ///< 0 other, 1 master volume, 2 front right, 3 front left, ...
        double adjustment = 0;     ///< in dB, in steps of 1/512 dB
        std::int32_t peakBits = 0; ///< the bits of the peak volume as stored; 0 without one
        double peak = 0;           ///< the peak volume, 1.0 full scale; 0 without one
    };
    /// RVA2: its channels; the identification is Owner.
    std::vector<Channel> Channels() const;
    /// ENCR: the method symbol; GRID and SIGN: the group symbol.
    std::int32_t Symbol() const;
    /// LINK: the id of the frame it links to (its URL is URL, its
    /// identification Data).
    std::string LinkedID() const;
    /// OWNE: price paid, purchase date (YYYYMMDD), seller. COMR: price, valid
    /// until (YYYYMMDD), how the goods are delivered, the seller's name (its
    /// contact URL is URL, the logo MIMEType and Data).
    std::string Price() const;
    /// OWNE: the purchase date; COMR: valid until (both YYYYMMDD).
    std::string Date() const;
    /// COMR: how the goods are delivered (0 other, 1 standard CD album, 2
    /// compressed audio on CD, 3 file over the Internet, ...).
    std::int32_t ReceivedAs() const;
    /// OWNE: the seller; COMR: the seller's name.
    std::string Seller() const;
    /// EQU2: the interpolation method, 0 band, 1 linear (the
    /// identification is Owner, the adjustment points Data).
    std::int32_t Interpolation() const;
    /// AENC: where the unencrypted preview starts and how long it is, in
    /// MPEG frames.
    std::int32_t PreviewStart() const;
    /// AENC: how long the unencrypted preview is, in MPEG frames.
    std::int32_t PreviewLength() const;
    /// CHAP and CTOC: the element id.
    std::string ElementID() const;
    /// CHAP: start and end time in ms, start and end byte offset from the
    /// end of the tag (4294967295 when not used).
    double StartTime() const;
    /// CHAP: the end time in milliseconds.
    double EndTime() const;
    /// CHAP: the start byte offset from the end of the tag (4294967295 when not used).
    double StartOffset() const;
    /// CHAP: the end byte offset from the end of the tag (4294967295 when not used).
    double EndOffset() const;
    /// CTOC: the top-level flag (the root of the tables of contents).
    bool TopLevel() const;
    /// CTOC: the ordered flag (its entries are in play order).
    bool Ordered() const;
    /// CTOC: the element ids of its entries in order.
    std::vector<std::string> ChildIDs() const;
    /// CHAP and CTOC: the frames they embed (title TIT2, subtitle TIT3, URL
    /// WXXX, picture APIC), one level deep: an embedded CHAP's own frames are
    /// not read. An empty listing for other frames. The listing lives as
    /// long as this frame holds it.
    std::shared_ptr<FramesV2> EmbeddedFrames() const;
    /// Why a frame reads as it does where the file is not as the format
    /// asks, empty otherwise: a compressed frame whose declared inflated
    /// size is wrong is read to the end of its deflate stream, and says so.
    std::string Remark() const;

private:
    friend class FramesV2;
    friend class ID3Tag;
    struct State;
    FrameV2();

    std::unique_ptr<State> state_;
};

/// The frames of the ID3v2 tag in tag order (1-based), as the last read or
/// update of the tag object found them; read-only. A listing is a snapshot:
/// a later read or update of the tag object makes a new one and leaves this
/// one as it is, so it may be kept and shared between threads.
///
/// \code
/// for (const auto& frame : *tag.FramesV2())
///     std::cout << frame->ID() << ' ' << frame->Text() << '\n';
/// \endcode
class KESTREL_API FramesV2 {
public:
    /// The frames, shared with whoever holds them.
    using Items = std::vector<std::shared_ptr<FrameV2>>;

    ~FramesV2();
    FramesV2(const FramesV2&) = delete;
    FramesV2& operator=(const FramesV2&) = delete;

    /// The frame at a 1-based position: a text is error 5, out of range error 9 (thrown as kestrel::Error).
    std::shared_ptr<FrameV2> Item(const Value& vntIndexKey) const;
    /// How many frames the listing holds.
    std::int32_t Count() const;

    /// The first frame, for range-for.
    Items::const_iterator begin() const;
    /// Past the last frame.
    Items::const_iterator end() const;

private:
    friend class FrameV2; // the frames embedded in a chapter
    friend class ID3Tag;
    struct State;
    FramesV2();

    std::unique_ptr<State> state_;
};

/// @}

} // namespace kestrel
