#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

class ID3Tag;
namespace detail {
struct CollectionAccess;
}

// One ID3v2 comment: its text and its description (content descriptor).
class KESTREL_API CommentV2 {
public:
    void Description(std::string sDescription);
    std::string Description() const;
    void Comment(std::string sComment);
    std::string Comment() const;
    // The three-letter language code (ISO 639-2, "eng"); empty when the
    // frame holds none. A comment written without one gets "XXX", the code
    // of an unknown language. A let marks the comment changed.
    void Language(std::string NewLanguage);
    std::string Language() const;

private:
    friend class CommentsV2;
    friend class ID3Tag;
    friend struct detail::CollectionAccess;
    CommentV2() = default;

    bool IsNew() const { return mbNew; }
    void IsNew(bool value) { mbNew = value; }
    bool IsChanged() const { return mbChanged; }
    const std::string& Key() const { return msKey; }
    void Key(std::string value) { msKey = std::move(value); }

    std::string msDescription;
    std::string msComment;
    std::string msKey; // "Comm<n>" of the frame record it came from; empty when it has none
    bool mbChanged = false;
    bool mbNew = false;
    std::string msLanguage;
};

// The comments of one tag object, in the order they were added (1-based).
class KESTREL_API CommentsV2 {
public:
    using Items = std::vector<std::shared_ptr<CommentV2>>;

    // Appends a new comment and returns its text.
    std::string Add(const std::string& Comment, const std::string& Description = "", const std::string& Language = "");
    // The comment at a 1-based position: a text is error 5, out of range error 9.
    std::shared_ptr<CommentV2> Item(const Value& vntIndexKey) const;
    std::int32_t Count() const;
    void Clear();
    void Remove(const Value& vntIndexKey);

    Items::const_iterator begin() const { return mcolItems.begin(); }
    Items::const_iterator end() const { return mcolItems.end(); }

private:
    friend class ID3Tag;
    friend struct detail::CollectionAccess;
    CommentsV2() = default;

    std::shared_ptr<CommentV2> AddFromFrame(const std::string& text, const std::string& description,
                                            const std::string& key);
    const std::vector<std::string>& DeletedKeys() const { return mcolDeletedKeys; }

    Items mcolItems;
    std::vector<std::string> mcolDeletedKeys; // keys of removed comments that came from frames
};

} // namespace kestrel
