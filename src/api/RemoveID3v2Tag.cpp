#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include "io/LockedFile.h"
#include "io/WriteTag.h"
#include "io/modID3.h"
#include "legacy/clsID3MP3.h"
#include "api/ID3TagState.h"

namespace kestrel {

// 0 removed or no such file, 1 no ID3v2 tag, else an error number. The tag
// goes through the same write path as an update, so a removal is never
// half done; the object keeps what the last read gave it.
std::int32_t ID3Tag::RemoveID3v2Tag(const std::string& FileName)
{
    State& s = *state_;
    s.sLastWriteV2.clear();
    // A FIFO or a device would block or never end the engine's read.
    if (modID3::IsSpecialFile(FileName))
        return kPathFileAccessError;
    // "ID3" with a version or size that no tag has: what it spans is unknown.
    if (modID3::ReadID3v2Header(FileName).form == id3v2::HeaderForm::Invalid)
        return kInvalidArgument;
    std::int32_t result = 0;
    {
        clsID3MP3 container;
        result = container.SetFileName(FileName, true);
    }
    if (result != 2)
        return result;
    try {
        const modID3::WriteConditions conditions = s.WriteConditionsFor(FileName);
        const modID3::LockedFile target(FileName, conditions);
        if (!target.Allows(conditions))
            return kTypeMismatch;
        s.sLastWriteV2 = modID3::TagWriteName(modID3::WriteTag(target, modID3::ID3v2TagSize(target.file()), {},
                                                               s.MovesInFile(conditions, target.status())));
        return 0;
    } catch (const Error& e) {
        return e.number();
    }
}

} // namespace kestrel
