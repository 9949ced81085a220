/*
 * Runs the kestrel tool and mutagen as child processes for the tests, and makes the MP3 files and
 * tags they work on. Command lines for the tool start in ToolLine, which quotes the arguments; the
 * callers add redirections and collect the status and the streams. Captured streams pass through
 * files in a temporary folder that lasts for one call, so they are read before the function
 * returns. The sample songs are encoded once, on first use, and handed out as copies.
 */
#include "support/CliBuilders.h"

#include "support/ID3v2Builders.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::test {

namespace {

// Reads both tags and the audio properties of each file named on the command line.
constexpr const char* kMutagenReader = R"PY(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1
from mutagen.mp3 import MP3, HeaderNotFoundError

def text_of(frame):
    if hasattr(frame, "text"):
        return "/".join(str(t) for t in frame.text)
    if hasattr(frame, "url"):
        return frame.url
    return None

def read(path):
    out = {"v1": None, "v2": None, "comments": [], "pictures": [], "audio": None}
    with open(path, "rb") as f:
        data = f.read()
    if len(data) >= 128 and data[-128:-125] == b"TAG":
        frames = ParseID3v1(data[-128:]) or {}
        out["v1"] = {k: text_of(v) for k, v in frames.items()}
    try:
        tag = ID3(path, translate=False, load_v1=False)
        v2 = {}
        for frame in tag.values():
            if frame.FrameID == "COMM":
                out["comments"].append([frame.desc, text_of(frame)])
            elif frame.FrameID == "APIC":
                out["pictures"].append([frame.mime, frame.desc, frame.data.hex()])
            elif text_of(frame) is not None:
                v2[frame.FrameID] = text_of(frame)
        out["v2"] = v2
    except ID3NoHeaderError:
        pass
    try:
        info = MP3(path).info
        out["audio"] = {"bitrate": info.bitrate, "sample_rate": info.sample_rate, "length": info.length}
    except HeaderNotFoundError:
        pass
    return out

print(json.dumps({p: read(p) for p in sys.argv[1:]}))
)PY";

// Both songs are kept in memory, so tests can change their copies freely. The folder is declared
// first because the constructor writes into it.
struct Samples {
    TempDir dir;
    Bytes tagged;
    Bytes untagged;

    Samples()
    {
        // The options are a single string, so values with spaces carry their own quotes.
        MakeMp3(dir.file("tagged.mp3"), {2, 44100, 2,
                                         "-b 128 --tt 'Sample Song' --ta Kestrel --tl 'Demo Album' --ty 2026 "
                                         "--tc 'lame comment' --tn 7 --tg Jazz --add-id3v2"});
        MakeMp3(dir.file("untagged.mp3"), {2, 44100, 2, "-b 128"});
        tagged = ReadFile(dir.file("tagged.mp3"));
        untagged = ReadFile(dir.file("untagged.mp3"));
    }
};

const Samples& TheSamples()
{
    // Built at the first call, so a test program that never asks for a sample does not run the
    // encoder. If the constructor throws, the next call tries again.
    static const Samples samples;
    return samples;
}

std::string ReadText(const std::string& name)
{
    const Bytes bytes = ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// The prefix is for root only; for any other user the permission bits bind already. Each argument
// is quoted by itself, so spaces and quotes in it reach the tool unchanged.
std::string ToolLine(const std::vector<std::string>& args, Privileges privileges = Privileges::AsIs)
{
    std::string line;
    // Dropped from the bounding set (and the inheritable one, which also
    // clears them from the ambient set), the capabilities are gone for good
    // once setpriv starts the tool.
    if (privileges == Privileges::PermissionBitsBind && ::geteuid() == 0)
        line = "setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-dac_override,-dac_read_search ";
    line += ShellQuote(KESTREL_TOOL_PATH);
    for (const std::string& arg : args)
        line += " " + ShellQuote(arg);
    return line;
}

} // namespace

std::vector<std::string> OutputLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b". Only "\n" is cut, so
    // lines from a terminal keep their "\r".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

