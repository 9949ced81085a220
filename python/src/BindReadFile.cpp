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

} // namespace

// kestrel.File reads a file as `kestrel show` does: both tags and the MPEG
// audio properties; a file without tags or without audio frames is no error.
void BindReadFile(py::module_& module)
{
    module.def(
        "ReadFile",
        [](TagBox& box, const FileName& fileName) {
            FileSnapshot tags;
            const std::int32_t r = FileOperation(
                box.lock, [&] { return ReadFileSnapshot(box.tag, fileName.bytes, tags, FileSnapshot::Frames::None); });
            if (r != 0)
                throw kestrel::Error(r, ErrorMessage(r));
            return MpegFields(tags);
        },
        py::arg("tag"), py::arg("FileName"),
        "Reads both tags and the MPEG audio properties into the tag object; raises kestrel.Error when the file "
        "cannot be read. Gives the fields of kestrel.Mpeg, or None when the file has no MPEG audio frame.");
    module.def("ErrorMessage", &kestrel::ErrorMessage, py::arg("number"), "A short text for an error number.");
}

} // namespace kestrel::python
