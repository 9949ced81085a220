#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <optional>

#include "legacy/FrameCatalogue.h"
#include "legacy/FrameKinds.h"
#include "legacy/clsID3Frame.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// A unique file identifier holds at most 64 bytes, and its owner may not
// be empty: the owner is what tells one database's identifier from another's.
constexpr std::size_t kMostIdentifierBytes = 64;

// The fields of a body of one of the kinds that are added as bytes; nothing
// for another kind or for bytes that are not exactly what the frame's
// fields render to, so that a frame added is written as it was given.
std::optional<id3v2::FrameBody> AddableBody(const std::string& id, const ByteString& bytes)
{
    if (id != "PRIV" && id != "UFID" && id != "POPM")
        return std::nullopt;
    const id3v2::FrameLayout& layout = *id3v2::LayoutFor(id);
    std::optional<id3v2::FrameBody> body = id3v2::ParseBody(layout, bytes);
    // None of these kinds has a text encoding: the rendering is that of either version.
    if (!body || id3v2::RenderBody(layout, *body, 4) != bytes)
        return std::nullopt;
    if (id == "UFID" && (body->owner.empty() || body->data.size() > kMostIdentifierBytes))
        return std::nullopt;
    return body;
}

// A tag holds one UFID of an owner and one POPM of an email; a PRIV of
// the same bytes twice says nothing more. Frames marked for removal no
// longer count.
bool HeldAlready(const FrameList& frames, std::int32_t kind, const std::string& owner, const ByteString& bytes)
{
    return std::any_of(frames.begin(), frames.end(), [&](const auto& frame) {
        if (frame->bDeleted || !frame->IsOfKind(kind))
            return false;
        return kind == kFramePrivate ? frame->oBody == bytes : frame->sOwner == owner;
    });
}

} // namespace

std::int32_t ID3Tag::AddFrameV2(const std::string& ID, const ByteString& Body)
{
    const std::optional<id3v2::FrameBody> body = AddableBody(ID, Body);
    if (!body)
        return kInvalidArgument;
    const std::int32_t kind = modConst::FrameKindFromName(ID);
    if (HeldAlready(state_->Frames(), kind, body->owner, Body))
        return kInvalidArgument;
    clsID3Frame& frame = state_->AddFrame(kind, kind == kFrameUniqueFileIdentifier ? Value(body->data) : Value(), "");
    frame.sOwner = body->owner;
    frame.oBody = Body;
    return 0;
}

} // namespace kestrel
