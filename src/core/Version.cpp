#include <kestrel/Version.h>

namespace kestrel {

// Compiled into the library: the header a client includes may come from
// another build.
std::string Version()
{
    return KESTREL_VERSION_STRING;
}

} // namespace kestrel
