#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::tool {

// One file of a batch. A non-zero error means that the name could not be
// taken as a file at all (a folder without -r, a folder that cannot be
// read); the batch reports it as a failed file.
struct FileEntry {
    explicit FileEntry(std::string name, std::int32_t number = 0, std::string text = {})
        : path(std::move(name)), error(number), message(std::move(text))
    {
    }

    std::string path;
    std::int32_t error = 0;
    std::string message;
};

// The files that the command line names, in its order. Folders are walked
// only when recursive, depth first in name order, taking the regular files
// whose names end in ".mp3" (any letter case); links to folders are not
// followed, so a loop of links cannot trap the walk, and a link to a song
// only under the library's rule for links (kestrel::CheckSymbolicLinks):
// another one is reported, error 70 naming it. A name that does not
// exist, or a link that leads nowhere, is kept: the library reports it like
// any other bad file. Pipes and devices are never opened.
std::vector<FileEntry> CollectFiles(const std::vector<std::string>& paths, bool recursive);

} // namespace kestrel::tool
