/*
 * Narrows a write to the ID3v2 tag: wraps an edit that needs only the tag object in a FileEdit for
 * EditFile.
 */
#include "TagReads.h"

#include "EditFile.h"

namespace kestrel::tool {

FileOutcome EditID3v2(ID3Tag& tag, const std::string& file, const WriteOptions& options, const V2Edit& edit)
{
    FileEdit fileEdit;
    fileEdit.id3v2 = true;
    fileEdit.apply = [&edit](ID3Tag& t, const TagRegions&, std::vector<std::string>&) { return edit(t); };
    return EditFile(tag, file, options, fileEdit);
}

} // namespace kestrel::tool
