#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// What one run of the built kestrel tool gave.
struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// How the tool is started. With PermissionBitsBind, file permission bits
// stop it even when the tests run as root (CI does): root's tool then runs
// under setpriv without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, so that a
// file of mode 0444 is read-only for it while the files it owns stay
// writable.
enum class Privileges { AsIs, PermissionBitsBind };

// The lines of a tool's output, without their line ends.
std::vector<std::string> OutputLines(const std::string& text);

// Writes the bytes as the file `name` below the folder, its folders made;
// gives its path.
std::string PutFile(const TempDir& dir, const std::string& name, const Bytes& bytes);

// A tag of that ID3v2 version holding these text frames (id, UTF-8 text).
Bytes TextFramesTag(int version, const std::vector<std::pair<std::string, std::string>>& frames);

// Runs the kestrel tool with these arguments, standard error captured.
ToolResult RunTool(const std::vector<std::string>& args, Privileges privileges = Privileges::AsIs);
// The same with standard input read from a file.
ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input);

enum class ErrorStream { File, Terminal };
// Runs the tool with its standard output into a pipe that is read only
// after `readerDelaySeconds`, so that a run whose output overflows the pipe
// lasts at least that long. Standard error goes to a file or to a terminal
// (a pseudo-terminal of script(1), whose line ends are "\r\n"); `err` is
// what reached it, `out` stays empty.
ToolResult RunToolBehindSlowReader(const std::vector<std::string>& args, int readerDelaySeconds, ErrorStream errors);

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

// Makes a file (mode 0444) or a folder (0555) read-only for its lifetime;
// a tool run with Privileges::PermissionBitsBind cannot write it, whoever
// runs the tests.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string name);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    std::string name_;
    bool folder_;
};

} // namespace kestrel::test
