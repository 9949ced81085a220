#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel {
// Values in failure messages (found by argument-dependent lookup).
void PrintTo(const Value& value, std::ostream* os);
} // namespace kestrel

namespace kestrel::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the temporary folder, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points the temporary folder (TMPDIR) at a fresh folder for the object's
// lifetime, so that a test can see what is left in it.
class ScopedTempFolder {
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    const std::string& path() const { return folder_.path(); }
    bool empty() const;

private:
    std::string old_;
    bool had_ = false;
    TempDir folder_;
};

// The test files of other tag libraries (../shared/peer-files beside the
// source tree), in name order, their notes (.md) left out; empty when the
// folder is missing, and then `folder` says where it was looked for.
std::vector<std::string> PeerFiles(std::string* folder = nullptr);

Bytes ReadFile(const std::string& name);
void WriteFile(const std::string& name, const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Repeat(std::uint8_t byte, std::size_t count);
Bytes FromText(const std::string& text);
// Two lower-case hex digits a byte.
std::string Hex(const Bytes& bytes);

// Makes file permission bits bind this process even when it runs as root
// (CI does): drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the
// effective set for the object's lifetime.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    std::uint32_t saved_[2] = {0, 0};
    bool changed_ = false;
};

struct CommandResult {
    int status = -1;    // exit status, -1 when it did not exit normally
    std::string output; // standard output
};
// Runs a shell command line; standard error goes to the test's log.
CommandResult RunCommand(const std::string& commandLine);
// Single-quoted for /bin/sh.
std::string ShellQuote(const std::string& text);

// Runs a Python program with the interpreter that has mutagen (/usr/bin/python3).
CommandResult RunPython(const std::string& program, const std::vector<std::string>& args = {});

struct Mp3Options {
    int seconds = 2;
    int sampleRate = 44100;
    int channels = 2;
    std::string lameArgs = "-b 128"; // e.g. "-V2", "-b 64 -m m"
};
// Encodes a sine tone with lame into `name` (no tags unless lameArgs ask for them).
void MakeMp3(const std::string& name, const Mp3Options& options = {});

} // namespace kestrel::test
