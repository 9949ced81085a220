/*
 * Turns the frames of a linked tag into the list of records that clients read and edit. LoadFrames
 * opens the tag, walks its frames once in order and appends one record per frame, then closes the
 * tag again. ReadRecordFields fills a record's contents through ReadField, which maps each field
 * to a number, bytes or text. Picture data can stay out of the record's value, as a deferred read
 * or a view into the document.
 */
#include "legacy/clsID3MP3.h"

#include <limits>

#include "legacy/ContainerLink.h"
#include "legacy/FrameCatalogue.h"
#include "legacy/FrameKinds.h"
#include "legacy/TrappedError.h"

namespace kestrel {

namespace {

// The form in which a unique file identifier is stored, a space after every
// byte, is undone; anything else stays as the frame holds it.
ByteString WithoutSpaceForm(ByteString data)
{
    // A stored pair is one byte and one space, so an odd length cannot be this form: "a b c "
    // gives "abc", while "a b" is kept.
    if (data.size() < 2 || data.size() % 2 != 0)
        return data;
    for (std::size_t i = 1; i < data.size(); i += 2) {
        if (data[i] != ' ')
            return data;
    }
    ByteString identifier;
    identifier.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2)
        identifier.push_back(data[i]);
    return identifier;
}

// One field of a frame as a value: numbers for the encoding, the picture
// type and the play count, bytes for data, text for the rest.
Value ReadField(const engine::Frame& frame, engine::FieldID field)
{
    switch (field) {
    case engine::kFieldNone:
        return Value(0);
    case engine::kFieldTextEncoding:
    case engine::kFieldPictureType:
    case engine::kFieldCounter:
        return Value(static_cast<double>(engine::GetInteger(frame, field)));
    case engine::kFieldData:
        return Value(engine::GetBinary(frame, field));
    default:
        return Value(engine::GetText(frame, field));
    }
}

// `document` holds the frame: a picture's record may view its data there.
void ReadRecordFields(const engine::Frame& Frame, const std::shared_ptr<const id3v2::Document>& document,
                      clsID3Frame& record)
{
    // Any encoding other than 0 sets the flag, and SaveFrames passes it on when it rewrites the
    // frame.
    record.bUNICODE = ReadField(Frame, engine::kFieldTextEncoding).number() != 0;
    const bool picture = record.eType == kFramePicture && engine::HasField(Frame, engine::kFieldData);
    const id3v2::FrameBody* body = picture && Frame.source && Frame.source->deferred ? id3v2::BodyOf(Frame) : nullptr;
    // Data left in the file is taken from the frame's deferred content, starting after the fields
    // that precede it. A frame that owns its data skips this branch.
    if (body && !Frame.ownsData) {
        record.dData = DeferredBytes::Tail(Frame.source->deferred, body->dataOffset);
    } else if (document && picture) {
        const std::span<const std::uint8_t> data = id3v2::DataOf(Frame);
        record.vData = ByteView(document, data.data(), data.size());
    } else {
        record.vValue = ReadField(Frame, ValueField(record.eType, record.sFrameID));
    }
    // Runs after the value is read, since it replaces that value.
    if (record.eType == kFrameUniqueFileIdentifier)
        record.vValue = Value(WithoutSpaceForm(record.vValue.bytes()));
    record.vLanguage = ReadField(Frame, engine::kFieldLanguage);
    record.sDescription = ReadField(Frame, engine::kFieldDescription).text();
    record.sOwner = ReadField(Frame, engine::kFieldOwner).text();
    if (record.eType == kFramePicture) {
        record.sMIMEType = ReadField(Frame, engine::kFieldMimeType).text();
        record.lPictureType = static_cast<std::int32_t>(ReadField(Frame, engine::kFieldPictureType).number());
    }
}

} // namespace

// Returns 2 when the file has an ID3v2 tag, 1 when it has none or no link was opened, and
// otherwise the trapped error's number. With KindsOnly the records get only index, kind, id,
// handle and key.
std::int32_t clsID3MP3::LoadFrames(bool KindsOnly)
{
    try {
        // Replaced before the tag is opened, so a failed load does not leave the previous list in
        // place.
        ColFrames = std::make_shared<FrameList>();
        OpenTag();
        if (!lTagHandle)
            return 1;
        bytVersion = lTagHandle->Version();
        if (!KindsOnly)
            Document = lTagHandle->Document();
        const std::size_t count = lTagHandle->NumFrames();
        // The count is kept in 16 bits; more than 32767 frames is an error, not a wrapped number.
        if (count > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
            throw Error(kOverflow, "Overflow");
        iFrameCount = static_cast<std::int16_t>(count);

        engine::FrameIterator Iterator(*lTagHandle);
        std::int32_t PictureCount = 0;
        std::int32_t CommentCount = 0;
        for (std::int32_t i = 1; i <= iFrameCount; ++i) {
            const engine::Frame* Frame = Iterator.GetNext();
            if (!Frame)
                continue;
            auto record = std::make_shared<clsID3Frame>();
            record->lIndex = i;
            record->eType = modConst::FrameKindFromName(engine::FrameName(*Frame));
            record->sFrameID = engine::FrameID(*Frame);
            // SaveFrames pairs records with frames by this handle, and falls back to list position
            // when a loaded record's handle is not found.
            record->hFrame = Frame->handle;
            // Pictures and comments are numbered separately from 1, giving Pic1, Pic2 and Comm1
            // whatever frames lie between.
            if (record->eType == kFramePicture)
                record->Key = "Pic" + std::to_string(++PictureCount);
            else if (record->eType == kFrameComment)
                record->Key = "Comm" + std::to_string(++CommentCount);
            // Without a document to keep alive, picture data that is not deferred goes into the
            // record's value instead of a view.
            if (!KindsOnly)
                ReadRecordFields(*Frame, LeavePictureData ? Document : nullptr, *record);
            ColFrames->push_back(std::move(record));
        }

        // The same link answers whether the file has an ID3v2 tag.
        const bool tagged = lTagHandle->HasTagType(kTagID3v2);
        CloseTag();
        return tagged ? 2 : 1;
    } catch (...) {
        CloseTag();
        return TrappedErrorNumber();
    }
}

} // namespace kestrel
