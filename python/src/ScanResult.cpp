#include "ScanResult.h"

#include "Conversions.h"
#include "SharedBytes.h"

#include <kestrel/Error.h>

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrel::python {

namespace {

// Texts that repeat from file to file (frame keys, the catalogue's titles,
// the MPEG fields in words) are made once and shared. A key holds a
// description or an owner, which may differ in every file: the texts kept
// are bounded, and those beyond the bound are made anew each time.
py::object Shared(const std::string& text)
{
    constexpr std::size_t kMostKept = 4096;
    constexpr std::size_t kLongestKept = 64;
    static std::unordered_map<std::string, PyObject*> kept; // for the life of the process
    if (const auto found = kept.find(text); found != kept.end())
        return py::reinterpret_borrow<py::object>(found->second);
    py::str made = ToPyText(text);
    if (kept.size() < kMostKept && text.size() <= kLongestKept)
        kept.emplace(text, py::object(made).release().ptr());
    return made;
}

// Results are made at the rate the threads read files, so the dicts are
// built directly, with interned keys made once.
class Dict {
public:
    Dict() : dict_(py::reinterpret_steal<py::dict>(PyDict_New())) {}
    // Fills a new object of a dict type.
    explicit Dict(py::object into) : dict_(py::reinterpret_steal<py::dict>(into.release())) {}

    Dict& set(const char* key, py::object value)
    {
        if (PyDict_SetItem(dict_.ptr(), Key(key), value.ptr()) != 0)
            throw py::error_already_set();
        return *this;
    }
    Dict& text(const char* key, const std::string& value) { return set(key, ToPyText(value)); }
    // A text of few values, shared between results.
    Dict& word(const char* key, const std::string& value) { return set(key, Shared(value)); }
    Dict& number(const char* key, long value)
    {
        return set(key, py::reinterpret_steal<py::object>(PyLong_FromLong(value)));
    }
    Dict& real(const char* key, double value)
    {
        return set(key, py::reinterpret_steal<py::object>(PyFloat_FromDouble(value)));
    }
    Dict& flag(const char* key, bool value) { return set(key, py::bool_(value)); }
    py::dict done() { return std::move(dict_); }

private:
    // Keys are string literals: their address names them. Used with the GIL held.
    static PyObject* Key(const char* name)
    {
        // The map compares addresses, not characters. A name in a reused buffer would find the key
        // of an earlier text, so pass literals only. Equal literals at two addresses merely make
        // two entries for the same interned string.
        static std::unordered_map<const char*, PyObject*> keys;
        PyObject*& key = keys[name];
        if (!key)
            key = PyUnicode_InternFromString(name); // kept for the life of the process
        return key;
    }

    py::dict dict_;
};

py::object Count(std::uint64_t count)
{
    return py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(count));
}

// A frame's value by its kind: texts (several joined by NUL characters, as
// FrameV2.Text gives them), a URL, a count, the fields of POPM and APIC
// (the size of its image, as `show --json` gives it: pictures are large),
// the data of PRIV and UFID; the body of a frame that was not read.
py::object FrameValue(const ScanFrame& frame)
{
    switch (frame.kind) {
    case ScanFrame::Kind::Bytes:
        return ToPyBytes(frame.bytes.ToBytes());
    case ScanFrame::Kind::Count:
        return Count(frame.count);
    case ScanFrame::Kind::Popularimeter:
        return Dict()
            .text("email", frame.text)
            .number("rating", frame.number)
            .set("counter", Count(frame.count))
            .done();
    case ScanFrame::Kind::Picture:
        return Dict()
            .text("mime", frame.text)
            .number("type", frame.number)
            .text("description", frame.description)
            .number("size", frame.size)
            .done();
    case ScanFrame::Kind::Text:
        break;
    }
    return ToPyText(frame.text);
}

// Every frame by its identity key (mutagen's hash key); a key that names
// several frames gives the list of their values. `titles` gives the
// catalogue's name of each key's frame.
void Frames(const std::vector<ScanFrame>& listed, py::dict& frames, py::dict& titles)
{
    std::unordered_set<std::string> several;
    for (const ScanFrame& frame : listed) {
        const py::object key = Shared(frame.key);
        py::object value = FrameValue(frame);
        PyObject* found = PyDict_GetItem(frames.ptr(), key.ptr()); // borrowed
        if (!found) {
            frames[key] = std::move(value);
            titles[key] = Shared(frame.title);
        } else if (several.insert(frame.key).second) {
            py::list values;
            values.append(py::reinterpret_borrow<py::object>(found));
            values.append(std::move(value));
            frames[key] = std::move(values);
        } else {
            py::reinterpret_borrow<py::list>(found).append(std::move(value));
        }
    }
}

py::object V1(const FileSnapshot& tags)
{
    if (!tags.trailer)
        return py::none();
    const FileSnapshot::Trailer& v1 = *tags.trailer;
    return Dict()
        .text("title", v1.title)
        .text("artist", v1.artist)
        .text("album", v1.album)
        .text("year", v1.year)
        .text("comment", v1.comment)
        .number("track", v1.track)
        .number("genre", v1.genre)
        .text("genre_name", v1.genreName)
        .done();
}

py::object V2(const ScanResult& result)
{
    if (!result.tags.tag)
        return py::none();
    const FileSnapshot::Tag& v2 = *result.tags.tag;
    py::dict frames, titles;
    Frames(result.frames, frames, titles);
    py::list pictures;
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        const FileSnapshot::Picture& picture = v2.pictures[i];
        pictures.append(Dict()
                            .word("mime", picture.mimeType)
                            .text("description", picture.description)
                            .number("size", picture.size)
                            .set("data", i < result.pictures.size() ? ToPyView(result.pictures[i]) : py::none())
                            .done());
    }
    py::list comments;
    for (const auto& comment : v2.comments)
        comments.append(Dict().text("description", comment.description).text("text", comment.text).done());
    return Dict()
        .set("frames", std::move(frames))
        .set("titles", std::move(titles))
        .set("pictures", std::move(pictures))
        .set("comments", std::move(comments))
        .text("tempo", v2.tempo)
        .text("mood", v2.mood)
        .text("situation", v2.situation)
        .text("preference", v2.preference)
        .flag("truncated", v2.truncated)
        .done();
}

