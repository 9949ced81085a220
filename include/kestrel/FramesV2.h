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

/// One frame of an ID3v2 tag as the file holds it, read-only. The fields are
/// those of the frame's kind; a field the kind lacks is empty or 0. A frame
/// that Kestrel keeps as raw bytes (a kind it does not read, an encrypted or
/// unreadable body) has only its ID, Size and Body.
class FramesV2;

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
    std::string Description() const;
    /// The three-letter language code of COMM and USLT.
    std::string Language() const;
    /// The text; the strings of a frame that holds several joined by NUL
    /// characters, as GetFrameV2 gives them.
    std::string Text() const;
    /// The strings of the text one by one (1-based): error 9 out of range.
    std::int32_t TextCount() const;
    std::string TextItem(std::int32_t Index) const;
    std::vector<std::string> Texts() const;
    std::string URL() const;
    /// Owner of UFID and PRIV.
    std::string Owner() const;
    /// Email, rating (1 to 255, 0 unknown) and play count of POPM; PCNT has
    /// the play count only.
    std::string Email() const;
    std::int32_t Rating() const;
    double Counter() const;
    /// APIC: the MIME type and the picture type (3 front cover, ...).
    std::string MIMEType() const;
    std::int32_t PictureType() const;
    /// Byte data: picture, UFID identifier, PRIV data.
    ByteString Data() const;
    /// The same without a copy: a view of the tag's bytes as read, which
    /// keeps them alive (see ByteView.h).
    ByteView DataView() const;
    /// Its size, without copying a picture to count it.
    std::int32_t DataSize() const;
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
    struct TimedText {
        std::uint32_t time = 0; ///< in the frame's time format
        std::string text;
    };
    /// SYLT: the texts with their times, in frame order.
    std::vector<TimedText> SyncedTexts() const;
    struct Channel {
        std::int32_t type = 0; ///< 0 other, 1 master volume, 2 front right, 3 front left, ...
        double adjustment = 0; ///< in dB, in steps of 1/512 dB
        std::int32_t peakBits = 0;
        double peak = 0; ///< the peak volume, 1.0 full scale; 0 without one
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
    std::string Date() const;
    std::int32_t ReceivedAs() const;
    std::string Seller() const;
    /// EQU2: the interpolation method, 0 band, 1 linear (the
    /// identification is Owner, the adjustment points Data).
    std::int32_t Interpolation() const;
    /// AENC: where the unencrypted preview starts and how long it is, in
    /// MPEG frames.
    std::int32_t PreviewStart() const;
    std::int32_t PreviewLength() const;
    /// CHAP and CTOC: the element id.
    std::string ElementID() const;
    /// CHAP: start and end time in ms, start and end byte offset from the
    /// end of the tag (4294967295 when not used).
    double StartTime() const;
    double EndTime() const;
    double StartOffset() const;
    double EndOffset() const;
    /// CTOC: the top-level and ordered flags, and the element ids of its
    /// entries in order.
    bool TopLevel() const;
    bool Ordered() const;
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
/// update of the tag object found them; read-only.
class KESTREL_API FramesV2 {
public:
    using Items = std::vector<std::shared_ptr<FrameV2>>;

    ~FramesV2();
    FramesV2(const FramesV2&) = delete;
    FramesV2& operator=(const FramesV2&) = delete;

    /// The frame at a 1-based position: a text is error 5, out of range error 9.
    std::shared_ptr<FrameV2> Item(const Value& vntIndexKey) const;
    std::int32_t Count() const;

    Items::const_iterator begin() const;
    Items::const_iterator end() const;

private:
    friend class FrameV2; ///< the frames embedded in a chapter
    friend class ID3Tag;
    struct State;
    FramesV2();

    std::unique_ptr<State> state_;
};

} // namespace kestrel
