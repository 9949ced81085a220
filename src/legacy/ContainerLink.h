#pragma once

#include "legacy/TagEngine.h"
#include "legacy/clsID3MP3.h"

namespace kestrel {

// The container's link to the engine: the file's tag while one of its
// operations runs.
struct clsID3MP3::Link : engine::LinkedTag {
    Link(const std::string& fileName, Access access) : engine::LinkedTag(fileName, access == Access::Write) {}
    Link(const PosixFile& file, const std::string& fileName, bool leaveData)
        : engine::LinkedTag(file, fileName, leaveData)
    {
    }
    Link(std::shared_ptr<const ByteString> tagBytes, ByteString& output)
        : engine::LinkedTag(std::move(tagBytes), output)
    {
    }
    Link(std::shared_ptr<id3v2::Document> document, ByteString& output) : engine::LinkedTag(std::move(document), output)
    {
    }
};

} // namespace kestrel
