#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "legacy/FrameCatalogue.h"
#include "legacy/clsID3Frame.h"
#include "id3v2/FrameTable.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// What a client's frame name addresses: the records of a catalogue kind, or
// those of a frame outside the catalogue by its own id (`id` not empty).
struct FrameAddress {
    std::int32_t kind = 0;
    std::string id;
};

// A catalogue name in any case with spaces around it, a number, or the id
// of a frame outside the catalogue. Nothing for "COMM" and "APIC": comments
// and pictures are reached through their collections.
std::optional<FrameAddress> ResolveFrameName(std::string_view given)
{
    const std::size_t first = given.find_first_not_of(' ');
    const std::string_view trimmed = first == std::string_view::npos
                                         ? std::string_view()
                                         : given.substr(first, given.find_last_not_of(' ') - first + 1);
    // Catalogue ids are ASCII: other bytes never match a row, whatever the locale would make of them.
    std::string name(trimmed);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (name == "COMM" || name == "APIC")
        return std::nullopt;

    const char* begin = name.data();
    const char* end = begin + name.size();
    if (begin != end && *begin == '+')
        ++begin;
    // A finite number begins with a digit, a point or a sign; frame ids
    // begin with a letter and skip the conversion.
    const bool numeric =
        begin != end && (std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '.' || *begin == '-');
    double number = 0.0;
    const auto parsed = numeric ? std::from_chars(begin, end, number) : std::from_chars_result{begin, std::errc()};
    if (numeric && parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(number)) {
        // Halves go to the even neighbour, as automation clients round.
        const double rounded = std::nearbyint(number);
        if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
            throw Error(kOverflow, "Overflow: frame number " + name);
        return FrameAddress{static_cast<std::int32_t>(rounded), {}};
    }
    const id3v2::FrameRow* row = id3v2::FindLaterRow(name);
    if (row && id3v2::ReachedByOwnID(*row))
        return FrameAddress{0, name};
    return FrameAddress{modConst::FrameIDOfRow(row), {}};
}

inline bool IsAt(const clsID3Frame& frame, const FrameAddress& address, const std::string& description)
{
    const bool addressed = address.id.empty() ? frame.IsOfKind(address.kind) : frame.IsFrame(address.id);
    return addressed && frame.sDescription == description;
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
    const std::optional<FrameAddress> address = ResolveFrameName(FrameName);
    if (!address || !state_->colFramesV2)
        return {};
    for (const auto& frame : *state_->colFramesV2)
        if (IsAt(*frame, *address, ""))
            return frame->HeldValue();
    return {};
}

std::int32_t ID3Tag::SetFrameV2(const std::string& FrameName, const kestrel::Value& Value)
{
    State& s = *state_;
    const std::optional<FrameAddress> address = ResolveFrameName(FrameName);
    if (!address)
        return 0;
    if (address->id.empty()) {
        s.SetFrameValue(address->kind, Value, "");
        return 0;
    }
    FrameList& frames = s.Frames();
    const auto found =
        std::find_if(frames.begin(), frames.end(), [&](const auto& frame) { return IsAt(*frame, *address, ""); });
    if (found != frames.end())
        s.ChangeFrameValue(**found, Value);
    else if (!Value.empty())
        s.AddFrame(0, Value, "").sFrameID = address->id; // saved as a frame of that id
    return 0;
}

// A record marked deleted is still found: the mark only matters when writing.
Value ID3Tag::State::FindFrameValue(std::int32_t frameId, const std::string& description) const
{
    if (!colFramesV2)
        return {};
    for (const auto& frame : *colFramesV2)
        if (frame->IsOfKind(frameId) && frame->sDescription == description)
            return frame->HeldValue();
    return {};
}

void ID3Tag::State::SetFrameValue(std::int32_t frameId, const kestrel::Value& newValue, const std::string& description)
{
    FrameList& frames = Frames();
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return frame->IsOfKind(frameId) && frame->sDescription == description;
    });
    if (found != frames.end()) {
        Touch(**found);
        ChangeFrameValue(**found, newValue);
    } else if (!newValue.empty()) {
        AddFrame(frameId, newValue, description);
    }
}

void ID3Tag::State::ChangeFrameValue(clsID3Frame& frame, const kestrel::Value& newValue)
{
    if (newValue.empty()) {
        // The old value stays until the write removes the frame.
        frame.bChanged = true;
        frame.Delete();
        return;
    }
    // A value after a removal that is still pending takes the frame back.
    frame.bChanged = frame.bChanged || frame.bDeleted || ValuesDiffer(frame.HeldValue(), newValue);
    frame.bDeleted = false;
    frame.vValue = newValue;
}

clsID3Frame& ID3Tag::State::AddFrame(std::int32_t frameId, const kestrel::Value& value, const std::string& description)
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
