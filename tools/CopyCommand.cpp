/*
 * Copies the tags of one source file into a batch of others. Run takes the source off the front of
 * the file list and reads it once, so that an unreadable source ends the run before any
 * destination is touched. It then gives RunBatch an edit whose apply step reads the source again
 * for each destination and copies the trailer, the frames by identity key, and last the pictures,
 * comments and MusicMatch fields.
 */
#include "CopyCommand.h"

#include "Batch.h"
#include "EditFile.h"
#include "TagFields.h"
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

// The identity keys that copy gives: those of every frame either tag holds
// that Kestrel reads, but pictures and comments, which go by their
// collections, and the date frames of either version, which a conversion
// makes out of each other. A key the source lacks takes the destination's
// frames of it away.
std::vector<std::string> CopiedKeys(const ID3Tag& source, const ID3Tag& dest)
{
    // With TIT2 and TXXX:foo in the source and TXXX:bar in the destination, the list is the four
    // dates, TIT2, TXXX:foo and TXXX:bar; the last is there so that the destination loses it. A
    // key found in both tags, or twice in one, is listed once.
    std::vector<std::string> keys = {"TYER", "TDAT", "TIME", "TDRC"};
    for (const ID3Tag* tag : {&source, &dest}) {
        for (const auto& frame : *tag->FramesV2()) {
            const FrameKind kind = Catalogue::KindOf(frame->ID());
            if (!frame->Parsed() || kind == FrameKind::Picture || kind == FrameKind::Comment ||
                kind == FrameKind::Other)
                continue;
            const std::string key = Catalogue::IdentityKey(*frame);
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
    }
    return keys;
}

// The kinds that the library copies from their whole body, checking it
// as AddFrameV2 does.
bool AddedWhole(FrameKind kind)
{
    return kind == FrameKind::Private || kind == FrameKind::UniqueFileIdentifier || kind == FrameKind::Popularimeter;
}

// Which of the source's frames that go whole the library refuses to write
// as the source holds them (CopyFramesV2 gives error 5 for them).
std::string Unwritable(const ID3Tag& source)
{
    // Reports the first such frame only. Each is tried on a fresh empty tag, so the verdict
    // depends on that frame alone and neither the source nor a destination is changed.
    for (const auto& frame : *source.FramesV2()) {
        ID3Tag check;
        const FrameKind kind = Catalogue::KindOf(frame->ID());
        if (frame->Parsed() && AddedWhole(kind) &&
            check.AddFrameV2(Catalogue::LaterID(frame->ID()), frame->Body()) != 0)
            return ListedFrameField(*frame) + " cannot be written as the source holds it";
    }
    return {};
}

} // namespace

CopyCommand::CopyCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand(
        "copy",
        "Give files the tags of another: both kinds, pictures, comments, lyrics, user frames, PRIV, UFID, POPM");
    // A footer set here replaces the one inherited from the parent, which is therefore appended by
    // hand.
    app_->footer("Copied: the ID3v1 trailer, and of the ID3v2 tag the frames of the catalogue, pictures, comments, "
                 "MusicMatch fields, every TXXX, WXXX and USLT by description (and language), frames such as "
                 "TSOP by their own id, where the destination's ID3v2 version has them, and every PRIV and UFID "
                 "by owner, POPM by e-mail, CHAP and CTOC by element id, GRID by symbol and USER by language. What the "
                 "destination has of those and the source lacks is removed. "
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
    // Copied before the erase, which would leave a reference to the first path naming the next
    // file.
    const std::string source = batch_.paths.front();
    batch_.paths.erase(batch_.paths.begin());
    bool sourceTrailer = false;
    DescribedFields described;
    {
        ID3Tag tag;
        std::int32_t r = 0;
        try {
            // Without a trailer r starts as 1, so that the ID3v2 tag is read just as after a
            // trailer read that gives 1 or 2.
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
        for (const auto& frame : *tag.FramesV2()) {
            const FrameKind kind = Catalogue::KindOf(frame->ID());
            if (!frame->Parsed())
                continue;
            // User texts and links are told apart by description alone, lyrics by language and
            // description, so both are kept for those.
            if (kind == FrameKind::UserText)
                described.userTexts.push_back(frame->Description());
            else if (kind == FrameKind::UserLink)
                described.userLinks.push_back(frame->Description());
            else if (kind == FrameKind::Lyrics)
                described.lyrics.emplace_back(frame->Language(), frame->Description());
        }
    }

    FileEdit edit;
    edit.rendered = true;
    edit.trailer = sourceTrailer ? TrailerWrite::Everywhere : TrailerWrite::None;
    edit.id3v2 = true;
    edit.described = described;
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    batch_.writes = true;
    return RunBatch(batch_, [this, edit, source, sourceTrailer](ID3Tag& tag, const std::string& file) {
        // The captured edit is const in this lambda, so each file gets its own copy to hang apply
        // on. That lambda captures by reference, which holds because the copy is used up by
        // EditFile before this call returns.
        FileEdit copying = edit;
        copying.apply = [&](ID3Tag& dest, const TagRegions&, std::vector<std::string>&) -> std::optional<FileOutcome> {
            // Each worker reads the source itself: tag objects are not shared between threads.
            ID3Tag from;
            // The source may have changed since Run looked at it. A trailer that has vanished
            // fails the file here, before CopyTrailer could put empty fields over the
            // destination's.
            if (sourceTrailer && from.GetID3v1Tag(source) != 2)
                return Failed(source, kDeviceIOError, "the ID3v1 trailer is gone", "not copied from");
            if (const std::int32_t r = ReadID3v2Tag(from, source); r != 0)
                return Failed(source, r, {}, "not copied from");
            if (sourceTrailer)
                CopyTrailer(from, dest);
            try {
                // The keys are gathered while the destination still has its old frames, as those
                // tell what must go. Only kInvalidArgument sends Unwritable looking for the frame
                // to name; other errors go out with their number alone.
                if (const std::int32_t r = dest.CopyFramesV2(source, CopiedKeys(from, dest)); r != 0)
                    return Failed(source, r, r == kInvalidArgument ? Unwritable(from) : std::string(),
                                  "not copied from");
            } catch (const Error& e) {
                return Failed(source, e.number(), e.what(), "not copied from");
            }
            // CopiedKeys leaves pictures and comments out, so they are set here as whole
            // collections.
            dest.PicturesV2(from.PicturesV2());
            dest.CommentsV2(from.CommentsV2());
            dest.TempoV2(from.TempoV2());
            dest.MoodV2(from.MoodV2());
            dest.SituationV2(from.SituationV2());
            dest.PreferenceV2(from.PreferenceV2());
            return std::nullopt;
        };
        return EditFile(tag, file, write_, copying);
    });
}

} // namespace kestrel::tool
