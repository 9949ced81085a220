#pragma once

#include "Batch.h"
#include "TagFields.h"
#include "WriteOptions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
class Error;
class ID3Tag;
} // namespace kestrel

namespace kestrel::tool {

struct TagRegions;

// Where an edit writes the ID3v1 trailer.
enum class TrailerWrite {
    None,       // the trailer is not touched
    WhereThere, // a trailer that the file has is updated, none is added
    Everywhere, // every file gets one
};

// One edit of a file's tags, the same for every file of a batch.
struct FileEdit {
    TrailerWrite trailer = TrailerWrite::None;
    bool id3v2 = false;
    // A trailer written gets genre 255 (no genre) also where it had one: a
    // GenreV1 of 255 alone keeps the genre there.
    bool trailerWithoutGenre = false;
    // Tags that the edit takes off the file where it has them, as `kestrel
    // remove` does; the ID3v2 tag is still read first, so that a file that
    // cannot be read is left whole.
    bool removeID3v2 = false;
    bool removeTrailer = false;
    // Frames that the edit removes: the tag object gives their old values
    // until the write, so a dry run leaves them out of what it compares.
    std::vector<std::string> removedFrames;
    // Frames by description that the edit sets, for a dry run to compare.
    DescribedFields described;
    // Fields of frames that the edit adds whole, which the tag object lists
    // only once they are written: a dry run shows those whose names are not
    // left in the tag (`removed` took them).
    TagFields addedFields;
    // Gives the changes to the tag object, read from the file, as pending
    // changes; `removed` takes the names of frames removed from this file
    // beside removedFrames. An outcome stops with it (a failure, or nothing
    // to do), the file untouched.
    std::function<std::optional<FileOutcome>(ID3Tag& tag, const TagRegions& regions, std::vector<std::string>& removed)>
        apply;
    // For an edit that tells its changes better than the named fields of
    // the tag object do (frames by description): the changes of a dry run
    // and of a report in JSON, asked after apply.
    std::function<ChangeList()> changes;
    // The ID3v2 fields after the edit are read from the tag as the library
    // renders it (in memory for a dry run, as written for a run) rather
    // than from the pending changes: the dry run and the run cannot differ.
    bool rendered = false;
};

// What LastWriteV2 gives for a file rewritten in place (--in-place), and
// what the output says of it.
inline constexpr const char* kMovedInFile = "rewritten in place";
inline constexpr const char* kMovedInFileNote = "rewritten in place, without a recovery record (--in-place)";

// The message of a failed write; where the folder took no new file, it
// names --in-place.
std::string WithInPlaceHint(const Error& e, const WriteOptions& options);

// Reads the tags that the edit touches, applies it and writes them back,
// the ID3v2 tag first (the one that a damaged file can refuse, and then the
// trailer is not touched either). The outcome is Changed only when the
// file's bytes did change. A file with neither tag nor MPEG audio frame is
// refused unless forced: tags written there would not make it a song. A
// dry run reports the fields that would change and writes nothing; with
// options.json a run that changed the file gives the same changes in the
// outcome (FileOutcome::changes), for the report.
FileOutcome EditFile(ID3Tag& tag, const std::string& file, const WriteOptions& options, const FileEdit& edit);

} // namespace kestrel::tool
