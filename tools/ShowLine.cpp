/*
 * Builds the one-line listings of show. Both kinds of line take their values from Field, which
 * answers from the snapshot for the file name and audio properties and asks the tag object for
 * other names. The finished line is escaped as a whole, and its newline added afterwards, because
 * Shown would escape that too.
 */
#include "ShowLine.h"

#include "NameFields.h"
#include "ShownText.h"

#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrel::tool {

namespace {

// "m:ss", rounded to the second.
std::string Minutes(double milliseconds)
{
    // Rounded before the split into minutes: 59600 ms becomes 60 s and "1:00", never "0:60".
    const long seconds = std::lround(milliseconds / 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

std::string Field(ID3Tag& tag, const FileSnapshot& tags, const std::string& field)
{
    if (field == "file")
        return tags.file;
    if (field == "length")
        return tags.mpeg ? Minutes(tags.mpeg->lengthMs) : std::string();
    if (field == "bitrate")
        return tags.mpeg ? std::to_string(tags.mpeg->bitRate) : std::string();
    return NameFieldOf(tag, field);
}

} // namespace

const std::vector<std::string> kListingFields = {"length", "bitrate", "file"};

std::string FormatLine(const NamePattern& pattern, ID3Tag& tag, const FileSnapshot& tags)
{
    return Shown(pattern.Text([&](const std::string& field) { return Field(tag, tags, field); })) + "\n";
}

std::string ShortLine(ID3Tag& tag, const FileSnapshot& tags)
{
    const auto field = [&](const char* name) { return Field(tag, tags, name); };
    std::string track = field("track");
    // "7/12" becomes "7", then "07" below; without a slash the whole text stays.
    track = track.substr(0, track.find('/'));
    if (track.size() == 1)
        track = "0" + track;
    const std::string artist = field("artist"), title = field("title"), album = field("album");
    // A full date such as "2026-05-01" is cut to "2026".
    const std::string year = field("year").substr(0, 4), length = field("length");
    std::string line = tags.file + ":";
    if (!track.empty())
        line += " " + track + ".";
    // The dash appears only between two present parts, so a title alone stands without it.
    if (!artist.empty() || !title.empty())
        line += " " + artist + (!artist.empty() && !title.empty() ? " - " : "") + title;
    if (!album.empty() || !year.empty())
        line += " (" + album + (!album.empty() && !year.empty() ? ", " : "") + year + ")";
    if (!length.empty())
        line += " [" + length + "]";
    return Shown(line) + "\n";
}

} // namespace kestrel::tool
