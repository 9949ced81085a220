// Changes the title of a song and nothing else: every other frame, the
// trailer and the audio stay byte for byte as the file holds them.
//
//   set_title SONG.mp3 "New title"
#include <kestrel/kestrel.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: set_title SONG.mp3 TITLE\n";
        return 2;
    }
    kestrel::ID3Tag tag;
    // Reading first keeps the tag's frames: an update writes what the object
    // holds, and the object holds what it read.
    const std::int32_t read = tag.GetID3v2Tag(argv[1]);
    if (read != 1 && read != 2) {
        std::cerr << argv[1] << ": " << kestrel::ErrorMessage(read) << '\n';
        return 1;
    }
    tag.SetFrameV2("TIT2", kestrel::Value(argv[2]));
    try {
        if (const std::int32_t written = tag.UpdateID3v2Tag(argv[1]); written != 0) {
            std::cerr << argv[1] << ": " << kestrel::ErrorMessage(written) << '\n';
            return 1;
        }
    } catch (const kestrel::Error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout << argv[1] << ": " << tag.LastWriteV2() << '\n';
    return 0;
}
