#pragma once

#include <kestrel/ByteView.h>
#include <kestrel/FileSnapshot.h>

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::python {

namespace py = pybind11;

// A frame's value as a scan gives it, made by the worker (no Python): the
// identity key, the catalogue's title, and the value by the frame's kind.
struct ScanFrame {
    enum class Kind : std::uint8_t { Text, Bytes, Count, Popularimeter, Picture };
    std::string key, title;
    Kind kind = Kind::Text;
    std::string text;                  // Text: the text, a URL; Popularimeter: the email; Picture: the MIME type
    std::string description;           // Picture
    ByteView bytes;                    // Bytes: the data or body, shared with the tag read
    std::uint64_t count = 0;           // Count, Popularimeter
    std::int32_t number = 0, size = 0; // Popularimeter: the rating; Picture: the type, the data's size
};

// What a scan worker made of one file, without touching Python.
struct ScanResult {
    FileSnapshot tags;
    std::int32_t error = 0;
    std::string message;
    std::vector<ScanFrame> frames;  // the listing's frames, in tag order
    std::vector<ByteView> pictures; // the data of tags.tag->pictures, one by one (none when they cannot be paired)
    std::size_t worker = 0;         // the thread that made it, which frees it too
};

// Fills frames and pictures from tags, in the worker; without
// `pictureData` no picture's data is read (a read that left it in the file
// would fetch it).
void PrepareFrames(ScanResult& result, bool pictureData = true);

// The result as Python data: a kestrel._scan.Result (a dict that pickles
// as a plain one) with "path", "error" (None or a kestrel.Error), "v1",
// "v2" and "mpeg" (None or dicts); picture data are memory views over the
// bytes the worker read.
py::object ToPython(const ScanResult& result);

} // namespace kestrel::python
