#include "ApplyPlan.h"

#include <kestrel/Catalogue.h>

namespace kestrel::tool {

namespace {

using Kind = ApplyPlan::Frame::Kind;

std::optional<Kind> KindOf(const std::string& name)
{
    const std::optional<CatalogueRow> row = Catalogue::Find(name);
    if (!row || row->ID() != name || !row->ReachedByName())
        return std::nullopt;
    switch (row->Kind()) {
    case FrameKind::UserText:
        return Kind::UserText;
    case FrameKind::UserLink:
        return Kind::UserLink;
    case FrameKind::Lyrics:
        return Kind::Lyrics;
    case FrameKind::PlayCounter:
        return Kind::Counter;
    case FrameKind::Link:
        return Kind::Link;
    case FrameKind::Text:
        return Kind::Text;
    default:
        // Role and name pairs (IPLS, TIPL, TMCL): one string list of them
        // would lose the pairing. The others hold structured data.
        return std::nullopt;
    }
}

} // namespace

std::optional<ApplyPlan::Frame> WritableFrame(const std::string& id)
{
    // A 2.2 id, also padded into a 2.3 tag ("TT2 "), goes by its 2.3 name.
    const std::string name = Catalogue::LaterID(id);
    if (name.size() != 4)
        return std::nullopt;
    const std::optional<Kind> kind = KindOf(name);
    if (!kind)
        return std::nullopt;
    ApplyPlan::Frame frame;
    frame.kind = *kind;
    frame.name = name;
    return frame;
}

} // namespace kestrel::tool
