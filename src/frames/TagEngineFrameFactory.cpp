#include "frames/TagEngineFrameFactory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <taglib/id3v2synchdata.h>
#include <taglib/textidentificationframe.h>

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

// The genre frames of the tag under the placeholder id while it lives.
class HiddenGenres {
public:
    explicit HiddenGenres(const TagLib::ID3v2::Tag& tag)
    {
        for (TagLib::ID3v2::Frame* frame : tag.frameList()) {
            auto* genre = dynamic_cast<GenreFrame*>(frame);
            if (genre && genre->frameID() == "TCON") {
                genre->setFrameID(KeepFramesFactory::kGenrePlaceholder);
                genres_.push_back(genre);
            }
        }
    }
    ~HiddenGenres()
    {
        for (GenreFrame* genre : genres_)
            genre->setFrameID("TCON");
    }
    HiddenGenres(const HiddenGenres&) = delete;
    HiddenGenres& operator=(const HiddenGenres&) = delete;

private:
    std::vector<GenreFrame*> genres_;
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

TagLib::ByteVector RenderV23KeepingGenres(TagLib::ID3v2::Tag& tag)
{
    TagLib::ByteVector data;
    {
        const HiddenGenres hidden(tag);
        data = tag.render(TagLib::ID3v2::v3);
    }
    // The rendered tag: a 10-byte header, then frames of a 10-byte header
    // with a plain 32-bit size each (no unsynchronisation, no extended
    // header), then padding.
    if (data.size() < 10)
        return data;
    const std::uint64_t end =
        std::min<std::uint64_t>(data.size(), 10 + TagLib::ID3v2::SynchData::toUInt(data.mid(6, 4)));
    const TagLib::ByteVector placeholder(KeepFramesFactory::kGenrePlaceholder);
    for (std::uint64_t at = 10; at + 10 <= end && data[static_cast<unsigned>(at)] != '\0';) {
        const auto offset = static_cast<unsigned>(at);
        if (data.containsAt(placeholder, offset))
            data[offset + 3] = 'N';
        at += 10 + std::uint64_t{data.toUInt(offset + 4, true)};
    }
    return data;
}

} // namespace kestrel::engine
