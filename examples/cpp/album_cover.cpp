// Gives every song of an album the same front cover, unless it has one.
//
//   album_cover COVER.jpg SONG.mp3...
#include <kestrel/kestrel.h>

#include <iostream>

namespace {

constexpr std::uint8_t kFrontCover = 3;

bool HasFrontCover(kestrel::ID3Tag& tag)
{
    for (const auto& picture : *tag.PicturesV2())
        if (picture->PictureType() == kFrontCover)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: album_cover COVER.jpg SONG.mp3...\n";
        return 2;
    }
    // Add takes any file (a missing one too) as a picture: the cover is
    // checked once, before any song is touched.
    if (!kestrel::Picture::FromFile(argv[1])) {
        std::cerr << argv[1] << ": not an image that can be decoded\n";
        return 1;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const char* song = argv[i];
        kestrel::ID3Tag tag;
        try {
            const std::int32_t read = tag.GetID3v2Tag(song);
            if (read != 1 && read != 2)
                throw kestrel::Error(read, kestrel::ErrorMessage(read));
            if (HasFrontCover(tag)) {
                std::cout << song << ": has a front cover, kept\n";
                continue;
            }
            tag.PicturesV2()->Add(argv[1], "", kFrontCover);
            if (const std::int32_t written = tag.UpdateID3v2Tag(song); written != 0)
                throw kestrel::Error(written, kestrel::ErrorMessage(written));
            std::cout << song << ": cover added\n";
        } catch (const kestrel::Error& error) {
            std::cerr << song << ": " << error.what() << '\n';
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
