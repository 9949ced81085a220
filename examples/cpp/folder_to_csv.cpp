// Lists the songs of a folder, and of the folders in it, as CSV on standard
// output: one line per song with its main tags and its play length.
//
//   folder_to_csv MUSIC_FOLDER > songs.csv
#include <kestrel/kestrel.h>

#include <iostream>
#include <string>

namespace {

// A CSV field: quoted, with its quotes doubled.
std::string Quoted(const std::string& text)
{
    std::string field = "\"";
    for (const char c : text)
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + '"';
}

// The ID3v2 frame's text, else the trailer's field.
std::string TextOf(const kestrel::ID3Tag& tag, const char* frame, const std::string& fromTrailer)
{
    const std::string text = tag.GetFrameV2(frame).text();
    return text.empty() ? fromTrailer : text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: folder_to_csv MUSIC_FOLDER\n";
        return 2;
    }
    std::cout << "file,artist,title,album,year,track,seconds,kbps\n";
    int failed = 0;
    for (const kestrel::SongFile& song : kestrel::CollectSongFiles({argv[1]}, true)) {
        if (song.error != 0) {
            std::cerr << song.path << ": " << song.message << '\n';
            ++failed;
            continue;
        }
        // One object per song: nothing of one file carries over to the next.
        kestrel::ID3Tag tag;
        // 1 and 2: read, with or without a tag; the MPEG analysis after it
        // gives 0, or a number that leaves the length empty.
        const std::int32_t read = tag.GetID3v1v2Tag(song.path);
        if (read != 1 && read != 2) {
            std::cerr << song.path << ": " << kestrel::ErrorMessage(read) << '\n';
            ++failed;
            continue;
        }
        const bool audible = tag.GetMP3Info(song.path) == 0;
        const kestrel::MP3Info audio = tag.MP3Info();
        std::cout << Quoted(song.path) << ',' << Quoted(TextOf(tag, "TPE1", tag.ArtistV1())) << ','
                  << Quoted(TextOf(tag, "TIT2", tag.TitleV1())) << ',' << Quoted(TextOf(tag, "TALB", tag.AlbumV1()))
                  << ',' << Quoted(TextOf(tag, "TYER", tag.YearV1())) << ','
                  << Quoted(TextOf(tag, "TRCK", tag.TrackV1() ? std::to_string(tag.TrackV1()) : "")) << ','
                  << (audible ? std::to_string(audio.length) : "") << ','
                  << (audible ? std::to_string(audio.bitRate) : "") << '\n';
    }
    return failed == 0 ? 0 : 1;
}
