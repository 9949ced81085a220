/*
 * Runs the picture subcommands: the constructor binds the command line to members, and Run, called
 * after the parse, hands over to the one that was given. Each checks its arguments as a whole
 * first, so that a wrong call stops before any song is handled, and then passes the songs to a
 * batch with a function for one file. Adding decodes the image once and shares the result among
 * the files. Extracting works out and claims all the names of a file before it writes the first
 * picture, so that two pictures cannot silently end up under one name.
 */
#include "PictureCommand.h"

#include "Batch.h"
#include "CoverFiles.h"
#include "NameClaims.h"
#include "NameFields.h"
#include "NamePattern.h"
#include "OutputFile.h"
#include "PictureFileName.h"
#include "PictureTypes.h"
#include "RegularFile.h"
#include "RemoveItems.h"
#include "ShownText.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace kestrel::tool {

namespace {

// The collection takes a missing or unreadable file as a picture without
// data, so the image is checked once before the batch, to tell the user why.
std::int32_t CheckImageFile(const std::string& image, std::string& message)
{
    // Opening the file is the whole test here; whether its bytes are an image shows only when Add
    // decodes them.
    try {
        const RegularFile file(image);
        return 0;
    } catch (const Error& e) {
        message = e.what();
        return e.number();
    }
}

// The extension comes with its dot, "Cover.JPG" giving ".jpg", and is empty for a name without
// one. The characters go through unsigned char because tolower is undefined for negative values.
std::string LowerExtension(const std::string& name)
{
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// An image by its name, or by the first bytes of JPEG, PNG or GIF.
bool LooksLikeImage(const std::string& name)
{
    // A known extension settles it without opening the file, so even a name that is not there
    // counts as an image. Only other names are opened and their first bytes read.
    static const std::vector<std::string> extensions = {".jpg", ".jpeg", ".png", ".gif",
                                                        ".bmp", ".webp", ".tif", ".tiff"};
    if (std::find(extensions.begin(), extensions.end(), LowerExtension(name)) != extensions.end())
        return true;
    try {
        const RegularFile file(name);
        std::array<unsigned char, 4> head{};
        // A file of fewer than four bytes is no image, and the comparisons below never see a
        // partly filled head.
        if (file.ReadAt(0, head.data(), head.size()) != head.size())
            return false;
        return (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) ||
               (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') ||
               (head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8');
    } catch (const Error&) {
        return false;
    }
}

// A regular file named as a song.
bool LooksLikeSong(const std::string& name)
{
    if (LowerExtension(name) != ".mp3")
        return false;
    try {
        const RegularFile file(name);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// A name that ends in a slash is a folder even if nothing is there yet; Extract reports a missing
// one later. The error code keeps is_directory from throwing, and a failure then counts as no
// folder.
bool IsFolder(const std::string& name)
{
    std::error_code ec;
    return name.ends_with('/') || std::filesystem::is_directory(name, ec);
}

// -o with fields: the folder before the first field as it is given, the
// rest a name pattern with the fields of rename and those of a picture.
struct OutputPattern {
    // Ends with its slash, so a made name can be appended directly; empty when no slash comes
    // before the first field.
    std::string folder;
    NamePattern pattern;
};

// Extract looks a field up here to choose between PictureField and NameFieldOf. A name added here
// needs its own branch in PictureField, or it gives the extension.
const std::vector<std::string> kPictureFields = {"type", "position", "description", "ext"};

// Nothing for an output without a %, which is then a plain name. "covers/art-%type%.%ext%" splits
// at the last slash before the first field into the folder "covers/" and the pattern
// "art-%type%.%ext%". Only the pattern part is parsed, and its errors are thrown from here under
// --output.
std::optional<OutputPattern> OutputPatternOf(const std::string& output)
{
    const std::size_t field = output.find('%');
    if (field == std::string::npos)
        return std::nullopt;
    const std::size_t slash = output.rfind('/', field);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return OutputPattern{output.substr(0, start), NamePattern(output.substr(start), kPictureFields, "--output")};
}

std::string PictureField(const PictureV2& picture, int position, const std::string& field)
{
    if (field == "type")
        return PictureTypeName(picture.PictureType());
    if (field == "position")
        return std::to_string(position);
    if (field == "description")
        return picture.Description();
    return PictureExtension(picture.MIMEType());
}

} // namespace

// The options write straight into members when the command line is parsed, so those members hold
// the user's values only after that. Exactly one subcommand is required, which Run relies on.
PictureCommand::PictureCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("picture", "Add, extract or remove the attached pictures of files");
    app_->require_subcommand(1);

    add_ = app_->add_subcommand("add", "Attach an image file (JPEG, PNG, GIF, BMP ...) to every file");
    addBatch_.AddTo(*add_, "FILE... IMAGE", "MP3 files, or folders with -r, then the image file");
    add_->add_option("-d,--description", description_,
                     "Description of the picture; a picture with the same description is replaced");
    add_->add_option("--type", type_,
                     "Picture type, by number or name (default front-cover); see 'kestrel "
                     "picture types'");
    CLI::Option* fromFolder =
        add_->add_flag("--from-folder", fromFolder_,
                       "Attach to each file the cover of its own folder, the first found of --names (letter case "
                       "ignored), and give no image: read only as a regular file of at most " +
                           std::to_string(kMaxCoverFileBytes / (1024 * 1024)) +
                           " MiB, through a symbolic link only where it is the caller's or root's or nobody else can "
                           "write its folder. A file that has a picture of that type keeps it (reported) unless "
                           "--replace; one without a cover in its folder is reported and left");
    add_->add_option("--names", coverNames_,
                     std::string("The names that --from-folder looks for, comma-separated, the first found taken; * "
                                 "stands for any text (default ") +
                         kCoverNames + ")")
        ->needs(fromFolder);
    add_->add_flag("--replace", replace_, "With --from-folder: the picture of that type that a file has is replaced")
        ->needs(fromFolder);
    addWrite_.AddTo(*add_);

    types_ = app_->add_subcommand("types", "List the picture types, by number and name");

    extract_ = app_->add_subcommand("extract", "Write the data of pictures into image files");
    extractBatch_.AddTo(*extract_, "FILE... [N]",
                        "MP3 files, or folders with -r, then the picture's position (default 1)");
    extractSelection_.AddTo(*extract_, "picture");
    extract_->add_option(
        "-o,--output", output_,
        "Image file to write, - for standard output; a folder (DIR/) for many files or --all, where each "
        "picture is named after its file, position and description; or a pattern of names with the "
        "fields of rename and type, position, description, ext, e.g. "
        "'covers/%artist%/%album%/%type%.%ext%'. Missing folders are made (required unless "
        "--to-folder)");
    extract_
        ->add_flag("--to-folder", toFolder_,
                   "Write the front cover of each folder's songs (the first song of the folder that has one) as "
                   "cover.jpg beside them (cover.png for a PNG ...), once per folder; one that is there is kept "
                   "unless --force replaces it (a new file takes its name: nothing is written through a link or "
                   "into another name of the old file)")
        ->excludes("--output");
    extract_->add_flag("--force", overwrite_, "Write over image files that are there");
    extract_->add_flag("-n,--dry-run", extractDryRun_,
                       "Tell which image files would be written, refusals included; write nothing");

    remove_ = app_->add_subcommand("remove", "Remove one picture or all of them from every file");
    removeBatch_.AddTo(*remove_, "FILE... N", "MP3 files, or folders with -r, then the picture's position");
    removeSelection_.AddTo(*remove_, "picture");
    removeWrite_.AddTo(*remove_);
}

// The types list needs no files and is answered first. With one subcommand required, what is left
// after the other tests is remove.
int PictureCommand::Run()
{
    if (types_->parsed()) {
        std::fputs(PictureTypeList().c_str(), stdout);
        return 0;
    }
    if (add_->parsed())
        return Add();
    if (extract_->parsed())
        return Extract();
    return Remove();
}

// With --from-folder no image may be given; otherwise the last path is the image and all those
// before it are songs. Mistakes in the arguments throw, while an image that cannot be opened or
// decoded is reported and ends with kExitFileFailed.
int PictureCommand::Add()
{
    if (fromFolder_) {
        if (!addBatch_.paths.empty() && LooksLikeImage(addBatch_.paths.back()))
            throw CLI::ValidationError("--from-folder takes each file's cover from its folder: give no image, or "
                                       "drop --from-folder");
        return AddFromFolders();
    }
    if (addBatch_.paths.size() < 2)
        throw CLI::ValidationError("give the MP3 files and then the image file");
    const std::optional<std::uint8_t> type = PictureTypeFrom(type_);
    if (!type)
        throw CLI::ValidationError("--type", "no picture type " + type_ + "; see 'kestrel picture types'");
    const std::string image = addBatch_.paths.back();
    // The order of eyeD3 and others, the image first.
    if (LooksLikeSong(image) || LooksLikeImage(addBatch_.paths.front()))
        throw CLI::ValidationError("the MP3 files come first and the image last: kestrel picture add FILE... IMAGE, "
                                   "e.g. kestrel picture add song.mp3 cover.jpg");
    // The image leaves the list here, as the batch would otherwise take it for one more song.
    addBatch_.paths.pop_back();
    std::string message;
    if (const std::int32_t r = CheckImageFile(image, message); r != 0) {
        std::fputs(Failed(image, r, message, "not attached").err.c_str(), stderr);
        return kExitFileFailed;
    }
    // Decoded once: a collection that holds the picture alone, whose copy
    // (the bytes, not decoded again) is what a file without pictures gets.
    ID3Tag holder;
    // The entry that Add returns has no picture when the data could not be decoded. Found out
    // here, it is said once and no song is touched.
    if (!holder.PicturesV2()->Add(image, description_, *type)->Picture()) {
        std::fputs(Failed(image, kInvalidArgument, "not an image that can be decoded", "not attached").err.c_str(),
                   stderr);
        return kExitFileFailed;
    }
    const std::shared_ptr<PicturesV2> alone = holder.PicturesV2();
    // The user gives these two with the write options of the subcommand, but the batch reads its
    // own copy, so they must be set before RunBatch.
    addBatch_.dryRun = addWrite_.dryRun;
    addBatch_.json = addWrite_.json;
    addBatch_.writes = true;
    return RunBatch(addBatch_, [this, image, alone, type](ID3Tag& tag, const std::string& file) {
        return EditID3v2(tag, file, addWrite_, [&](ID3Tag& t) -> std::optional<FileOutcome> {
            // One picture a description, as ID3 asks: the new one takes the
            // place of the old.
            const std::shared_ptr<PicturesV2> pictures = t.PicturesV2();
            // Goes downward so that a removal does not shift a picture still to be looked at. If 1
            // and 2 both match, going upward would remove 1, move 2 into its place and step past
            // it.
            for (std::int32_t position = pictures->Count(); position >= 1; --position)
                if (pictures->Item(Value(position))->Description() == description_)
                    pictures->Remove(Value(position));
            // Counted after the removals, so a tag whose only picture had this description takes
            // the shared copy too.
            if (pictures->Count() == 0)
                t.PicturesV2(alone);
            else
                pictures->Add(image, description_, *type);
            return std::nullopt;
        });
    });
}

// The output is one of four things: standard output, a single file, a folder whose file names are
// made from song and picture, or a pattern. Which one is settled before the batch, together with
// the combinations that are refused.
int PictureCommand::Extract()
{
    if (toFolder_)
        return ExtractToFolders();
    if (output_.empty())
        throw CLI::RequiredError("--output");
    // 0 stands for no position given; it does not clash with --all, and without --all it becomes
    // picture 1 below.
    const int position = TrailingPosition(extractBatch_.paths);
    if (position != 0 && extractSelection_.all)
        throw CLI::ValidationError("give a position N or --all, not both");
    // A recursive run counts as many even with one path, since the number of songs in a folder is
    // not known here.
    const bool many = extractSelection_.all || extractBatch_.paths.size() > 1 || extractBatch_.recursive;
    // Shared, because the function for each file holds it too; the optional inside is empty when
    // the output has no fields.
    const auto pattern = std::make_shared<const std::optional<OutputPattern>>(OutputPatternOf(output_));
    const bool intoFolder = !*pattern && (many || IsFolder(output_));
    if (output_ == "-" && many)
        throw CLI::ValidationError("--output", "- takes one picture of one file; give a folder (DIR/)");
    if (many && !*pattern && !IsFolder(output_))
        throw CLI::ValidationError("--output",
                                   "many pictures go into a folder: give DIR/, or a pattern of names with fields");
    // The folder that -o names must be there: said once, not for every
    // picture. Those that a pattern's fields name are made.
    const std::string folder = intoFolder ? output_
                               : *pattern ? (*pattern)->folder
                                          : std::filesystem::path(output_).parent_path().string();
    // An empty folder means the current one and needs no check.
    if (output_ != "-" && !folder.empty()) {
        struct stat st {};
        const bool there = ::stat(folder.c_str(), &st) == 0;
        if (!there || !S_ISDIR(st.st_mode)) {
            // When stat succeeded, errno says nothing about this name, so a path that is there but
            // no folder gets ENOTDIR.
            const int err = there ? ENOTDIR : errno;
            std::fputs(
                NotWritten(output_, ErrorNumberFromErrno(err), "the folder " + folder + " is not there").err.c_str(),
                stderr);
            return kExitFileFailed;
        }
    }
    const bool all = extractSelection_.all;
    // The outer function gets the whole list of files and makes one set of claims for it; the
    // inner one is called with a file and its place in that list.
    return RunBatch(extractBatch_, [this, all, position, intoFolder, pattern](const std::vector<SongFile>& files) {
        auto claims = std::make_shared<NameClaims>(files);
        return [this, all, position, intoFolder, pattern, claims](ID3Tag& tag, const std::string& file,
                                                                  std::size_t at) {
            // The order of the calls on the turn matters: first whether an earlier entry is the
            // same file, then the claim of all names, then the question for each name.
            NameClaims::Turn turn(*claims, at);
            if (const std::optional<std::size_t> first = turn.SameFileBefore())
                return Failed(file, kPathFileAccessError,
                              "the same file as " + claims->FileAt(*first) + ", whose pictures are extracted",
                              "nothing extracted");
            // A pattern's fields may come from the trailer.
            if (*pattern && TagRegions::Read(file).hasTrailer()) {
                // Only 1 and 2 pass here. A 0 is a failure, unlike with ReadID3v2Tag below, where
                // 0 is the success.
                if (const std::int32_t r = tag.GetID3v1Tag(file); r != 1 && r != 2)
                    return Failed(file, r);
            }
            if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
                return Failed(file, r);
            const std::shared_ptr<PicturesV2> pictures = tag.PicturesV2();
            // Position 3 gives first and last 3; --all with four pictures gives 1 to 4. With --all
            // and no pictures last is 0, so both loops are skipped and the file succeeds with
            // nothing written.
            const int first = all ? 1 : std::max(position, 1);
            const int last = all ? pictures->Count() : first;
            if (!all && first > pictures->Count())
                return Failed(file, kIndexOutOfRange, NoSuchItem("picture", first, pictures->Count()),
                              "nothing extracted");
            // All names are built before any picture is written, so a field missing for the last
            // picture still leaves nothing half extracted. For standard output the list stays
            // empty.
            std::vector<std::string> names, missing;
            for (int i = first; i <= last && output_ != "-"; ++i) {
                const std::shared_ptr<PictureV2> picture = pictures->Item(Value(i));
                if (*pattern) {
                    const NamePattern::Name name = (*pattern)->pattern.Expand([&](const std::string& field) {
                        return std::find(kPictureFields.begin(), kPictureFields.end(), field) != kPictureFields.end()
                                   ? PictureField(*picture, i, field)
                                   : NameFieldOf(tag, field);
                    });
                    // Several pictures of a song usually lack the same field, which the report
                    // should name once.
                    for (const std::string& field : name.missing)
                        if (std::find(missing.begin(), missing.end(), field) == missing.end())
                            missing.push_back(field);
                    names.push_back((*pattern)->folder + name.name);
                } else {
                    names.push_back(intoFolder ? (std::filesystem::path(output_) /
                                                  PictureFileName(file, i, picture->Description(), picture->MIMEType()))
                                                     .string()
                                               : output_);
                }
            }
            // A name with a field left out could be another song's.
            if (!missing.empty())
                return Failed(file, 0, MissingFieldsText(missing), "nothing extracted");
            // Made absolute and normal so that "out/./a.jpg" and "out/a.jpg" count as one name.
            // This works on the text alone; links are not resolved. The entries run parallel to
            // names.
            std::vector<std::string> claimed;
            for (const std::string& name : names)
                claimed.push_back(std::filesystem::absolute(name).lexically_normal());
            turn.Claim(claimed);
            FileOutcome outcome;
            for (int i = first; i <= last; ++i) {
                const ByteString bytes = pictures->Item(Value(i))->Bytes();
                if (output_ == "-") {
                    if (extractDryRun_)
                        outcome.out = Shown(file) + ": picture " + std::to_string(i) + " -> standard output\n";
                    else
                        outcome.out.assign(bytes.begin(), bytes.end());
                    continue;
                }
                // The list starts at 0 whatever the first position is: for picture 3 alone, i -
                // first is 0.
                const std::string& name = names[static_cast<std::size_t>(i - first)];
                std::string message;
                std::int32_t r = 0;
                // Comes before the dry run and the write, so both report the clash. --force does
                // not lift it, since it would let one picture of this run replace another.
                if (const std::optional<std::size_t> before =
                        turn.ClaimedBefore(claimed[static_cast<std::size_t>(i - first)])) {
                    r = kPathFileAccessError;
                    message = "a picture of " + claims->FileAt(*before) + " goes to that name";
                } else if (extractDryRun_) {
                    r = CheckOutputFile(name, overwrite_, message);
                } else {
                    // The folders come first, because opening the file creates the file but none
                    // of its folders.
                    r = MakeFoldersOf(name, message);
                    if (r == 0)
                        r = WriteOutputFile(name, bytes, overwrite_, message);
                }
                // The first failure ends the file: later pictures are not tried, and those already
                // written stay. The lines gathered so far move into the failed outcome, so a dry
                // run still lists them.
                if (r != 0) {
                    FileOutcome failed = NotWritten(name, r, message);
                    failed.out = std::move(outcome.out);
                    return failed;
                }
                if (extractDryRun_)
                    outcome.out += Shown(file) + ": picture " + std::to_string(i) + " -> " + Shown(name) + "\n";
            }
            return outcome;
        };
    });
}

// The shared removal gets the accessor of the picture collection and the word for its messages;
// nothing else here is particular to pictures.
int PictureCommand::Remove()
{
    return RemoveItems(removeBatch_, removeWrite_, removeSelection_, &ID3Tag::PicturesV2, "picture");
}

} // namespace kestrel::tool
