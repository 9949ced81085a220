/*
 * Compares what a plan asks for with what a tag object holds, sets the differences on the object
 * and records old and new values for the report. The ID3v2 side goes through frames, comments,
 * pictures and four single text values in that order, and the ID3v1 side through the trailer's
 * fields. Frames are found by key and then compared by content, comments are paired by description
 * and language, and pictures by position. An ID3v2 value that is already equal causes neither a
 * setter call nor an entry. All steps append to the same PlanChanges, so its entries stand in the
 * order in which the steps ran.
 */
#include "PlanMatch.h"

#include "ShownText.h"
#include "TagFields.h"

#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <functional>

namespace kestrel::tool {

namespace {

using Frame = ApplyPlan::Frame;
using Kind = FrameKind;

// The strings of a multi-string frame cross the library joined by NULs.
std::string Joined(const std::vector<std::string>& texts)
{
    // {"a", "b"} becomes a, NUL, b. An empty list and a list of one empty string both become "",
    // while two empty strings give a single NUL, which is not empty.
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : std::string(1, '\0')) + texts[i];
    return out;
}

// The field names of the other dry runs: TXXX "desc", USLT eng "desc".
std::string Label(const Frame& frame)
{
    switch (frame.kind) {
    case Kind::UserText:
        return UserTextField(frame.description);
    case Kind::UserLink:
        return UserLinkField(frame.description);
    case Kind::Lyrics:
        return LyricsField(frame.language, frame.description);
    default:
        return frame.name;
    }
}

// For the report only. Strings are quoted one by one and set apart by commas, where the value that
// is written has NULs between them.
std::string ValueText(const Frame& frame)
{
    if (frame.kind == Kind::PlayCounter)
        return Value(frame.counter).text();
    std::string out;
    for (const std::string& text : frame.texts)
        out += (out.empty() ? "" : ", ") + Quoted(text);
    return out;
}

// A frame without content is none: the library removes a frame given
// an empty value, and adds none for it.
bool Empty(const Frame& frame)
{
    // A play counter has no strings and would look empty here, so it is exempt: a count of 0 is
    // content too.
    return frame.kind != Kind::PlayCounter && Joined(frame.texts).empty();
}

// Changes or removes one frame through the setter for its kind. User texts, user links and lyrics
// are reached by description, and lyrics by language as well, so the frame passed in must carry
// the key of the one meant, also for a removal.
void Write(ID3Tag& tag, const Frame& frame, bool remove)
{
    const std::string value = remove ? std::string() : Joined(frame.texts);
    switch (frame.kind) {
    case Kind::Text:
    case Kind::Link:
        tag.SetFrameV2(frame.name, Value(value));
        break;
    case Kind::UserText:
        tag.SetUserTextV2(frame.description, value);
        break;
    case Kind::UserLink:
        tag.SetUserURLV2(frame.description, value);
        break;
    case Kind::Lyrics:
        // The value comes first here, while the user text and user link setters take the
        // description first. All of them are strings, so the compiler would not notice a swap.
        tag.SetLyricsV2(value, frame.description, frame.language);
        break;
    case Kind::PlayCounter:
        // A removal gives an empty Value and not 0, which would be a count.
        tag.SetFrameV2(frame.name, remove ? Value() : Value(frame.counter));
        break;
    default: // WritableFrame gives no other kind
        break;
    }
}

// The frames that apply writes, as the file holds them.
std::vector<Frame> FileFrames(const FramesV2& listing)
{
    std::vector<Frame> out;
    for (const auto& held : listing) {
        // A frame that was not parsed has no content to compare. Left out here, it is never taken
        // for one that the plan lacks, and so is not removed.
        if (!held->Parsed())
            continue;
        // Gives a frame with its name and kind set, to be filled in below, or nothing for an ID
        // that plans do not write. Those frames stay out of the comparison and are left alone.
        std::optional<Frame> frame = WritableFrame(held->ID());
        if (!frame)
            continue;
        switch (frame->kind) {
        case Kind::Text:
            frame->texts = held->Texts();
            break;
        case Kind::UserText:
            frame->description = held->Description();
            frame->texts = held->Texts();
            break;
        case Kind::Link:
            // A link is kept as a list of one string, so that joining, comparing and showing work
            // as for texts.
            frame->texts = {held->URL()};
            break;
        case Kind::UserLink:
            frame->description = held->Description();
            frame->texts = {held->URL()};
            break;
        case Kind::Lyrics:
            frame->description = held->Description();
            frame->language = held->Language();
            frame->texts = {held->Text()};
            break;
        case Kind::PlayCounter:
            frame->counter = held->Counter();
            break;
        default:
            break;
        }
        out.push_back(std::move(*frame));
    }
    return out;
}

// The first frame of each key that has content: SetFrameV2 and its kin
// reach the first frame of a name or description, never a later one.
std::vector<Frame> FirstOfEachKey(std::vector<Frame> frames, const std::function<bool(const Frame&)>& reached)
{
    // Takes the list by value because the frames kept are moved out of it.
    std::vector<Frame> out;
    for (Frame& frame : frames) {
        // Only frames already kept count as seen, so an empty one does not use up its key: of TIT2
        // "" and then TIT2 "A", the second is kept.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Frame& other) { return other.SameKey(frame); });
        if (!seen && !Empty(frame) && reached(frame))
            out.push_back(std::move(frame));
    }
    return out;
}

// The contents of the second and later frames of a key.
std::vector<const Frame*> Later(const std::vector<Frame>& frames, const Frame& key)
{
    // The pointers lead into frames, so that list must outlive the result and stay unchanged.
    std::vector<const Frame*> out;
    for (const Frame& frame : frames) {
        if (frame.SameKey(key))
            out.push_back(&frame);
    }
    // Erasing from an empty vector is not allowed, and a key found on the other side only leaves
    // this one empty.
    if (!out.empty())
        out.erase(out.begin());
    return out;
}

// A tag may hold a name or description twice, but the library writes the
// first frame of it only: later ones that the plan gives otherwise than the
// file holds them are said to stay as they are.
void NoteLaterFrames(const std::vector<Frame>& held, const std::vector<Frame>& planned, PlanChanges& changes)
{
    // One frame for each key already noted, so that three frames of a name still give one note.
    std::vector<const Frame*> told;
    // Both sides are walked because a key may be repeated in only one of them. If the file holds
    // TIT2 "A" and "B" and the plan gives "A", the later frames are "B" against none, and a note
    // is made.
    for (const std::vector<Frame>* side : {&held, &planned}) {
        for (const Frame& frame : *side) {
            if (std::any_of(told.begin(), told.end(), [&](const Frame* t) { return t->SameKey(frame); }))
                continue;
            const std::vector<const Frame*> a = Later(held, frame), b = Later(planned, frame);
            // The sizes are compared first, since std::equal reads as many items of b as a has.
            // The order counts too: the same later frames in another order are a difference.
            const bool same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                                 [](auto x, auto y) { return x->SameContent(*y); });
            if (!same) {
                told.push_back(&frame);
                changes.notes.push_back(Label(frame) +
                                        ": only the first frame of this kind is written, later ones stay as they are");
            }
        }
    }
}

