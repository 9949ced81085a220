// A file linked to its ID3v2 tag: reading it, the frame list, new frames,
// rendering, stripping and writing, through the codec of src/id3v2/.
#include "legacy/TagEngine.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

#include "io/LockedFile.h"
#include "io/PosixFile.h"
#include "io/ScratchBuffer.h"
#include "io/TagPadding.h"
#include "io/WriteTag.h"
#include "legacy/EngineFrame.h"
#include "legacy/FrameCatalogue.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/FrameTable.h"
#include "id3v2/Tag.h"

namespace kestrel::engine {

namespace {

constexpr const char* kYear = "TYER";
constexpr const char* kRecordingTime = "TDRC";
constexpr std::size_t kTrailerSize = 128;

// The 2.3 id that a frame of the tag takes, for the catalogue and when it is
// rendered: 2.2 ids and 2.2 ids padded into a 2.3 tag are mapped.
std::string V23Name(const id3v2::Frame& frame)
{
    if (frame.major == 2 || id3v2::TrimmedFrameID(frame.header.id).size() == 3)
        return std::string(id3v2::V23FrameID(id3v2::TrimmedFrameID(frame.header.id)));
    return frame.header.id;
}

// The tag-alter-preservation flag asks that a frame unknown to the writer be
// discarded when the tag is altered; a frame that it knows stays, flag and all.
bool DiscardedWhenTagAltered(const Frame& frame)
{
    const id3v2::Frame* source = frame.source;
    if (!source || frame.changed || source->major == 2)
        return false;
    const std::uint16_t flag = source->major == 3 ? 0x8000 : 0x4000;
    return (source->header.flags & flag) != 0 && modConst::FrameKindFromName(frame.name) == 0;
}

} // namespace

struct LinkedTag::Impl {
    // A link for writing locks the file as every write does (LockedFile.h)
    // from the read of its tag to the end of the write.
    Impl(const std::string& fileName, bool forWriting) : name(fileName)
    {
        if (forWriting)
            locked.emplace(fileName);
        else
            file.emplace(fileName, PosixFile::Mode::Read);
        read(source());
    }

    Impl(const PosixFile& openFile, const std::string& fileName) : name(fileName) { read(openFile); }

    // The header, then as much of the tag as the file holds.
    void read(const PosixFile& source)
    {
        fileSize = source.size();
        std::span<std::uint8_t> bytes = buffer.resize(id3v2::TagHeader::kSize);
        bytes = buffer.resize(source.readAt(0, bytes.data(), bytes.size()));
        const id3v2::ParsedHeader header = id3v2::ParseTagHeader(bytes);
        if (header.form == id3v2::HeaderForm::Valid) {
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(header.header.completeSize(), static_cast<std::uint64_t>(fileSize)));
            bytes = buffer.resize(wanted);
            const std::size_t got = source.readAt(id3v2::TagHeader::kSize, bytes.data() + id3v2::TagHeader::kSize,
                                                  wanted - id3v2::TagHeader::kSize);
            buffer.resize(id3v2::TagHeader::kSize + got);
        }
        load(buffer.bytes());
    }

    Impl(std::shared_ptr<const ByteString> tagBytes, ByteString& output)
        : name("the ID3v2 tag in memory"), memory(std::move(tagBytes)), memoryOutput(&output)
    {
        fileSize = static_cast<std::int64_t>(memory->size());
        load(*memory);
    }

    void load(std::span<const std::uint8_t> bytes)
    {
        tag = id3v2::ParseTag(bytes);
        if (tag.valid() && tag.header().major == 4)
            saveVersion = 4;
        if (tag.tooManyFrames)
            throw Error(kOverflow, "Overflow: " + name + " holds more ID3v2 frames than a tag may");
        link();
    }

    bool hasTag() const { return tag.valid(); }

