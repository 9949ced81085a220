#include "EditFile.h"

#include "ErrorText.h"
#include "FileTimes.h"
#include "ShownText.h"
#include "TagFields.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/SymbolicLinks.h>

#include <algorithm>
#include <string_view>

namespace kestrel::tool {

namespace {

// An unknown bit rate (11) or a length past the counters (6) still means
// that an audio frame was found; 13 is none.
bool HoldsMpegAudio(ID3Tag& tag, const std::string& file)
{
    const std::int32_t r = tag.GetMP3Info(file);
    return r == 0 || r == kDivisionByZero || r == kOverflow;
}

constexpr const char* kNoAudio = "no MPEG audio and no ID3 tag (--force writes anyway)";

// The library judges the content again on the file it locks for the write:
// the name may stand for another file by then. A trailer write answers with
// a number alone; where that is 70, the link it refused is named if it is
// still there.
FileOutcome WriteFailed(const std::string& file, std::int32_t r, const WriteOptions& options)
{
    if (r == kTypeMismatch && !options.force)
        return NotWritten(file, r, kNoAudio);
    if (r == kPermissionDenied) {
        try {
            CheckSymbolicLinks(file);
        } catch (const Error& e) {
            return NotWritten(file, r, e.what());
        }
    }
    return NotWritten(file, r);
}

} // namespace

std::string WithInPlaceHint(const Error& e, const WriteOptions& options)
{
    // The safe write's refusal of a folder that takes no new file.
    const bool noNewFile = std::string_view(e.what()).find("no new file can be made") != std::string_view::npos;
    if (e.number() != kPermissionDenied || !noNewFile || options.inPlace)
        return e.what();
    return std::string(e.what()) + "; --in-place rewrites such a file in place, without a recovery record";
}

FileOutcome EditFile(ID3Tag& tag, const std::string& file, const WriteOptions& options, const FileEdit& edit)
{
    const TagRegions before = TagRegions::Read(file);
    if (!before.hasID3v2() && !before.hasTrailer() && !options.force && !HoldsMpegAudio(tag, file))
        return NotWritten(file, kTypeMismatch, kNoAudio);
    tag.MP3FilesOnly(!options.force);
    tag.InPlaceWritesV2(options.inPlace);

    const bool trailer =
        edit.trailer == TrailerWrite::Everywhere || (edit.trailer == TrailerWrite::WhereThere && before.hasTrailer());
    if (trailer) {
        // Too short for a trailer: checked before anything is written, so
        // that the file stays as it was.
        if (const std::int32_t r = tag.GetID3v1Tag(file); r != 1 && r != 2)
            return NotWritten(file, r);
    }
    if (edit.id3v2 || edit.removeID3v2) {
        if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
            return NotWritten(file, r);
    }
    const bool removeID3v2 = edit.removeID3v2 && tag.TagPresentV2();
    // The update and the removal refuse such a tag: so does a dry run, with
    // the same words.
    if ((edit.id3v2 || removeID3v2) && tag.TruncatedV2())
        return NotWritten(file, kDeviceIOError, kTruncatedTag);
    const bool removeTrailer = edit.removeTrailer && before.hasTrailer();

    // A report in JSON gives the changes of the run as a dry run finds them.
    const bool report = options.reports();
    TagFields old;
    if (report && !edit.changes)
        old = ReadTagFields(tag, trailer, edit.id3v2, edit.described);
    const TagFields oldTrailer = trailer && before.hasTrailer() ? ReadTagFields(tag, true, false) : TagFields();
    std::vector<std::string> removed = edit.removedFrames;
    if (std::optional<FileOutcome> stop = edit.apply(tag, before, removed))
        return std::move(*stop);
    ChangeList changes;
    // The rendered path: the trailer's fields as pending, the ID3v2 tag's
    // once rendered.
    const bool rendered = report && edit.rendered && !edit.changes;
    TagFields trailerNow;
    std::optional<UpdatePreview> ratingsPreview;
    if (rendered) {
        if (trailer)
            trailerNow = ReadTagFields(tag, true, false);
        if (edit.id3v2 && !edit.described.ratings.empty()) {
            try {
                ratingsPreview = tag.PreviewUpdateV2(file);
            } catch (const Error& e) {
                return WriteFailed(file, e.number(), options);
            }
        }
    }
    const auto renderedChanges = [&] {
        TagFields now = trailerNow;
        if (edit.id3v2) {
            const TagFields id3v2 =
                ReadTagFields(tag, false, true, edit.described, ratingsPreview ? &*ratingsPreview : nullptr);
            now.insert(now.end(), id3v2.begin(), id3v2.end());
        }
        ChangeList found = FieldChanges(old, now);
        if (removeID3v2)
            found.push_back({"ID3v2 tag", std::to_string(before.id3v2.size()) + " bytes", std::nullopt});
        if (removeTrailer)
            found.push_back({"ID3v1 trailer", "128 bytes", std::nullopt});
        return found;
    };
    if (report && !rendered) {
        if (edit.changes) {
            changes = edit.changes();
        } else {
            // Pending ratings show in the update's rendering alone.
            std::optional<UpdatePreview> preview;
            if (edit.id3v2 && !edit.described.ratings.empty()) {
                try {
                    preview = tag.PreviewUpdateV2(file);
                } catch (const Error& e) {
                    return WriteFailed(file, e.number(), options);
                }
            }
            TagFields now = ReadTagFields(tag, trailer, edit.id3v2, edit.described, preview ? &*preview : nullptr);
            std::erase_if(now, [&](const auto& field) {
                return std::find(removed.begin(), removed.end(), field.first) != removed.end();
            });
            for (const auto& field : edit.addedFields)
                if (std::none_of(now.begin(), now.end(), [&](const auto& f) { return f.first == field.first; }))
                    now.push_back(field);
            changes = FieldChanges(old, now);
        }
        if (removeID3v2)
            changes.push_back({"ID3v2 tag", std::to_string(before.id3v2.size()) + " bytes", std::nullopt});
        if (removeTrailer)
            changes.push_back({"ID3v1 trailer", "128 bytes", std::nullopt});
    }
    if (options.dryRun) {
        if (rendered && edit.id3v2) {
            // The update's refusals first, with the run's words; then the
            // tag as the update renders it, in memory. The write's own
            // checks of the file are not judged here.
            try {
                tag.PreviewUpdateV2(file);
                tag.MP3FilesOnly(false);
                tag.UpdatedFileBytes(before.id3v2);
            } catch (const Error& e) {
                return WriteFailed(file, e.number(), options);
            }
        }
        if (rendered)
            changes = renderedChanges();
        if (changes.empty())
            return FileOutcome{};
        // The update's own rendering, nothing written: a tag that the run
        // would refuse (an ID3v2.2 frame without a later form, a tag too
        // large) is refused here too, with the run's words.
        if (edit.id3v2) {
            try {
                tag.PreviewUpdateV2(file);
            } catch (const Error& e) {
                return WriteFailed(file, e.number(), options);
            }
        }
        FileOutcome outcome{FileOutcome::Kind::Changed, Shown(file) + "\n" + ChangeLines(changes), {}};
        outcome.changes = std::move(changes);
        return outcome;
    }

    if (edit.id3v2) {
        try {
            if (const std::int32_t r = tag.UpdateID3v2Tag(file); r != 0)
                return WriteFailed(file, r, options);
        } catch (const Error& e) {
            return NotWritten(file, e.number(), WithInPlaceHint(e, options));
        }
    } else if (removeID3v2) {
        if (const std::int32_t r = tag.RemoveID3v2Tag(file); r != 0)
            return WriteFailed(file, r, options);
    }
    // The trailer's write goes to the file even when it gives the same
    // bytes: a trailer with the fields it has is left alone.
    if (trailer && (!before.hasTrailer() || ReadTagFields(tag, true, false) != oldTrailer)) {
        if (edit.trailerWithoutGenre)
            tag.ClearGenreV1();
        if (const std::int32_t r = tag.UpdateID3v1Tag(file); r != 0)
            return WriteFailed(file, r, options);
    } else if (removeTrailer) {
        if (const std::int32_t r = tag.RemoveID3v1Tag(file); r != 0)
            return WriteFailed(file, r, options);
    }
    if (rendered)
        changes = renderedChanges();
    const TagRegions after = TagRegions::Read(file);
    const bool changed = !after.SameBytes(before);
    // A write of the bytes that were there changed nothing, its times neither.
    if ((options.preserveTimes || !changed) && TimesMoved(before.status, after.status))
        KeepTimes(file, before.status);
    if (!changed)
        return FileOutcome{};
    FileOutcome outcome{FileOutcome::Kind::Changed, {}, {}};
    outcome.changes = std::move(changes);
    if (tag.LastWriteV2() == kMovedInFile) {
        outcome.out = Shown(file) + ": " + kMovedInFileNote + "\n";
        outcome.notes.push_back(kMovedInFileNote);
    }
    return outcome;
}

} // namespace kestrel::tool
