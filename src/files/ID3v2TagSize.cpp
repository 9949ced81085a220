#include "files/modID3.h"

#include <sys/stat.h>

#include <taglib/id3v2header.h>
#include <taglib/tfilestream.h>

namespace kestrel::modID3 {

std::int32_t ID3v2TagSize(const std::string& FileName)
{
    // Only a regular file is opened: a FIFO would block the open.
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    TagLib::FileStream stream(FileName.c_str(), true);
    if (!stream.isOpen())
        return 0;
    const TagLib::ByteVector data = stream.readBlock(TagLib::ID3v2::Header::size());
    if (data.size() < TagLib::ID3v2::Header::size() || !data.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        return 0;
    // Size bytes that break the synchsafe rule (a high bit set) declare no tag.
    for (unsigned int i = 6; i < 10; ++i)
        if (static_cast<unsigned char>(data[i]) & 0x80)
            return 0;
    const TagLib::ID3v2::Header header(data);
    return static_cast<std::int32_t>(header.completeTagSize());
}

} // namespace kestrel::modID3
