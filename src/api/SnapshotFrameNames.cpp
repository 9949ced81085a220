#include "api/SnapshotFrameNames.h"

#include <kestrel/Catalogue.h>

#include <vector>

namespace kestrel {

std::span<const SnapshotFrameName> SnapshotFrameNames()
{
    // The numbered frames of a tag (75 and 76, the ID3v2.2 meta frames, are
    // no names of a 2.3 tag) that GetFrameV2 reaches by name.
    static const std::vector<SnapshotFrameName> names = [] {
        std::vector<SnapshotFrameName> out;
        for (const CatalogueRow& row : Catalogue::Rows())
            if (row.Number() >= 1 && row.Number() <= 74 && row.ReachedByName())
                out.push_back({std::string(row.ID()), std::string(row.Title())});
        return out;
    }();
    return names;
}

} // namespace kestrel
