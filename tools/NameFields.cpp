/*
 * Maps field names to ID3v2 frames and reads a field's text from a file's tags. The frame's text
 * comes first; the ID3v1 values serve only when it is empty and such a tag is present.
 */
#include "NameFields.h"

#include <kestrel/Genres.h>
#include <kestrel/ID3Tag.h>

#include <map>

namespace kestrel::tool {

std::string NameFieldFrame(const std::string& field)
{
    static const std::map<std::string, std::string> frames = {
        {"artist", "TPE1"}, {"album", "TALB"}, {"title", "TIT2"},       {"track", "TRCK"},    {"disc", "TPOS"},
        {"year", "TYER"},   {"genre", "TCON"}, {"albumartist", "TPE2"}, {"composer", "TCOM"},
    };
    const auto frame = frames.find(field);
    return frame == frames.end() ? std::string() : frame->second;
}

std::string NameFieldOf(ID3Tag& tag, const std::string& field)
{
    std::string value = tag.GetFrameV2(NameFieldFrame(field)).text();
    if (field == "genre" && !value.empty()) {
        // A name takes the first genre: "(9)Metal" and "9" are "Metal".
        const std::vector<std::string> names = GenreNamesOf(value);
        // Text that yields no genre name is passed on as it stands.
        return names.empty() ? value : names.front();
    }
    if (!value.empty() || !tag.TagPresentV1())
        return value;
    if (field == "artist")
        return tag.ArtistV1();
    if (field == "album")
        return tag.AlbumV1();
    if (field == "title")
        return tag.TitleV1();
    if (field == "year")
        return tag.YearV1();
    // A zero track means no number, so it gives empty text, not "0".
    if (field == "track")
        return tag.TrackV1() == 0 ? "" : std::to_string(tag.TrackV1());
    if (field == "genre")
        return tag.GetGenreFromByte(tag.GenreV1());
    // Only fields without an ID3v1 counterpart here, such as disc or composer, get this far, and
    // value is empty.
    return value;
}

} // namespace kestrel::tool
