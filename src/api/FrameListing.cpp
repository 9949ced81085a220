/*
 * Reset and Get take the same lock, so a listing is built from a document and page that belong
 * together, and Reset drops the old one.
 */
#include "api/FrameListing.h"

namespace kestrel {

void FrameListing::Reset(std::shared_ptr<const id3v2::Document> document, CodePage page)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    document_ = std::move(document);
    page_ = page;
    listing_.reset();
}

std::shared_ptr<kestrel::FramesV2> FrameListing::Get(Make make) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!listing_ && document_)
        listing_ = make(document_, page_);
    return listing_;
}

} // namespace kestrel
