#pragma once

#include "Family.h"

#include <kestrel/ID3Tag.h>

#include <memory>
#include <mutex>

namespace kestrel::python {

// kestrel.ID3Tag: a tag object and the lock of its family.
struct TagBox {
    kestrel::ID3Tag tag;
    FamilyLock lock = std::make_shared<std::mutex>();
};

} // namespace kestrel::python
