/*
 * Adds or removes ID3v2 comments over a batch of files. The constructor binds the options of both
 * subcommands to members, and after parsing Run picks the one that was given. Add splits the text
 * off the file list and has SetCommentText edit each tag; Remove hands its options to RemoveItems.
 */
#include "CommentCommand.h"

#include "Batch.h"
#include "CommentText.h"
#include "LanguageCode.h"
#include "RemoveItems.h"
#include "TagReads.h"

#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

namespace kestrel::tool {

CommentCommand::CommentCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("comment", "Add or remove the ID3v2 comments of files");
    app_->require_subcommand(1);

    add_ = app_->add_subcommand("add", "Add a comment, or give the one with the same description the new text");
    addBatch_.AddTo(*add_, "FILE... TEXT", "MP3 files, or folders with -r, then the comment's text");
    add_->add_option("-d,--description", description_, "Description of the comment");
    add_->add_option("--lang", language_,
                     "Language of the comment, three letters (ISO 639-2, e.g. eng); new "
                     "comments without one get XXX, the code of an unknown language")
        ->check(LanguageCode());
    addWrite_.AddTo(*add_);

    remove_ = app_->add_subcommand("remove", "Remove one comment, those with a description, or all of them");
    removeBatch_.AddTo(*remove_, "FILE... N", "MP3 files, or folders with -r, then the comment's position");
    selection_.AddTo(*remove_, "comment", true);
    removeWrite_.AddTo(*remove_);
}

int CommentCommand::Run()
{
    // require_subcommand(1) lets parsing succeed with exactly one of the two, so not add means
    // remove.
    return add_->parsed() ? Add() : Remove();
}

int CommentCommand::Add()
{
    if (addBatch_.paths.size() < 2)
        throw CLI::ValidationError("give the MP3 files and then the comment's text");
    // "a.mp3 b.mp3 Hello" arrives as three paths; Hello is copied before pop_back destroys it,
    // leaving two files.
    const std::string text = addBatch_.paths.back();
    addBatch_.paths.pop_back();
    // SetCommentText takes an empty text as an order to remove the comment, so without this check
    // add could delete one.
    if (text.empty())
        throw CLI::ValidationError("TEXT", "a comment needs a text");
    addBatch_.dryRun = addWrite_.dryRun;
    addBatch_.json = addWrite_.json;
    addBatch_.writes = true;
    return RunBatch(addBatch_, [this, text](ID3Tag& tag, const std::string& file) {
        return EditID3v2(tag, file, addWrite_, [&](ID3Tag& t) -> std::optional<FileOutcome> {
            // Without -d the description is empty and matches a comment that has none.
            SetCommentText(*t.CommentsV2(), description_, text, language_);
            return std::nullopt;
        });
    });
}

int CommentCommand::Remove()
{
    return RemoveItems(removeBatch_, removeWrite_, selection_, &ID3Tag::CommentsV2, "comment");
}

} // namespace kestrel::tool
