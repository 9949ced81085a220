#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "frames/FrameCatalogue.h"
#include "frames/clsID3Frame.h"
#include "text/TrimSpaces.h"

namespace kestrel {

namespace {

// The identifier that a client's frame name stands for: a catalogue name in
// any case with spaces around it, or a number. Nothing for "COMM" and
// "APIC": comments and pictures are reached through their collections.
std::optional<std::int32_t> ResolveFrameName(std::string name)
{
    name = TrimSpaces(name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name == "COMM" || name == "APIC")
        return std::nullopt;

    const char* begin = name.data();
    const char* end = begin + name.size();
    if (begin != end && *begin == '+')
        ++begin;
    double number = 0.0;
    const auto parsed = std::from_chars(begin, end, number);
    if (begin != end && parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(number)) {
        // Halves go to the even neighbour, as automation clients round.
        const double rounded = std::nearbyint(number);
        if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
            throw Error(kOverflow, "Overflow: frame number " + name);
        return static_cast<std::int32_t>(rounded);
    }
    return modConst::FrameIDFromName(name);
}

bool IsNumber(const Value& v)
{
    return v.kind() == Value::Kind::Number;
}

// Numbers compare as numbers, everything else by its text; a number and a
// text always differ, except that an empty value equals 0 and "".
bool ValuesDiffer(const Value& a, const Value& b)
{
    if (a.kind() == Value::Kind::Empty || b.kind() == Value::Kind::Empty) {
        const Value& other = a.kind() == Value::Kind::Empty ? b : a;
        return IsNumber(other) ? other.number() != 0.0 : !other.empty();
    }
    if (IsNumber(a) != IsNumber(b))
        return true;
    if (IsNumber(a))
        return a.number() != b.number();
    return a.text() != b.text();
}

} // namespace

Value ID3Tag::GetFrameV2(std::string FrameName) const
{
    const std::optional<std::int32_t> frameId = ResolveFrameName(std::move(FrameName));
    return frameId ? FindFrameValue(*frameId, "") : Value();
}

std::int32_t ID3Tag::SetFrameV2(const std::string& FrameName, const kestrel::Value& Value)
{
    if (const std::optional<std::int32_t> frameId = ResolveFrameName(FrameName))
        SetFrameValue(*frameId, Value, "");
    return 0;
}

// A record marked deleted is still found: the mark only matters when writing.
Value ID3Tag::FindFrameValue(std::int32_t frameId, const std::string& description) const
{
    if (!colFramesV2)
        return {};
    for (const auto& frame : *colFramesV2)
        if (frame->IsOfKind(frameId) && frame->sDescription == description)
            return frame->vValue;
    return {};
}

void ID3Tag::SetFrameValue(std::int32_t frameId, const kestrel::Value& newValue, const std::string& description)
{
    FrameList& frames = Frames();
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return frame->IsOfKind(frameId) && frame->sDescription == description;
    });
    if (found == frames.end()) {
        if (!newValue.empty())
            AddFrame(frameId, newValue, description);
        return;
    }
    clsID3Frame& frame = **found;
    if (newValue.empty()) {
        // The old value stays until the write removes the frame.
        frame.bChanged = true;
        frame.Delete();
        return;
    }
    frame.bChanged = frame.bChanged || ValuesDiffer(frame.vValue, newValue);
    frame.vValue = newValue;
}

clsID3Frame& ID3Tag::AddFrame(std::int32_t frameId, const kestrel::Value& value, const std::string& description)
{
    FrameList& frames = Frames();
    auto frame = std::make_shared<clsID3Frame>();
    frame->eType = frameId;
    frame->vValue = value;
    frame->sDescription = description;
    frame->lIndex = static_cast<std::int32_t>(frames.size()) + 1;
    frame->bNew = true;
    frame->bChanged = true;
    frames.push_back(frame);
    return *frame;
}

} // namespace kestrel
