/*
 * Gives library code and tests one place from which to create the picture and comment collections,
 * fill them from frames and read their update state. The functions are static and forward to the
 * collection or item, with overloads that let pictures and comments be handled alike. The struct
 * holds no data of its own.
 */
#pragma once

#include <kestrel/CommentsV2.h>
#include <kestrel/PicturesV2.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel::detail {

// The internal operations of the picture and comment collections, for the
// library's own code outside ID3Tag and for white-box tests.
struct CollectionAccess {
    // Uses new within this struct, because std::make_shared would run the constructor inside the
    // standard library, where access granted to this struct does not reach.
    static std::shared_ptr<PicturesV2> NewPictures() { return std::shared_ptr<PicturesV2>(new PicturesV2()); }
    static std::shared_ptr<CommentsV2> NewComments() { return std::shared_ptr<CommentsV2>(new CommentsV2()); }

    static std::shared_ptr<PictureV2> AddFromFrame(PicturesV2& pictures, const Value& data, const std::string& mimeType,
                                                   const std::string& description, const std::string& key)
    {
        return pictures.AddFromFrame(data, mimeType, description, key);
    }
    static std::shared_ptr<CommentV2> AddFromFrame(CommentsV2& comments, const std::string& text,
                                                   const std::string& description, const std::string& key)
    {
        return comments.AddFromFrame(text, description, key);
    }
    // The result is a reference, not a copy; copy the keys if they must outlast later changes to
    // the collection.
    static const std::vector<std::string>& DeletedKeys(const PicturesV2& pictures) { return pictures.DeletedKeys(); }
    static const std::vector<std::string>& DeletedKeys(const CommentsV2& comments) { return comments.DeletedKeys(); }

    static bool IsNew(const PictureV2& picture) { return picture.IsNew(); }
    static bool IsNew(const CommentV2& comment) { return comment.IsNew(); }
    static bool IsChanged(const PictureV2& picture) { return picture.IsChanged(); }
    static bool IsChanged(const CommentV2& comment) { return comment.IsChanged(); }
    static const std::string& Key(const PictureV2& picture) { return picture.Key(); }
    static const std::string& Key(const CommentV2& comment) { return comment.Key(); }
};

} // namespace kestrel::detail
