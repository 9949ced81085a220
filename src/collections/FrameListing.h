#pragma once

#include <kestrel/FramesV2.h>

#include <memory>
#include <vector>

#include "frames/TagEngine.h"

namespace kestrel::detail {

// The public listing of a tag's frames, made from the frames as the engine
// read them.
struct FrameListing {
    static std::shared_ptr<FramesV2> Empty();
    static std::shared_ptr<FramesV2> FromContents(const std::vector<engine::FrameContent>& contents);
    static std::shared_ptr<FrameV2> ItemOf(const engine::FrameContent& content);
};

} // namespace kestrel::detail
