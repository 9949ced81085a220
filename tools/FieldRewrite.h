#pragma once

#include "Batch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// A change that `set` makes to the text of one field in every file, from
// the text the file holds: the replacements of a regular expression
// (--replace) or another letter case (--case).
struct FieldRewrite {
    std::string field; // as the user named it: "title", "TIT2"
    std::string frame; // its ID3v2 text frame
    // The new text of one value; may throw kestrel::Error (a limit of the
    // matcher), which fails the file.
    std::function<std::string(const std::string& text)> rewrite;
};

// FIELD/REGEX/REPLACEMENT/ with an optional i after the last slash for a
// match without regard to case: every match of REGEX (PCRE2) is replaced;
// "\/" is a slash in REGEX and REPLACEMENT, "\\" a backslash in
// REPLACEMENT, whose $1 or ${1} is a capture. Throws CLI::ValidationError.
FieldRewrite ReplaceArgument(const std::string& argument);

// FIELD:title|upper|lower|sentence. Throws CLI::ValidationError.
FieldRewrite CaseArgument(const std::string& argument);

// Whether a rewrite reaches a field that the ID3v1 trailer holds too
// (title, artist, album).
bool RewritesTrailer(const std::vector<FieldRewrite>& rewrites);

// Applies the rewrites, in their order, to each value of the ID3v2 frames
// (with `id3v2`) and to the trailer's title, artist and album (where the
// tag object read a trailer, with `trailer`), as pending changes. A value
// that becomes empty goes; a frame without values goes, its name added to
// `removed` (TDRC too for the year of an ID3v2.4 tag, `v24`). A frame the
// tag lacks stays absent. The outcome of a failure stops the file, which is
// then left as it was.
std::optional<FileOutcome> ApplyRewrites(const std::vector<FieldRewrite>& rewrites, ID3Tag& tag, bool id3v2,
                                         bool trailer, bool v24, std::vector<std::string>& removed,
                                         const std::string& file);

} // namespace kestrel::tool
