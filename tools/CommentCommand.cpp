#include "CommentCommand.h"

#include "Batch.h"
#include "TagReads.h"

#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

namespace kestrel::tool {

CommentCommand::CommentCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("comment", "Add or remove the ID3v2 comments of a file");
    app_->require_subcommand(1);

    add_ = app_->add_subcommand("add", "Add a comment");
    add_->add_option("FILE", file_, "MP3 file")->required();
    add_->add_option("TEXT", text_, "Comment text")->required();
    add_->add_option("-d,--description", description_, "Description of the comment");

    remove_ = app_->add_subcommand("remove", "Remove one comment or all of them");
    remove_->add_option("FILE", file_, "MP3 file")->required();
    selection_.AddTo(*remove_, "comment");
}

int CommentCommand::Run()
{
    return add_->parsed() ? Add() : Remove();
}

int CommentCommand::Add()
{
    if (text_.empty())
        throw CLI::ValidationError("TEXT", "a comment needs a text");
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        if (const std::int32_t r = ReadID3v2(tag, file); r != 0)
            return Failed(file, r);
        tag.CommentsV2()->Add(text_, description_);
        if (const std::int32_t r = tag.UpdateID3v2Tag(file); r != 0)
            return Failed(file, r);
        return FileOutcome{FileOutcome::Kind::Changed, {}, {}};
    });
}

int CommentCommand::Remove()
{
    selection_.Check();
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        if (const std::int32_t r = ReadID3v2(tag, file); r != 0)
            return Failed(file, r);
        if (selection_.all && tag.CommentsV2()->Count() == 0)
            return FileOutcome{}; // nothing to remove: the file is not rewritten
        std::string message;
        if (const std::int32_t r = selection_.RemoveFrom(*tag.CommentsV2(), "comment", message); r != 0)
            return Failed(file, r, message);
        if (const std::int32_t r = tag.UpdateID3v2Tag(file); r != 0)
            return Failed(file, r);
        return FileOutcome{FileOutcome::Kind::Changed, {}, {}};
    });
}

} // namespace kestrel::tool
