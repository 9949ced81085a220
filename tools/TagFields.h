#pragma once

#include <kestrel/Value.h>

#include "FieldChange.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel {
class FrameV2;
class ID3Tag;
struct UpdatePreview;
} // namespace kestrel

namespace kestrel::tool {

// What the tag object holds, pending changes included, as named fields
// with the texts that show them ("TIT2" -> "\"Song\""), in tag order: the
// before and after of an edit that a dry run reports.
// A text may end in a note about the value after kNoteMark (" (cut to
// 30)"), shown with it and left out of comparisons.
using TagFields = std::vector<std::pair<std::string, std::string>>;
inline constexpr char kNoteMark = '\x1F';

// Frames told apart by description that an edit sets: a dry run compares
// them beside those that the tag as read holds.
struct DescribedFields {
    std::vector<std::string> userTexts;                            // TXXX, by description
    std::vector<std::string> userLinks;                            // WXXX, by description
    std::vector<std::pair<std::string, std::string>> lyrics;       // USLT, by language and description
    std::vector<std::pair<std::string, std::string>> syncedLyrics; // SYLT, by language and description
    std::vector<std::string> ratings;                              // POPM, by e-mail
};

// The ID3v2 fields are the frames reached by name and by their own ID3v2.4
// ids, TXXX, WXXX, USLT and SYLT by description, pictures, comments, the
// MusicMatch fields, and the frames of the tag as read that none of these
// reaches (PRIV by owner, raw frames ...). With the preview of the update
// (ID3Tag::PreviewUpdateV2) the ratings (POPM) are those it would write,
// pending ones included; without, those of the tag as read.
TagFields ReadTagFields(ID3Tag& tag, bool trailer, bool id3v2, const DescribedFields& described = {},
                        const UpdatePreview* preview = nullptr);

// The names of those fields: TXXX "desc", WXXX "desc", USLT eng "desc",
// and the one that stands for a frame of the tag's listing (its ID3v2.3
// id, with its description, owner or e-mail: PRIV "owner").
std::string UserTextField(const std::string& description);
std::string UserLinkField(const std::string& description);
std::string LyricsField(const std::string& language, const std::string& description);
std::string SyncedLyricsField(const std::string& language, const std::string& description);
// COMM "desc" eng: a comment by its description and language.
std::string CommentField(const std::string& description, const std::string& language);
// POPM "e-mail": a rating by its e-mail.
std::string RatingField(const std::string& email);
std::string ListedFrameField(const FrameV2& frame);
// What such a field shows: the size of the body (as FrameV2::Body gives it)
// and a digest of its bytes, so that other bytes of the same size show as a
// change.
std::string ListedFrameText(const ByteString& body);
// The same for a frame of a listing; a POPM shows the size of its body with
// what it holds: "<33 bytes (rating 196, 4 stars, count 3)>".
std::string ListedFrameText(const FrameV2& frame);

// Every field that differs, in the order of `before` and then of the
// fields added; empty when nothing differs. Fields of one name pair up in
// their order. ChangeLines gives them as a dry run prints them.
ChangeList FieldChanges(const TagFields& before, const TagFields& after);

} // namespace kestrel::tool
