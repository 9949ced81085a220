#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// What one run of the built kestrel tool gave.
struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the kestrel tool with these arguments, standard error captured.
ToolResult RunTool(const std::vector<std::string>& args);

// An MP3 file of two seconds (MPEG-1 layer 3, 128 kbit/s, 44.1 kHz, joint
// stereo) with both tags as lame writes them: title "Sample Song", artist
// "Kestrel", album "Demo Album", year 2026, comment "lame comment", track
// 7, genre Jazz (8). Made once per test program; this copies its bytes.
Bytes SampleMp3();
// The same audio without any tag.
Bytes UntaggedMp3();

// The tags of files as mutagen reads them, by file name:
// {"v1": {"TIT2": ..., "TCON": "8", ...} or null,
//  "v2": {"TIT2": ..., "TYER": ...} or null (frames as the file has them),
//  "comments": [[description, text], ...], "pictures": [[mime, description, hex data], ...],
//  "audio": {"bitrate": ..., "sample_rate": ..., "length": ...} or null}
nlohmann::json MutagenTags(const std::vector<std::string>& files);

// Makes a file unwritable for this process for its lifetime: chmod 0444 for
// a user; for root, whom permission bits do not stop, the immutable
// attribute (chattr +i) where the file system supports it.
class UnwritableFile {
public:
    explicit UnwritableFile(std::string name);
    ~UnwritableFile();
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    // False when the file could not be made unwritable (root without chattr).
    bool made() const { return made_; }

private:
    std::string name_;
    bool made_ = false;
    bool immutable_ = false;
};

} // namespace kestrel::test
