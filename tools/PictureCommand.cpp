#include "PictureCommand.h"

#include "AtomicFile.h"
#include "Batch.h"
#include "TagReads.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

// The collection takes a missing or unreadable file as a picture without
// data, so the image is checked first, to tell the user why.
std::int32_t CheckImageFile(const std::string& image, std::string& message)
{
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        message = std::strerror(err);
        return ErrorNumberFromErrno(err);
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) {
        message = "not a regular file";
        return kPathFileAccessError;
    }
    return 0;
}

} // namespace

PictureCommand::PictureCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("picture", "Add, extract or remove the attached pictures of a file");
    app_->require_subcommand(1);

    add_ = app_->add_subcommand("add", "Attach an image file (JPEG, PNG, GIF, BMP ...)");
    add_->add_option("FILE", file_, "MP3 file")->required();
    add_->add_option("IMAGE", image_, "Image file")->required();
    add_->add_option("-d,--description", description_, "Description of the picture");
    write_.AddTo(*add_);

    extract_ = app_->add_subcommand("extract", "Write the data of one picture into a file");
    extract_->add_option("FILE", file_, "MP3 file")->required();
    extract_->add_option("N", position_, "Position of the picture, from 1 (default 1)");
    extract_->add_option("-o,--output", output_, "Image file to write; - for standard output")->required();

    remove_ = app_->add_subcommand("remove", "Remove one picture or all of them");
    remove_->add_option("FILE", file_, "MP3 file")->required();
    selection_.AddTo(*remove_, "picture");
    write_.AddTo(*remove_);
}

int PictureCommand::Run()
{
    if (add_->parsed())
        return Add();
    if (extract_->parsed())
        return Extract();
    return Remove();
}

int PictureCommand::Add()
{
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        std::string message;
        if (const std::int32_t r = CheckImageFile(image_, message); r != 0)
            return Failed(image_, r, message);
        return EditID3v2(tag, file, write_, [this](ID3Tag& t) -> std::optional<FileOutcome> {
            if (!t.PicturesV2()->Add(image_, description_)->Picture())
                return Failed(image_, kInvalidArgument, "not an image that can be decoded");
            return std::nullopt;
        });
    });
}

int PictureCommand::Extract()
{
    if (position_ < 1)
        throw CLI::ValidationError("N", "positions start at 1");
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        if (const std::int32_t r = ReadID3v2(tag, file); r != 0)
            return Failed(file, r);
        const std::shared_ptr<PicturesV2> pictures = tag.PicturesV2();
        if (position_ > pictures->Count())
            return Failed(file, kIndexOutOfRange, NoSuchItem("picture", position_, pictures->Count()));
        const ByteString bytes = pictures->Item(Value(position_))->Bytes();
        if (output_ == "-")
            return FileOutcome{FileOutcome::Kind::Read, std::string(bytes.begin(), bytes.end()), {}};
        std::string message;
        if (const std::int32_t r = WriteFileAtomically(output_, bytes, message); r != 0)
            return Failed(output_, r, message);
        return FileOutcome{};
    });
}

int PictureCommand::Remove()
{
    selection_.Check();
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        return EditID3v2(tag, file, write_,
                         [&](ID3Tag& t) { return selection_.RemoveFrom(*t.PicturesV2(), "picture", file); });
    });
}

} // namespace kestrel::tool