    // One handle a frame of the tag, in tag order.
    void link()
    {
        const bool holdsRecordingTime =
            saveVersion == 4 && std::any_of(tag.frames.begin(), tag.frames.end(),
                                            [](const id3v2::Frame& f) { return f.header.id == kRecordingTime; });
        for (const id3v2::Frame& source : tag.frames) {
            Frame& frame = handles.emplace_back();
            frame.source = &source;
            frame.major = saveVersion;
            frame.id = V23Name(source);
            frame.name = frame.id.empty() ? id3v2::TrimmedFrameID(source.header.id) : frame.id;
            // An ID3v2.4 tag holds the year in its recording time TDRC. A
            // TYER frame there (no 2.4 frame, though some taggers write
            // one) is the year only in a tag without TDRC.
            if (saveVersion == 4 && source.header.id == kRecordingTime)
                frame.name = kYear;
            else if (saveVersion == 4 && source.header.id == kYear && holdsRecordingTime)
                frame.name.clear();
            frame.layout = id3v2::LayoutFor(source.major == 2 && frame.id == "APIC" ? "PIC" : frame.id);
            if (frame.layout && frame.layout->has(id3v2::Field::ImageFormat))
                AdoptPictureOfV22(frame);
            frame.attached = true;
            order.push_back(&frame);
        }
    }

    // An ID3v2.2 picture names its image format with three letters; it
    // becomes an APIC with a MIME type, as the tag is written as 2.3. One
    // whose body does not parse has no 2.3 form.
    static void AdoptPictureOfV22(Frame& frame)
    {
        if (const id3v2::FrameBody* body = BodyOf(frame)) {
            WritableBody(frame).mimeType = MimeTypeOfImageFormat(body->mimeType);
            frame.changed = false;
        } else {
            frame.id.clear();
        }
        frame.layout = id3v2::LayoutFor("APIC");
    }

    // The frame as it goes into the new tag: copied as the tag holds it
    // unless it was changed or comes from an ID3v2.2 tag.
    std::span<const std::uint8_t> frameBytes(const Frame& frame, std::deque<ByteString>& rendered) const
    {
        const id3v2::Frame* source = frame.source;
        if (source && !frame.changed && source->major == saveVersion) {
            ByteString repaired = id3v2::RepairedFrameBytes(*source, tag.sizeForm);
            if (!source->needsOwnUnsyncFlag && repaired.empty())
                return source->raw;
            if (repaired.empty())
                repaired.assign(source->raw.begin(), source->raw.end());
            if (source->needsOwnUnsyncFlag)
                repaired[9] |= 0x02;
            return rendered.emplace_back(std::move(repaired));
        }
        if (frame.id.size() != 4)
            throw Error(kInvalidArgument, "Invalid procedure call or argument: the ID3v2.2 frame " + source->header.id +
                                              " of " + name + " has no ID3v2.3 form");
        // An unchanged frame of another version (ID3v2.2, or a tag brought
        // to the other version) keeps its content under a header of the
        // version written; an ID3v2.2 picture gets the body of an APIC.
        ByteString content;
        if (frame.changed || !source || (source->major == 2 && frame.layout == id3v2::LayoutFor("APIC"))) {
            content = id3v2::RenderBody(*frame.layout, *frame.body, saveVersion);
        } else {
            const std::span<const std::uint8_t> decoded = source->content();
            content.assign(decoded.begin(), decoded.end());
        }
        const std::optional<ByteString> header = id3v2::RenderFrameHeader(
            id3v2::FrameHeader{frame.id, static_cast<std::uint32_t>(content.size()), 0}, saveVersion);
        if (!header || content.size() > 0xFFFFFFFFu)
            throw Error(kOverflow, "Overflow: the frame " + frame.id + " of " + name + " is too large");
        ByteString& out = rendered.emplace_back(*header);
        out.insert(out.end(), content.begin(), content.end());
        return out;
    }

    ByteString render() const
    {
        std::deque<ByteString> rendered;
        std::vector<std::span<const std::uint8_t>> pieces;
        std::size_t framesSize = 0;
        for (const Frame* frame : order) {
            if (DiscardedWhenTagAltered(*frame))
                continue;
            pieces.push_back(frameBytes(*frame, rendered));
            framesSize += pieces.back().size();
        }
        if (pieces.empty())
            return {};
        const auto tagSize = static_cast<std::int64_t>(id3v2::TagHeader::kSize + framesSize);
        const auto oldRoom = static_cast<std::int64_t>(oldTagSize());
        const auto padding = modID3::TagPadding(tagSize, oldRoom, static_cast<std::int64_t>(tag.padding));
        return id3v2::RenderTag(saveVersion, pieces, static_cast<std::size_t>(padding));
    }

    bool altered() const
    {
        return framesRemoved || converting() ||
               std::any_of(order.begin(), order.end(), [](const Frame* f) { return f->changed || !f->source; });
    }

    bool converting() const { return versionChosen && hasTag() && tag.header().major != saveVersion; }

