/*
 * Builds songs whose ID3v2.3 frames all carry one header flag, and reads files back to show what
 * an update did to them. A frame's expected bytes are built with the same version and flag as when
 * the song is written, so finding them again means the frame was carried over unchanged. The
 * listing functions parse the file afresh and do not depend on a tag object that the test holds.
 */
#include "support/MarkedFrames.h"

#include <kestrel/CommentsV2.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include "support/FileLayout.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {

namespace {

constexpr std::uint16_t kFileAlterPreservation = 0x4000;

ID3Tag Read(const std::string& file)
{
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    return tag;
}

} // namespace

Bytes MarkedFrameBytes(const MarkedFrame& frame)
{
    // Version and flag must match those in WriteMarkedSong, or HoldsAsMade would find no frame.
    return FrameBytes(3, frame.id, kFileAlterPreservation, frame.body);
}

void WriteMarkedSong(const std::string& file, const std::vector<MarkedFrame>& frames)
{
    ID3v2Builder tag(3);
    for (const MarkedFrame& frame : frames)
        tag.frame(frame.id, frame.body, kFileAlterPreservation);
    WriteFile(file, Concat({tag.padding(256).build(), AudioFrames(8), Trailer("Trailer")}));
}

// The directory and file path are declared first and so are ready before this body runs. The song
// has to be written before the tag reads it.
MarkedSong::MarkedSong(std::vector<MarkedFrame> made) : frames(std::move(made))
{
    WriteMarkedSong(file, frames);
    tag.GetID3v2Tag(file);
}

bool HoldsAsMade(const std::string& file, const MarkedFrame& frame)
{
    const Bytes content = ReadFile(file);
    // Only the leading tag bytes are searched, so equal bytes in the audio or the trailer do not
    // count. Header and body must both match.
    return Contains(Slice(content, 0, LayoutOf(content).tag), MarkedFrameBytes(frame));
}

std::vector<std::string> FrameIDs(const std::string& file)
{
    std::vector<std::string> ids;
    const auto frames = Read(file).FramesV2();
    for (const auto& frame : *frames)
        ids.push_back(frame->ID());
    return ids;
}

std::vector<std::string> DescribedFrames(const std::string& file)
{
    std::vector<std::string> described;
    const auto frames = Read(file).FramesV2();
    for (const auto& frame : *frames)
        described.push_back(frame->Description().empty() ? frame->ID() : frame->ID() + ":" + frame->Description());
    return described;
}

std::vector<std::string> CommentTexts(const std::string& file)
{
    std::vector<std::string> texts;
    const auto comments = Read(file).CommentsV2();
    for (const auto& comment : *comments)
        texts.push_back(comment->Comment());
    return texts;
}

std::vector<std::string> PictureDescriptions(const std::string& file)
{
    std::vector<std::string> descriptions;
    const auto pictures = Read(file).PicturesV2();
    for (const auto& picture : *pictures)
        descriptions.push_back(picture->Description());
    return descriptions;
}

} // namespace kestrel::test
