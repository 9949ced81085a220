#include "support/ID3TagBuilders.h"

#include <stdexcept>

namespace kestrel::test {

void MakeImage(const std::string& name, int width, int height, const std::string& colour)
{
    const std::string line = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=" + colour +
                             ":s=" + std::to_string(width) + "x" + std::to_string(height) + " -frames:v 1 " +
                             ShellQuote(name);
    if (RunCommand(line).status != 0)
        throw std::runtime_error("could not make " + name + " with: " + line);
}

} // namespace kestrel::test
