/*
 * Makes ID3 tags for tests in two ways, byte by byte and through mutagen, and reads tags back with
 * mutagen as an independent view of what was written. The Python programs get their input as
 * arguments and answer with JSON on standard output, which is parsed here. The second half runs
 * calls in a forked child under changed conditions: the public Run functions each pass a prepare
 * step to RunInChild, which sends results back through a pipe and works out which calls crashed.
 */
#include "support/ID3TagBuilders.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel::test {

Bytes Numbered(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    // The sum wraps at 256: a seed of 250 gives 250, 1, 8. As 7 and 256 share no factor, the
    // pattern repeats only after 256 bytes.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ID3v1Trailer(const std::string& title, std::uint8_t genre)
{
    Bytes trailer = FromText("TAG");
    trailer.resize(128, 0);
    // The title field is 30 bytes from offset 3. A longer title is cut, and a shorter one keeps
    // the zeros that resize put there.
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 30), trailer.begin() + 3);
    trailer[127] = genre;
    return trailer;
}

Bytes ID3v23Tag(const std::vector<RawFrame>& frames, std::size_t padding)
{
    Bytes body;
    for (const RawFrame& frame : frames) {
        const auto size = static_cast<std::uint32_t>(frame.body.size());
        body.insert(body.end(), frame.id.begin(), frame.id.end());
        // Version 2.3 stores frame sizes as plain big-endian numbers, unlike the tag size below:
        // 300 becomes 00 00 01 2C. The two zero bytes after it are the frame flags.
        for (int shift : {24, 16, 8, 0})
            body.push_back(static_cast<std::uint8_t>(size >> shift));
        body.push_back(0);
        body.push_back(0);
        body.insert(body.end(), frame.body.begin(), frame.body.end());
    }
    body.resize(body.size() + padding, 0);
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    const auto size = static_cast<std::uint32_t>(body.size());
    // The tag size has seven bits in each byte, so that no size byte can look like an MPEG sync:
    // 300 is 2 * 128 + 44 and becomes 00 00 02 2C. It counts frames and padding but not the ten
    // header bytes, and has to stay below 2^28.
    for (int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    return Concat({tag, body});
}

Bytes TextBody(const std::string& text)
{
    return Concat({Bytes{0}, FromText(text)});
}

Bytes CommentBody(const std::string& language, const std::string& description, const std::string& text)
{
    // The language is copied without padding, so it has to be three letters for a reader to find
    // the description. The zero ends the description; the text runs to the end of the frame.
    return Concat({Bytes{0}, FromText(language), FromText(description), Bytes{0}, FromText(text)});
}

Bytes PictureBody(const std::string& mimeType, std::uint8_t pictureType, const std::string& description,
                  const Bytes& data)
{
    // The first zero is the encoding byte, the second ends the MIME type ahead of the picture
    // type, and the third ends the description. The data needs no end mark, as the frame size
    // bounds it.
    return Concat({Bytes{0}, FromText(mimeType), Bytes{0, pictureType}, FromText(description), Bytes{0}, data});
}

void MutagenWriteTag(const std::string& file, const std::string& frames, int version,
                     const std::map<std::string, std::string>& values)
{
    // The square brackets turn the frame code into a list, so one constructor, several or none all
    // evaluate. Texts passed in values travel as JSON and need no escaping for Python. With v1=1
    // mutagen updates an ID3v1 trailer that is there but adds none.
    static const char* kProgram = R"(
import json, sys
import mutagen.id3 as id3
scope = {name: getattr(id3, name) for name in dir(id3)}
scope['values'] = json.loads(sys.argv[2])
tag = id3.ID3()
for frame in eval('[' + sys.argv[3] + ']', scope):
    tag.add(frame)
tag.save(sys.argv[1], v1=1, v2_version=int(sys.argv[4]))
)";
    const nlohmann::json named(values);
    const CommandResult r = RunPython(kProgram, {file, named.dump(), frames, std::to_string(version)});
    if (r.status != 0)
        throw std::runtime_error("mutagen could not write " + file + " with frames " + frames);
}