    // Once, before the tag is rendered for writing.
    void convert()
    {
        if (converted || !converting())
            return;
        converted = true;
        const NewFrameFunction newFrame = [this](const std::string& id) -> Frame& { return newHandle(id, id); };
        dropped = ConvertFrames(order, newFrame, tag.header().major, saveVersion);
    }

    Frame& newHandle(const std::string& name, const std::string& id)
    {
        Frame& frame = handles.emplace_back();
        frame.name = name;
        frame.id = id;
        frame.major = saveVersion;
        frame.layout = id3v2::LayoutFor(id);
        frame.parsed = true;
        frame.body.emplace();
        frame.ownsData = true;
        frame.changed = true;
        frame.attached = true;
        return frame;
    }

    std::uint64_t oldTagSize() const { return hasTag() ? tag.header().completeSize() : 0; }

    // Checked before the tag is written over or cut out: a header that
    // declares more bytes than the file holds would take all of it along.
    std::int32_t writable() const
    {
        if (oldTagSize() > static_cast<std::uint64_t>(fileSize))
            return kInvalidArgument;
        return 0;
    }

    // Everything after the first `cut` bytes follows `head`; the file ends
    // there. A file goes through the write path of every tag write
    // (WriteTag.h): the rest of the file is copied in the kernel, never
    // held here, and a kill leaves the file whole. A tag in memory gives
    // the result to its output instead.
    void replaceHead(std::uint64_t cut, const ByteString& head)
    {
        if (!locked && !memoryOutput)
            throw Error(kPermissionDenied, "Permission denied: " + name + " is linked for reading only");
        if (!locked) {
            *memoryOutput = head;
            memoryOutput->insert(memoryOutput->end(), memory->begin() + static_cast<std::ptrdiff_t>(cut),
                                 memory->end());
            return;
        }
        modID3::WriteTag(*locked, static_cast<std::int64_t>(cut), head);
        fileSize += static_cast<std::int64_t>(head.size()) - static_cast<std::int64_t>(cut);
    }

    // The trailer goes from the locked file: a cut of its end, which leaves
    // nothing half done.
    void cutTrailer()
    {
        if (!locked)
            throw Error(kPermissionDenied, "Permission denied: " + name + " is linked for reading only");
        if (::ftruncate(locked->file().fd(), fileSize - static_cast<off_t>(kTrailerSize)) != 0)
            ThrowFileError(errno, name);
        locked->Restat();
        fileSize = locked->length();
    }

    // The file that the link reads; none for a tag in memory.
    const PosixFile& source() const { return locked ? locked->file() : *file; }
    bool onFile() const { return locked || file; }

    bool hasTrailer() const
    {
        if (!onFile() || fileSize < static_cast<std::int64_t>(kTrailerSize))
            return false;
        char magic[3] = {};
        return source().readAt(fileSize - static_cast<std::int64_t>(kTrailerSize), magic, 3) == 3 &&
               std::equal(magic, magic + 3, "TAG");
    }

    std::string name;
    std::optional<modID3::LockedFile> locked; // a link for writing
    std::optional<PosixFile> file;            // a link for reading; neither for a tag in memory
    std::shared_ptr<const ByteString> memory;
    ByteString* memoryOutput = nullptr;
    std::int64_t fileSize = 0;
    ScratchBuffer buffer; // the tag's bytes, which the frames point into
    id3v2::Tag tag;
    std::uint8_t saveVersion = 3;
    std::deque<Frame> handles; // a deque keeps handed-out handles in place
    std::vector<Frame*> order; // the frames of the tag, new ones at the end
    bool framesRemoved = false;
    bool versionChosen = false;
    bool converted = false;
    std::vector<std::string> dropped;
};

LinkedTag::LinkedTag(const std::string& fileName, bool forWriting) : impl_(std::make_unique<Impl>(fileName, forWriting))
{
}

LinkedTag::LinkedTag(const PosixFile& file, const std::string& fileName) : impl_(std::make_unique<Impl>(file, fileName))
{
}

LinkedTag::LinkedTag(std::shared_ptr<const ByteString> tagBytes, ByteString& output)
    : impl_(std::make_unique<Impl>(std::move(tagBytes), output))
{
}

LinkedTag::~LinkedTag() = default;

std::int32_t LinkedTag::TagSize() const
{
    return static_cast<std::int32_t>(std::min<std::uint64_t>(impl_->oldTagSize(), 0x7FFFFFFF));
}

