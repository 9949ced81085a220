#include "support/ID3TagBuilders.h"

#include <kestrel/Error.h>

#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel::test {

void MakeImage(const std::string& name, int width, int height, const std::string& colour)
{
    const std::string line = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=" + colour +
                             ":s=" + std::to_string(width) + "x" + std::to_string(height) + " -frames:v 1 " +
                             ShellQuote(name);
    if (RunCommand(line).status != 0)
        throw std::runtime_error("could not make " + name + " with: " + line);
}

Outcome RunUnprivileged(const std::function<std::int32_t()>& call)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        Outcome outcome;
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        try {
            outcome.result = call();
        } catch (const Error& e) {
            outcome.error = e.number();
        }
        const bool written = ::write(channel[1], &outcome, sizeof outcome) == sizeof outcome;
        ::_exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    Outcome outcome;
    const bool complete = ::read(channel[0], &outcome, sizeof outcome) == sizeof outcome;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.crashed = true;
    return outcome;
}

void OpenToAll(const std::string& folder)
{
    if (::chmod(folder.c_str(), 0777) != 0)
        throw std::runtime_error("chmod failed on " + folder);
}

} // namespace kestrel::test
