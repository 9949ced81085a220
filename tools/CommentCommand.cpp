#include "CommentCommand.h"

#include "Batch.h"
#include "CommentText.h"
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

    add_ = app_->add_subcommand("add", "Add a comment, or give the one with the same description the new text");
    add_->add_option("FILE", file_, "MP3 file")->required();
    add_->add_option("TEXT", text_, "Comment text")->required();
    add_->add_option("-d,--description", description_, "Description of the comment");
    write_.AddTo(*add_);

    remove_ = app_->add_subcommand("remove", "Remove one comment or all of them");
    remove_->add_option("FILE", file_, "MP3 file")->required();
    selection_.AddTo(*remove_, "comment");
    write_.AddTo(*remove_);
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
        return EditID3v2(tag, file, write_, [this](ID3Tag& t) -> std::optional<FileOutcome> {
            SetCommentText(*t.CommentsV2(), description_, text_);
            return std::nullopt;
        });
    });
}

int CommentCommand::Remove()
{
    selection_.Check();
    return RunSingle(file_, [this](ID3Tag& tag, const std::string& file) {
        return EditID3v2(tag, file, write_,
                         [&](ID3Tag& t) { return selection_.RemoveFrom(*t.CommentsV2(), "comment", file); });
    });
}

} // namespace kestrel::tool