bool LinkedTag::HasTagType(std::int32_t tagTypes) const
{
    return ((tagTypes & 2) && impl_->hasTag()) || ((tagTypes & 1) && impl_->hasTrailer());
}

std::int32_t LinkedTag::Strip(std::int32_t tagType)
{
    if ((tagType != 1 && tagType != 2) || !HasTagType(tagType))
        return 0;
    if (const std::int32_t error = impl_->writable())
        return error;
    if (tagType == 2)
        impl_->replaceHead(impl_->oldTagSize(), {});
    else
        impl_->cutTrailer();
    return 0;
}

namespace {

// A frame of size 0 holds nothing: no record stands for it, as mutagen
// lists none for it, and it stays in its place when the tag is written.
bool Holds(const Frame& frame)
{
    return frame.source && frame.source->header.size != 0;
}

} // namespace

std::uint8_t LinkedTag::Version() const
{
    return impl_->hasTag() ? impl_->tag.header().major : 0;
}

std::vector<FrameContent> LinkedTag::Contents() const
{
    std::vector<FrameContent> contents;
    contents.reserve(impl_->tag.frames.size());
    for (const id3v2::Frame& source : impl_->tag.frames) {
        FrameContent& content = contents.emplace_back();
        content.id = source.header.id;
        content.size = source.header.size;
        content.major = source.major;
        content.wrongInflatedSize = source.wrongInflatedSize;
        const std::string id = V23Name(source);
        content.layout = id3v2::LayoutFor(source.major == 2 && id == "APIC" ? "PIC" : id);
        const std::span<const std::uint8_t> bytes =
            source.readable ? source.content() : source.raw.subspan(id3v2::FrameHeaderSize(source.major));
        if (content.layout && source.readable)
            content.fields = id3v2::ParseBody(*content.layout, bytes, false);
        const std::size_t split =
            content.fields && content.layout->has(id3v2::Field::Data) ? content.fields->dataOffset : bytes.size();
        content.head = Value(ByteString(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split)));
        content.data = Value(ByteString(bytes.begin() + static_cast<std::ptrdiff_t>(split), bytes.end()));
    }
    return contents;
}

std::size_t LinkedTag::NumFrames() const
{
    return static_cast<std::size_t>(std::count_if(impl_->handles.begin(), impl_->handles.end(), Holds));
}

std::vector<Frame*> LinkedTag::Frames()
{
    std::vector<Frame*> frames;
    for (Frame& frame : impl_->handles)
        if (Holds(frame))
            frames.push_back(&frame);
    return frames;
}

void LinkedTag::RemoveFrame(Frame& frame)
{
    impl_->framesRemoved |= std::erase(impl_->order, &frame) != 0;
    frame.attached = false;
}

Frame* LinkedTag::NewFrame(const std::string& name)
{
    if (name.size() != 4)
        return nullptr;
    // The year of an ID3v2.4 tag is its recording time.
    const std::string id = impl_->saveVersion == 4 && name == kYear ? kRecordingTime : name;
    if (!id3v2::LayoutFor(id))
        return nullptr;
    Frame& frame = impl_->newHandle(name, id);
    frame.attached = false;
    return &frame;
}

void LinkedTag::SetVersion(std::uint8_t major)
{
    if (major != 3 && major != 4)
        throw Error(kInvalidArgument, "Invalid procedure call or argument: ID3v2." + std::to_string(major) +
                                          " is no version that Kestrel writes");
    impl_->saveVersion = major;
    impl_->versionChosen = true;
    for (Frame& frame : impl_->handles)
        frame.major = major;
}

std::vector<std::string> LinkedTag::DroppedFrames() const
{
    return impl_->dropped;
}

void LinkedTag::AddFrame(Frame& frame)
{
    if (frame.attached)
        return;
    frame.attached = true;
    impl_->order.push_back(&frame);
}

ByteString LinkedTag::Render()
{
    impl_->convert();
    return impl_->render();
}

std::int32_t LinkedTag::Update()
{
    // Nothing to write: the tag stays as the file holds it, in whatever
    // version and form.
    if (!impl_->altered()) {
        if (impl_->memoryOutput)
            *impl_->memoryOutput = *impl_->memory;
        return 0;
    }
    if (const std::int32_t error = impl_->writable())
        return error;
    impl_->convert();
    const ByteString tag = impl_->render();
    if (tag.empty())
        return Strip(2);
    impl_->replaceHead(impl_->oldTagSize(), tag);
    return 0;
}

} // namespace kestrel::engine
