#include "legacy/clsID3MP3.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "legacy/ContainerLink.h"
#include "legacy/FrameCatalogue.h"
#include "legacy/FrameKinds.h"
#include "legacy/TrappedError.h"
#include "core/Latin1.h"
#include "core/TrimSpaces.h"

namespace kestrel {

namespace {

// A loaded record that is to be rewritten or removed: it acts on the frame
// at its own position. New records have no frame of their own.
bool ActsOnItsFrame(const clsID3Frame* record)
{
    return record && !record->bNew && (record->bChanged || record->bDeleted);
}

// A play count from a number or a text of digits, rounded to the nearest
// whole number.
std::uint64_t CountOf(const Value& value)
{
    double number = 0;
    if (value.kind() == Value::Kind::Number) {
        number = value.number();
    } else if (!value.empty()) {
        const std::string digits = TrimSpaces(value.text());
        const char* begin = digits.data();
        const char* end = begin + digits.size();
        const auto parsed = std::from_chars(begin, end, number);
        if (begin == end || parsed.ec != std::errc() || parsed.ptr != end)
            throw Error(kTypeMismatch, "Type mismatch");
    }
    number = std::nearbyint(number);
    if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0)
        throw Error(kOverflow, "Overflow");
    return static_cast<std::uint64_t>(number);
}

// One field of a frame from a value; bUnicode asks for a Unicode text
// encoding. Byte data is written as it stands: the old form of a unique file
// identifier with a space after every byte made other readers see "a b c "
// for "abc".
void WriteField(engine::Frame& Frame, const Value& value, engine::FieldID FieldID, bool bUnicode)
{
    if (!engine::HasField(Frame, FieldID))
        return;
    switch (FieldID) {
    case engine::kFieldCounter:
        engine::SetInteger(Frame, FieldID, CountOf(value));
        break;
    case engine::kFieldData:
        engine::SetBinary(Frame, FieldID, latin1::AsBytes(value).bytes());
        break;
    default:
        engine::SetText(Frame, FieldID, value.text(), bUnicode);
        break;
    }
}

// ISO 639-2 has "XXX" for a language that is not known; three zero bytes,
// which some writers put there, are no code.
constexpr const char* kUnknownLanguage = "XXX";

// The record's content into its frame. A rewritten frame keeps its text
// encoding unless a text needs a wider one; descriptions and languages go
// into every frame that has them, and a picture's type into a picture (a
// loaded one holds the type it was read with).
void WriteRecord(engine::Frame& Frame, const clsID3Frame& record, bool rewrite)
{
    const bool unicode = rewrite && record.bUNICODE;
    const Value value = record.vData.empty() && !record.dData ? record.vValue : Value(record.Data().ToBytes());
    WriteField(Frame, value, ValueField(record.eType, record.sFrameID), unicode);
    if (record.eType == kFramePicture) {
        WriteField(Frame, Value(record.sMIMEType), engine::kFieldMimeType, false);
        engine::SetInteger(Frame, engine::kFieldPictureType, static_cast<std::uint64_t>(record.lPictureType & 0xFF));
    }
    WriteField(Frame, Value(record.sDescription), engine::kFieldDescription, false);
    const bool newWithoutLanguage = !rewrite && record.vLanguage.empty();
    WriteField(Frame, newWithoutLanguage ? Value(kUnknownLanguage) : record.vLanguage, engine::kFieldLanguage, false);
}

// A text frame other than TXXX stands at most once in a tag.
bool IsSingleTextFrame(const std::string& name)
{
    return name.size() == 4 && name[0] == 'T' && name != "TXXX";
}

// The first frame of a kind that no loaded record stands for: a new record
// of a single text frame's kind then comes from a client that did not read
// the tag, and takes that frame over rather than make a second one. nullptr
// when there is none. `taken` marks the frames that records stand for.
engine::Frame* UnpairedFrameOfKind(const std::vector<engine::Frame*>& frames, std::vector<bool>& taken,
                                   const clsID3Frame& record)
{
    // Frames outside the catalogue are all of kind 0: their ids tell them apart.
    const auto isOfKind = [&](const engine::Frame& frame) {
        return record.eType == 0 ? engine::FrameID(frame) == record.sFrameID
                                 : modConst::FrameKindFromName(engine::FrameName(frame)) == record.eType;
    };
    for (std::size_t j = 0; j < frames.size(); ++j) {
        if (!taken[j] && isOfKind(*frames[j])) {
            taken[j] = true;
            return frames[j];
        }
    }
    return nullptr;
}

// A new frame for the record; passed over (nullptr) when the record names
// no frame of a tag (identifier 0 without an id of its own among them) or a
// kind without a field for its value. Gives the frame that now stands for
// the record.
engine::Frame* AddRecordFrame(engine::LinkedTag& tag, const clsID3Frame& record,
                              const std::vector<engine::Frame*>& frames, std::vector<bool>& taken)
{
    const std::string name = record.eType == 0 ? record.sFrameID : modConst::FrameNameOfKind(record.eType);
    if (name.empty())
        return nullptr;
    if (IsSingleTextFrame(name)) {
        if (engine::Frame* unpaired = UnpairedFrameOfKind(frames, taken, record)) {
            WriteRecord(*unpaired, record, false);
            return unpaired;
        }
    }
    engine::Frame* Frame = tag.NewFrame(name);
    if (Frame && record.oBody) {
        if (!engine::SetBody(*Frame, *record.oBody))
            return nullptr;
        tag.AddFrame(*Frame);
        return Frame;
    }
    if (!Frame || !engine::HasField(*Frame, ValueField(record.eType, record.sFrameID)))
        return nullptr;
    WriteRecord(*Frame, record, false);
    tag.AddFrame(*Frame);
    return Frame;
}

// The ids are compared as well as the kinds: every frame outside the
// catalogue is of kind 0. A record without an id of its own (one that a
// client made) is matched by kind alone.
bool StandsFor(const clsID3Frame& record, const engine::Frame& frame)
{
    if (!record.sFrameID.empty() && record.sFrameID != engine::FrameID(frame))
        return false;
    return modConst::FrameKindFromName(engine::FrameName(frame)) == record.eType;
}

// A tag may hold a single text frame twice (a broken compressed TIT2 and a
// good one, say); readers that take the last one would go on showing the
// old text. The value that was set is left as the only frame of its kind.
// `acted` marks the frames that a record of their own rewrites or removes.
void RemoveOtherFramesOfKind(engine::LinkedTag& tag, const std::vector<engine::Frame*>& frames,
                             const std::vector<bool>& acted, const engine::Frame& written)
{
    const std::string name = engine::FrameName(written);
    if (!IsSingleTextFrame(name))
        return;
    for (std::size_t j = 0; j < frames.size(); ++j)
        if (frames[j] != &written && !acted[j] && engine::FrameName(*frames[j]) == name)
            tag.RemoveFrame(*frames[j]);
}

// The frame each record stands for (nullptr for a new record and one
// beyond the tag's frames), by position in `frames` (the tag's frames that
// hold something, in tag order). A list loaded from this very document
// pairs by the handles of its records: every record loaded then finds its
// frame, whatever records were added or removed before it. Any other list
// pairs record i with frame i, as it was loaded.
std::vector<std::size_t> PairRecords(const FrameList& records, const std::vector<engine::Frame*>& frames)
{
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> paired(records.size(), none);
    std::unordered_map<std::uint64_t, std::size_t> positions;
    for (std::size_t j = 0; j < frames.size(); ++j)
        positions.emplace(frames[j]->handle, j);
    bool byHandle = true;
    for (std::size_t i = 0; i < records.size() && byHandle; ++i) {
        const clsID3Frame* record = records[i].get();
        if (!record || record->bNew)
            continue;
        const auto found = positions.find(record->hFrame);
        if (record->hFrame == 0 || found == positions.end())
            byHandle = false;
        else
            paired[i] = found->second;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const clsID3Frame* record = records[i].get();
        if (!byHandle)
            paired[i] = i < frames.size() ? i : none;
        if (!record || record->bNew)
            paired[i] = none;
    }
    return paired;
}

} // namespace

