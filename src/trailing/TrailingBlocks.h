#pragma once

#include <cstdint>
#include <vector>

namespace kestrel {
class PosixFile;
}

namespace kestrel::trailing {

// The kinds of block that taggers leave at the end of an MP3 file, after
// the audio.
enum class BlockKind : std::uint8_t {
    ID3v1,     // "TAG", the last 128 bytes
    APEv2,     // "APETAGEX" footer (APEv1 and APEv2), with or without its header
    Lyrics3v2, // "LYRICSBEGIN" ... size in six digits, "LYRICS200"
    Lyrics3v1, // "LYRICSBEGIN" ... "LYRICSEND", before an ID3v1 trailer
    ID3v2,     // "3DI" footer of an appended ID3v2.4 tag
};

struct Block {
    BlockKind kind;
    std::int64_t offset = 0; // from the start of the file
    std::int64_t length = 0;
    std::int64_t end() const { return offset + length; }
};

// The blocks at the end of the file, last first, in any order and number,
// none of them reaching below `floor` (where the audio starts). Each is
// found by the marks that end it and the size they declare; what lies
// inside is not checked here.
std::vector<Block> FindTrailingBlocks(const PosixFile& file, std::int64_t floor, std::int64_t fileLength);

// The same above the ID3v2 tag at the start of the file, if any.
std::vector<Block> FindTrailingBlocks(const PosixFile& file, std::int64_t fileLength);

// The first block of that kind, or nullptr.
const Block* FindBlock(const std::vector<Block>& blocks, BlockKind kind);

} // namespace kestrel::trailing
