#pragma once

#include <functional>
#include <string>

namespace kestrel::tool {

// A file name made from tags: "%artist%/%album%/%track:02% %title%" gives
// "Artist/Album/07 Title". %NAME% is a field's text; %NAME:0W% pads a
// number with zeros to W digits. Slashes of the pattern make folders; in a
// field's text, and wherever file systems reject a character (control
// characters, \ : * ? " < > |), it becomes "_", and a folder or file name
// neither starts nor ends with a space or a dot. Throws
// CLI::ValidationError for an unknown field or an unclosed %.
class NamePattern {
public:
    // The fields that a pattern may name.
    static const char* const kFields[];

    explicit NamePattern(std::string pattern);

    // The relative name for the field values that `field` gives by name.
    std::string Expand(const std::function<std::string(const std::string& field)>& field) const;

private:
    std::string pattern_;
};

} // namespace kestrel::tool
