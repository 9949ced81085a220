// A tag's frames brought from ID3v2.3 to 2.4 or back, as the two versions
// ask: the date frames, the original year and the people lists change form,
// frames without a form in the target version go.
#include <algorithm>
#include <cctype>
#include <regex>

#include "id3v2/Document.h"
#include "id3v2/EmbeddedFrames.h"
#include "id3v2/FrameTable.h"
#include "id3v2/TextEncoding.h"

namespace kestrel::id3v2 {

namespace {

// A frame that the target version has no form for, neither as it is nor
// changed into another frame: the 2.3 forms of volume and equalisation,
// recording dates and size going to 2.4; the frames new in 2.4 going to 2.3
// (the sort orders TSOA, TSOP and TSOT stay: iTunes writes and reads them in
// 2.3 tags). TYER, TDAT, TIME, TORY and IPLS, and TDRC, TDOR, TIPL and TMCL,
// change form instead.
bool WithoutFormIn(std::uint8_t version, const std::string& id)
{
    const FrameRow* row = FindLaterRow(id);
    return row && (row->versions & version) == 0 && row->otherForm.empty();
}

// The first string of a text frame; empty when it has none or its body
// does not parse.
std::string FirstText(const DocumentFrame& frame)
{
    const FrameBody* body = BodyOf(frame);
    return body && !body->texts.empty() ? body->texts.front() : std::string();
}

std::uint8_t EncodingOf(const DocumentFrame& frame)
{
    const FrameBody* body = BodyOf(frame);
    return body ? body->encoding : static_cast<std::uint8_t>(kLatin1);
}

bool AllDigits(const std::string& text, std::size_t count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

class Conversion {
public:
    Conversion(std::vector<DocumentFrame*>& order, const NewFrameFunction& newFrame)
        : order_(order), newFrame_(newFrame)
    {
    }

    DocumentFrame* find(const std::string& id) const
    {
        const auto found =
            std::find_if(order_.begin(), order_.end(), [&](const DocumentFrame* f) { return f->id == id; });
        return found == order_.end() ? nullptr : *found;
    }
    std::size_t positionOf(const DocumentFrame* frame) const
    {
        return static_cast<std::size_t>(std::find(order_.begin(), order_.end(), frame) - order_.begin());
    }
    // A new text frame put where `at` stands (at the end without it).
    void insertText(std::size_t at, const std::string& id, std::uint8_t encoding, std::vector<std::string> texts)
    {
        DocumentFrame& frame = newFrame_(id);
        FrameBody& body = WritableBody(frame);
        body.encoding = encoding;
        body.texts = std::move(texts);
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(std::min(at, order_.size())), &frame);
    }
    void remove(const DocumentFrame* frame) { std::erase(order_, frame); }
    void drop(const DocumentFrame* frame)
    {
        dropped_.push_back(frame->id.empty() && frame->source ? frame->source->header.id : frame->id);
        remove(frame);
    }
    std::vector<DocumentFrame*> all() const { return order_; }
    std::vector<std::string> dropped() { return std::move(dropped_); }

private:
    std::vector<DocumentFrame*>& order_;
    const NewFrameFunction& newFrame_;
    std::vector<std::string> dropped_;
};

// TYER, TDAT and TIME make one recording time TDRC (unless the tag has
// one): "1999", "0105" and "1020" give 1999-05-01T10:20:00.
void DatesTo24(Conversion& c)
{
    DocumentFrame* year = c.find("TYER");
    DocumentFrame* date = c.find("TDAT");
    DocumentFrame* time = c.find("TIME");
    std::string stamp;
    const std::string y = year ? FirstText(*year) : "";
    if (!y.empty() && std::all_of(y.begin(), y.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; })) {
        stamp = y;
        const std::string d = date ? FirstText(*date) : "";
        if (AllDigits(d, 4)) {
            stamp += "-" + d.substr(2, 2) + "-" + d.substr(0, 2);
            const std::string t = time ? FirstText(*time) : "";
            if (AllDigits(t, 4))
                stamp += "T" + t.substr(0, 2) + ":" + t.substr(2, 2) + ":00";
        }
    }
    const std::size_t at = year ? c.positionOf(year) : 0;
    for (DocumentFrame* f : {year, date, time})
        if (f)
            c.remove(f);
    if (!stamp.empty() && !c.find("TDRC"))
        c.insertText(at, "TDRC", kLatin1, {stamp});
}

// A frame of one id takes the other's (TORY -> TDOR, IPLS -> TIPL) unless
// the tag holds one already; `texts` makes the new frame's strings.
template <class Texts> void Renamed(Conversion& c, const std::string& from, const std::string& to, Texts texts)
{
    DocumentFrame* frame = c.find(from);
    if (!frame)
        return;
    const std::size_t at = c.positionOf(frame);
    c.remove(frame);
    if (!c.find(to))
        c.insertText(at, to, EncodingOf(*frame), texts(*frame));
}

std::vector<std::string> AllTexts(const DocumentFrame& frame)
{
    const FrameBody* body = BodyOf(frame);
    return body ? body->texts : std::vector<std::string>();
}

// The recording time TDRC gives the year TYER, the date TDAT (DDMM) and the
// time TIME (HHMM), each where the stamp has it and the tag lacks the frame.
void DatesTo23(Conversion& c)
{
    DocumentFrame* recorded = c.find("TDRC");
    if (!recorded)
        return;
    static const std::regex kStamp(R"((\d{4})(?:-(\d{2})(?:-(\d{2})(?:[T ](\d{2})(?::(\d{2}))?)?)?)?.*)");
    std::smatch m;
    const std::string stamp = FirstText(*recorded);
    std::size_t at = c.positionOf(recorded);
    const std::uint8_t encoding = EncodingOf(*recorded);
    c.remove(recorded);
    if (!std::regex_match(stamp, m, kStamp))
        return;
    // Zero parts count as absent, as in mutagen's conversion.
    const auto has = [&](int i) { return m[i].matched && m[i].str() != "00"; };
    if (m[1].str() != "0000" && !c.find("TYER"))
        c.insertText(at++, "TYER", encoding, {m[1].str()});
    if (has(2) && has(3) && !c.find("TDAT"))
        c.insertText(at++, "TDAT", encoding, {m[3].str() + m[2].str()});
    if (has(4) && has(5) && !c.find("TIME"))
        c.insertText(at, "TIME", encoding, {m[4].str() + m[5].str()});
}

// TDOR keeps its year as TORY.
void OriginalYearTo23(Conversion& c)
{
    Renamed(c, "TDOR", "TORY",
            [](const DocumentFrame& f) { return std::vector<std::string>{FirstText(f).substr(0, 4)}; });
}

// TIPL and TMCL make one involved people list IPLS, TIPL's pairs first.
void PeopleTo23(Conversion& c)
{
    DocumentFrame* people = c.find("TIPL");
    DocumentFrame* musicians = c.find("TMCL");
    if (!people && !musicians)
        return;
    std::vector<std::string> texts;
    for (DocumentFrame* f : {people, musicians})
        if (f) {
            const std::vector<std::string> pairs = AllTexts(*f);
            texts.insert(texts.end(), pairs.begin(), pairs.end());
        }
    const DocumentFrame* last = musicians ? musicians : people;
    const std::uint8_t encoding = EncodingOf(*last);
    const std::size_t at = c.positionOf(people ? people : musicians);
    for (DocumentFrame* f : {people, musicians})
        if (f)
            c.remove(f);
    if (!c.find("IPLS"))
        c.insertText(at, "IPLS", encoding, std::move(texts));
}

// ID3v2.3 knows only ISO-8859-1 and UTF-16, and no string lists: the
// strings of a text frame are joined by "/", as mutagen writes them.
void TextsTo23(DocumentFrame& frame)
{
    const FrameBody* body = BodyOf(frame);
    if (!body || frame.id == "IPLS")
        return;
    const bool list = frame.layout && frame.layout->has(Field::TextList) && body->texts.size() > 1;
    if (!list)
        return;
    FrameBody& writable = WritableBody(frame);
    std::string joined;
    for (std::size_t i = 0; i < writable.texts.size(); ++i)
        joined += (i > 0 ? "/" : "") + writable.texts[i];
    writable.texts = {joined};
}

// Every kind with texts takes an encoding of the target version, the
// frames of a chapter their headers and encodings.
void BodyTo(DocumentFrame& frame, std::uint8_t from, std::uint8_t to)
{
    const FrameBody* body = BodyOf(frame);
    if (body && frame.layout && NeedsVersionChange(*frame.layout, *body, to))
        BringToVersion(*frame.layout, WritableBody(frame), from, to);
}

} // namespace

