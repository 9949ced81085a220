/*
 * Turns the arguments of --replace and --case into rewrites and applies them to a tag object. Both
 * parsers resolve the field to a frame id and throw CLI::ValidationError for an argument they
 * cannot take, without needing a file. Each returns a function that maps one old value to its new
 * text. ApplyRewrites runs these in list order over the frame's values and the trailer's field,
 * and stops at the first failure.
 */
#include "FieldRewrite.h"

#include "LetterCase.h"
#include "NameFields.h"
#include "NamePattern.h"
#include "Regex.h"
#include "ShownText.h"

#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kestrel::tool {

namespace {

// The names a rewrite takes: those of rename's patterns, and the ids of
// the text frames reached by name (not TXXX, whose frames need a
// description, nor the pairs of IPLS, TIPL and TMCL).
std::string FrameOfField(const std::string& field, const char* option)
{
    // Names from rename's patterns are tried first; only a name that has no frame there is taken
    // as a frame id.
    if (std::string frame = NameFieldFrame(field); !frame.empty())
        return frame;
    std::string id = field;
    // Ids may be typed in any letter case: "tit3" becomes "TIT3". The unsigned char matters
    // because toupper is undefined for negative values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const std::optional<CatalogueRow> row = Catalogue::Find(id);
    // The row must carry the very id that was typed, so a lookup that answers with another row is
    // not accepted.
    if (row && row->ID() == id && id[0] == 'T' && row->ReachedByName() && row->WholeValue())
        return id;
    std::string names;
    // The list of names ends with a null pointer.
    for (const char* const* name = NamePattern::kFields; *name != nullptr; ++name)
        names += std::string(names.empty() ? "" : ", ") + *name;
    throw CLI::ValidationError(option, "no field '" + Shown(field) + "' (" + names +
                                           ", or the id of a text frame: TIT3, TSOP, TDRC ...)");
}

// The parts of FIELD/REGEX/REPLACEMENT/FLAGS between unescaped slashes; a
// backslash and the character after it are kept together.
std::vector<std::string> SlashParts(const std::string& argument)
{
    // It starts with one empty part, so there is one part more than there are unescaped slashes:
    // "title/a/b/" gives "title", "a", "b" and an empty fourth.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < argument.size(); ++i) {
        // The pair stays escaped here, and Unescaped resolves it later. A lone backslash at the
        // very end is copied as an ordinary character.
        if (argument[i] == '\\' && i + 1 < argument.size()) {
            parts.back() += argument.substr(i, 2);
            ++i;
        } else if (argument[i] == '/') {
            parts.emplace_back();
        } else {
            parts.back() += argument[i];
        }
    }
    return parts;
}

// "\/" is a slash; in the replacement "\\" is a backslash too. PCRE2 reads
// a backslash of the expression itself.
std::string Unescaped(const std::string& part, bool replacement)
{
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // SlashParts has already cut at the unescaped slashes, so a slash still in the part
        // follows its own backslash. In the expression "\d\/" becomes "\d/", with "\d" left for
        // the matcher.
        if (part[i] == '\\' && i + 1 < part.size() && (part[i + 1] == '/' || (replacement && part[i + 1] == '\\'))) {
            out += part[++i];
            continue;
        }
        out += part[i];
    }
    return out;
}

// A capture by number that the expression lacks is told now, not once a
// file: $N or ${N}.
void CheckCaptures(const Regex& regex, const std::string& replacement)
{
    for (std::size_t i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != '$')
            continue;
        // "$$" is passed over as a pair, so the digit in "$$1" is not taken for a capture.
        if (replacement[i + 1] == '$') {
            ++i;
            continue;
        }
        const std::size_t start = replacement[i + 1] == '{' ? i + 2 : i + 1;
        std::size_t end = start;
        while (end < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[end])))
            ++end;
        // More than four digits are refused before stoul sees them, so it cannot overflow. "$12"
        // fails with three captures. A name in the braces has no leading digits and is not checked
        // here.
        if (end > start && (end - start > 4 || std::stoul(replacement.substr(start, end - start)) > regex.Captures()))
            throw CLI::ValidationError("--replace", "the replacement names capture " +
                                                        replacement.substr(start, end - start) +
                                                        ", but the expression has " + std::to_string(regex.Captures()));
    }
}

// These ids must stay the same as the branches of RewriteTrailer, or RewritesTrailer gives the
// wrong answer.
const std::vector<std::string> kTrailerFrames = {"TIT2", "TPE1", "TALB"};

