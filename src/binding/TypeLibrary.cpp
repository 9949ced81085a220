/*
 * Gathers the descriptions of the bound classes under the library's name, identifier and version.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation {

const TypeLibraryInfo& TypeLibrary()
{
    using namespace binding;
    // The first call runs BindingOf for all twelve classes, so a row whose parameter count does
    // not match its member throws here. A class left out of this list would still dispatch calls
    // but would not be described.
    static const TypeLibraryInfo library{
        "Kestrel",
        std::string(ids::kLibrary),
        "1.0",
        "Kestrel MP3 tag library",
        {
            BindingOf<ID3Tag>().info(),
            BindingOf<CommentsV2>().info(),
            BindingOf<CommentV2>().info(),
            BindingOf<PicturesV2>().info(),
            BindingOf<PictureV2>().info(),
            BindingOf<const Picture>().info(),
            BindingOf<Enumerator>().info(),
            BindingOf<FramesV2>().info(),
            BindingOf<FrameV2>().info(),
            BindingOf<ChaptersV2>().info(),
            BindingOf<ChapterV2>().info(),
            BindingOf<TableOfContentsV2>().info(),
        },
    };
    return library;
}

} // namespace kestrel::automation
