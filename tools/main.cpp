// Prints the ID3v1 trailer of each named file, with its genre name.
#include <kestrel/kestrel.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: kestrel FILE...\n";
        return 2;
    }
    int status = 0;
    kestrel::ID3Tag tag;
    for (int i = 1; i < argc; ++i) {
        const std::int32_t r = tag.GetID3v1Tag(argv[i]);
        std::cout << argv[i] << '\n';
        if (r == 1) {
            std::cout << "  no ID3v1 tag\n";
            continue;
        }
        if (r != 2) {
            std::cerr << argv[i] << ": error " << r << '\n';
            status = 1;
            continue;
        }
        std::cout << "  Title:   " << tag.TitleV1() << '\n'
                  << "  Artist:  " << tag.ArtistV1() << '\n'
                  << "  Album:   " << tag.AlbumV1() << '\n'
                  << "  Year:    " << tag.YearV1() << '\n'
                  << "  Comment: " << tag.CommentsV1() << '\n'
                  << "  Track:   " << int(tag.TrackV1()) << '\n'
                  << "  Genre:   " << int(tag.GenreV1()) << " (" << tag.GetGenreFromByte(tag.GenreV1()) << ")\n";
    }
    return status;
}
