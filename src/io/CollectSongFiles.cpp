#include <kestrel/Error.h>
#include <kestrel/SongFiles.h>
#include <kestrel/SymbolicLinks.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kestrel {

namespace fs = std::filesystem;

namespace {

bool HasMp3Extension(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".mp3";
}

// A link in the tree is taken under the rule of every write (another
// user's link in a folder that others can write is not followed), so that
// a walk of someone's folder never reaches a file through their link.
SongFile Collected(const fs::directory_entry& child)
{
    std::error_code ec;
    if (child.is_symlink(ec)) {
        try {
            CheckSymbolicLinks(child.path().string());
        } catch (const Error& e) {
            return SongFile(child.path().string(), e.number(), e.what());
        }
    }
    return SongFile(child.path().string());
}

void WalkFolder(const fs::path& folder, std::vector<SongFile>& out)
{
    std::error_code ec;
    std::vector<fs::directory_entry> children;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        children.push_back(*it);
    if (ec) {
        out.emplace_back(folder.string(), ErrorNumberFromErrno(ec.value()), "cannot walk the folder: " + ec.message());
        return;
    }
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& child : children) {
        // Hidden files and folders are passed over, as a shell's *.mp3
        // does: "._song.mp3" beside a song is no audio.
        if (child.path().filename().string().starts_with('.'))
            continue;
        std::error_code statError;
        if (child.symlink_status(statError).type() == fs::file_type::directory) {
            WalkFolder(child.path(), out);
        } else if (HasMp3Extension(child.path())) {
            // A broken link is kept for the library to report; pipes and
            // devices are passed over, since opening one can block.
            const fs::file_type type = child.status(statError).type();
            if (statError || type == fs::file_type::regular)
                out.push_back(Collected(child));
        }
    }
}

} // namespace

std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& Names, bool Recursive)
{
    std::vector<SongFile> out;
    for (const std::string& path : Names) {
        std::error_code ec;
        const fs::file_type type = fs::status(path, ec).type();
        if (type == fs::file_type::directory) {
            if (Recursive)
                WalkFolder(path, out);
            else
                out.emplace_back(path, kPathFileAccessError, "is a folder (use -r to walk it)");
        } else if (ec || type == fs::file_type::regular) {
            out.emplace_back(path);
        } else {
            out.emplace_back(path, kPathFileAccessError, "not a regular file");
        }
    }
    return out;
}

} // namespace kestrel
