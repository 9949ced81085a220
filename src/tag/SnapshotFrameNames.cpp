#include "tag/SnapshotFrameNames.h"

#include "frames/FrameCatalogue.h"

#include <cstdint>
#include <vector>

namespace kestrel {

std::span<const SnapshotFrameName> SnapshotFrameNames()
{
    // The frames of a tag are the catalogue's identifiers 1 to 74; those
    // that the name lookup does not give back are reached otherwise.
    static const std::vector<SnapshotFrameName> names = [] {
        std::vector<SnapshotFrameName> out;
        for (std::int32_t id = 1; id <= 74; ++id) {
            std::string name = modConst::FrameNameOfKind(id);
            if (modConst::FrameIDFromName(name) == id)
                out.push_back({std::move(name), modConst::FrameInfo(id, 2).text()});
        }
        return out;
    }();
    return names;
}

} // namespace kestrel
