/*
 * Holds the private data behind a comment and its collection, with static accessors through which
 * library code gets from a public object to its state.
 */
#pragma once

#include <kestrel/CommentsV2.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

struct KESTREL_LOCAL CommentV2::State {
    static State& Of(CommentV2& comment) { return *comment.state_; }
    static const State& Of(const CommentV2& comment) { return *comment.state_; }

    std::string msDescription;
    std::string msComment;
    std::uint64_t mhFrame = 0; // the frame of the document it came from (its record's handle); 0 none
    // The setters raise this even when the new value equals the old one.
    bool mbChanged = false;
    bool mbNew = false;
    // CommentsV2::Add writes this past the setter, so it may be empty; the setter itself stores
    // "XXX" in place of an empty language.
    std::string msLanguage;
};

struct KESTREL_LOCAL CommentsV2::State {
    static State& Of(CommentsV2& comments) { return *comments.state_; }
    static const State& Of(const CommentsV2& comments) { return *comments.state_; }
    static std::shared_ptr<CommentsV2> New() { return std::shared_ptr<CommentsV2>(new CommentsV2()); }
    static std::uint64_t FrameOf(const CommentV2& comment) { return CommentV2::State::Of(comment).mhFrame; }

    std::shared_ptr<CommentV2> AddFromFrame(const std::string& text, const std::string& description,
                                            std::uint64_t frame);

    Items mcolItems;
    std::vector<std::uint64_t> mcolDeletedFrames; // frames of removed comments that came from frames
};

} // namespace kestrel
