#pragma once

#include <kestrel/Error.h>

#include <cstdint>
#include <new>

namespace kestrel {

// The error number of the exception being handled, for the operations that
// return their failures as result codes. Call it only inside a catch block.
inline std::int32_t TrappedErrorNumber() noexcept
{
    try {
        throw;
    } catch (const Error& e) {
        return e.number();
    } catch (const std::bad_alloc&) {
        // No number of its own: what the file declares does not fit in memory.
        return kOverflow;
    } catch (...) {
        return kDeviceIOError;
    }
}

} // namespace kestrel
