#pragma once

#include <kestrel/FramesV2.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

namespace kestrel::test {

// Every frame of a file's ID3v2 tag as mutagen reads it, in tag order and
// without translating to ID3v2.4: {"version": 3, "frames": [{"id": "TIT2",
// "encoding": 1, "texts": [...]}, ...], "unknown": ids mutagen keeps raw}.
// Fields that a frame kind has: encoding, desc, lang, texts (the strings of
// a text frame, the pairs of TIPL/TMCL/IPLS flattened), url, owner, email,
// rating, count, mime, type, data (hex). Version 0 without a tag.
nlohmann::json MutagenListing(const std::string& path);
// The same for many files in one run, by path; null for a file that mutagen
// cannot read.
nlohmann::json MutagenListings(const std::vector<std::string>& paths);

// A file of audio in `dir` whose tag the mutagen program writes: it is run
// with the file's path and then `args`.
std::string MutagenTaggedFile(const TempDir& dir, const char* program, const std::vector<std::string>& args);

// The listed frame holds what mutagen read of it (one frame of the above);
// of a frame kept as raw bytes only the id is compared.
void ExpectFrameAsMutagenReadsIt(const FrameV2& frame, const nlohmann::json& expected);

} // namespace kestrel::test
