#include "ScanResult.h"

#include "Conversions.h"

#include <kestrel/Error.h>

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrel::python {

namespace {

// Results are made at the rate the threads read files, so the dicts are
// built directly, with interned keys made once.
class Dict {
public:
    Dict() : dict_(py::reinterpret_steal<py::dict>(PyDict_New())) {}

    Dict& set(const char* key, py::object value)
    {
        if (PyDict_SetItem(dict_.ptr(), Key(key), value.ptr()) != 0)
            throw py::error_already_set();
        return *this;
    }
    Dict& text(const char* key, const std::string& value) { return set(key, ToPyText(value)); }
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
        static std::unordered_map<const char*, PyObject*> keys;
        PyObject*& key = keys[name];
        if (!key)
            key = PyUnicode_InternFromString(name); // kept for the life of the process
        return key;
    }

    py::dict dict_;
};

// Frame keys are few: one interned text each.
py::handle FrameKey(const std::string& name)
{
    static std::unordered_map<std::string, PyObject*> keys;
    PyObject*& key = keys[name];
    if (!key)
        key = ToPyText(name).release().ptr(); // kept for the life of the process
    return key;
}

// A frame's value by its kind: texts (several joined by NUL characters, as
// FrameV2.Text gives them), a URL, a count, the fields of POPM and APIC
// (the size of its image, as `show --json` gives it: pictures are large),
// the data of PRIV and UFID; the body of a frame that was not read.
py::object FrameValue(const FileSnapshot::Frame& listed)
{
    const FrameV2& frame = *listed.frame;
    if (!listed.row || listed.fields.empty())
        return ToPyBytes(frame.Body());
    switch (listed.row->Kind()) {
    case FrameKind::Link:
    case FrameKind::UserLink:
        return ToPyText(frame.URL());
    case FrameKind::PlayCounter:
        return py::int_(static_cast<unsigned long long>(frame.Counter()));
    case FrameKind::Popularimeter:
        return Dict()
            .text("email", frame.Email())
            .number("rating", frame.Rating())
            .set("counter", py::int_(static_cast<unsigned long long>(frame.Counter())))
            .done();
    case FrameKind::Picture:
        return Dict()
            .text("mime", frame.MIMEType())
            .number("type", frame.PictureType())
            .text("description", frame.Description())
            .number("size", frame.DataSize())
            .done();
    case FrameKind::Private:
    case FrameKind::UniqueFileIdentifier:
        return ToPyBytes(frame.Data());
    case FrameKind::Other:
        return ToPyBytes(frame.Body());
    default:
        return ToPyText(frame.Text());
    }
}

// Every frame by its identity key (mutagen's hash key); a key that names
// several frames gives the list of their values. `titles` gives the
// catalogue's name of each key's frame.
void Frames(const FileSnapshot::Tag& v2, py::dict& frames, py::dict& titles)
{
    std::unordered_set<std::string> several;
    for (const FileSnapshot::Frame& listed : v2.frames) {
        const std::string name = Catalogue::IdentityKey(*listed.frame);
        py::handle key = FrameKey(name);
        py::object value = FrameValue(listed);
        if (!frames.contains(key)) {
            frames[key] = std::move(value);
            titles[key] = ToPyText(listed.row ? std::string(listed.row->Title()) : listed.frame->ID());
        } else if (several.insert(name).second) {
            py::list values;
            values.append(frames[key]);
            values.append(std::move(value));
            frames[key] = std::move(values);
        } else {
            frames[key].cast<py::list>().append(std::move(value));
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

py::object V2(const FileSnapshot& tags)
{
    if (!tags.tag)
        return py::none();
    const FileSnapshot::Tag& v2 = *tags.tag;
    py::dict frames, titles;
    Frames(v2, frames, titles);
    py::list pictures;
    for (const auto& picture : v2.pictures)
        pictures.append(Dict()
                            .text("mime", picture.mimeType)
                            .text("description", picture.description)
                            .number("size", picture.size)
                            .done());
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
        .text("version", mpeg.version)
        .text("layer", mpeg.layer)
        .number("bitrate", mpeg.bitRate)
        .flag("vbr", mpeg.vbr)
        .real("sample_rate", mpeg.samplingRate)
        .real("length", mpeg.exactLength)
        .text("channel_mode", mpeg.channelMode)
        .text("emphasis", mpeg.emphasis)
        .flag("crc", mpeg.crc)
        .flag("copyrighted", mpeg.copyrighted)
        .flag("original", mpeg.original)
        .number("file_size", mpeg.size)
        .real("length_ms", mpeg.lengthMs)
        .text("encoder", mpeg.encoder)
        .number("encoder_delay", mpeg.encoderDelay)
        .number("encoder_padding", mpeg.encoderPadding)
        .number("channels", mpeg.channels)
        .done();
}

} // namespace

py::dict ToPython(const ScanResult& result)
{
    py::object error = py::none();
    if (result.error != 0)
        error = py::module_::import("kestrel._errors")
                    .attr("error")(result.error, result.message.empty() ? ErrorMessage(result.error) : result.message,
                                   ToPyPath(result.tags.file));
    return Dict()
        .set("path", ToPyPath(result.tags.file))
        .set("error", std::move(error))
        .set("v1", V1(result.tags))
        .set("v2", V2(result.tags))
        .set("mpeg", Mpeg(result.tags))
        .done();
}

} // namespace kestrel::python
