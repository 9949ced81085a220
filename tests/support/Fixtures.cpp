/*
 * Provides what the tests need from the system: temporary folders, whole-file reading and writing,
 * byte helpers and child commands. The scoped classes change process state (TMPDIR, effective
 * capabilities) in the constructor and put it back in the destructor, so they belong on the stack
 * around the code under test. RunPython and MakeMp3 build a shell line with ShellQuote and hand it
 * to RunCommand, which returns the exit status and output.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/modID3.h"

namespace kestrel {

void PrintTo(const Value& value, std::ostream* os)
{
    *os << static_cast<int>(value.kind()) << ":\"" << value.text() << '"';
}

} // namespace kestrel

namespace kestrel::test {

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the name
    // is known only after the call. The prefix is joined without a separator, so TempPath() has to
    // supply one.
    std::string pattern = modID3::TempPath() + "kestrel-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Folders left read-only by a test would stop the removal.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedTempFolder::ScopedTempFolder()
{
    // The value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned. had_ keeps an unset TMPDIR apart from an empty one. folder_ already exists
    // here, so it was made while the old TMPDIR still applied.
    const char* old = std::getenv("TMPDIR");
    if (old)
        old_ = old;
    had_ = old != nullptr;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);
}

ScopedTempFolder::~ScopedTempFolder()
{
    if (had_)
        ::setenv("TMPDIR", old_.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

bool ScopedTempFolder::empty() const
{
    return std::filesystem::is_empty(folder_.path());
}

PermissionsEnforced::PermissionsEnforced()
{
    // Version 3 of the call passes 64 capability bits as two 32-bit halves, hence the two structs;
    // both bits dropped here lie in the first half. A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    // The permitted set is left alone, which is what lets the destructor raise the two bits again.
    // If capset is refused, changed_ stays false and the destructor does nothing.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = ::syscall(SYS_capset, &header, data) == 0;
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!changed_)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // The sets are read afresh so that capset gets the current permitted and inheritable bits and
    // changes the effective ones alone.
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective = saved_[0];
    data[1].effective = saved_[1];
    (void)::syscall(SYS_capset, &header, data);
}

std::vector<std::string> PeerFiles(std::string* folder)
{
    const std::filesystem::path where = std::filesystem::path(KESTREL_SOURCE_DIR) / "../shared/peer-files";
    // Set before the folder is looked for, so that a caller can name the place in a skip message.
    if (folder)
        *folder = where.string();
    std::vector<std::string> files;
    if (!std::filesystem::is_directory(where))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(where))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path().string());
    // Directory iteration has no defined order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Repeat(std::uint8_t byte, std::size_t count)
{
    return Bytes(count, byte);
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string ShellQuote(const std::string& text)
{
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

CommandResult RunCommand(const std::string& commandLine)
{
    CommandResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    // Reading goes on to the end of the output before pclose, so the command neither blocks on a
    // full pipe nor loses its reader early.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // Death by a signal has no exit status and gives -1, the same as a popen that failed.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult RunPython(const std::string& program, const std::vector<std::string>& args)
{
    std::string line = "/usr/bin/python3 -c " + ShellQuote(program);
    for (const std::string& arg : args)
        line += " " + ShellQuote(arg);
    return RunCommand(line);
}

void MakeMp3(const std::string& name, const Mp3Options& options)
{
    // The WAV data goes from ffmpeg to lame through a pipe, and the shell reports the status of
    // lame, the last command. lameArgs stays unquoted so that the shell splits it into separate
    // options.
    const std::string line = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=" +
                             std::to_string(options.seconds) + " -ac " + std::to_string(options.channels) + " -ar " +
                             std::to_string(options.sampleRate) + " -f wav - | lame --quiet " + options.lameArgs +
                             " - " + ShellQuote(name);
    const CommandResult r = RunCommand(line);
    if (r.status != 0)
        throw std::runtime_error("could not make " + name + " with: " + line);
}

} // namespace kestrel::test
