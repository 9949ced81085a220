// The whole path of a client over any bytes taken as an MP3 file in a
// temporary folder: read the ID3v2 tag, set the title, update, read again.
// Nothing may crash, hang or touch memory out of bounds; a refused update
// leaves the file as it was, and a written one reads back with the title.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "WriteInput.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One folder per fuzzing process, removed with its file when it ends. The
// name is never freed: the handler that removes the folder runs after the
// destructors of static objects.
const std::string& Folder()
{
    static const std::string* const name = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-update-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::remove((Folder() + "/input.mp3").c_str());
            ::rmdir(Folder().c_str());
        });
        return new std::string(pattern);
    }();
    return *name;
}

Bytes Contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int32_t Trapped(kestrel::ID3Tag& tag, const std::string& name)
{
    try {
        return tag.UpdateID3v2Tag(name);
    } catch (const kestrel::Error& e) {
        return e.number();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = Folder() + "/input.mp3";
    if (!WriteInput(name, data, size))
        return 0;

    kestrel::ID3Tag tag;
    tag.GetID3v2Tag(name);
    tag.SetFrameV2("TIT2", kestrel::Value("Fuzzed title"));
    const std::int32_t result = Trapped(tag, name);
    if (result != 0) {
        if (Contents(name) != Bytes(data, data + size))
            std::abort(); // a refused update changed the file
        return 0;
    }
    kestrel::ID3Tag reread;
    if (reread.GetID3v2Tag(name) != 2 || reread.GetFrameV2("TIT2") != kestrel::Value("Fuzzed title"))
        std::abort(); // the update reported success for a tag that does not read back
    return 0;
}
