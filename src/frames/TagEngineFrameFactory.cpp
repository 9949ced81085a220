#include "frames/TagEngineFrameFactory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <taglib/id3v2synchdata.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unknownframe.h>

namespace kestrel::engine {

namespace {

struct V22Name {
    const char* v22;
    const char* v23;
};

// ID3v2.2 frames whose 2.3 names TagLib would replace by 2.4 names (year,
// original year, involved people) or drop (date, time, recording dates,
// size, volume adjustment, equalisation). Their content is the same in 2.3.
constexpr std::array<V22Name, 9> kV22Names = {{
    {"TYE", "TYER"},
    {"TOR", "TORY"},
    {"IPL", "IPLS"},
    {"TDA", "TDAT"},
    {"TIM", "TIME"},
    {"TRD", "TRDA"},
    {"TSI", "TSIZ"},
    {"RVA", "RVAD"},
    {"EQU", "EQUA"},
}};

bool IsGenrePlaceholder(const TagLib::ID3v2::Frame* frame)
{
    return frame->frameID() == KeepFramesFactory::kGenrePlaceholder;
}

// The same frame under the id TCON, parsed from its own rendering.
TagLib::ID3v2::Frame* GenreFrameFrom(const TagLib::ID3v2::Frame& placeholder)
{
    const TagLib::ByteVector rendered = placeholder.render();
    // render() leaves the field size in the header: the fields end the data.
    const TagLib::ByteVector fields = rendered.mid(rendered.size() - placeholder.size());
    TagLib::ByteVector data("TCON");
    data.append(TagLib::ID3v2::SynchData::fromUInt(fields.size()));
    data.append(TagLib::ByteVector(2, '\0'));
    data.append(fields);
    return new GenreFrame(data);
}

// Frames that TagLib's ID3v2.3 rendering drops (sort orders, mood, set
// subtitle, signatures ...) or turns into 2.3 frames (recording time into
// year, date and time; involved people) when a 2.3 tag holds them.
constexpr std::array<const char*, 18> kV24OnlyIds = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN",
                                                     "TDOR", "TDRC", "TDRL", "TDTG", "TIPL", "TMCL",
                                                     "TMOO", "TPRO", "TSOA", "TSOP", "TSOT", "TSST"};

bool IsV24OnlyId(const TagLib::ByteVector& id)
{
    return std::any_of(kV24OnlyIds.begin(), kV24OnlyIds.end(), [&](const char* v24) { return id == v24; });
}

// A member pointer formed in a derived class reaches the protected header
// of any frame.
struct FrameHeaderAccess : TagLib::ID3v2::Frame {
    static auto* HeaderOf(const TagLib::ID3v2::Frame& frame) { return (frame.*(&FrameHeaderAccess::header))(); }
};

// The id a frame is rendered under while it is hidden: the last letter in
// lower case, which no tag can carry (ids are upper case and digits).
TagLib::ByteVector HiddenId(const TagLib::ByteVector& id)
{
    TagLib::ByteVector hidden = id;
    hidden[3] = static_cast<char>(hidden[3] - 'A' + 'a');
    return hidden;
}

bool IsHiddenId(const TagLib::ByteVector& data, unsigned offset)
{
    for (unsigned i = 0; i < 3; ++i)
        if ((data[offset + i] < 'A' || data[offset + i] > 'Z') && (data[offset + i] < '0' || data[offset + i] > '9'))
            return false;
    return data[offset + 3] >= 'a' && data[offset + 3] <= 'z';
}

bool IsGenre(TagLib::ID3v2::Frame* frame)
{
    auto* genre = dynamic_cast<GenreFrame*>(frame);
    return genre && genre->frameID() == "TCON";
}

// The frames that the 2.3 rendering would fold, drop or convert, under
// hidden ids while the object lives.
class HiddenFrames {
public:
    explicit HiddenFrames(const TagLib::ID3v2::Tag& tag)
    {
        for (TagLib::ID3v2::Frame* frame : tag.frameList()) {
            if (IsGenre(frame) || IsV24OnlyId(frame->frameID())) {
                ids_.emplace_back(frame, frame->frameID());
                FrameHeaderAccess::HeaderOf(*frame)->setFrameID(HiddenId(frame->frameID()));
            }
        }
    }
    ~HiddenFrames()
    {
        for (const auto& [frame, id] : ids_)
            FrameHeaderAccess::HeaderOf(*frame)->setFrameID(id);
    }
    HiddenFrames(const HiddenFrames&) = delete;
    HiddenFrames& operator=(const HiddenFrames&) = delete;

private:
    std::vector<std::pair<TagLib::ID3v2::Frame*, TagLib::ByteVector>> ids_;
};

} // namespace

