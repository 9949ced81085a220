/*
 * Finds text stored as ISO-8859-1 that really belongs to another code page and puts the corrected
 * reading into the tag object. The frames are handled first, then the ID3v1 fields when the caller
 * gives them. Both passes get a verdict from Judge, drop what needs no repair, report what they
 * leave alone and set the rest through the tag's own members. They append to one EncodingRepair,
 * whose flag, change list and report grow together.
 */
#include "EncodingRepair.h"

#include "ShownText.h"

#include <kestrel/Catalogue.h>
#include <kestrel/CommentsV2.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kestrel::tool {

namespace {

// What to make of a field read as ISO-8859-1.
struct Verdict {
    // Keep drops a field without a report line. Unsure comes only from the detector; Unreadable
    // comes from a code page the caller gave, or from a frame whose parts cannot be read in the
    // chosen page.
    enum class Kind { Keep, Repair, Unsure, Unreadable };
    Kind kind = Kind::Keep;
    CodePage page = CodePage::Latin1;
    // Filled only when the detector ran. With a given code page it stays at its defaults, so its
    // scores belong in the unsure line alone.
    CodePageGuess guess;
};

Verdict Judge(const std::string& latin1Text, std::optional<CodePage> from)
{
    // A given page is not scored: the text either cannot be read in it, reads the same and is
    // kept, or reads differently and is repaired.
    if (from) {
        const std::optional<std::string> text = ReadLatin1TextInCodePage(latin1Text, *from);
        if (!text)
            return {Verdict::Kind::Unreadable, *from, {}};
        return {*text == latin1Text ? Verdict::Kind::Keep : Verdict::Kind::Repair, *from, {}};
    }
    const CodePageGuess guess = DetectLatin1TextCodePage(latin1Text);
    // The default verdict is Keep, so text that the detector takes for ISO-8859-1 goes no further.
    if (guess.page == CodePage::Latin1)
        return {};
    return {guess.sure ? Verdict::Kind::Repair : Verdict::Kind::Unsure, guess.page, guess};
}

std::string Number(double value)
{
    // snprintf cuts a number that is too long for the buffer and still ends the text, so a huge
    // score cannot run past it. A score of 0.5 gives "0.50".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The line of a field that is left alone, or nothing for one that needs
// no repair.
std::string LeftAlone(const std::string& label, const std::string& stored, const std::string& read,
                      const Verdict& verdict)
{
    const std::string page = CodePageName(verdict.page);
    // There is no reading to show here, so `read` is not used.
    if (verdict.kind == Verdict::Kind::Unreadable)
        return "  " + label + ": " + Quoted(stored) + " left alone: no text of " + page + "\n";
    return "  " + label + ": " + Quoted(stored) + " left alone: " + page + " would read " + Quoted(read) +
           ", not sure (" + Number(verdict.guess.score) + " against " + Number(verdict.guess.latin1Score) +
           " for ISO-8859-1)\n";
}

std::string Repaired(const std::string& label, const std::string& stored, const std::string& read, CodePage page)
{
    return "  " + label + ": " + Quoted(stored) + " -> " + Quoted(read) + " (" + CodePageName(page) + ")\n";
}

std::string Joined(const std::vector<std::string>& texts, char separator)
{
    std::string joined;
    // The separator is built as a string of length one, so that a NUL counts as a character. "A"
    // and "B" joined by NUL give three bytes; a single text gets no separator.
    for (std::size_t i = 0; i < texts.size(); ++i)
        joined += (i > 0 ? std::string(1, separator) : std::string()) + texts[i];
    return joined;
}

// Gives the frame its repaired texts through the member that writes its
// kind; false for a kind that fix-encoding leaves alone.
bool Rewrite(ID3Tag& tag, const FrameV2& frame, FrameKind kind, const FrameText& read)
{
    const std::string text = Joined(read.texts, '\0');
    const std::string id = Catalogue::LaterID(frame.ID());
    switch (kind) {
    case FrameKind::Text:
        // A false result makes RepairFrames report the frame as one that is not written, and
        // nothing has been set by then.
        if (id.empty() || Catalogue::IsDateFrame(id))
            return false;
        return tag.SetFrameV2(id, Value(text)) == 0;
    case FrameKind::UserText:
        // The description identifies a TXXX frame, so a repaired description names another frame.
        // The old one is given an empty text first; setting the new one alone would not address
        // it.
        if (read.description != frame.Description())
            tag.SetUserTextV2(frame.Description(), "");
        return tag.SetUserTextV2(read.description, text) == 0;
    case FrameKind::Lyrics:
        // As for user texts, but the language is part of the identity too, and the text comes
        // first in this call.
        if (read.description != frame.Description())
            tag.SetLyricsV2("", frame.Description(), frame.Language());
        return tag.SetLyricsV2(text, read.description, frame.Language()) == 0;
    case FrameKind::Comment:
        for (const std::shared_ptr<CommentV2>& comment : *tag.CommentsV2()) {
            // Description, text and language must all match, since several comments may share one
            // or two of them.
            if (comment->Description() == frame.Description() && comment->Comment() == frame.Text() &&
                comment->Language() == frame.Language()) {
                comment->Description(read.description);
                comment->Comment(text);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void RepairFrames(ID3Tag& tag, std::optional<CodePage> from, EncodingRepair& out)
{
    // The listing stays as the read found it while the changes are pending.
    const std::shared_ptr<FramesV2> frames = tag.FramesV2();
    for (const std::shared_ptr<FrameV2>& frame : *frames) {
        const FrameKind kind = Catalogue::KindOf(frame->ID());
        // Frames without an encoding byte give 0 too, but no description
        // nor texts either.
        if (!frame->Parsed() || frame->Encoding() != 0 || (frame->Texts().empty() && frame->Description().empty()))
            continue;
        const std::string label = Shown(Catalogue::IdentityKey(*frame));
        // NUL keeps the values apart for display, while the sample for Judge uses spaces: a
        // description "D" with the texts "A" and "B" is judged as "D A B".
        const std::string stored = Joined(frame->Texts(), '\0');
        // The description and the texts are judged as one text: the more
        // letters, the surer the detector.
        const std::string sample = frame->Description() + " " + Joined(frame->Texts(), ' ');
        const Verdict verdict = Judge(sample, from);
        if (verdict.kind == Verdict::Kind::Keep)
            continue;
        // Judge saw one joined sample. The frame is read again here so that its description and
        // its values come back as separate texts.
        const FrameText read = ReadFrameText(*frame, verdict.page);
        const std::string readText = Joined(read.texts, '\0');
        if (verdict.kind != Verdict::Kind::Repair || !read.readable) {
            // The copy lets a frame whose parts cannot be read get the "no text of" line, even
            // where the verdict on the sample was Repair or Unsure.
            Verdict unread = verdict;
            if (!read.readable)
                unread.kind = Verdict::Kind::Unreadable;
            out.report += LeftAlone(label, stored, readText, unread);
            // The notes carry the same line without its indent of two spaces.
            out.notes.push_back(LeftAlone(label, stored, readText, unread).substr(2));
            continue;
        }
        std::string shownStored = stored, shownRead = readText;
        // The description is shown only when the repair changes it: "desc: text" on both sides, or
        // the description alone when there is no text.
        if (!frame->Description().empty() && read.description != frame->Description()) {
            const auto with = [](const std::string& description, const std::string& text) {
                return text.empty() ? description : description + ": " + text;
            };
            shownStored = with(frame->Description(), stored);
            shownRead = with(read.description, readText);
        }
        // The frame is rewritten before anything is reported as repaired, so the change list and
        // the flag cover only frames that were really set.
        if (!Rewrite(tag, *frame, kind, read)) {
            const std::string note = label + ": " + Quoted(shownStored) + " left alone: " + CodePageName(verdict.page) +
                                     " would read " + Quoted(shownRead) + ", but fix-encoding does not write " +
                                     Shown(frame->ID()) + " frames";
            out.report += "  " + note + "\n";
            out.notes.push_back(note);
            continue;
        }
        out.report += Repaired(label, shownStored, shownRead, verdict.page);
        out.repaired.push_back({label, Quoted(shownStored), Quoted(shownRead)});
        out.notes.push_back(label + ": read as " + CodePageName(verdict.page));
        out.changes = true;
    }
}

bool HasFrame(ID3Tag& tag, const std::string& id)
{
    // Only a comment without a description stands for the trailer's comment. A tag whose comments
    // all have descriptions still gets the trailer's one added.
    if (id == "COMM") {
        for (const std::shared_ptr<CommentV2>& comment : *tag.CommentsV2())
            if (comment->Description().empty())
                return true;
        return false;
    }
    return !tag.GetFrameV2(id).empty();
}

void RepairTrailer(ID3Tag& tag, std::optional<CodePage> from, const TrailerTexts& trailer, EncodingRepair& out)
{
    // The text members are references into `trailer`, so the table must not outlive this call.
    const struct {
        const char* name;
        const std::string& text;
        const char* id;
    } fields[] = {
        {"title", trailer.title, "TIT2"},
        {"artist", trailer.artist, "TPE1"},
        {"album", trailer.album, "TALB"},
        {"comment", trailer.comment, "COMM"},
    };
    for (const auto& field : fields) {
        const Verdict verdict = Judge(field.text, from);
        if (verdict.kind == Verdict::Kind::Keep)
            continue;
        const std::string label = std::string("ID3v1 ") + field.name;
        // Judge returns only the page, not the text, so the reading is made here.
        const std::optional<std::string> read = ReadLatin1TextInCodePage(field.text, verdict.page);
        if (verdict.kind != Verdict::Kind::Repair || !read) {
            out.report += LeftAlone(label, field.text, read.value_or(field.text), verdict);
            out.notes.push_back(LeftAlone(label, field.text, read.value_or(field.text), verdict).substr(2));
            continue;
        }
        // A frame that holds the same bytes is repaired with the frames;
        // one that holds other text is the tag's own and stays.
        if (HasFrame(tag, field.id))
            continue;
        // Comments are added to their collection, the other fields are set by frame id. A field
        // that SetFrameV2 refuses is passed over before the report, the list and the flag are
        // touched.
        if (std::string(field.id) == "COMM")
            tag.CommentsV2()->Add(*read);
        else if (tag.SetFrameV2(field.id, Value(*read)) != 0)
            continue;
        out.report += "  " + label + " -> " + field.id + ": " + Quoted(field.text) + " -> " + Quoted(*read) + " (" +
                      CodePageName(verdict.page) + ")\n";
        out.repaired.push_back({label + " -> " + field.id, Quoted(field.text), Quoted(*read)});
        out.notes.push_back(label + ": read as " + CodePageName(verdict.page));
        out.changes = true;
    }
}

} // namespace

EncodingRepair RepairEncoding(ID3Tag& tag, std::optional<CodePage> from, const std::optional<TrailerTexts>& trailer)
{
    // An untouched result, with an empty report and changes false, means that no field needed a
    // repair or a mention.
    EncodingRepair out;
    RepairFrames(tag, from, out);
    if (trailer)
        RepairTrailer(tag, from, *trailer, out);
    return out;
}

} // namespace kestrel::tool
