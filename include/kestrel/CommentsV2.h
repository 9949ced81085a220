#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup comments
/// @{

/// One ID3v2 comment (COMM frame): its text, its description (content
/// descriptor) and its language. A change is pending until the tag object's
/// next UpdateID3v2Tag.
class KESTREL_API CommentV2 {
public:
    ~CommentV2();
    CommentV2(const CommentV2&) = delete;
    CommentV2& operator=(const CommentV2&) = delete;

    /// Sets the description and marks the comment changed.
    void Description(std::string sDescription);
    /// The description, UTF-8; empty for the comment without one.
    std::string Description() const;
    /// Sets the text and marks the comment changed.
    void Comment(std::string sComment);
    /// The text, UTF-8.
    std::string Comment() const;
    /// The three-letter language code (ISO 639-2, "eng"); empty when the
    /// frame holds none. A comment written without one gets "XXX", the code
    /// of an unknown language; a let of an empty language sets "XXX". A let
    /// marks the comment changed.
    ///@{
    void Language(std::string NewLanguage);
    std::string Language() const;
    ///@}

private:
    friend class CommentsV2;
    friend class ID3Tag;
    struct State;
    CommentV2();

    std::unique_ptr<State> state_;
};

/// The comments of one tag object, in the order they were added (1-based):
/// those the last read found, then those added since. Adds and removals are
/// pending until the tag object's next UpdateID3v2Tag. The collection belongs
/// to its tag object (ID3Tag::CommentsV2) and, like it, to one thread at a
/// time.
///
/// \code
/// tag.CommentsV2()->Add("Nice song", "Notes", "eng");
/// tag.UpdateID3v2Tag("song.mp3");
/// \endcode
class KESTREL_API CommentsV2 {
public:
    /// The comments, shared with whoever holds them.
    using Items = std::vector<std::shared_ptr<CommentV2>>;

    ~CommentsV2();
    CommentsV2(const CommentsV2&) = delete;
    CommentsV2& operator=(const CommentsV2&) = delete;

    /// Appends a new comment and returns its text.
    std::string Add(const std::string& Comment, const std::string& Description = "", const std::string& Language = "");
    /// The comment at a 1-based position: a text is error 5, out of range error 9 (thrown as kestrel::Error).
    std::shared_ptr<CommentV2> Item(const Value& vntIndexKey) const;
    /// How many comments the collection holds.
    std::int32_t Count() const;
    /// Removes every comment: the next update writes none. Throws
    /// kestrel::Error 6, removing nothing, for more than 32767 comments.

    void Clear();
    /// Removes the comment at a 1-based position: a text is error 5, out of
    /// range error 9 (thrown as kestrel::Error).
    void Remove(const Value& vntIndexKey);

    /// The first comment, for range-for.
    Items::const_iterator begin() const;
    /// Past the last comment.
    Items::const_iterator end() const;

private:
    friend class ID3Tag;
    struct State;
    CommentsV2();

    std::unique_ptr<State> state_;
};

/// @}

} // namespace kestrel
