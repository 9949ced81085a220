// The test files of other tag libraries (../shared/peer-files/, read where
// they lie, never copied into the repository): real-world oddities that
// Kestrel did not make. Every read returns; an update without change keeps
// every frame as mutagen reads it, or is refused with the file left as it
// was; a title edit keeps every other frame. Each file's calls run in child
// processes, so that one file that crashes the library fails the test and
// not the test program.
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/Preserved.h"

namespace kestrel {
namespace {

using nlohmann::json;
using test::Bytes;
using test::Outcome;
using test::RunIsolated;
using test::TempDir;

std::string PeerFolder()
{
    return std::filesystem::weakly_canonical(KESTREL_SOURCE_DIR "/../shared/peer-files").string();
}

// Every file of the folder but its notes: MP3 files, bare tags (.id3,
// .id3v2x), trailers and fuzzer inputs without an extension.
std::vector<std::string> PeerFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::int32_t ReadEverything(const std::string& file)
{
    ID3Tag tag;
    tag.GetID3v1Tag(file);
    const std::int32_t read = tag.GetID3v2Tag(file, true);
    tag.GetMP3Info(file);
    tag.PicturesV2();
    tag.CommentsV2();
    return read;
}

struct Written {
    std::string name; // relative to the peer folder
    std::string original, unchanged, edited;
    Outcome read, noop, edit;
};

std::string Describe(const Outcome& o)
{
    return o.crashed ? "crashed"
                     : std::to_string(o.result) + (o.error ? " (error " + std::to_string(o.error) + ")" : "");
}

// A write that was refused left the file as it was; one that went through
// kept all after the old tag, and a tag where mutagen saw frames.
bool CheckWrite(const Outcome& write, const Bytes& before, const Bytes& after, const json& seen)
{
    EXPECT_FALSE(write.crashed) << "the update crashed or did not return";
    if (write.crashed || write.result != 0 || write.error != 0) {
        EXPECT_EQ(after, before) << "a refused update (" << Describe(write) << ") changed the file";
        return false;
    }
    const bool hadFrames =
        seen.is_object() && !seen.contains("error") && !(seen["frames"].empty() && seen["unknown"].empty());
    test::ExpectSpliced(before, after, hadFrames);
    return true;
}

TEST(PeerFiles, ReadsUpdatesAndEditsKeepWhatMutagenReads)
{
    const std::string folder = PeerFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no peer files at " << folder;
    TempDir scratch;
    std::vector<Written> all;
    int n = 0;
    for (const std::string& path : PeerFiles(folder)) {
        Written w;
        w.name = std::filesystem::relative(path, folder).string();
        const std::string base = scratch.file(std::to_string(n++));
        w.original = base + ".original";
        w.unchanged = base + ".unchanged";
        w.edited = base + ".edited";
        for (const std::string& copy : {w.original, w.unchanged, w.edited}) {
            std::filesystem::copy_file(path, copy);
            // The peer folder's files are read-only; the copies are for writing.
            std::filesystem::permissions(copy,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        const std::vector<Outcome> outcomes = RunIsolated({[&] { return ReadEverything(w.original); },
                                                           [&] {
                                                               ID3Tag tag;
                                                               tag.GetID3v2Tag(w.unchanged);
                                                               return tag.UpdateID3v2Tag(w.unchanged);
                                                           },
                                                           [&] {
                                                               ID3Tag tag;
                                                               tag.GetID3v2Tag(w.edited);
                                                               tag.SetFrameV2("TIT2", Value("Edited title"));
                                                               return tag.UpdateID3v2Tag(w.edited);
                                                           }},
                                                          120);
        w.read = outcomes[0];
        w.noop = outcomes[1];
        w.edit = outcomes[2];
        all.push_back(w);
    }

    std::vector<std::string> names;
    for (const Written& w : all)
        for (const std::string* name : {&w.original, &w.unchanged, &w.edited})
            names.push_back(*name);
    const json views = test::MutagenViews(names);

    std::vector<std::string> mutagenFails, refused;
    for (const Written& w : all) {
        SCOPED_TRACE(w.name);
        const Bytes before = test::ReadFile(folder + "/" + w.name);
        EXPECT_FALSE(w.read.crashed) << "the read crashed or did not return";
        EXPECT_EQ(test::ReadFile(w.original), before) << "a read changed the file";
        const json& seen = views.at(w.original);
        const bool mutagenReads = !(seen.is_object() && seen.contains("error"));
        if (!mutagenReads)
            mutagenFails.push_back(w.name + ": " + seen["error"].get<std::string>());
        if (w.noop.crashed || w.noop.result != 0 || w.edit.crashed || w.edit.result != 0)
            refused.push_back(w.name + ": update " + Describe(w.noop) + ", edit " + Describe(w.edit));
        if (CheckWrite(w.noop, before, test::ReadFile(w.unchanged), seen) && mutagenReads) {
            SCOPED_TRACE("mutagen after the update without change");
            test::ExpectMutagenKept(seen, views.at(w.unchanged));
        }
        if (CheckWrite(w.edit, before, test::ReadFile(w.edited), seen) && mutagenReads) {
            SCOPED_TRACE("mutagen after the title edit");
            test::ExpectMutagenKept(seen, views.at(w.edited), "Edited title");
        }
    }
    std::cout << "[   NOTE   ] " << all.size() << " peer files; mutagen cannot read " << mutagenFails.size()
              << " of them:\n";
    for (const std::string& line : mutagenFails)
        std::cout << "             " << line << "\n";
    std::cout << "[   NOTE   ] refused or crashed writes (" << refused.size() << "):\n";
    for (const std::string& line : refused)
        std::cout << "             " << line << "\n";
}

} // namespace
} // namespace kestrel
