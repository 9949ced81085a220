// Lists the chapters of a song (CHAP frames, in the order of their table of
// contents) with their times and titles.
//
//   list_chapters SONG.mp3
#include <kestrel/kestrel.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: list_chapters SONG.mp3\n";
        return 2;
    }
    kestrel::ID3Tag tag;
    const std::int32_t read = tag.GetID3v2Tag(argv[1]);
    if (read != 1 && read != 2) {
        std::cerr << argv[1] << ": " << kestrel::ErrorMessage(read) << '\n';
        return 1;
    }
    int n = 0;
    for (const auto& chapter : *tag.ChaptersV2())
        std::cout << ++n << ". " << kestrel::FormatChapterTime(static_cast<std::int64_t>(chapter->StartTime())) << "-"
                  << kestrel::FormatChapterTime(static_cast<std::int64_t>(chapter->EndTime())) << " "
                  << chapter->Title() << '\n';
    if (n == 0)
        std::cout << argv[1] << ": no chapters\n";
    return 0;
}
