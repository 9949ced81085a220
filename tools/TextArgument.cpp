/*
 * Loads the bytes an option names, from a file or from standard input, and turns what goes wrong
 * into a CLI::ValidationError for that option. ReadTextArgument adds the UTF-8 check on top of
 * ReadArgumentBytes, which picks the source and drops the mark.
 */
#include "TextArgument.h"

#include "RegularFile.h"
#include "ShownText.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kestrel::tool {

namespace {

// Far more than any song's lyrics: a larger file is the wrong one.
constexpr std::size_t kMaxText = 16u << 20;

std::string StandardInput(const std::string& option)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal that interrupts the read is no error: read again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CLI::ValidationError(option, std::string("standard input: ") + std::strerror(errno));
        if (n == 0)
            return text;
        // Tested before the append, so text never grows past the limit; exactly 16 MiB still
        // passes.
        if (text.size() + static_cast<std::size_t>(n) > kMaxText)
            throw CLI::ValidationError(option, "standard input: more than 16 MiB");
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string NamedFile(const std::string& option, const std::string& name)
{
    try {
        const RegularFile file(name);
        // The size is checked before memory is taken for it. This exception is no kestrel::Error,
        // so the catch below lets it through.
        if (file.size() > static_cast<std::int64_t>(kMaxText))
            throw CLI::ValidationError(option, Shown(name) + ": more than 16 MiB");
        std::string text(static_cast<std::size_t>(file.size()), '\0');
        // A short read leaves a shorter text, not trailing zero bytes.
        text.resize(file.ReadAt(0, text.data(), text.size()));
        return text;
    } catch (const Error& e) {
        throw CLI::ValidationError(option, Shown(e.what()));
    }
}

} // namespace

std::string ReadArgumentBytes(const std::string& option, const std::string& name)
{
    std::string text = name == "-" ? StandardInput(option) : NamedFile(option, name);
    // Editors on Windows start UTF-8 files with a byte order mark, which is
    // no part of the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

std::string ReadTextArgument(const std::string& option, const std::string& name)
{
    std::string text = ReadArgumentBytes(option, name);
    if (!IsUtf8(text))
        throw CLI::ValidationError(option, Shown(name == "-" ? "standard input" : name) + ": not UTF-8 text");
    return text;
}

} // namespace kestrel::tool
