/*
 * Lets code outside the picture and comment collections create them, add items from frames and
 * look at their edit marks. It holds no data: the functions hand over to the State types or read
 * their members, with matching overloads for pictures and comments.
 */
#pragma once

#include <kestrel/CommentsV2.h>
#include <kestrel/PicturesV2.h>

#include <memory>
#include <string>
#include <vector>

#include "collections/CommentsV2State.h"
#include "collections/PicturesV2State.h"

namespace kestrel::detail {

// The internal operations of the picture and comment collections, for the
// library's own code outside ID3Tag and for white-box tests.
struct CollectionAccess {
    static std::shared_ptr<PicturesV2> NewPictures() { return PicturesV2::State::New(); }
    static std::shared_ptr<CommentsV2> NewComments() { return CommentsV2::State::New(); }

    // Type, description and key are all strings, so a swapped pair would still compile; keep their
    // order in step with the State's function.
    static std::shared_ptr<PictureV2> AddFromFrame(PicturesV2& pictures, const Value& data, const std::string& mimeType,
                                                   const std::string& description, const std::string& key)
    {
        return PicturesV2::State::Of(pictures).AddFromFrame(data, mimeType, description, key);
    }
    static std::shared_ptr<CommentV2> AddFromFrame(CommentsV2& comments, const std::string& text,
                                                   const std::string& description, const std::string& key)
    {
        return CommentsV2::State::Of(comments).AddFromFrame(text, description, key);
    }
    // This is the collection's own list, not a copy: it shows later changes and must not be used
    // after the collection is gone.
    static const std::vector<std::string>& DeletedKeys(const PicturesV2& pictures)
    {
        return PicturesV2::State::Of(pictures).mcolDeletedKeys;
    }
    static const std::vector<std::string>& DeletedKeys(const CommentsV2& comments)
    {
        return CommentsV2::State::Of(comments).mcolDeletedKeys;
    }

    // New and changed are separate marks, and asking for them does not reset them.
    static bool IsNew(const PictureV2& picture) { return PictureV2::State::Of(picture).mbNew; }
    static bool IsNew(const CommentV2& comment) { return CommentV2::State::Of(comment).mbNew; }
    static bool IsChanged(const PictureV2& picture) { return PictureV2::State::Of(picture).mbChanged; }
    static bool IsChanged(const CommentV2& comment) { return CommentV2::State::Of(comment).mbChanged; }
    // The reference points into the item's state, so copy the key if it has to outlive the item.
    static const std::string& Key(const PictureV2& picture) { return PictureV2::State::Of(picture).msKey; }
    static const std::string& Key(const CommentV2& comment) { return CommentV2::State::Of(comment).msKey; }
};

} // namespace kestrel::detail
