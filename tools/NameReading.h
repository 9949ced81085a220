#pragma once

#include "NamePattern.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::tool {

class Regex;

// The inverse of a NamePattern: the fields that a file's name gives. Each
// slash of the pattern takes one folder of the path, the last part the
// name without its extension; a track, disc or year is digits (a year
// four), every other field one or more characters, as few as the rest
// lets it take. "%track% - %title%" reads "07 - Song.mp3" as track 7 and
// title "Song". An optional field (%disc:?%) may be absent together with
// the text after it up to the next field or slash.
class NameReading {
public:
    // Throws CLI::ValidationError, naming `option`, for a field of
    // alternatives (%A|B%), which a name cannot tell apart.
    NameReading(const NamePattern& pattern, const char* option);
    ~NameReading();

    // The fields by name for the file's path (a track or disc without
    // leading zeros), those absent left out; none when the name does not
    // match. Throws kestrel::Error for a path that is no UTF-8 (5) or a
    // match stopped at a limit (6).
    std::optional<std::map<std::string, std::string>> Fields(const std::string& file) const;

private:
    std::shared_ptr<const Regex> regex_;
    std::vector<std::string> fields_; // the field of each capture
    std::size_t folders_ = 0;         // slashes of the pattern
};

} // namespace kestrel::tool
