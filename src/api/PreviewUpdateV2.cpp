#include <kestrel/Catalogue.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <memory>
#include <span>

#include "collections/FramesV2State.h"
#include "id3v2/Tag.h"
#include "legacy/clsID3MP3.h"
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
    const id3v2::Tag tag = id3v2::ParseTag(*tagBytes);
    const id3v2::Tag original = id3v2::ParseTag(*rendered.region);
    if (!tag.valid())
        return preview;
    preview.version = tag.header().major;
    // The identity keys come from the fields, as a read of the written tag
    // would list them.
    clsID3MP3 listing;
    listing.SetTagBytes(tagBytes);
    const std::vector<engine::FrameContent>& contents = *listing.Contents;
    const std::vector<bool> kept = KeptFrames(tag, original);
    for (std::size_t i = 0; i < tag.frames.size(); ++i) {
        const id3v2::Frame& frame = tag.frames[i];
        UpdatePreview::Frame item;
        item.id = frame.header.id;
        item.size = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.header.size, 0x7FFFFFFF));
        item.kept = kept[i];
        item.key = i < contents.size() && contents[i].id == item.id
                       ? Catalogue::IdentityKey(*FrameV2::State::Of(contents[i]))
                       : Catalogue::LaterID(item.id);
        preview.frames.push_back(std::move(item));
    }
    return preview;
}

} // namespace kestrel
