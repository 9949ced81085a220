#include <kestrel/Catalogue.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <memory>
#include <span>

#include "id3v2/Document.h"
#include "id3v2/Tag.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

using RawFrame = std::span<const std::uint8_t>;

bool SameBytes(RawFrame a, RawFrame b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Each frame of the file's tag vouches for one rendered frame at most: a
// tag may hold the same bytes twice (two equal PRIV frames), and a copy
// rendered beside them is new.
std::vector<bool> KeptFrames(const id3v2::Tag& rendered, const id3v2::Tag& original)
{
    std::vector<bool> used(original.frames.size(), false);
    std::vector<bool> kept;
    kept.reserve(rendered.frames.size());
    for (const id3v2::Frame& frame : rendered.frames) {
        bool found = false;
        for (std::size_t i = 0; i < original.frames.size() && !found; ++i) {
            if (!used[i] && SameBytes(frame.raw, original.frames[i].raw))
                used[i] = found = true;
        }
        kept.push_back(found);
    }
    return kept;
}

} // namespace

UpdatePreview ID3Tag::PreviewUpdateV2(const std::string& FileName)
{
    State::RenderedUpdate rendered = state_->RenderWithoutWrite(FileName);
    UpdatePreview preview;
    preview.dropped = std::move(rendered.dropped);
    preview.unchanged = rendered.tag == *rendered.region;
    if (rendered.tag.empty())
        return preview;

    const auto tagBytes = std::make_shared<const ByteString>(std::move(rendered.tag));
    // The identity keys come from the fields, as a read of the written tag
    // would list them.
    const id3v2::Document document(tagBytes, "the rendered ID3v2 tag");
    const id3v2::Tag& tag = document.tag();
    const id3v2::Tag original = id3v2::ParseTag(*rendered.region);
    if (!tag.valid())
        return preview;
    preview.version = tag.header().major;
    const std::vector<const id3v2::DocumentFrame*> frames = document.readFrames();
    const std::vector<bool> kept = KeptFrames(tag, original);
    for (std::size_t i = 0; i < tag.frames.size(); ++i) {
        const id3v2::Frame& frame = tag.frames[i];
        UpdatePreview::Frame item;
        item.id = frame.header.id;
        item.size = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.header.size, 0x7FFFFFFF));
        item.kept = kept[i];
        item.key = id3v2::IdentityKeyOf(*frames[i]);
        preview.frames.push_back(std::move(item));
    }
    return preview;
}

} // namespace kestrel
