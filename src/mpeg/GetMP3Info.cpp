#include <kestrel/ID3Tag.h>

#include <kestrel/Error.h>

namespace kestrel {

// Placeholder until the MPEG analysis lands: no header found.
std::int32_t ID3Tag::GetMP3Info(const std::string& FileName)
{
    (void)FileName;
    ClearMP3Info();
    return kTypeMismatch;
}

} // namespace kestrel
