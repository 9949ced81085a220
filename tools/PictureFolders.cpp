// picture add --from-folder and picture extract --to-folder: the covers of
// album folders, beside the songs.
#include "PictureCommand.h"

#include "Batch.h"
#include "CoverFiles.h"
#include "PictureFileName.h"
#include "PictureTypes.h"
#include "ShownText.h"
#include "TagReads.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrel::tool {

namespace {

// Extraction looks for pictures of this type number only. Adding takes its type from --type
// instead.
constexpr std::uint8_t kFrontCover = 3;

// "a/song.mp3" gives "a" and a bare "song.mp3" gives ".", so the result can be put before "/" as
// it is. Both commands use it as a map key and compare it as text: "a" and "./a" would be two
// folders.
std::string FolderOf(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Splits the list at its commas and checks each part before it is kept. The result has at least
// one name, because an empty list is itself an empty name and throws.
std::vector<std::string> CoverNames(const std::string& list)
{
    std::vector<std::string> names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // For the last name comma is npos, and the count npos - start is cut by substr to what is
        // left. In "cover.jpg,front.png" the comma is at 9, so the second round starts at 10 and
        // takes "front.png".
        const std::string name = list.substr(start, comma - start);
        // Each name must be a plain file name in the song's own folder, so a path, "." and ".."
        // are refused. The empty name catches "a.jpg,,b.jpg" and a comma at the end.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            throw CLI::ValidationError("--names",
                                       "expected names of files, comma-separated, got '" + Shown(list) + "'");
        names.push_back(name);
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

// The cover of one folder, read and decoded once for all its songs: a
// collection that holds it alone, whose copy (the bytes, not decoded
// again) is what a song without pictures gets.
struct FolderCoverState {
    // A once_flag can be neither copied nor moved, so the state has to be built in place in its
    // map and stay there.
    std::once_flag once;
    CoverFile cover;
    // A tag of no song, there only to provide the picture collection that the cover is added to.
    ID3Tag holder;
    std::shared_ptr<PicturesV2> alone;
    // The jobs test this after the load: 0 means go on, anything else is reported with message for
    // each song of the folder.
    std::int32_t error = 0;
    std::string message;
};

// Keeps an Error in the state instead of letting it out. An exception that left call_once would
// leave the flag unset, and the next song of the folder would load the cover again. alone is set
// last, so it stays null when reading or decoding failed.
void LoadCover(FolderCoverState& state, const std::string& folder, const std::vector<std::string>& names,
               const std::string& description, std::uint8_t type)
{
    try {
        state.cover = ReadFolderCover(folder, names);
        state.holder.PicturesV2()->AddBytes(state.cover.bytes, "", description, type);
        state.alone = state.holder.PicturesV2();
    } catch (const Error& e) {
        state.error = e.number();
        state.message =
            e.number() == kInvalidArgument ? state.cover.name + ": not an image that can be decoded" : e.what();
    }
}

} // namespace

// Checks the options before the batch starts, so that a wrong type or name stops the command
// before a song is touched. The outer function then sets up one state a folder, and the job it
// returns handles one song at a time.
int PictureCommand::AddFromFolders()
{
    const std::optional<std::uint8_t> type = PictureTypeFrom(type_);
    if (!type)
        throw CLI::ValidationError("--type", "no picture type " + type_ + "; see 'kestrel picture types'");
    const std::vector<std::string> names = CoverNames(coverNames_.empty() ? kCoverNames : coverNames_);
    addBatch_.dryRun = addWrite_.dryRun;
    addBatch_.writes = true;
    const std::uint8_t pictureType = *type;
    return RunBatch(addBatch_, [this, names, pictureType](const std::vector<SongFile>& files) -> PositionedFileJob {
        auto covers = std::make_shared<std::map<std::string, FolderCoverState>>();
        // Makes the entry of every folder before the first job runs. The jobs then only look up
        // with at(), which needs no lock as long as nothing is inserted.
        for (const SongFile& song : files)
            (*covers)[FolderOf(song.path)];
        // The job holds the map through a shared_ptr, since the function that made it has returned
        // by the time the job runs.
        return [this, names, pictureType, covers](ID3Tag& tag, const std::string& file, std::size_t) {
            const std::string folder = FolderOf(file);
            FolderCoverState& state = covers->at(folder);
            // The first song of a folder to get here loads the cover. Others of that folder wait
            // until it is done, so they may read the state without a lock; songs of other folders
            // are not held up.
            std::call_once(state.once, [&] { LoadCover(state, folder, names, description_, pictureType); });
            if (state.error != 0)
                return Failed(file, state.error, state.message, "not changed");
            return EditID3v2(tag, file, addWrite_, [&](ID3Tag& t) -> std::optional<FileOutcome> {
                const std::shared_ptr<PicturesV2> pictures = t.PicturesV2();
                // Looks at the pictures before any is changed, so a song that is kept or fails
                // loses nothing. With --replace, a picture of the wanted type is passed over here,
                // but a later one with the cover's description and another type still fails the
                // song.
                for (std::int32_t position = 1; position <= pictures->Count(); ++position) {
                    const std::shared_ptr<PictureV2> picture = pictures->Item(Value(position));
                    if (picture->PictureType() == pictureType && !replace_)
                        return FileOutcome{FileOutcome::Kind::Read,
                                           Shown(file) + ": picture " + std::to_string(position) + " is a " +
                                               PictureTypeName(pictureType) + ", kept (--replace puts " +
                                               Shown(state.cover.name) + " in its place)\n",
                                           {}};
                    // ID3 allows one picture a description: one of another
                    // type is not dropped for the cover.
                    if (picture->PictureType() != pictureType && picture->Description() == description_)
                        return Failed(file, 0,
                                      "picture " + std::to_string(position) + ", a " +
                                          PictureTypeName(picture->PictureType()) + ", has the description " +
                                          Quoted(description_) + ": give the cover another with -d",
                                      "not changed");
                }
                // Counts down because a removal moves the later pictures up: of two matches at 1
                // and 2, 2 goes first and 1 keeps its position. Without --replace there is nothing
                // to remove, as the loop above has returned for a picture of this type.
                for (std::int32_t position = pictures->Count(); position >= 1; --position)
                    if (pictures->Item(Value(position))->PictureType() == pictureType)
                        pictures->Remove(Value(position));
                // True for a song that had no pictures and for one whose pictures were all
                // replaced. Other songs keep their remaining pictures and get the cover added to
                // them.
                if (pictures->Count() == 0)
                    t.PicturesV2(state.alone);
                else
                    pictures->AddBytes(state.cover.bytes, "", description_, pictureType);
                return std::nullopt;
            });
        };
    });
}

// One job does the work of a whole folder. It goes through the folder's songs in batch order and
// takes the first front cover that has data.
int PictureCommand::ExtractToFolders()
{
    if (extractSelection_.all)
        throw CLI::ValidationError("--to-folder writes one front cover a folder: give no --all");
    return RunBatch(extractBatch_, [this](const std::vector<SongFile>& files) -> PositionedFileJob {
        // The songs of each folder in the batch's order: the first does the
        // folder's work, so that which song gives the cover does not depend
        // on the workers.
        auto folders = std::make_shared<std::map<std::string, std::vector<std::size_t>>>();
        // The job opens songs other than its own by their index, so it needs the paths of the
        // whole batch, errors included, to keep the numbering.
        auto paths = std::make_shared<std::vector<std::string>>();
        for (std::size_t i = 0; i < files.size(); ++i) {
            paths->push_back(files[i].path);
            // A song with an error is not listed, so it can't become the one that does the
            // folder's work.
            if (files[i].error == 0)
                (*folders)[FolderOf(files[i].path)].push_back(i);
        }
        return [this, folders, paths](ID3Tag& tag, const std::string& file, std::size_t position) {
            const std::string folder = FolderOf(file);
            const std::vector<std::size_t>& songs = folders->at(folder);
            // With songs 0 and 1 in "a" and 2 in "b", jobs 0 and 2 go on and job 1 returns an
            // empty outcome.
            if (songs.front() != position)
                return FileOutcome{};
            for (const std::size_t song : songs) {
                // The job's own tag object serves its own file only. Each other song gets a new
                // one, so no pictures of the song before are left in it.
                ID3Tag other;
                ID3Tag& t = song == position ? tag : other;
                const std::string& name = (*paths)[song];
                // A song whose tag can't be read is passed over, and the next one may still give
                // the cover.
                if (ReadID3v2Tag(t, name) != 0)
                    continue;
                const std::shared_ptr<PicturesV2> pictures = t.PicturesV2();
                for (std::int32_t i = 1; i <= pictures->Count(); ++i) {
                    const std::shared_ptr<PictureV2> picture = pictures->Item(Value(i));
                    if (picture->PictureType() != kFrontCover || picture->Bytes().empty())
                        continue;
                    const std::string cover = "cover." + PictureExtension(picture->MIMEType());
                    const std::string target = folder + "/" + cover;
                    std::string message;
                    // The dry run makes the same call without the bytes, so both results go
                    // through the same handling below.
                    const std::int32_t r = extractDryRun_
                                               ? CheckFolderCover(folder, cover, overwrite_, message)
                                               : WriteFolderCover(folder, cover, picture->Bytes(), overwrite_, message);
                    // 1 is told as a message and not as a failure. Whatever the result, the first
                    // usable picture ends the search, even when writing it failed.
                    if (r == 1)
                        return FileOutcome{FileOutcome::Kind::Read, Shown(message) + "\n", {}};
                    if (r != 0)
                        return NotWritten(target, r, message);
                    FileOutcome outcome;
                    if (extractDryRun_)
                        outcome.out = Shown(name) + ": picture " + std::to_string(i) + " -> " + Shown(target) + "\n";
                    return outcome;
                }
            }
            // No song of the folder had a front cover with data, which is no error.
            return FileOutcome{};
        };
    });
}

} // namespace kestrel::tool
