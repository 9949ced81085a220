#include "frames/ExtendedFrameIDs.h"

#include <algorithm>
#include <array>

namespace kestrel::modConst {

namespace {

constexpr std::array<std::string_view, 24> kExtendedFrameIDs = {
    "GRP1", // iTunes grouping (TIT1 is its "work" since iTunes 12.5)
    "MVIN", // iTunes movement number/count
    "MVNM", // iTunes movement name
    "TCAT", // podcast category
    "TCMP", // iTunes compilation flag, "1"
    "TDEN", // 2.4 encoding time
    "TDES", // podcast description
    "TDOR", // 2.4 original release time
    "TDRC", // 2.4 recording time
    "TDRL", // 2.4 release time
    "TDTG", // 2.4 tagging time
    "TGID", // podcast id
    "TIPL", // 2.4 involved people: role and name pairs
    "TKWD", // podcast keywords
    "TMCL", // 2.4 musician credits: instrument and name pairs
    "TMOO", // 2.4 mood
    "TPRO", // 2.4 produced notice
    "TSO2", // iTunes album artist sort order
    "TSOA", // 2.4 album sort order
    "TSOC", // iTunes composer sort order
    "TSOP", // 2.4 performer sort order
    "TSOT", // 2.4 title sort order
    "TSST", // 2.4 set subtitle
    "WFED", // podcast feed URL
};
static_assert(std::is_sorted(kExtendedFrameIDs.begin(), kExtendedFrameIDs.end()));

} // namespace

std::span<const std::string_view> ExtendedFrameIDs()
{
    return kExtendedFrameIDs;
}

bool IsExtendedFrameID(std::string_view id)
{
    return std::binary_search(kExtendedFrameIDs.begin(), kExtendedFrameIDs.end(), id);
}

} // namespace kestrel::modConst