// The start of a Python program over the files named in its arguments:
// `tag` is each one's ID3v2 tag, `result` maps file names to what the
// program finds (None for a file without a tag). What follows is the body of
// the loop, or more except clauses of the load.
constexpr const char* kForEachTag = R"(
import hashlib, json, sys
import mutagen.id3 as id3
result = {}
for name in sys.argv[1:]:
    try:
        tag = id3.ID3(name, load_v1=False)
    except id3.ID3NoHeaderError:
        result[name] = None
        continue
)";

nlohmann::json MutagenFrames(const std::vector<std::string>& files)
{
    // The text continues the loop body of kForEachTag, so its indentation has to match. Comments
    // are keyed without their language; a second one with the same description gets the language
    // added, so that it does not replace the first: COMM: and then COMM::eng.
    static const std::string kProgram = std::string(kForEachTag) + R"(
    frames = {}
    for key, frame in tag.items():
        d = {'id': frame.FrameID}
        for attribute in ('encoding', 'desc', 'lang', 'mime', 'type', 'url', 'count', 'owner'):
            if hasattr(frame, attribute):
                value = getattr(frame, attribute)
                d[attribute] = int(value) if attribute in ('encoding', 'type') else value
        if hasattr(frame, 'text'):
            d['text'] = [str(t) for t in frame.text]
        if hasattr(frame, 'data'):
            d['data'] = hashlib.sha256(frame.data).hexdigest()
            d['size'] = len(frame.data)
        if frame.FrameID == 'COMM':
            key = 'COMM:' + frame.desc
            if key in frames:
                key += ':' + frame.lang
        frames[key] = d
    result[name] = {'version': list(tag.version), 'frames': frames}
print(json.dumps(result))
)";
    const CommandResult r = RunPython(kProgram, files);
    if (r.status != 0)
        throw std::runtime_error("mutagen could not read the files");
    return nlohmann::json::parse(r.output);
}

nlohmann::json MutagenFrames(const std::string& file)
{
    // The result is keyed by the name exactly as it was passed, so the same string picks out the
    // entry.
    return MutagenFrames(std::vector<std::string>{file})[file];
}

nlohmann::json MutagenViews(const std::vector<std::string>& files)
{
    // The added except clause belongs to the try in kForEachTag. It turns a tag that mutagen
    // cannot load into an error entry, so that one damaged file does not end the run for its whole
    // batch.
    static const std::string kProgram = std::string(kForEachTag) + R"(
    except Exception as e:
        result[name] = {'error': repr(e)}
        continue
    frames = {}
    for key, frame in tag.items():
        text = repr(frame)
        frames[key] = text if len(text) <= 2000 else 'sha256 ' + hashlib.sha256(text.encode()).hexdigest()
    result[name] = {'version': tag.version[1], 'frames': frames,
                    'unknown': [bytes(f).hex() for f in tag.unknown_frames]}
print(json.dumps(result))
)";
    // Starts as an object, so that an empty file list gives {} and not null.
    nlohmann::json views = nlohmann::json::object();
    // Batches keep the command line well below the system's limit.
    for (std::size_t from = 0; from < files.size(); from += 200) {
        // The end is capped at the list size: 450 files run as 0 to 200, 200 to 400 and 400 to
        // 450.
        const std::vector<std::string> batch(files.begin() + static_cast<std::ptrdiff_t>(from),
                                             files.begin() +
                                                 static_cast<std::ptrdiff_t>(std::min(from + 200, files.size())));
        const CommandResult r = RunPython(kProgram, batch);
        if (r.status != 0)
            throw std::runtime_error("mutagen could not read the files");
        views.update(nlohmann::json::parse(r.output));
    }
    return views;
}

std::string Sha256OfFile(const std::string& file)
{
    // end='' keeps print from adding a newline, so the result compares equal to the bare hex
    // digests in the dumps.
    static const char* kProgram = R"(
import hashlib, sys
print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest(), end='')
)";
    return RunPython(kProgram, {file}).output;
}