std::vector<std::string> ConvertFrames(std::vector<DocumentFrame*>& order, const NewFrameFunction& newFrame,
                                       std::uint8_t from, std::uint8_t to)
{
    Conversion c(order, newFrame);
    // A frame whose content cannot be decoded (encrypted, grouped, a broken
    // deflate) cannot be given the header of the other version.
    // An ID3v2.2 frame without a 2.3 form has no 2.4 form either.
    for (DocumentFrame* frame : c.all())
        if ((frame->source && !frame->source->readable && !frame->changed) || frame->id.size() != 4)
            c.drop(frame);
    if (to == 4 && from != 4) {
        for (DocumentFrame* frame : c.all())
            if (WithoutFormIn(kV24, frame->id))
                c.drop(frame);
        DatesTo24(c);
        // mutagen writes the new frames of 2.4 in ISO-8859-1, their texts being digits.
        Renamed(c, "TORY", "TDOR", [](const DocumentFrame& f) { return std::vector<std::string>{FirstText(f)}; });
        if (DocumentFrame* original = c.find("TDOR"); original && !original->source)
            WritableBody(*original).encoding = kLatin1;
        Renamed(c, "IPLS", "TIPL", AllTexts);
    } else if (to == 3 && from == 4) {
        for (DocumentFrame* frame : c.all())
            if (WithoutFormIn(kV23, frame->id))
                c.drop(frame);
        DatesTo23(c);
        OriginalYearTo23(c);
        PeopleTo23(c);
        for (DocumentFrame* frame : c.all())
            TextsTo23(*frame);
    }
    if (from >= 3)
        for (DocumentFrame* frame : c.all())
            BodyTo(*frame, from, to);
    for (DocumentFrame* frame : order)
        frame->major = to;
    return c.dropped();
}

} // namespace kestrel::id3v2
