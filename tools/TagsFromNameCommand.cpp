/*
 * Turns the fields read out of each file's name into a plan of tag edits and has EditFile carry it
 * out. Run builds the pattern reader once, then RunBatch calls the lambda for a file: it reads the
 * name, makes the plan through PlanOf, and hands EditFile a callback that applies the ID3v2 half
 * before the trailer half. A file that fails on the way returns its own outcome before EditFile is
 * reached.
 */
#include "TagsFromNameCommand.h"

#include "Batch.h"
#include "EditFile.h"
#include "GenreArgument.h"
#include "NameFields.h"
#include "NamePattern.h"
#include "NameReading.h"
#include "SetPlan.h"
#include "ShownText.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <map>

namespace kestrel::tool {

namespace {

// What set would do with these fields: the ID3v2 frames, the trailer's
// fields, a year's date frames.
SetPlan PlanOf(const std::map<std::string, std::string>& fields)
{
    // Both halves are always filled in, even when no field suits the trailer, so Run can
    // dereference plan.v1 and plan.v2 unchecked.
    SetPlan plan;
    SetPlan::V1 v1;
    SetPlan::V2 v2;
    for (const auto& [field, value] : fields) {
        if (field == "year") {
            v2.date = SetPlan::Date{value, value, ""};
            v1.year = value;
        } else if (field == "genre") {
            const Genre genre = ParseGenre(value);
            v1.genre = genre.byte;
            v2.frames.emplace_back("TCON", Value(genre.text));
        } else {
            v2.frames.emplace_back(NameFieldFrame(field), Value(value));
        }
        // These tests stand apart from the chain above, so a field goes to its frame and to the
        // trailer as well. A track of "007" is stored there as 7, while "256" or "0012" goes into
        // the frame alone; the length test also keeps std::stoul from overflowing.
        if (field == "title")
            v1.title = value;
        if (field == "artist")
            v1.artist = value;
        if (field == "album")
            v1.album = value;
        // The trailer holds a track number up to 255.
        if (field == "track" && value.size() <= 3 && std::stoul(value) <= 255)
            v1.track = static_cast<std::uint8_t>(std::stoul(value));
    }
    plan.v1 = v1;
    plan.v2 = v2;
    return plan;
}

} // namespace

TagsFromNameCommand::TagsFromNameCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("tags-from-name", "Set tag fields from the names of the files, by a pattern");
    batch_.AddTo(*app_);
    app_->add_option("-p,--pattern", pattern_,
                     "How the names are made, with the fields of rename, e.g. '%track% - %title%' or "
                     "'%artist%/%album%/%track% %title%' (each / a folder of the file's path; the extension "
                     "is left out). track, disc and year are digits, the others any text; %disc:?% may be "
                     "absent together with the text after it up to the next field. The fields go into the ID3v2 "
                     "tag and into the trailer where there is one; a file whose name does not match is not "
                     "changed, and reported")
        ->required();
    write_.AddTo(*app_);
}

int TagsFromNameCommand::Run()
{
    const NamePattern pattern(pattern_);
    const NameReading reading(pattern, "--pattern");
    batch_.dryRun = write_.dryRun;
    batch_.writes = true;
    return RunBatch(batch_, [this, &reading](ID3Tag& tag, const std::string& file) {
        std::optional<std::map<std::string, std::string>> fields;
        try {
            fields = reading.Fields(file);
        } catch (const Error& e) {
            return Failed(file, e.number(), e.what(), "not changed");
        }
        // No value means that the name does not match; an empty map is a match that gives no
        // field, and ends with a default outcome and no edit.
        if (!fields)
            return Failed(file, 0, "the name does not match '" + Shown(pattern_) + "'", "not changed");
        if (fields->empty())
            return FileOutcome{};
        SetPlan plan;
        try {
            plan = PlanOf(*fields);
        } catch (const CLI::ValidationError& e) {
            return Failed(file, kInvalidArgument, e.what(), "not changed");
        }
        FileEdit edit;
        edit.trailer = TrailerWrite::WhereThere;
        edit.id3v2 = true;
        edit.trailerWithoutGenre = plan.v1->genre == kNoGenre;
        // The callback holds plan by reference, so it must run before this lambda returns, as it
        // does inside EditFile. A file without an ID3v2 header has version 0 and so takes the path
        // of the tags that are not ID3v2.4.
        edit.apply = [&plan](ID3Tag& t, const TagRegions& regions, std::vector<std::string>&) {
            SetPlan::Apply(*plan.v2, t, regions.id3v2Version() == 4);
            SetPlan::Apply(*plan.v1, t);
            return std::optional<FileOutcome>();
        };
        return EditFile(tag, file, write_, edit);
    });
}

} // namespace kestrel::tool