void MakeImage(const std::string& name, int width, int height, const std::string& colour)
{
    // The colour source has no end of its own; -frames:v 1 stops it after one picture.
    const std::string line = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=" + colour +
                             ":s=" + std::to_string(width) + "x" + std::to_string(height) + " -frames:v 1 " +
                             ShellQuote(name);
    if (RunCommand(line).status != 0)
        throw std::runtime_error("could not make " + name + " with: " + line);
}

namespace {

// Runs `calls` one after another in a child process after `prepare`. Each
// outcome crosses the pipe field by field as soon as its call returns (the
// struct's padding is never written); a call whose outcome never came, or
// the last one when the child did not exit cleanly, crashed.
std::vector<Outcome> RunInChild(const std::function<bool()>& prepare,
                                const std::vector<std::function<std::int32_t()>>& calls)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    // The child works on a copy of the process, so its user, limits and alarm do not reach the
    // tests that follow in the parent.
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        // Leaving before the first write makes the parent report every call as crashed, so a
        // failed setup cannot pass for a result. _exit also skips the exit handlers and stream
        // buffers inherited from the test program.
        if (!prepare())
            ::_exit(2);
        for (const auto& call : calls) {
            // Fresh zeros for each call: a call that throws leaves result 0, and one that returns
            // leaves error 0.
            std::int32_t fields[2] = {0, 0};
            try {
                fields[0] = call();
            } catch (const Error& e) {
                fields[1] = e.number();
            }
            if (::write(channel[1], fields, sizeof fields) != sizeof fields)
                ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::vector<Outcome> outcomes(calls.size());
    std::size_t complete = 0;
    // The loop ends early when the child dies, because read then meets the end of the pipe. That
    // works only because the parent has closed its own copy of the write end; otherwise read would
    // wait forever.
    for (; complete < calls.size(); ++complete) {
        std::int32_t fields[2] = {0, 0};
        if (::read(channel[0], fields, sizeof fields) != sizeof fields)
            break;
        outcomes[complete].result = fields[0];
        outcomes[complete].error = fields[1];
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // With three calls and a child that dies in the second, complete is 1: the first outcome
    // stands and the other two count as crashed. If all three arrived but the child still ended
    // badly, the blame goes to the last.
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        outcomes[i].crashed = i >= complete || (!clean && i + 1 == outcomes.size());
    return outcomes;
}

Outcome RunInChild(const std::function<bool()>& prepare, const std::function<std::int32_t()>& call)
{
    return RunInChild(prepare, std::vector<std::function<std::int32_t()>>{call}).front();
}

} // namespace

Outcome RunUnprivileged(const std::function<std::int32_t()>& call)
{
    return RunInChild(
        [] {
            constexpr uid_t kNobody = 65534;
            // The order matters: changing groups needs root, so the user id is given up last. A
            // process that is not root stays as it is.
            return ::geteuid() != 0 ||
                   (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
        },
        call);
}

Outcome RunWithFileSizeLimit(std::int64_t bytes, const std::function<std::int32_t()>& call)
{
    return RunInChild(
        [bytes] {
            // A write past the limit then fails with EFBIG instead of raising SIGXFSZ.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are set together. The limit applies to files and not to pipes,
            // so the outcome still reaches the parent, however small the limit.
            const struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        call);
}

std::vector<Outcome> RunIsolated(const std::vector<std::function<std::int32_t()>>& calls, unsigned timeoutSeconds)
{
    // The alarm is set in the child because fork does not pass on a pending one. SIGALRM ends the
    // process by default, which the parent sees as a crash; 0 seconds sets no alarm.
    return RunInChild(
        [timeoutSeconds] {
            ::alarm(timeoutSeconds);
            return true;
        },
        calls);
}

Outcome RunIsolated(const std::function<std::int32_t()>& call, unsigned timeoutSeconds)
{
    return RunIsolated(std::vector<std::function<std::int32_t()>>{call}, timeoutSeconds).front();
}

void OpenToAll(const std::string& folder)
{
    // mkdtemp makes folders with mode 0700, which shuts out the user nobody. chmod, unlike mkdir,
    // is not narrowed by the umask.
    if (::chmod(folder.c_str(), 0777) != 0)
        throw std::runtime_error("chmod failed on " + folder);
}

} // namespace kestrel::test
