#pragma once

#include <kestrel/CodePage.h>
#include <kestrel/Export.h>
#include <kestrel/FramesV2.h>

#include <memory>
#include <mutex>

#include "id3v2/Document.h"

namespace kestrel {

// The public listing of a tag's frames, made from the tag's document when a
// client first asks for it: a read that never lists its frames makes no
// items. Made once, under a lock, as const members may be called from
// several threads at once.
class KESTREL_LOCAL FrameListing {
public:
    // The listing of `document` from now on (nullptr: none), its
    // ISO-8859-1 strings read in `page`.
    void Reset(std::shared_ptr<const id3v2::Document> document = nullptr, CodePage page = CodePage::Latin1);
    // The listing, made by `make` (with the page) on the first call; nullptr
    // when there is no document.
    using Make = std::shared_ptr<kestrel::FramesV2> (*)(const std::shared_ptr<const id3v2::Document>&, CodePage);
    std::shared_ptr<kestrel::FramesV2> Get(Make make) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const id3v2::Document> document_;
    CodePage page_ = CodePage::Latin1;
    mutable std::shared_ptr<kestrel::FramesV2> listing_;
};

} // namespace kestrel