ToolResult RunToolLine(const std::vector<std::string>& args, Privileges privileges, const std::string& input)
{
    const TempDir errors;
    const std::string line =
        ToolLine(args, privileges) + " 2>" + ShellQuote(errors.file("stderr")) + " <" + ShellQuote(input);
    const CommandResult r = RunCommand(line);
    // The error text is read while the return value is being built, before the temporary folder is
    // destroyed.
    return {r.status, r.output, ReadText(errors.file("stderr"))};
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args, Privileges privileges)
{
    // Input ends at once, so a tool that reads it cannot wait for a keyboard.
    return RunToolLine(args, privileges, "/dev/null");
}

ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input)
{
    return RunToolLine(args, Privileges::AsIs, input);
}

ToolResult RunToolBehindSlowReader(const std::vector<std::string>& args, int readerDelaySeconds, ErrorStream errors)
{
    const TempDir files;
    const std::string status = ShellQuote(files.file("status"));
    const std::string errorFile = ShellQuote(files.file("stderr"));
    // The status of a pipeline is that of its last command, here cat, so the tool's own status is
    // saved to a file inside the left-hand group. During the sleep nobody reads the pipe, and a
    // tool that fills it blocks until cat starts.
    std::string line = "{ " + ToolLine(args) + " </dev/null; echo $? >" + status + "; } | { sleep " +
                       std::to_string(readerDelaySeconds) + "; cat >/dev/null; }";
    // Under script the tool's output still goes into the inner pipe, so only standard error
    // reaches the terminal, whose content is then redirected to the file. The line is quoted once
    // more because script hands it to a shell.
    if (errors == ErrorStream::Terminal)
        line = "script -qec " + ShellQuote(line) + " /dev/null </dev/null >" + errorFile;
    else
        line = "{ " + line + "; } 2>" + errorFile + " </dev/null";
    RunCommand(line);
    ToolResult result;
    result.err = ReadText(files.file("stderr"));
    // No status: the tool never ran (no script(1) here, say).
    if (std::filesystem::exists(files.file("status")))
        result.status = std::stoi(ReadText(files.file("status")));
    return result;
}

Bytes SampleMp3()
{
    return TheSamples().tagged;
}
Bytes UntaggedMp3()
{
    return TheSamples().untagged;
}

nlohmann::json MutagenTags(const std::vector<std::string>& files)
{
    const CommandResult r = RunPython(kMutagenReader, files);
    // Missing tags come back as null and do not fail the script. A file that cannot be opened
    // does, and throws here.
    if (r.status != 0)
        throw std::runtime_error("mutagen could not read the files");
    return nlohmann::json::parse(r.output);
}

// The member name_ is declared before folder_ and so is set first; is_directory has to use it
// because the parameter has been moved from. The kind is remembered for the destructor.
ReadOnlyFile::ReadOnlyFile(std::string name) : name_(std::move(name)), folder_(std::filesystem::is_directory(name_))
{
    if (::chmod(name_.c_str(), folder_ ? 0555 : 0444) != 0)
        throw std::runtime_error("cannot make " + name_ + " read-only");
}

// Sets fixed modes, not the ones found before. Declare the object after its TempDir: it is then
// destroyed first, and the folder is writable again when the TempDir goes.
ReadOnlyFile::~ReadOnlyFile()
{
    ::chmod(name_.c_str(), folder_ ? 0755 : 0644);
}

std::string PutFile(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    const std::string path = dir.file(name);
    // The name may hold folders, as in "a/b.mp3"; ones that exist already are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, bytes);
    return path;
}

Bytes TextFramesTag(int version, const std::vector<std::pair<std::string, std::string>>& frames)
{
    ID3v2Builder tag(version);
    // One frame for each pair, in the order given, so a repeated id is passed on twice.
    for (const auto& [id, text] : frames)
        tag.frame(id, TextBody(kUtf8, text));
    return tag.padding(16).build();
}

} // namespace kestrel::test
