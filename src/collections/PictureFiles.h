#pragma once

#include <kestrel/Value.h>

#include <string>

namespace kestrel::detail {

// "image/" and the last three characters of the name in lower case
// (cover.jpg gives image/jpg, cover.jpeg image/peg); empty text on failure.
std::string MIMETypeFromFileName(const std::string& name);

// The MIME type of picture data: from its signature (JPEG, PNG, GIF, BMP,
// WebP), else "image/" and the file name's extension after its last dot,
// else MIMETypeFromFileName.
std::string PictureMIMEType(const ByteString& data, const std::string& fileName);

// The whole content of the file; empty for a missing file (or no name) and
// when the data does not fit in memory. A name that is there but is no
// regular file (a FIFO, a device, a folder) throws error 75 "not a regular
// file", one that cannot be read its error (70 permission denied, ...).
ByteString ReadFileData(const std::string& name);

} // namespace kestrel::detail
