#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// One ID3v2 comment: its text and its description (content descriptor).
class KESTREL_API CommentV2 {
public:
    ~CommentV2();
    CommentV2(const CommentV2&) = delete;
    CommentV2& operator=(const CommentV2&) = delete;

    void Description(std::string sDescription);
    std::string Description() const;
    void Comment(std::string sComment);
    std::string Comment() const;
    /// The three-letter language code (ISO 639-2, "eng"); empty when the
    /// frame holds none. A comment written without one gets "XXX", the code
    /// of an unknown language; a let of an empty language sets "XXX". A let
    /// marks the comment changed.
    void Language(std::string NewLanguage);
    std::string Language() const;

private:
    friend class CommentsV2;
    friend class ID3Tag;
    struct State;
    CommentV2();

    std::unique_ptr<State> state_;
};

/// The comments of one tag object, in the order they were added (1-based).
class KESTREL_API CommentsV2 {
public:
    using Items = std::vector<std::shared_ptr<CommentV2>>;

    ~CommentsV2();
    CommentsV2(const CommentsV2&) = delete;
    CommentsV2& operator=(const CommentsV2&) = delete;

    /// Appends a new comment and returns its text.
    std::string Add(const std::string& Comment, const std::string& Description = "", const std::string& Language = "");
    /// The comment at a 1-based position: a text is error 5, out of range error 9.
    std::shared_ptr<CommentV2> Item(const Value& vntIndexKey) const;
    std::int32_t Count() const;
    void Clear();
    void Remove(const Value& vntIndexKey);

    Items::const_iterator begin() const;
    Items::const_iterator end() const;

private:
    friend class ID3Tag;
    struct State;
    CommentsV2();

    std::unique_ptr<State> state_;
};

} // namespace kestrel
