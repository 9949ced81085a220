#include "support/TrailingBuilders.h"

#include <cstdio>

namespace kestrel::test {

namespace {

void Put32(Bytes& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::string Digits(std::size_t value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*zu", width, value);
    return text;
}

Bytes SyncSafe(std::size_t size)
{
    return {static_cast<std::uint8_t>(size >> 21 & 0x7F), static_cast<std::uint8_t>(size >> 14 & 0x7F),
            static_cast<std::uint8_t>(size >> 7 & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
}

} // namespace

Bytes AppendedID3v2(const std::vector<std::pair<std::string, std::string>>& textFrames)
{
    Bytes frames;
    for (const auto& [id, text] : textFrames) {
        const Bytes body = Concat({{3}, FromText(text)});
        frames = Concat({frames, FromText(id), SyncSafe(body.size()), {0, 0}, body});
    }
    const Bytes size = SyncSafe(frames.size());
    return Concat({{'I', 'D', '3', 4, 0, 0x10}, size, frames, {'3', 'D', 'I', 4, 0, 0x10}, size});
}

APETagBuilder& APETagBuilder::item(const std::string& key, const std::string& value, std::uint32_t flags)
{
    return item(key, FromText(value), flags);
}

APETagBuilder& APETagBuilder::item(const std::string& key, const Bytes& value, std::uint32_t flags)
{
    Bytes bytes;
    Put32(bytes, static_cast<std::uint32_t>(value.size()));
    Put32(bytes, flags);
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), value.begin(), value.end());
    return rawItem(bytes);
}

APETagBuilder& APETagBuilder::rawItem(const Bytes& bytes)
{
    items_.insert(items_.end(), bytes.begin(), bytes.end());
    ++count_;
    return *this;
}

APETagBuilder& APETagBuilder::version(std::uint32_t v)
{
    version_ = v;
    return *this;
}

APETagBuilder& APETagBuilder::header(bool present)
{
    header_ = present;
    return *this;
}

APETagBuilder& APETagBuilder::declaredSize(std::uint32_t size)
{
    size_ = size;
    return *this;
}

APETagBuilder& APETagBuilder::declaredCount(std::uint32_t count)
{
    declaredCount_ = count;
    return *this;
}

APETagBuilder& APETagBuilder::headerCount(std::uint32_t count)
{
    headerCount_ = count;
    return *this;
}

APETagBuilder& APETagBuilder::readOnlyTag()
{
    readOnly_ = true;
    return *this;
}

Bytes APETagBuilder::bytes() const
{
    const std::uint32_t size = size_.value_or(static_cast<std::uint32_t>(items_.size() + 32));
    const std::uint32_t count = declaredCount_.value_or(count_);
    const std::uint32_t flags = (header_ ? 1u << 31 : 0) | (readOnly_ ? 1u : 0);
    const auto frame = [&](bool isHeader, std::uint32_t n) {
        Bytes out = FromText("APETAGEX");
        Put32(out, version_);
        Put32(out, size);
        Put32(out, n);
        Put32(out, flags | (isHeader ? 1u << 29 : 0));
        out.insert(out.end(), 8, 0);
        return out;
    };
    Bytes out;
    if (header_)
        out = frame(true, headerCount_.value_or(count));
    out.insert(out.end(), items_.begin(), items_.end());
    const Bytes footer = frame(false, count);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
}

Bytes Lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string text = "LYRICSBEGIN";
    for (const auto& [id, data] : fields)
        text += id + Digits(data.size(), 5) + data;
    text += Digits(text.size(), 6) + "LYRICS200";
    return FromText(text);
}

Bytes Lyrics3v1(const std::string& lyrics)
{
    return FromText("LYRICSBEGIN" + lyrics + "LYRICSEND");
}

} // namespace kestrel::test
