#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include <kestrel/Error.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

namespace kestrel::test {

// Bytes that differ from their neighbours: seed, seed + 7, seed + 14, ...
Bytes Numbered(std::size_t count, std::uint8_t seed);
// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder);
// The number of the kestrel::Error that the call throws; 0 when it throws none.
template <class F> std::int32_t ErrorOf(F&& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// A small image of one colour made by ffmpeg; the format follows the
// extension of `name` (png, jpg, gif, bmp, webp). Give even sizes: ffmpeg
// rounds odd ones down for the YUV formats.
void MakeImage(const std::string& name, int width = 4, int height = 4, const std::string& colour = "red");

// A 128-byte ID3v1 trailer with the title and the genre byte.
Bytes ID3v1Trailer(const std::string& title, std::uint8_t genre = 17);

// An ID3v2.3 tag made byte by byte, for frame orders and damage that
// mutagen would not write: frames in the order given, then zero padding.
struct RawFrame {
    std::string id;
    Bytes body;
};
Bytes ID3v23Tag(const std::vector<RawFrame>& frames, std::size_t padding = 0);
// Frame bodies in ISO-8859-1.
Bytes TextBody(const std::string& text);
Bytes CommentBody(const std::string& language, const std::string& description, const std::string& text);
Bytes PictureBody(const std::string& mimeType, std::uint8_t pictureType, const std::string& description,
                  const Bytes& data);

// Writes an ID3v2 tag with mutagen (version 3 or 4): `frames` is Python code
// of mutagen.id3 frame constructors separated by commas, e.g.
// "TIT2(encoding=1, text=['Song'])". `values` are in scope as a dict of the
// same name, for texts and file names: text=[values['title']],
// data=open(values['cover'], 'rb').read(). A trailer already there stays.
void MutagenWriteTag(const std::string& file, const std::string& frames, int version,
                     const std::map<std::string, std::string>& values = {});

// Every frame of the ID3v2 tag as mutagen reads it (without what it would
// merge in from an ID3v1 trailer), keyed by mutagen's hash key ("TIT2",
// "APIC:desc"; comments by description alone, "COMM:desc", as the language
// of a new comment is the engine's choice), with its attributes (encoding,
// text, desc, lang, mime, type, url, count; byte data as "data" sha256 and
// "size"), and the tag's "version"; null for a file without an ID3v2 tag.
// One interpreter run reads all the files; the result is keyed by file name.
nlohmann::json MutagenFrames(const std::vector<std::string>& files);
nlohmann::json MutagenFrames(const std::string& file);

// Every frame of the ID3v2 tag as mutagen reads it, in full: its hash key
// ("TIT2", "TXXX:desc", "CHAP:id") mapped to mutagen's repr of it (the repr
// of a frame whose repr is long replaced by the repr's sha256), frames that
// mutagen keeps without parsing ("unknown": hex of header and body), and the
// tag's minor "version". Null for a file without an ID3v2 tag; {"error":
// message} where mutagen fails. One interpreter run for all the files,
// keyed by file name; the 2.2 and 2.3 frames are read upgraded to 2.4 as
// mutagen does by default, so that tags of different versions compare.
nlohmann::json MutagenViews(const std::vector<std::string>& files);

// The sha256 of a file's content, as the dump gives it for byte data.
std::string Sha256OfFile(const std::string& file);

// What a call made in another process gave: its result code, or the number
// of the kestrel::Error it threw (error 0 when it threw none).
struct Outcome {
    std::int32_t result = 0;
    std::int32_t error = 0;
    bool crashed = false;
};
// Runs `call` in a child process; as root the child first becomes the user
// nobody, for whom permission bits count as they do for any user.
Outcome RunUnprivileged(const std::function<std::int32_t()>& call);
// Runs `call` in a child process in which no file may grow past `bytes`:
// a write beyond that fails as on a full disk.
Outcome RunWithFileSizeLimit(std::int64_t bytes, const std::function<std::int32_t()>& call);
// Runs `call` in a child process, so that a crash or a stack overflow ends
// only the child; after `timeoutSeconds` the child is killed (crashed).
Outcome RunIsolated(const std::function<std::int32_t()>& call, unsigned timeoutSeconds = 120);
// The calls one after another in one child process (the time limit is for
// all of them); a call after one that crashed counts as crashed too.
std::vector<Outcome> RunIsolated(const std::vector<std::function<std::int32_t()>>& calls,
                                 unsigned timeoutSeconds = 120);
// Opens a folder to every user, so that the unprivileged child can work in it.
void OpenToAll(const std::string& folder);

} // namespace kestrel::test
