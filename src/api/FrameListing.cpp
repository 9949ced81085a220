#include "api/FrameListing.h"

namespace kestrel {

void FrameListing::Reset(std::shared_ptr<const id3v2::Document> document)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    document_ = std::move(document);
    listing_.reset();
}

std::shared_ptr<kestrel::FramesV2> FrameListing::Get(Make make) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!listing_ && document_)
        listing_ = make(document_);
    return listing_;
}

} // namespace kestrel
