#include "ApplyPlan.h"

#include "FrameNames.h"

#include "frames/ExtendedFrameIDs.h"
#include "id3v2/V22FrameIDs.h"

namespace kestrel::tool {

namespace {

using Kind = ApplyPlan::Frame::Kind;

std::optional<Kind> KindOf(const std::string& name)
{
    if (name == "TXXX")
        return Kind::UserText;
    if (name == "WXXX")
        return Kind::UserLink;
    if (name == "USLT")
        return Kind::Lyrics;
    if (name == "PCNT")
        return Kind::Counter;
    // Role and name pairs: one string list of them would lose the pairing.
    if (name == "IPLS" || name == "TIPL" || name == "TMCL")
        return std::nullopt;
    const bool reached = FindFrameName(name) != nullptr || modConst::IsExtendedFrameID(name);
    if (!reached)
        return std::nullopt;
    if (name[0] == 'W')
        return Kind::Link;
    // The extended ids that start with neither letter (GRP1, MVIN, MVNM)
    // are iTunes text frames.
    if (name[0] == 'T' || modConst::IsExtendedFrameID(name))
        return Kind::Text;
    return std::nullopt;
}

} // namespace

std::optional<ApplyPlan::Frame> WritableFrame(const std::string& id)
{
    // A 2.2 id, also padded into a 2.3 tag ("TT2 "), goes by its 2.3 name.
    const std::string name = id3v2::V23FormOfID(id);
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
