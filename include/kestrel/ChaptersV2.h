#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// The byte offset of a chapter that gives none (CHAP's 0xFFFFFFFF).
inline constexpr std::uint32_t kNoChapterOffset = 0xFFFFFFFF;

/// One chapter (CHAP frame): its element id, its span of the audio, and the
/// frames it embeds that a player shows: title (TIT2), subtitle (TIT3), a
/// link (WXXX) and an image (APIC). Other frames it embeds are kept as they
/// are. A let that changes a value marks the chapter changed: the next
/// update writes it anew; one that gives the value it has changes nothing.
class KESTREL_API ChapterV2 {
public:
    ~ChapterV2();
    ChapterV2(const ChapterV2&) = delete;
    ChapterV2& operator=(const ChapterV2&) = delete;

    /// The element id that tables of contents name the chapter by; unique
    /// in the tag, fixed when the chapter is added.
    std::string ElementID() const;
    /// Start and end time in milliseconds from the start of the audio. The
    /// four numbers of a chapter are whole numbers from 0 to 4294967295
    /// (32 bits): any other is error 5 "invalid argument", and nothing
    /// changes then.
    ///@{
    double StartTime() const;
    void StartTime(double NewStartTime);
    double EndTime() const;
    void EndTime(double NewEndTime);
    ///@}
    /// Start and end as byte offsets from the end of the tag:
    /// kNoChapterOffset (4294967295) when the chapter gives none, as most
    /// writers do.
    ///@{
    double StartOffset() const;
    void StartOffset(double NewStartOffset);
    double EndOffset() const;
    void EndOffset(double NewEndOffset);
    ///@}
    /// The embedded title (TIT2); an empty text writes none.
    ///@{
    std::string Title() const;
    void Title(const std::string& NewTitle);
    ///@}
    /// The embedded subtitle or description (TIT3); empty: none.
    ///@{
    std::string Subtitle() const;
    void Subtitle(const std::string& NewSubtitle);
    ///@}
    /// The embedded link (URL of a WXXX); empty: none.
    ///@{
    std::string URL() const;
    void URL(const std::string& NewURL);
    ///@}
    /// The embedded image's data (APIC); empty when the chapter has none.
    ByteString PictureBytes() const;
    /// The embedded image's MIME type; empty without one.
    std::string PictureMIMEType() const;
    /// Sets the embedded image (picture type 0, "other", as chapter images
    /// are written). An empty MIME type is taken from the data's signature
    /// (JPEG, PNG, GIF, BMP, WebP). Empty data removes the image. Data that
    /// is no image that can be decoded is error 5 "invalid argument";
    /// nothing changes then.
    void SetPicture(const ByteString& Data, const std::string& MIMEType = "");

private:
    friend class ChaptersV2;
    friend class ID3Tag;
    struct State;
    ChapterV2();

    std::unique_ptr<State> state_;
};

/// The table of contents (CTOC frame) that lists the chapters: the one with
/// the top-level flag, else the first of the tag.
class KESTREL_API TableOfContentsV2 {
public:
    ~TableOfContentsV2();
    TableOfContentsV2(const TableOfContentsV2&) = delete;
    TableOfContentsV2& operator=(const TableOfContentsV2&) = delete;

    /// Its element id ("toc" for one that an update made).
    std::string ElementID() const;
    /// Whether it is the root of the tag's tables of contents.
    ///@{
    bool TopLevel() const;
    void TopLevel(bool NewTopLevel);
    ///@}
    /// Whether its entries are in playing order.
    ///@{
    bool Ordered() const;
    void Ordered(bool NewOrdered);
    ///@}
    /// The element ids of its entries in order, as the last read or update
    /// found them. An update that changes the chapters writes the chapters'
    /// ids in the collection's order here (followed by the tables of
    /// contents it named, which it keeps); the first 255 only, as CTOC
    /// counts its entries in one byte.
    std::vector<std::string> ChildIDs() const;

private:
    friend class ChaptersV2;
    friend class ID3Tag;
    struct State;
    TableOfContentsV2();

    std::unique_ptr<State> state_;
};

/// The chapters of one tag object (1-based), in the order of its table of
/// contents, then those it does not list in tag order. An update writes
/// the chapters only when something in them changed; it then also writes
/// a table of contents (top-level and ordered, "toc") where the tag has
/// none, as podcast players look for one. An update that does not touch
/// them leaves every CHAP and CTOC frame as the file holds it.
class KESTREL_API ChaptersV2 {
public:
    /// The chapters in order, as begin() and end() walk them.
    using Items = std::vector<std::shared_ptr<ChapterV2>>;

    ~ChaptersV2();
    ChaptersV2(const ChaptersV2&) = delete;
    ChaptersV2& operator=(const ChaptersV2&) = delete;

    /// Adds a chapter at the end, with its title. An empty element id gives
    /// the first free one of "chp0", "chp1", ... Error 5 "invalid argument"
    /// for times that are no whole numbers of 0 to 4294967295, an end
    /// before the start, and for an element id that the tag's
    /// chapters or tables of contents already use, that holds a character
    /// outside ISO-8859-1 or a NUL, or is longer than 255 bytes; nothing is
    /// added then.
    std::shared_ptr<ChapterV2> Add(double StartTime, double EndTime, const std::string& Title = "",
                                   const std::string& ElementID = "");
    /// The chapter at a 1-based position: a text is error 5, out of range error 9.
    std::shared_ptr<ChapterV2> Item(const Value& vntIndexKey) const;
    /// How many chapters the collection holds.
    std::int32_t Count() const;
    /// Removes the chapter at a 1-based position (and its entry in the
    /// table of contents at the update): errors as Item.
    void Remove(const Value& vntIndexKey);
    /// Removes every chapter: the next update writes none, and no table of
    /// contents that lists only chapters.
    void Clear();
    /// Moves the chapter at position From to position To (both 1-based):
    /// errors as Item.
    void Move(const Value& From, const Value& To);
    /// The table of contents; nullptr when the tag has none (an update that
    /// writes chapters makes one).
    std::shared_ptr<TableOfContentsV2> TableOfContents() const;

    /// The first chapter, for range-for.
    Items::const_iterator begin() const;
    /// Past the last chapter.
    Items::const_iterator end() const;

private:
    friend class ID3Tag;
    struct State;
    ChaptersV2();

    std::unique_ptr<State> state_;
};

/// @}

} // namespace kestrel
