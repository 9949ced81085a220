#include "CopyCommand.h"

#include "Batch.h"
#include "DescribedFrame.h"
#include "EditFile.h"
#include "OwnedFrame.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

namespace kestrel::tool {

namespace {

void CopyTrailer(ID3Tag& source, ID3Tag& dest)
{
    dest.TitleV1(source.TitleV1());
    dest.ArtistV1(source.ArtistV1());
    dest.AlbumV1(source.AlbumV1());
    dest.YearV1(source.YearV1());
    dest.CommentsV1(source.CommentsV1());
    dest.TrackV1(source.TrackV1());
    dest.GenreV1(source.GenreV1());
}

// An ID3v2.4 tag gives its recording time TDRC as the year, which may be a
// whole date; an ID3v2.3 tag holds four digits in TYER and the day in TDAT.
void CopyYear(ID3Tag& source, ID3Tag& dest, bool destV24)
{
    auto [year, day] = Catalogue::DateFrames({}, 3);
    year.text = source.GetFrameV2(std::string(year.id)).text();
    day.text = source.GetFrameV2(std::string(day.id)).text();
    auto frames = Catalogue::DateFrames(destV24 ? Catalogue::DateOf(year.text, day.text) : year.text, destV24 ? 4 : 3);
    // A day the source holds stays, beside a year that names one too.
    if (!destV24 && !day.text.empty())
        frames[1].text = day.text;
    for (const Catalogue::DateFrame& frame : frames)
        dest.SetFrameV2(std::string(frame.id), Value(frame.text));
}

// The frames that copy gives by catalogue name: TXXX, WXXX and USLT go by
// description, the year by CopyYear.
std::vector<std::string> CopiedByName()
{
    std::vector<std::string> names;
    for (const CatalogueRow& row : Catalogue::Rows())
        if (row.Number() != 0 && row.ReachedByName() && row.WholeValue() && row.KeyRule() == FrameKeyRule::ID &&
            !Catalogue::IsDateFrame(row.ID()))
            names.emplace_back(row.ID());
    return names;
}

// The source's frames told apart by description or reached by their own
// id that a tag of the destination's version holds: a 2.3 tag has no place
// for TDRL or TMOO, but iTunes writes sort orders such as TSOP there. What
// the destination has of those kinds beside them goes; `removed` takes
// their names for the dry run.
void CopyDescribedFrames(ID3Tag& source, ID3Tag& dest, std::uint8_t destVersion, std::vector<std::string>& removed)
{
    std::vector<DescribedFrame> copied = DescribedFrames(*source.FramesV2());
    std::erase_if(copied, [&](const DescribedFrame& frame) {
        const std::optional<CatalogueRow> row = Catalogue::Find(frame.id);
        return row && !row->InVersion(destVersion);
    });
    // Removed first: the removal of lyrics of one description in every
    // language must not take those that are copied.
    for (const DescribedFrame& frame : DescribedFrames(*dest.FramesV2())) {
        if (std::find(copied.begin(), copied.end(), frame) == copied.end()) {
            frame.WriteTo(dest, "");
            removed.push_back(frame.Label());
        }
    }
    for (const DescribedFrame& frame : copied)
        frame.WriteTo(dest, frame.ReadFrom(source));
}

// The source's PRIV, UFID and POPM frames in place of the destination's,
// unless the two tags hold the same ones already: then the frames stay where
// they are and a second copy writes nothing. A source frame that cannot be
// written as it stands fails the file before anything is written.
std::optional<FileOutcome> CopyOwnedFrames(ID3Tag& source, ID3Tag& dest, const std::string& sourceFile,
                                           std::vector<std::string>& removed)
{
    const std::vector<OwnedFrame> copied = OwnedFrames(*source.FramesV2());
    const std::vector<OwnedFrame> held = OwnedFrames(*dest.FramesV2());
    if (SameOwnedFrames(copied, held))
        return std::nullopt;
    for (const OwnedFrame& frame : held) {
        dest.RemoveFramesV2(frame.id, frame.owner);
        removed.push_back(frame.field);
    }
    for (const OwnedFrame& frame : copied) {
        if (const std::int32_t r = dest.AddFrameV2(frame.id, frame.body); r != 0)
            return Failed(sourceFile, r, frame.field + " cannot be written as the source holds it", "not copied from");
    }
    return std::nullopt;
}

void CopyID3v2(ID3Tag& source, ID3Tag& dest, bool destV24)
{
    for (const std::string& name : CopiedByName())
        dest.SetFrameV2(name, source.GetFrameV2(name));
    CopyYear(source, dest, destV24);
    dest.PicturesV2(source.PicturesV2());
    dest.CommentsV2(source.CommentsV2());
    dest.TempoV2(source.TempoV2());
    dest.MoodV2(source.MoodV2());
    dest.SituationV2(source.SituationV2());
    dest.PreferenceV2(source.PreferenceV2());
}

} // namespace

CopyCommand::CopyCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand(
        "copy",
        "Give files the tags of another: both kinds, pictures, comments, lyrics, user frames, PRIV, UFID, POPM");
    app_->footer("Copied: the ID3v1 trailer, and of the ID3v2 tag the frames of the catalogue, pictures, comments, "
                 "MusicMatch fields, every TXXX, WXXX and USLT by description (and language), frames such as "
                 "TSOP by their own id, where the destination's ID3v2 version has them, and every PRIV and UFID "
                 "by owner and POPM by e-mail. What the destination has of those and the source lacks is removed. "
                 "Frames kept as raw bytes (encrypted, unreadable) stay as the destination has them.\n\n" +
                 parent.get_footer());
    batch_.AddTo(*app_, "SRC DEST...",
                 "The MP3 file whose tags are copied, then the files (folders with -r) to copy into");
    write_.AddTo(*app_);
}

