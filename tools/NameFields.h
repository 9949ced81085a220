#pragma once

#include <string>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// The text of a NamePattern field (NamePattern::kFields) that a file's
// tags give: the ID3v2 frame, else the trailer's field where the tag object
// read one; a genre by its first name ("(9)Metal" is "Metal").
std::string NameFieldOf(ID3Tag& tag, const std::string& field);

// The ID3v2 frame of such a field ("title" is TIT2, "year" TYER); empty
// for a name that is none of them.
std::string NameFieldFrame(const std::string& field);

} // namespace kestrel::tool