// Works in two passes over copies of the frames: first the file's, which are kept, changed or
// removed, then those that only the plan has. The copies are taken before the first Write, so
// changes to the tag do not disturb the comparison.
void MatchFrames(const std::vector<Frame>& planned, ID3Tag& tag, PlanChanges& changes)
{
    const std::shared_ptr<FramesV2> listing = tag.FramesV2();
    // In an ID3v2.4 tag with a recording time, the name TYER reaches TDRC:
    // a TYER frame beside it cannot be written by name.
    const bool recordingTime = tag.TagVersionV2() == 4 && std::any_of(listing->begin(), listing->end(),
                                                                      [](const auto& f) { return f->ID() == "TDRC"; });
    // Applied to the file's frames and the plan's alike. Were TYER dropped from the plan's only,
    // the file's would look unwanted, and its removal by name would reach TDRC.
    const auto reached = [&](const Frame& frame) { return !(recordingTime && frame.name == "TYER"); };
    const std::vector<Frame> all = FileFrames(*listing);
    // Needs the full lists, as the next step drops the later frames that it reports on.
    NoteLaterFrames(all, planned, changes);
    const std::vector<Frame> held = FirstOfEachKey(all, reached);
    const std::vector<Frame> wanted = FirstOfEachKey(planned, reached);
    const auto find = [](const std::vector<Frame>& frames, const Frame& key) {
        return std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.SameKey(key); });
    };
    for (const Frame& frame : held) {
        // Empty planned frames are already gone from wanted, so a plan that gives TIT2 as "" finds
        // no match here, and the file's TIT2 is removed.
        const auto want = find(wanted, frame);
        if (want != wanted.end() && want->SameContent(frame))
            continue;
        changes.before.emplace_back(Label(frame), ValueText(frame));
        if (want == wanted.end()) {
            Write(tag, frame, true);
        } else {
            changes.after.emplace_back(Label(*want), ValueText(*want));
            Write(tag, *want, false);
        }
    }
    // What has a key in the file was dealt with above. The rest are additions and get a new entry
    // only.
    for (const Frame& frame : wanted) {
        if (find(held, frame) == held.end()) {
            changes.after.emplace_back(Label(frame), ValueText(frame));
            Write(tag, frame, false);
        }
    }
}

