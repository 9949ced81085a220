#include "EditAndConvert.h"

#include "ShownText.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <optional>

namespace kestrel::tool {

namespace {

// "RVA2 EQU2" -> "RVA2, EQU2".
std::string Listed(std::string ids)
{
    for (std::size_t space = ids.find(' '); space != std::string::npos; space = ids.find(' ', space + 2))
        ids.replace(space, 1, ", ");
    return Shown(ids);
}

// What the update of the tag object would drop from the file's tag, found
// without writing; nothing when the library cannot tell.
std::optional<std::string> DroppedByUpdate(ID3Tag& tag, const std::string& file)
{
    try {
        return tag.DroppedByUpdateV2(file);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Every update of the worker's tag object after this file writes the
// tag's own version again.
struct VersionReset {
    ID3Tag& tag;
    ~VersionReset() { tag.UpdateVersionV2(0); }
};

} // namespace

FileOutcome EditAndConvert(ID3Tag& tag, const std::string& file, const WriteOptions& options, const FileEdit& edit,
                           int version, bool convertOnly)
{
    const VersionReset reset{tag};
    int before = 0;
    FileEdit converting = edit;
    converting.apply = [&](ID3Tag& t, const TagRegions& regions,
                           std::vector<std::string>& removed) -> std::optional<FileOutcome> {
        before = regions.id3v2Version();
        if (before == 0 && convertOnly)
            return FileOutcome{}; // no tag: nothing to convert
        t.UpdateVersionV2(version);
        return edit.apply ? edit.apply(t, regions, removed) : std::nullopt;
    };
    // A conversion alone adds no tag, so a file without one is left alone
    // rather than refused as no song.
    WriteOptions writing = options;
    writing.force = writing.force || convertOnly;
    FileOutcome outcome = EditFile(tag, file, writing, converting);
    if (outcome.kind == FileOutcome::Kind::Failed || before == 0 || before == version)
        return outcome;

    const std::string target = "ID3v2." + std::to_string(version);
    const FieldChange conversion{"ID3v2 version", "ID3v2." + std::to_string(before), target};
    if (!options.dryRun) {
        if (outcome.kind == FileOutcome::Kind::Changed && tag.TagVersionV2() == version) {
            const std::string dropped = tag.DroppedFramesV2();
            outcome.out += Shown(file) + ": converted to " + target +
                           (dropped.empty() ? "" : ", dropped " + Listed(dropped)) + "\n";
            outcome.changes.push_back(conversion);
            if (!dropped.empty())
                outcome.notes.push_back("dropped " + dropped);
        }
        return outcome;
    }
    std::string line = "  ID3v2 version: ID3v2." + std::to_string(before) + " -> " + target;
    std::string note;
    // A rendered dry run left the object standing for the converted tag.
    const std::optional<std::string> dropped =
        edit.rendered && tag.TagVersionV2() == version ? tag.DroppedFramesV2() : DroppedByUpdate(tag, file);
    if (dropped)
        note = dropped->empty() ? "" : "drops " + Listed(*dropped);
    else
        note = "what it drops is known after the write";
    line += note.empty() ? "" : " (" + note + ")";
    if (outcome.kind != FileOutcome::Kind::Changed)
        outcome = FileOutcome{FileOutcome::Kind::Changed, Shown(file) + "\n", {}};
    outcome.out += line + "\n";
    outcome.changes.push_back(conversion);
    if (!note.empty())
        outcome.notes.push_back(note);
    return outcome;
}

} // namespace kestrel::tool
