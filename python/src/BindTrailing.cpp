/*
 * Adds three functions to the Python module that read or change the APEv2 tag and the ReplayGain
 * values of a file. Each call works from the file name alone and keeps no state between calls. The
 * library's file work runs with the GIL released, and Python objects are built only once it is
 * held again. The two readers turn error numbers into exceptions through Raise, while UpdateAPETag
 * hands its number back to the caller.
 */
#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/APETag.h>
#include <kestrel/Error.h>
#include <kestrel/ReplayGain.h>

#include <pybind11/stl.h>

namespace kestrel::python {

namespace {

[[noreturn]] void Raise(std::int32_t number)
{
    throw kestrel::Error(number, ErrorMessage(number));
}

} // namespace

// What kestrel.File.ape and kestrel.File.replaygain read.
void BindTrailing(py::module_& module)
{
    module.def(
        "ReadAPETag",
        [](const FileName& fileName) -> py::object {
            APETag tag;
            std::int32_t r = 0;
            {
                // The inner scope ends the release before the code below, which creates Python
                // objects and so needs the GIL.
                py::gil_scoped_release unlocked;
                r = ReadAPETag(fileName.bytes, tag);
            }
            // 1 is an answer here rather than a failure, so it has to be tested before the general
            // check that raises.
            if (r == 1)
                return py::none();
            if (r != 0)
                Raise(r);
            py::list items;
            for (const APEItem& item : tag.items)
                items.append(py::make_tuple(ToPyText(item.key), static_cast<int>(item.type), item.readOnly,
                                            ToPyBytes(item.value)));
            return items;
        },
        py::arg("FileName"),
        "The items of the file's APEv2 tag as (key, type, read_only, value bytes), type 0 text (UTF-8 values "
        "separated by NUL), 1 binary, 2 external link; None when the file has none or a malformed one. Raises "
        "kestrel.Error when the file cannot be read.");
    module.def(
        "UpdateAPETag",
        [](const FileName& fileName, const std::vector<std::string>& removals,
           const std::vector<std::pair<std::string, std::vector<std::string>>>& sets, bool remove) {
            // The arguments are already C++ copies, so the whole body can run without the GIL. An
            // exception from Set or the write takes it back while unwinding.
            py::gil_scoped_release unlocked;
            // Removals and Sets are ignored in this case.
            if (remove)
                return RemoveAPETag(fileName.bytes);
            // The tag as the file holds it now, so that the write takes it
            // (and no file put in its place) and keeps what was not changed.
            APETag tag;
            const std::int32_t r = ReadAPETag(fileName.bytes, tag);
            // 1 with size 0 means no tag, so the edits start from an empty one. 1 with a size
            // above 0 is a malformed tag and returns 1 unwritten; any other number, such as 5,
            // returns too.
            if (r != 0 && (r != 1 || tag.size != 0))
                return r;
            // Removals go first, so a key given in both lists ends up with its new values.
            for (const std::string& key : removals)
                tag.Remove(key);
            for (const auto& [key, values] : sets)
                tag.Set(key, values);
            return WriteAPETag(fileName.bytes, tag);
        },
        py::arg("FileName"), py::arg("Removals"), py::arg("Sets"), py::arg("Remove") = false,
        "Changes the file's APEv2 tag now: removes the items of the keys in Removals, then sets each (key, "
        "values) of Sets as a text item, keeping every other item, its flags and the tag's read-only flag; "
        "with Remove the whole tag goes (1 when there is none). 0 when written; 1 when the file's tag is "
        "malformed, which is left as it is; another error number of the write. Raises kestrel.Error 5 for a "
        "read-only item or a key APEv2 forbids, nothing written.");
    module.def(
        "ReadReplayGain",
        [](const FileName& fileName) {
            ReplayGain gain;
            std::int32_t r = 0;
            {
                py::gil_scoped_release unlocked;
                r = ReadReplayGain(fileName.bytes, gain);
            }
            // Unlike in ReadAPETag, 1 has no case of its own: every number but 0 raises.
            if (r != 0)
                Raise(r);
            py::list readings;
            for (const ReplayGain::Reading& reading : gain.readings)
                readings.append(py::make_tuple(QuantityName(reading.quantity), reading.value, ToPyText(reading.text),
                                               ToPyText(reading.source)));
            return py::make_tuple(readings, ToPyText(gain.mp3gainUndo), ToPyText(gain.mp3gainMinMax),
                                  ToPyText(gain.mp3gainAlbumMinMax));
        },
        py::arg("FileName"),
        "The file's ReplayGain values from TXXX, RVA2 and APEv2 as (readings, MP3Gain undo, min/max, album "
        "min/max), each reading (quantity name, value, text as stored, source), TXXX first, then RVA2, then "
        "APEv2. Raises kestrel.Error when the file cannot be read.");
}

} // namespace kestrel::python