KeepFramesFactory& KeepFramesFactory::Instance()
{
    static KeepFramesFactory factory;
    return factory;
}

bool KeepFramesFactory::updateFrame(HeaderPointer header) const
{
    switch (header->version()) {
    case 2: {
        bool renamed = false;
        for (const V22Name& name : kV22Names) {
            if (header->frameID() == name.v22) {
                header->setFrameID(name.v23);
                renamed = true;
                break;
            }
        }
        if (!renamed && !FrameFactory::updateFrame(header))
            return false;
        break;
    }
    case 3:
        break;
    default:
        if (!FrameFactory::updateFrame(header))
            return false;
        break;
    }
    if (header->frameID() == "TCON")
        header->setFrameID(kGenrePlaceholder);
    return true;
}

void RestoreGenreFrames(TagLib::ID3v2::Tag& tag)
{
    const TagLib::ID3v2::FrameList& frames = tag.frameList();
    auto first = frames.begin();
    while (first != frames.end() && !IsGenrePlaceholder(*first))
        ++first;
    if (first == frames.end())
        return;
    // The tag only appends frames: take out every frame from the first
    // placeholder on and put them back in order, the genre frames renamed.
    std::vector<std::unique_ptr<TagLib::ID3v2::Frame>> tail;
    for (auto it = first; it != frames.end(); ++it)
        tail.emplace_back(*it);
    for (const auto& frame : tail)
        tag.removeFrame(frame.get(), false);
    for (auto& frame : tail) {
        if (IsGenrePlaceholder(frame.get()))
            frame.reset(GenreFrameFrom(*frame));
        tag.addFrame(frame.release());
    }
}

bool HoldsFramesV23Changes(const TagLib::ID3v2::Tag& tag)
{
    const TagLib::ID3v2::FrameList& frames = tag.frameList();
    return std::any_of(frames.begin(), frames.end(),
                       [](TagLib::ID3v2::Frame* f) { return IsGenre(f) || IsV24OnlyId(f->frameID()); });
}

TagLib::ByteVector RenderV23KeepingFrames(TagLib::ID3v2::Tag& tag)
{
    TagLib::ByteVector data;
    {
        const HiddenFrames hidden(tag);
        data = tag.render(TagLib::ID3v2::v3);
    }
    // The rendered tag: a 10-byte header, then frames of a 10-byte header
    // with a plain 32-bit size each (no unsynchronisation, no extended
    // header), then padding.
    if (data.size() < 10)
        return data;
    const std::uint64_t end =
        std::min<std::uint64_t>(data.size(), 10 + TagLib::ID3v2::SynchData::toUInt(data.mid(6, 4)));
    for (std::uint64_t at = 10; at + 10 <= end && data[static_cast<unsigned>(at)] != '\0';) {
        const auto offset = static_cast<unsigned>(at);
        if (IsHiddenId(data, offset))
            data[offset + 3] = static_cast<char>(data[offset + 3] - 'a' + 'A');
        at += 10 + std::uint64_t{data.toUInt(offset + 4, true)};
    }
    return data;
}

void KeepFlaggedKnownFrames(TagLib::ID3v2::Tag& tag)
{
    for (TagLib::ID3v2::Frame* frame : tag.frameList()) {
        if (!dynamic_cast<TagLib::ID3v2::UnknownFrame*>(frame))
            FrameHeaderAccess::HeaderOf(*frame)->setTagAlterPreservation(false);
    }
}

bool HoldsUnwritableFrames(const TagLib::ID3v2::Tag& tag)
{
    const bool v22 = tag.header()->majorVersion() == 2;
    for (TagLib::ID3v2::Frame* frame : tag.frameList()) {
        const auto* header = FrameHeaderAccess::HeaderOf(*frame);
        if (header->encryption() || header->groupingIdentity())
            return true;
        // 2.2 frames carry no flags: a discard mark is TagLib's own, set on
        // the frames it cannot convert to 2.3 (CRM, LNK), and a 2.2 id no
        // 2.3 frame stands for cannot be written at all.
        if (v22 && (frame->frameID().size() != 4 || header->tagAlterPreservation()))
            return true;
    }
    return false;
}

} // namespace kestrel::engine
