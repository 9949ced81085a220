#include "Bindings.h"
#include "Conversions.h"
#include "TagBox.h"

#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>

#include <string>

namespace kestrel::python {

namespace {

// In the order of kestrel.Mpeg's fields (and the keys of scan's "mpeg").
py::object MpegFields(const FileSnapshot& tags)
{
    if (!tags.mpeg)
        return py::none();
    const FileSnapshot::Mpeg& m = *tags.mpeg;
    return py::make_tuple(ToPyText(m.version), ToPyText(m.layer), m.bitRate, m.vbr, m.samplingRate, m.exactLength,
                          ToPyText(m.channelMode), ToPyText(m.emphasis), m.crc, m.copyrighted, m.original, m.size,
                          m.lengthMs, ToPyText(m.encoder), m.encoderDelay, m.encoderPadding, m.channels);
}

// A read into a snapshot without the GIL; its error raised as kestrel.Error.
template <class Read> py::object ReadWith(TagBox& box, Read read)
{
    FileSnapshot tags;
    const std::int32_t r = FileOperation(box.lock, [&] { return read(tags); });
    if (r != 0)
        throw kestrel::Error(r, ErrorMessage(r));
    return MpegFields(tags);
}

} // namespace

// kestrel.File reads a file as `kestrel show` does: both tags and the MPEG
// audio properties; a file without tags or without audio frames is no error.
void BindReadFile(py::module_& module)
{
    module.def(
        "ReadFile",
        [](TagBox& box, const FileName& fileName) {
            return ReadWith(box, [&](FileSnapshot& tags) {
                return ReadFileSnapshot(box.tag, fileName.bytes, tags, FileSnapshot::Frames::None);
            });
        },
        py::arg("tag"), py::arg("FileName"),
        "Reads both tags and the MPEG audio properties into the tag object; raises kestrel.Error when the file "
        "cannot be read. Gives the fields of kestrel.Mpeg, or None when the file has no MPEG audio frame.");
    module.def(
        "ReadBytes",
        [](TagBox& box, const py::buffer& fileBytes) {
            const ByteString bytes = FromPyBuffer(fileBytes);
            return ReadWith(box, [&](FileSnapshot& tags) {
                return ReadFileSnapshotFromBytes(box.tag, bytes, tags, FileSnapshot::Frames::None);
            });
        },
        py::arg("tag"), py::arg("FileBytes"),
        "ReadFile on the whole content of a file held in memory: both tags and the MPEG audio properties; nothing "
        "on disk is read.");
    module.def("ErrorMessage", &kestrel::ErrorMessage, py::arg("number"), "A short text for an error number.");
}

} // namespace kestrel::python
