#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

// What the benchmarks run through the shell to make their files.

// Single-quoted for /bin/sh.
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline void Run(const std::string& line)
{
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("failed: " + line);
}

// A Python program run by the interpreter that has mutagen.
inline std::string Python(const char* program, const std::string& args)
{
    return "/usr/bin/python3 -c " + Quote(program) + " " + args;
}

// Five seconds of a 440 Hz tone as 128 kbit/s MPEG-1 layer III, by lame.
inline void MakeSineMp3(const std::string& path)
{
    Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=5 -f wav - "
        "| lame --quiet -b 128 - " +
        Quote(path));
}