std::vector<std::string> Rewritten(const FieldRewrite& r, const std::vector<std::string>& values)
{
    std::vector<std::string> out;
    // Values that become empty are dropped, so the result may be shorter than the input, or empty.
    for (const std::string& value : values)
        if (std::string now = r.rewrite(value); !now.empty())
            out.push_back(std::move(now));
    return out;
}

void RewriteTrailer(const FieldRewrite& r, ID3Tag& tag)
{
    if (r.frame == "TIT2")
        tag.TitleV1(r.rewrite(tag.TitleV1()));
    else if (r.frame == "TPE1")
        tag.ArtistV1(r.rewrite(tag.ArtistV1()));
    else if (r.frame == "TALB")
        tag.AlbumV1(r.rewrite(tag.AlbumV1()));
}

} // namespace

FieldRewrite ReplaceArgument(const std::string& argument)
{
    const std::vector<std::string> parts = SlashParts(argument);
    // Without the last slash there are only three parts, and an empty expression is refused too.
    if (parts.size() != 4 || parts[1].empty())
        throw CLI::ValidationError("--replace",
                                   "expected FIELD/REGEX/REPLACEMENT/ (a slash inside written \\/), got '" +
                                       Shown(argument) + "'");
    if (!parts[3].empty() && parts[3] != "i")
        throw CLI::ValidationError("--replace", "after the last slash only i (no regard to case) may follow, got '" +
                                                    Shown(parts[3]) + "'");
    // Held by shared pointer so that copies of the rewrite function share one compiled expression.
    auto regex = std::make_shared<const Regex>(Unescaped(parts[1], false), parts[3] == "i", "--replace");
    std::string replacement = Unescaped(parts[2], true);
    CheckCaptures(*regex, replacement);
    return {parts[0], FrameOfField(parts[0], "--replace"),
            [regex, replacement](const std::string& text) { return regex->ReplaceAll(text, replacement); }};
}

FieldRewrite CaseArgument(const std::string& argument)
{
    // The last colon separates the field from the case name. A missing colon and an unknown case
    // both give nullopt, so past the check `colon` is a real position.
    const std::size_t colon = argument.rfind(':');
    const std::optional<LetterCase> how =
        colon == std::string::npos ? std::nullopt : LetterCaseNamed(argument.substr(colon + 1));
    if (!how)
        throw CLI::ValidationError("--case", "expected FIELD:title, FIELD:upper, FIELD:lower or FIELD:sentence, got '" +
                                                 Shown(argument) + "'");
    const std::string field = argument.substr(0, colon);
    return {field, FrameOfField(field, "--case"),
            [how = *how](const std::string& text) { return InLetterCase(text, how); }};
}

bool RewritesTrailer(const std::vector<FieldRewrite>& rewrites)
{
    return std::any_of(rewrites.begin(), rewrites.end(), [](const FieldRewrite& r) {
        return std::find(kTrailerFrames.begin(), kTrailerFrames.end(), r.frame) != kTrailerFrames.end();
    });
}

std::optional<FileOutcome> ApplyRewrites(const std::vector<FieldRewrite>& rewrites, ID3Tag& tag, bool id3v2,
                                         bool trailer, bool v24, std::vector<std::string>& removed,
                                         const std::string& file)
{
    for (const FieldRewrite& r : rewrites) {
        try {
            // Without `id3v2` the list is empty, which skips the frame and leaves only the trailer
            // to rewrite.
            const std::vector<std::string> values = id3v2 ? tag.GetTextsV2(r.frame) : std::vector<std::string>();
            if (!values.empty()) {
                const std::vector<std::string> now = Rewritten(r, values);
                // Unchanged values are not set again, so a rewrite that matches nothing makes no
                // pending change to the frame.
                if (now != values) {
                    if (const std::int32_t e = tag.SetTextsV2(r.frame, now); e != 0)
                        return NotWritten(file, e, r.field + ": the new text cannot be set");
                }
                if (now.empty()) {
                    removed.push_back(r.frame);
                    // ID3v2.4 replaced TYER with TDRC, so the removed year goes under both names.
                    if (v24 && r.frame == "TYER")
                        removed.push_back("TDRC");
                }
            }
            // The trailer's field is rewritten from its own text, not from the frame's result.
            if (trailer && tag.TagPresentV1())
                RewriteTrailer(r, tag);
        } catch (const Error& e) {
            // Rewrites applied before the failure are still pending in the tag object, so the
            // caller must not save it.
            return NotWritten(file, e.number(), Shown(r.field) + ": " + e.what());
        }
    }
    return std::nullopt;
}

} // namespace kestrel::tool