std::int32_t clsID3MP3::SaveFrames()
{
    try {
        WrittenDocument.reset();
        WrittenHandles.clear();
        if (!ColFrames)
            ColFrames = std::make_shared<FrameList>();
        const FrameList& records = *ColFrames;
        const auto DeletedCount = std::count_if(records.begin(), records.end(),
                                                [](const auto& record) { return record && record->bDeleted; });
        // A list with nothing in it deletes nothing: an empty tag stays.
        if (DeletedCount > 0 && static_cast<std::size_t>(DeletedCount) == records.size())
            return StripTags(kTagID3v2);

        DroppedFrames.clear();
        OpenTag(Access::Write);
        if (!lTagHandle)
            return 0;
        if (UpdateVersion != 0)
            lTagHandle->SetVersion(UpdateVersion);
        const std::vector<engine::Frame*> frames = lTagHandle->Frames();
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        const std::vector<std::size_t> paired = PairRecords(records, frames);

        // A record of another frame than its own means that the list
        // belongs to another file or the file changed since it was read:
        // nothing is written then.
        std::vector<bool> acted(frames.size(), false);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (paired[i] == none || !ActsOnItsFrame(records[i].get()))
                continue;
            if (!StandsFor(*records[i], *frames[paired[i]])) {
                CloseTag();
                return kInvalidArgument;
            }
            acted[paired[i]] = true;
        }

        WrittenHandles.assign(records.size(), 0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (paired[i] == none)
                continue;
            const clsID3Frame* record = records[i].get();
            engine::Frame& frame = *frames[paired[i]];
            if (record->bDeleted && ActsOnItsFrame(record))
                continue;
            WrittenHandles[i] = frame.handle;
            if (!ActsOnItsFrame(record))
                continue;
            WriteRecord(frame, *record, true);
            RemoveOtherFramesOfKind(*lTagHandle, frames, acted, frame);
        }
        for (std::size_t i = 0; i < records.size(); ++i)
            if (paired[i] != none && ActsOnItsFrame(records[i].get()) && records[i]->bDeleted)
                lTagHandle->RemoveFrame(*frames[paired[i]]);

        // New records, and changed ones without a frame of the tag, become
        // new frames.
        std::vector<bool> taken(frames.size(), false);
        for (std::size_t i = 0; i < records.size(); ++i)
            if (paired[i] != none)
                taken[paired[i]] = true;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const clsID3Frame* record = records[i].get();
            if (!record || record->bDeleted)
                continue;
            if (record->bNew || (record->bChanged && paired[i] == none))
                if (const engine::Frame* added = AddRecordFrame(*lTagHandle, *record, frames, taken))
                    WrittenHandles[i] = added->handle;
        }

        const std::int32_t result = lTagHandle->Update();
        DroppedFrames = lTagHandle->DroppedFrames();
        if (result == 0 && sDocument)
            NoteWrittenDocument();
        CloseTag();
        return result;
    } catch (...) {
        CloseTag();
        return TrappedErrorNumber();
    }
}

} // namespace kestrel