// Comments of one description and language pair up in their order; the
// file's left over are removed, the plan's added.
void MatchComments(const std::vector<ApplyPlan::Comment>& planned, CommentsV2& comments, PlanChanges& changes)
{
    const auto label = [](const std::string& description, const std::string& language) {
        return "COMM " + Quoted(description) + " " + Shown(language);
    };
    // Marks the planned comments already used, so that each one pairs with a single comment of the
    // file.
    std::vector<bool> paired(planned.size(), false);
    std::vector<std::int32_t> removed;
    std::int32_t position = 0;
    for (const auto& comment : comments) {
        // Counts from 1, as Remove does, and must go up for every comment, paired or not.
        ++position;
        // Cut at the first NUL, as the plan's languages are: an unset
        // language is often NUL bytes, and a frame listing gives none.
        const std::string language = comment->Language().substr(0, comment->Language().find('\0'));
        const auto want = std::find_if(planned.begin(), planned.end(), [&](const ApplyPlan::Comment& c) {
            // The index comes from the address of c, which works because the lambda takes the
            // vector's own element by reference; with a copy it would be wrong.
            return !paired[&c - planned.data()] && c.description == comment->Description() && c.language == language;
        });
        const std::string name = label(comment->Description(), language);
        // No planned comment of this key is left. If the file holds "x" and "y" under one key and
        // the plan only "y", the first pairs and is changed from "x" to "y", and the second is
        // removed. Removal waits until after the loop, so the listing is not changed while it is
        // walked.
        if (want == planned.end()) {
            changes.before.emplace_back(name, Quoted(comment->Comment()));
            removed.push_back(position);
            continue;
        }
        paired[want - planned.begin()] = true;
        if (want->text != comment->Comment()) {
            changes.before.emplace_back(name, Quoted(comment->Comment()));
            changes.after.emplace_back(name, Quoted(want->text));
            comment->Comment(want->text);
        }
    }
    // From the end, so that the positions still to remove stay.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        comments.Remove(Value(*it));
    // Additions come after the removals, whose positions were counted in the list as it was read.
    // A planned comment with empty text that found no partner adds nothing.
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (paired[i] || planned[i].text.empty())
            continue;
        changes.after.emplace_back(label(planned[i].description, planned[i].language), Quoted(planned[i].text));
        comments.Add(planned[i].text, planned[i].description, planned[i].language);
    }
}

// A picture's data is not in the plan: a picture is edited or removed,
// never added.
void MatchPictures(const std::vector<ApplyPlan::Picture>& planned, PicturesV2& pictures, PlanChanges& changes)
{
    // Goes from the last picture to the first, so that a removal does not shift those still to
    // come and i stays the position in the file. With three pictures and a plan for 1 and 3, 3 is
    // compared, 2 removed and 1 compared; counting up, the old 3 would have become 2 after the
    // removal.
    for (std::int32_t i = pictures.Count(); i >= 1; --i) {
        const std::shared_ptr<PictureV2> picture = pictures.Item(Value(i));
        const std::string name = "APIC " + std::to_string(i);
        const auto want =
            std::find_if(planned.begin(), planned.end(), [&](const ApplyPlan::Picture& p) { return p.index == i; });
        if (want == planned.end()) {
            changes.before.emplace_back(name, Quoted(picture->Description()) + ", " + Shown(picture->MIMEType()) +
                                                  ", " + std::to_string(picture->Size()) + " bytes");
            pictures.Remove(Value(i));
            continue;
        }
        // Type and description are separate options in the plan. One that is not given leaves the
        // picture's own, and each gets its own entry when it differs.
        if (want->type && *want->type != picture->PictureType()) {
            changes.before.emplace_back(name + " type", std::to_string(picture->PictureType()));
            changes.after.emplace_back(name + " type", std::to_string(*want->type));
            picture->PictureType(*want->type);
        }
        if (want->description && *want->description != picture->Description()) {
            changes.before.emplace_back(name + " description", Quoted(picture->Description()));
            changes.after.emplace_back(name + " description", Quoted(*want->description));
            picture->Description(*want->description);
        }
    }
}

