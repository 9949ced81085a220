#pragma once

#include <kestrel/Catalogue.h>

#include <optional>
#include <span>
#include <string>

namespace kestrel {
class FrameV2;
}

namespace kestrel::tool {

// A frame of the tag's listing with what the reports of `show` say about
// its kind.
struct ListedFrame {
    // The catalogue name that GetFrameV2 takes for it when that differs from
    // its id: the 2.3 id of an ID3v2.2 frame ("TT2" is "TIT2"), also of a 2.2
    // id padded into a 2.3 tag; empty otherwise.
    std::string name;
    std::optional<CatalogueRow> row; // nothing for a kind the tool does not know
    // Whether the body was read by the fields of its kind; those fields in
    // the order the body holds them. A frame kept as raw bytes (unknown kind,
    // encrypted, unreadable) has none.
    bool parsed = false;
    std::span<const FrameField> fields;

    bool has(FrameField field) const;
};

ListedFrame ListFrame(const FrameV2& frame);

// The identifier of a UFID frame when it is printable ASCII, as MusicBrainz
// ids are; empty otherwise.
std::string Identifier(const FrameV2& frame);

} // namespace kestrel::tool
