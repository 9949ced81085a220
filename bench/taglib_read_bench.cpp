// Reads what `kestrel show` reads (ID3v1 trailer, every ID3v2 frame, the
// MPEG audio properties) with TagLib alone, for every .mp3 file below the
// folders named, one after the other. A peer for bench/show_vs_peers.sh;
// a program with its own main, not a Google Benchmark.
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Touches every value so that no read can be skipped.
std::size_t ReadFile(const std::string& name)
{
    TagLib::MPEG::File file(name.c_str(), true, TagLib::AudioProperties::Average);
    if (!file.isValid())
        return 0;
    std::size_t characters = 0;
    if (TagLib::ID3v1::Tag* v1 = file.ID3v1Tag())
        characters += v1->title().size() + v1->artist().size() + v1->album().size() + v1->comment().size() +
                      v1->genre().size() + v1->year() + v1->track();
    if (TagLib::ID3v2::Tag* v2 = file.ID3v2Tag()) {
        for (TagLib::ID3v2::Frame* frame : v2->frameList())
            characters += frame->frameID().size() + frame->toString().size();
    }
    if (const TagLib::MPEG::Properties* audio = file.audioProperties())
        characters += static_cast<std::size_t>(audio->bitrate() + audio->sampleRate() + audio->lengthInSeconds() +
                                               audio->channels());
    return characters;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t files = 0;
    std::size_t characters = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (entry.is_regular_file() && entry.path().extension() == ".mp3") {
                characters += ReadFile(entry.path().string());
                ++files;
            }
        }
    }
    std::printf("%zu files, %zu characters\n", files, characters);
    return files != 0 ? 0 : 1;
}
