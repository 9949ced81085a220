#pragma once

#include <kestrel/ChaptersV2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "id3v2/Document.h"

namespace kestrel {

// The frames a chapter shows, as they are now: from the frame read, or as
// the client set them.
struct ChapterFields {
    std::string title;    // TIT2
    std::string subtitle; // TIT3
    std::string url;      // WXXX
    ByteString picture;   // APIC data
    std::string pictureMIMEType;
    // Kept from the frames read, for a link or image that the client
    // changes: the fields have no member for them.
    std::string urlDescription;
    std::string pictureDescription;
    std::uint8_t pictureType = 0;
};

struct KESTREL_LOCAL ChapterV2::State {
    static State& Of(ChapterV2& chapter) { return *chapter.state_; }
    static const State& Of(const ChapterV2& chapter) { return *chapter.state_; }
    static std::shared_ptr<ChapterV2> New() { return std::shared_ptr<ChapterV2>(new ChapterV2()); }

    std::string msElementID;
    // Start and end time in ms, start and end byte offset, as CHAP orders them.
    std::array<std::uint32_t, 4> mTimes{0, 0, kNoChapterOffset, kNoChapterOffset};
    ChapterFields mFields;
    // The frames it embeds as read, and the version they are written in:
    // those the fields do not show are written back with a changed chapter.
    ByteString mEmbedded;
    std::uint8_t mMajor = 4;
    id3v2::FrameHandle mhFrame = 0; // the CHAP of the document it came from; 0 none
    bool mbChanged = false;
};

struct KESTREL_LOCAL TableOfContentsV2::State {
    static State& Of(TableOfContentsV2& toc) { return *toc.state_; }
    static const State& Of(const TableOfContentsV2& toc) { return *toc.state_; }
    static std::shared_ptr<TableOfContentsV2> New()
    {
        return std::shared_ptr<TableOfContentsV2>(new TableOfContentsV2());
    }

    std::string msElementID = "toc";
    bool mbTopLevel = true;
    bool mbOrdered = true;
    std::vector<std::string> mcolChildIDs;
    ByteString mEmbedded; // its own frames (a title, say), as read
    std::uint8_t mMajor = 4;
    id3v2::FrameHandle mhFrame = 0;
    bool mbChanged = false;
};

struct KESTREL_LOCAL ChaptersV2::State {
    static State& Of(ChaptersV2& chapters) { return *chapters.state_; }
    static const State& Of(const ChaptersV2& chapters) { return *chapters.state_; }
    static std::shared_ptr<ChaptersV2> New() { return std::shared_ptr<ChaptersV2>(new ChaptersV2()); }
    // The chapters and table of contents of a document; frames whose
    // handles `removed` holds are left out.
    static std::shared_ptr<ChaptersV2> FromDocument(const id3v2::Document* document,
                                                    const std::vector<id3v2::FrameHandle>& removed);
    // Whether an update has something to write.
    bool Changed() const;
    bool IdTaken(const std::string& id) const;
    // The entries of the main table of contents after a change: the
    // chapters in the collection's order (those another table lists stay
    // there), then the tables of contents it listed.
    std::vector<std::string> MainTableEntries() const;
    // A table of contents for a tag without one: top-level and ordered, as
    // podcast players look for it, under an id nothing else uses.
    TableOfContentsV2::State NewTable() const;
    // CHAP and CTOC bodies for a tag of version `major`.
    static ByteString RenderChapterBody(const ChapterV2::State& chapter, std::uint8_t major);
    static ByteString RenderTocBody(const TableOfContentsV2::State& toc, const std::vector<std::string>& children,
                                    std::uint8_t major);
    static std::shared_ptr<ChapterV2> ChapterOf(const id3v2::DocumentFrame& frame, const id3v2::FrameBody& body,
                                                std::uint8_t major);
    static std::shared_ptr<TableOfContentsV2> TocOf(const id3v2::DocumentFrame& frame, const id3v2::FrameBody& body,
                                                    std::uint8_t major);

    Items mcolItems;
    std::shared_ptr<TableOfContentsV2> mToc;
    // The element ids of the tag's other tables of contents, and the ids
    // that they list: such chapters stay out of the main table.
    std::vector<std::string> mcolOtherTocIDs;
    std::vector<std::string> mcolListedElsewhere;
    bool mbChanged = false; // added, removed or moved
};

namespace chapters {

// A time or offset of a chapter as CHAP holds it: error 5 for a number
// that is not a whole one of 32 bits.
std::uint32_t ChapterNumber(double number);
// The fields shown from the frames a chapter embeds.
ChapterFields ReadChapterFields(const ByteString& embedded, std::uint8_t major);
// The embedded frames of a changed chapter in version `to`: the fields'
// TIT2, TIT3, WXXX and APIC, then the other frames read (version `from`).
ByteString EmbeddedChapterFrames(const ChapterFields& fields, const ByteString& read, std::uint8_t from,
                                 std::uint8_t to);

} // namespace chapters

} // namespace kestrel