// The same keys as kestrel.File's .mpeg.
py::object Mpeg(const FileSnapshot& tags)
{
    if (!tags.mpeg)
        return py::none();
    const FileSnapshot::Mpeg& mpeg = *tags.mpeg;
    return Dict()
        .word("version", mpeg.version)
        .word("layer", mpeg.layer)
        .number("bitrate", mpeg.bitRate)
        .flag("vbr", mpeg.vbr)
        .real("sample_rate", mpeg.samplingRate)
        .real("length", mpeg.exactLength)
        .word("channel_mode", mpeg.channelMode)
        .word("emphasis", mpeg.emphasis)
        .flag("crc", mpeg.crc)
        .flag("copyrighted", mpeg.copyrighted)
        .flag("original", mpeg.original)
        .number("file_size", mpeg.size)
        .real("length_ms", mpeg.lengthMs)
        .word("encoder", mpeg.encoder)
        .number("encoder_delay", mpeg.encoderDelay)
        .number("encoder_padding", mpeg.encoderPadding)
        .number("channels", mpeg.channels)
        .done();
}

} // namespace

// The worker's part: everything that needs no Python.
void PrepareFrames(ScanResult& result, bool pictureData)
{
    if (!result.tags.tag)
        return;
    const FileSnapshot::Tag& v2 = *result.tags.tag;
    result.frames.reserve(v2.frames.size());
    for (const FileSnapshot::Frame& listed : v2.frames) {
        const FrameV2& frame = *listed.frame;
        ScanFrame& out = result.frames.emplace_back();
        out.key = Catalogue::IdentityKey(frame);
        out.title = listed.row ? std::string(listed.row->Title()) : frame.ID();
        const FrameKind kind = listed.row && !listed.fields.empty() ? listed.row->Kind() : FrameKind::Other;
        switch (kind) {
        case FrameKind::Link:
        case FrameKind::UserLink:
            out.text = frame.URL();
            break;
        case FrameKind::PlayCounter:
            out.kind = ScanFrame::Kind::Count;
            out.count = static_cast<std::uint64_t>(frame.Counter());
            break;
        case FrameKind::Popularimeter:
            out.kind = ScanFrame::Kind::Popularimeter;
            out.text = frame.Email();
            out.number = frame.Rating();
            out.count = static_cast<std::uint64_t>(frame.Counter());
            break;
        case FrameKind::Picture:
            out.kind = ScanFrame::Kind::Picture;
            out.text = frame.MIMEType();
            out.number = frame.PictureType();
            out.description = frame.Description();
            out.size = frame.DataSize();
            if (pictureData)
                result.pictures.push_back(frame.DataView());
            break;
        case FrameKind::Private:
        case FrameKind::UniqueFileIdentifier:
            out.kind = ScanFrame::Kind::Bytes;
            out.bytes = frame.DataView();
            break;
        case FrameKind::Other:
            out.kind = ScanFrame::Kind::Bytes;
            out.bytes = frame.BodyView();
            break;
        default:
            out.text = frame.Text();
        }
    }
    // The pictures of PicturesV2 are the APIC frames in tag order; where
    // the counts differ, no data is paired with the wrong picture.
    if (result.pictures.size() != v2.pictures.size())
        result.pictures.clear();
}

py::object ToPython(const ScanResult& result)
{
    static PyObject* resultType = py::object(py::module_::import("kestrel._scan").attr("Result")).release().ptr();
    py::object error = py::none();
    if (result.error != 0)
        error = py::module_::import("kestrel._errors")
                    .attr("error")(result.error, result.message.empty() ? ErrorMessage(result.error) : result.message,
                                   ToPyPath(result.tags.file));
    auto out = py::reinterpret_steal<py::object>(PyObject_CallNoArgs(resultType));
    if (!out)
        throw py::error_already_set();
    return Dict(std::move(out))
        .set("path", ToPyPath(result.tags.file))
        .set("error", std::move(error))
        .set("v1", V1(result.tags))
        .set("v2", V2(result))
        .set("mpeg", Mpeg(result.tags))
        .done();
}

} // namespace kestrel::python
