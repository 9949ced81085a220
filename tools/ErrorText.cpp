#include "ErrorText.h"

#include <kestrel/Error.h>

#include "ShownText.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace kestrel::tool {

namespace {

// The library's messages start with the name of the file they are about,
// as given or made absolute; the line names the file already.
std::string WithoutFileName(const std::string& file, const std::string& message)
{
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(file, ec).lexically_normal().string();
    for (const std::string& name : {file, absolute}) {
        if (!name.empty() && message.size() > name.size() + 2 && message.compare(0, name.size(), name) == 0 &&
            message.compare(name.size(), 2, ": ") == 0)
            return message.substr(name.size() + 2);
    }
    return message;
}

} // namespace

std::string FileErrorLine(const std::string& file, const char* what, std::int32_t number, const std::string& message)
{
    std::string reason = message.empty() ? ErrorMessage(number) : WithoutFileName(file, message);
    // One spelling for each reason: the system's "Permission denied" is
    // the tool's "permission denied"; a reason that starts with a file name
    // ("Artist - Title.mp3: ...") keeps it as it is.
    const std::size_t colon = reason.find(": ");
    const bool named = colon != std::string::npos && reason.substr(0, colon).find_first_of("./") != std::string::npos;
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        std::islower(static_cast<unsigned char>(reason[1])) && !named)
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    std::string line = "kestrel: " + Shown(file) + ": " + what;
    if (number != 0)
        line += " (error " + std::to_string(number) + ")";
    return line + ": " + Shown(reason) + "\n";
}

} // namespace kestrel::tool
