// A file linked to the document of its ID3v2 tag: reading the tag once,
// stripping and writing it; the frames are the document's.
#include "legacy/TagEngine.h"
#include "legacy/ReadTagInPieces.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

#include "io/LockedFile.h"
#include "io/PosixFile.h"
#include "io/ReadBuffer.h"
#include "io/TagPadding.h"
#include "io/WriteTag.h"
#include "id3v2/Document.h"
#include "id3v2/FrameLayout.h"

namespace kestrel::engine {

namespace {

constexpr std::size_t kTrailerSize = 128;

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

    Impl(const PosixFile& openFile, const std::string& fileName, bool leaveData) : name(fileName)
    {
        if (!leaveData) {
            read(openFile);
            return;
        }
        fileSize = openFile.size();
        std::optional<TagInPieces> pieces = ReadTagInPieces(openFile, fileName);
        if (!pieces) {
            read(openFile);
            return;
        }
        document = std::make_shared<id3v2::Document>(std::move(pieces->bytes), name, pieces->deferrals);
        // Every frame cut short must be one the parse found where the walk
        // left it; otherwise a short frame would pass for the whole one.
        const auto& frames = document->tag().frames;
        const auto deferred = static_cast<std::size_t>(
            std::count_if(frames.begin(), frames.end(), [](const id3v2::Frame& f) { return f.deferred != nullptr; }));
        if (deferred != pieces->deferrals.size()) {
            read(openFile);
            return;
        }
        refuseCrowded();
    }

    Impl(std::shared_ptr<const ByteString> tagBytes, ByteString& output)
        : name("the ID3v2 tag in memory"), memoryOutput(&output)
    {
        fileSize = static_cast<std::int64_t>(tagBytes->size());
        load(std::move(tagBytes));
    }

    Impl(std::shared_ptr<id3v2::Document> given, ByteString& output)
        : name(given->name()), memoryOutput(&output), document(std::move(given))
    {
        fileSize = static_cast<std::int64_t>(document->bytes()->size());
        refuseCrowded();
    }

    // The header, then as much of the tag as the file holds, into a buffer
    // of its own that the document keeps.
    void read(const PosixFile& source)
    {
        fileSize = source.size();
        std::uint8_t head[id3v2::TagHeader::kSize];
        const std::size_t got = source.readAt(0, head, sizeof head);
        const id3v2::ParsedHeader header = id3v2::ParseTagHeader(std::span<const std::uint8_t>(head, got));
        std::size_t wanted = got;
        if (header.form == id3v2::HeaderForm::Valid)
            wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(header.header.completeSize(), static_cast<std::uint64_t>(fileSize)));
        std::shared_ptr<ByteString> bytes = modID3::NewReadBuffer(wanted);
        std::copy(head, head + got, bytes->begin());
        if (wanted > got) {
            const std::size_t rest = source.readAt(static_cast<std::int64_t>(got), bytes->data() + got, wanted - got);
            bytes->resize(got + rest);
        }
        load(std::move(bytes));
    }

    void load(std::shared_ptr<const ByteString> bytes)
    {
        document = std::make_shared<id3v2::Document>(std::move(bytes), name);
        refuseCrowded();
    }

    void refuseCrowded() const
    {
        if (document->tag().tooManyFrames)
            throw Error(kOverflow, "Overflow: " + name + " holds more ID3v2 frames than a tag may");
    }

    bool hasTag() const { return document->hasTag(); }
    std::uint64_t oldTagSize() const { return document->tagSize(); }

    ByteString render() const
    {
        const auto oldRoom = static_cast<std::int64_t>(oldTagSize());
        const auto oldPadding = static_cast<std::int64_t>(document->tag().padding);
        return document->render([&](std::size_t tagSize) {
            return static_cast<std::size_t>(
                modID3::TagPadding(static_cast<std::int64_t>(tagSize), oldRoom, oldPadding));
        });
    }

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
            const ByteString& memory = *document->bytes();
            *memoryOutput = head;
            memoryOutput->insert(memoryOutput->end(), memory.begin() + static_cast<std::ptrdiff_t>(cut), memory.end());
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
    ByteString* memoryOutput = nullptr;       // for a tag in memory
    std::int64_t fileSize = 0;
    std::shared_ptr<id3v2::Document> document;
};

LinkedTag::LinkedTag(const std::string& fileName, bool forWriting) : impl_(std::make_unique<Impl>(fileName, forWriting))
{
}

LinkedTag::LinkedTag(const PosixFile& file, const std::string& fileName, bool leaveData)
    : impl_(std::make_unique<Impl>(file, fileName, leaveData))
{
}

LinkedTag::LinkedTag(std::shared_ptr<const ByteString> tagBytes, ByteString& output)
    : impl_(std::make_unique<Impl>(std::move(tagBytes), output))
{
}

LinkedTag::LinkedTag(std::shared_ptr<id3v2::Document> document, ByteString& output)
    : impl_(std::make_unique<Impl>(std::move(document), output))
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

std::uint8_t LinkedTag::Version() const
{
    return impl_->document->version();
}

const std::shared_ptr<id3v2::Document>& LinkedTag::Document() const
{
    return impl_->document;
}

std::size_t LinkedTag::NumFrames() const
{
    const std::vector<const Frame*> frames = std::as_const(*impl_->document).readFrames();
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [](const Frame* f) { return f->holds(); }));
}

std::vector<Frame*> LinkedTag::Frames()
{
    std::vector<Frame*> frames = impl_->document->readFrames();
    std::erase_if(frames, [](const Frame* f) { return !f->holds(); });
    return frames;
}

void LinkedTag::RemoveFrame(Frame& frame)
{
    impl_->document->remove(frame);
}

Frame* LinkedTag::NewFrame(const std::string& name)
{
    if (name.size() != 4)
        return nullptr;
    // The year of an ID3v2.4 tag is its recording time.
    const std::string id = impl_->document->writtenVersion() == 4 && name == "TYER" ? "TDRC" : name;
    if (!id3v2::LayoutFor(id))
        return nullptr;
    return &impl_->document->newFrame(name, id);
}

void LinkedTag::SetVersion(std::uint8_t major)
{
    impl_->document->setVersion(major);
}

std::vector<std::string> LinkedTag::DroppedFrames() const
{
    return impl_->document->dropped();
}

void LinkedTag::AddFrame(Frame& frame)
{
    impl_->document->add(frame);
}

ByteString LinkedTag::Render()
{
    return impl_->render();
}

std::int32_t LinkedTag::Update()
{
    // Nothing to write: the tag stays as the file holds it, in whatever
    // version and form.
    if (!impl_->document->altered()) {
        if (impl_->memoryOutput)
            *impl_->memoryOutput = *impl_->document->bytes();
        return 0;
    }
    if (const std::int32_t error = impl_->writable())
        return error;
    const ByteString tag = impl_->render();
    if (tag.empty())
        return Strip(2);
    impl_->replaceHead(impl_->oldTagSize(), tag);
    return 0;
}

} // namespace kestrel::engine