// A value that is not given leaves the tag alone, while an empty one clears it and is shown by its
// old entry only. Two empty values are equal and end at the first test.
void MatchText(const char* label, const std::optional<std::string>& want, const std::string& have,
               const std::function<void(const std::string&)>& set, PlanChanges& changes)
{
    if (!want || *want == have)
        return;
    if (!have.empty())
        changes.before.emplace_back(label, Quoted(have));
    if (!want->empty())
        changes.after.emplace_back(label, Quoted(*want));
    set(*want);
}

} // namespace

// With a trailer, only fields that are given and differ are set. Without one every field is set,
// and there are no old entries: a plan with just track 5 gives genre 255 and empty texts besides.
void MatchTrailer(const ApplyPlan::V1& plan, ID3Tag& tag, bool hasTrailer, PlanChanges& changes)
{
    // The getter and the setter share a name, so the type of this parameter is what picks the
    // setter when &ID3Tag::TitleV1 is passed.
    const auto text = [&](const char* label, const std::optional<std::string>& want, const std::string& have,
                          void (ID3Tag::*set)(std::string)) {
        // have counts only if there is a trailer. Without one nothing is skipped, even where the
        // object already gives the same value.
        if (hasTrailer && (!want || *want == have))
            return;
        const std::string value = want.value_or("");
        if (hasTrailer)
            changes.before.emplace_back(label, Quoted(have));
        changes.after.emplace_back(label, Quoted(value));
        (tag.*set)(value);
    };
    // The same for numbers, where none is the value written when the plan gives no number for a
    // new trailer.
    const auto byte = [&](const char* label, const std::optional<std::uint8_t>& want, std::uint8_t have,
                          std::uint8_t none, void (ID3Tag::*set)(std::uint8_t)) {
        if (hasTrailer && (!want || *want == have))
            return;
        const std::uint8_t value = want.value_or(none);
        if (hasTrailer)
            changes.before.emplace_back(label, std::to_string(have));
        changes.after.emplace_back(label, std::to_string(value));
        (tag.*set)(value);
    };
    text("ID3v1 title", plan.title, tag.TitleV1(), &ID3Tag::TitleV1);
    text("ID3v1 artist", plan.artist, tag.ArtistV1(), &ID3Tag::ArtistV1);
    text("ID3v1 album", plan.album, tag.AlbumV1(), &ID3Tag::AlbumV1);
    text("ID3v1 year", plan.year, tag.YearV1(), &ID3Tag::YearV1);
    text("ID3v1 comment", plan.comment, tag.CommentsV1(), &ID3Tag::CommentsV1);
    byte("ID3v1 track", plan.track, tag.TrackV1(), 0, &ID3Tag::TrackV1);
    // In ID3v1 genre 0 is a real genre, so a missing one is 255, while a missing track is 0.
    byte("ID3v1 genre", plan.genre, tag.GenreV1(), 255, &ID3Tag::GenreV1);
}

// A list that the plan leaves out keeps that part as it is, but a list given empty is matched like
// any other: an empty comment list removes all comments, an empty picture list all pictures.
void MatchID3v2(const ApplyPlan::V2& plan, ID3Tag& tag, PlanChanges& changes)
{
    if (plan.frames)
        MatchFrames(*plan.frames, tag, changes);
    if (plan.comments)
        MatchComments(*plan.comments, *tag.CommentsV2(), changes);
    if (plan.pictures)
        MatchPictures(*plan.pictures, *tag.PicturesV2(), changes);
    // The current value of each of these four is read at its own call, after the frames, comments
    // and pictures have been matched.
    MatchText(
        "Tempo", plan.tempo, tag.TempoV2(), [&](const std::string& t) { tag.TempoV2(t); }, changes);
    MatchText(
        "Mood", plan.mood, tag.MoodV2(), [&](const std::string& t) { tag.MoodV2(t); }, changes);
    MatchText(
        "Situation", plan.situation, tag.SituationV2(), [&](const std::string& t) { tag.SituationV2(t); }, changes);
    MatchText(
        "Preference", plan.preference, tag.PreferenceV2(), [&](const std::string& t) { tag.PreferenceV2(t); }, changes);
}

} // namespace kestrel::tool
