#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrel::tool {

// A file name made from tags: "%artist%/%album%/%track:02% %title%" gives
// "Artist/Album/07 Title". %NAME% is a field's text; %NAME:0W% pads a
// number with zeros to W digits; %A|B% is field A, or B where A is empty;
// %NAME:?% (or %NAME:0W?%) may be empty, and then the text after it up to
// the next field or "/" goes too ("%disc:?%-%track:02%" is "1-07", or "07"
// without a disc). Slashes of the pattern make folders; a field's text is
// made a safe name (SafeName: no "/", no control characters, nothing that
// file systems reject). Throws CLI::ValidationError, naming `option`, for
// an unknown field, a bad modifier or an unclosed %.
class NamePattern {
public:
    // The fields that a pattern may name.
    static const char* const kFields[];

    // `extraFields` are known beside kFields.
    explicit NamePattern(const std::string& pattern, const std::vector<std::string>& extraFields = {},
                         const char* option = "--pattern");

    struct Name {
        std::string name;                 // the relative name
        std::vector<std::string> missing; // the fields that are empty and may not be ("albumartist|artist")
    };

    // The name for the field values that `field` gives by name.
    Name Expand(const std::function<std::string(const std::string& field)>& field) const;
    // The same as plain text, for a listing: slashes and every character as
    // they are, a missing field empty.
    std::string Text(const std::function<std::string(const std::string& field)>& field) const;

    struct Part {
        std::string text;                      // a literal (with its slashes) where `alternatives` is empty
        std::vector<std::string> alternatives; // the fields, first non-empty wins
        int width = 0;
        bool optional = false;
    };
    // The literals and fields in their order, for reading a name that the
    // pattern made.
    const std::vector<Part>& parts() const { return parts_; }

private:
    Name Build(const std::function<std::string(const std::string& field)>& field, bool names) const;

    std::vector<Part> parts_;
};

// "no artist, title": the missing fields of a name, for the file's report.
std::string MissingFieldsText(const std::vector<std::string>& missing);

} // namespace kestrel::tool