int CopyCommand::Run()
{
    if (batch_.paths.size() < 2)
        throw CLI::ValidationError("give the file to copy from and then the files to copy into");
    const std::string source = batch_.paths.front();
    batch_.paths.erase(batch_.paths.begin());
    bool sourceTrailer = false;
    DescribedFields described;
    TagFields added;
    {
        ID3Tag tag;
        std::int32_t r = 0;
        try {
            r = TagRegions::Read(source).hasTrailer() ? tag.GetID3v1Tag(source) : 1;
            if (r == 1 || r == 2)
                r = ReadID3v2Tag(tag, source);
        } catch (const Error& e) {
            std::fputs(Failed(source, e.number(), e.what(), "not copied from").err.c_str(), stderr);
            return kExitFileFailed;
        }
        if (r != 0 && r != 2) {
            std::fputs(Failed(source, r, {}, "not copied from").err.c_str(), stderr);
            return kExitFileFailed;
        }
        sourceTrailer = tag.TagPresentV1();
        for (const OwnedFrame& frame : OwnedFrames(*tag.FramesV2()))
            added.emplace_back(frame.field, ListedFrameText(frame.body));
        for (const DescribedFrame& frame : DescribedFrames(*tag.FramesV2())) {
            const FrameKind kind = Catalogue::KindOf(frame.id);
            if (kind == FrameKind::UserText)
                described.userTexts.push_back(frame.description);
            else if (kind == FrameKind::UserLink)
                described.userLinks.push_back(frame.description);
            else if (kind == FrameKind::Lyrics)
                described.lyrics.emplace_back(frame.language, frame.description);
        }
    }

    FileEdit edit;
    edit.trailer = sourceTrailer ? TrailerWrite::Everywhere : TrailerWrite::None;
    edit.id3v2 = true;
    edit.described = described;
    edit.addedFields = added;
    edit.apply = [source, sourceTrailer](ID3Tag& dest, const TagRegions& regions,
                                         std::vector<std::string>& removed) -> std::optional<FileOutcome> {
        // Each worker reads the source itself: tag objects are not shared between threads.
        ID3Tag from;
        if (sourceTrailer && from.GetID3v1Tag(source) != 2)
            return Failed(source, kDeviceIOError, "the ID3v1 trailer is gone", "not copied from");
        if (const std::int32_t r = ReadID3v2Tag(from, source); r != 0)
            return Failed(source, r, {}, "not copied from");
        if (sourceTrailer)
            CopyTrailer(from, dest);
        for (const std::string& name : CopiedByName()) {
            if (from.GetFrameV2(name).empty())
                removed.push_back(name);
        }
        const bool destV24 = regions.id3v2Version() == 4;
        CopyID3v2(from, dest, destV24);
        CopyDescribedFrames(from, dest, destV24 ? 4 : 3, removed);
        return CopyOwnedFrames(from, dest, source, removed);
    };
    batch_.dryRun = write_.dryRun;
    batch_.writes = true;
    return RunBatch(batch_,
                    [this, edit](ID3Tag& tag, const std::string& file) { return EditFile(tag, file, write_, edit); });
}

} // namespace kestrel::tool
