/*
 * Compares a plan with the file's tags and asks for a write only where the two differ. A first
 * reading sets four flags: trailer to change, ID3v2 tag to change, and either one to remove; with
 * none set, the file is reported as read. Otherwise EditFile gets the flags and a callback that
 * matches the plan again, on the tag object it is handed, and the differences found there feed the
 * list of changes.
 */
#include "ApplyFile.h"

#include "EditFile.h"
#include "GenreArgument.h"
#include "PlanMatch.h"
#include "ShownText.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

namespace {

using Section = ApplyPlan::Section;

// The plan's changes to the tag object, as read from the file.
PlanChanges Match(const ApplyPlan& plan, ID3Tag& tag, const TagRegions& regions, bool trailer, bool id3v2)
{
    PlanChanges changes;
    // Only a section that the first reading found different is matched again; the other adds
    // nothing to the changes.
    if (trailer)
        MatchTrailer(plan.v1, tag, regions.hasTrailer(), changes);
    if (id3v2)
        MatchID3v2(plan.v2, tag, changes);
    return changes;
}

} // namespace

FileOutcome ApplyFile(ID3Tag& tag, const ApplyPlan& plan, const WriteOptions& options)
{
    const std::string& file = plan.file;
    // A first reading tells which tags differ, so that a tag that matches
    // is not written at all: the library writes an ID3v2.2 tag back as 2.3.
    const TagRegions regions = TagRegions::Read(file);
    bool trailer = false;
    if (plan.v1Section == Section::Match) {
        const std::int32_t r = tag.GetID3v1Tag(file);
        if (r != 1 && r != 2 && r != kFileTooShort)
            return NotWritten(file, r);
        PlanChanges changes;
        MatchTrailer(plan.v1, tag, regions.hasTrailer(), changes);
        trailer = changes.any();
    }
    bool id3v2 = false;
    bool removeID3v2 = false;
    std::string notes;
    std::vector<std::string> noted; // the same, for a report in JSON
    if (plan.v2Section != Section::Keep) {
        if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
            return NotWritten(file, r);
        // Null for a tag the file does not have is no change, so it does not cause a write.
        removeID3v2 = plan.v2Section == Section::Remove && tag.TagPresentV2();
        if (plan.v2Section == Section::Match) {
            PlanChanges changes;
            MatchID3v2(plan.v2, tag, changes);
            id3v2 = changes.any();
            for (const std::string& note : changes.notes)
                notes += "kestrel: " + Shown(file) + ": " + note + "\n";
            noted = changes.notes;
        }
    }
    const bool removeTrailer = plan.v1Section == Section::Remove && regions.hasTrailer();
    if (!trailer && !id3v2 && !removeID3v2 && !removeTrailer) {
        FileOutcome unchanged{FileOutcome::Kind::Read, {}, notes};
        unchanged.notes = noted;
        return unchanged;
    }

    FileEdit edit;
    edit.trailer = trailer ? TrailerWrite::Everywhere : TrailerWrite::None;
    // A plan without a genre counts as kNoGenre here, the same as one that gives that value.
    edit.trailerWithoutGenre = trailer && plan.v1.genre.value_or(kNoGenre) == kNoGenre;
    edit.id3v2 = id3v2;
    edit.removeID3v2 = removeID3v2;
    edit.removeTrailer = removeTrailer;
    // Both callbacks share this by reference: apply fills it, and changes has nothing to list
    // until apply has run.
    PlanChanges changes;
    edit.apply = [&](ID3Tag& fresh, const TagRegions& now, std::vector<std::string>&) -> std::optional<FileOutcome> {
        changes = Match(plan, fresh, now, trailer, id3v2);
        // The file changed between the readings, to what the plan asks.
        if (!changes.any() && !removeID3v2 && !removeTrailer)
            return FileOutcome{};
        return std::nullopt;
    };
    edit.changes = [&] { return FieldChanges(changes.before, changes.after); };
    FileOutcome outcome = EditFile(tag, file, options, edit);
    // Only the first reading's notes are added; the second match collects its own in
    // changes.notes, which could repeat them.
    outcome.err = notes + outcome.err;
    outcome.notes.insert(outcome.notes.begin(), noted.begin(), noted.end());
    return outcome;
}

} // namespace kestrel::tool
