/*
 * One counter set, built on the first call, serves every caller.
 */
#include "id3v2/WorkCounters.h"

namespace kestrel::id3v2 {

WorkCounters& Work()
{
    static WorkCounters counters;
    return counters;
}

} // namespace kestrel::id3v2
