#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

namespace kestrel::test {

// Checks of a written file against the file before the write (gtest
// expectations).

// The file after the write is a new tag that its header covers, followed by
// everything that followed the old tag, byte for byte. Gives the new tag.
// With `tagStays` a file that had a tag must still have one (a tag without
// frames may go: an update of an empty frame list strips the tag).
Bytes ExpectSpliced(const Bytes& before, const Bytes& after, bool tagStays = true);

// Every frame that mutagen read before (a view of MutagenViews) it reads
// after, unchanged, and no other; with `title`, the TIT2 frame holds that
// one text instead.
void ExpectMutagenKept(const nlohmann::json& before, const nlohmann::json& after, const std::string& title = "");
// The same for every frame but the one of mutagen's key `except` ("TIT2"),
// which may have changed or come or gone.
void ExpectMutagenKeptBut(const nlohmann::json& before, const nlohmann::json& after, const std::string& except);

} // namespace kestrel::test
