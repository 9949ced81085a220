// The document of an ID3v2 tag: its frames in order over the tag's bytes,
// and the tag rendered from them.
#include "id3v2/Document.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <atomic>

#include "id3v2/FrameHeader.h"

namespace kestrel::id3v2 {

namespace {

constexpr const char* kYear = "TYER";
constexpr const char* kRecordingTime = "TDRC";

FrameHandle NextHandle()
{
    static std::atomic<FrameHandle> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The later id that a frame of the tag takes, for the catalogue and when it
// is rendered: 2.2 ids and 2.2 ids padded into a 2.3 tag are mapped.
std::string LaterName(const Frame& frame)
{
    if (frame.major == 2 || TrimmedFrameID(frame.header.id).size() == 3)
        return std::string(V23FrameID(TrimmedFrameID(frame.header.id)));
    return frame.header.id;
}

// The tag-alter-preservation flag asks that a frame unknown to the writer be
// discarded when the tag is altered; a frame that it knows stays, flag and all.
bool DiscardedWhenTagAltered(const DocumentFrame& frame)
{
    const Frame* source = frame.source;
    if (!source || frame.changed || source->major == 2)
        return false;
    const std::uint16_t flag = source->major == 3 ? 0x8000 : 0x4000;
    const FrameRow* row = FindLaterRow(frame.name);
    return (source->header.flags & flag) != 0 && !(row && row->number > 0);
}

// The frames whose data a read left in the file, found by where they start
// in the bytes that were read.
std::shared_ptr<const Tag> WithDeferrals(Tag tag, const ByteString& bytes,
                                         const std::vector<Document::Deferral>& deferrals)
{
    for (Frame& frame : tag.frames) {
        const auto offset = static_cast<std::size_t>(frame.raw.data() - bytes.data());
        for (const Document::Deferral& deferral : deferrals)
            if (deferral.offset == offset && frame.readable && !frame.isDecoded &&
                deferral.header.size() == FrameHeaderSize(frame.major)) {
                frame.deferred = deferral.content;
                frame.heldHeader = deferral.header;
            }
    }
    return std::make_shared<const Tag>(std::move(tag));
}

} // namespace

Document::Document(std::shared_ptr<const ByteString> bytes, std::string name)
    : Document(bytes, std::move(name), std::make_shared<const Tag>(ParseTag(*bytes)))
{
    link();
}

Document::Document(std::shared_ptr<const ByteString> bytes, std::string name, const std::vector<Deferral>& deferrals)
    : Document(bytes, std::move(name), WithDeferrals(ParseTag(*bytes), *bytes, deferrals))
{
    link();
}

Document::Document(std::shared_ptr<const ByteString> bytes, std::string name, std::shared_ptr<const Tag> tag)
    : bytes_(std::move(bytes)), name_(std::move(name)), tag_(std::move(tag))
{
    if (tag_->valid() && tag_->header().major == 4)
        writtenVersion_ = 4;
}

bool Document::leftData() const
{
    return std::any_of(tag_->frames.begin(), tag_->frames.end(), [](const Frame& f) { return f.deferred != nullptr; });
}

Document::Document(const Document& other)
    : bytes_(other.bytes_), name_(other.name_), tag_(other.tag_), writtenVersion_(other.writtenVersion_),
      frames_(other.frames_), framesRemoved_(other.framesRemoved_), versionChosen_(other.versionChosen_),
      converted_(other.converted_), dropped_(other.dropped_)
{
    byHandle_.reserve(frames_.size());
    for (DocumentFrame& frame : frames_)
        byHandle_.emplace(frame.handle, &frame);
    order_.reserve(other.order_.size());
    for (const DocumentFrame* frame : other.order_)
        order_.push_back(find(frame->handle));
}

std::shared_ptr<Document> Document::fork() const
{
    return std::shared_ptr<Document>(new Document(*this));
}

DocumentFrame& Document::emplaceFrame()
{
    DocumentFrame& frame = frames_.emplace_back();
    frame.handle = NextHandle();
    frame.major = writtenVersion_;
    byHandle_.emplace(frame.handle, &frame);
    return frame;
}

void Document::link()
{
    for (const Frame& source : tag_->frames) {
        DocumentFrame& frame = emplaceFrame();
        frame.source = &source;
        frame.attached = true;
        order_.push_back(&frame);
    }
    nameFrames();
    for (DocumentFrame* frame : order_)
        if (frame->layout && frame->layout->has(Field::ImageFormat))
            adoptPictureOfV22(*frame);
}

// The ids, row and layout of every frame read.
void Document::nameFrames()
{
    const bool holdsRecordingTime =
        writtenVersion_ == 4 && std::any_of(tag_->frames.begin(), tag_->frames.end(),
                                            [](const Frame& f) { return f.header.id == kRecordingTime; });
    for (DocumentFrame& frame : frames_) {
        const Frame& source = *frame.source;
        frame.id = LaterName(source);
        frame.name = frame.id.empty() ? TrimmedFrameID(source.header.id) : frame.id;
        frame.row = FindFrameRow(TrimmedFrameID(source.header.id));
        // An ID3v2.4 tag holds the year in its recording time TDRC. A TYER
        // frame there (no 2.4 frame, though some taggers write one) is the
        // year only in a tag without TDRC.
        if (writtenVersion_ == 4 && source.header.id == kRecordingTime)
            frame.name = kYear;
        else if (writtenVersion_ == 4 && source.header.id == kYear && holdsRecordingTime)
            frame.name.clear();
        frame.layout = LayoutFor(source.major == 2 && frame.id == "APIC" ? "PIC" : frame.id);
    }
}

std::shared_ptr<Document> Document::written(std::shared_ptr<const ByteString> bytes) const
{
    auto tag = std::make_shared<Tag>();
    tag->parsed = ParseTagHeader(*bytes);
    tag->sizeForm = SizeFormOf(writtenVersion_);
    tag->frames.reserve(landed_.size());
    std::size_t end = TagHeader::kSize;
    for (const Landing& landing : landed_) {
        const DocumentFrame& from = *landing.frame;
        Frame& frame = tag->frames.emplace_back();
        frame.major = writtenVersion_;
        frame.raw = std::span<const std::uint8_t>(*bytes).subspan(landing.offset, landing.size);
        if (landing.copied) {
            const Frame& source = *from.source;
            frame.header = source.header;
            // A frame that relied on the tag-wide unsynchronisation has its own flag now.
            if (source.needsOwnUnsyncFlag)
                frame.header.flags |= 0x0002;
            // A frame that was read without its data went in whole.
            if (source.deferred)
                frame.header.size = static_cast<std::uint32_t>(landing.size - FrameHeaderSize(writtenVersion_));
            frame.contentOffset = source.contentOffset;
            frame.decoded = source.decoded;
            frame.isDecoded = source.isDecoded;
            frame.readable = source.readable;
        } else {
            frame.header =
                FrameHeader{from.id, static_cast<std::uint32_t>(landing.size - FrameHeaderSize(writtenVersion_)), 0};
            frame.contentOffset = FrameHeaderSize(writtenVersion_);
        }
        end = landing.offset + landing.size;
    }
    tag->padding = bytes->size() - end;

    std::shared_ptr<Document> document(new Document(std::move(bytes), name_, tag));
    document->writtenVersion_ = writtenVersion_;
    for (std::size_t i = 0; i < landed_.size(); ++i) {
        const Landing& landing = landed_[i];
        DocumentFrame& frame = document->frames_.emplace_back(*landing.frame);
        frame.source = &tag->frames[i];
        frame.major = writtenVersion_;
        frame.attached = true;
        frame.imageFormat.clear();
        // The fields of a rendered frame are read from its new bytes when asked.
        if (!landing.copied) {
            frame.body.reset();
            frame.parsed = false;
            frame.ownsData = false;
        }
        frame.changed = false;
        document->byHandle_.emplace(frame.handle, &frame);
        document->order_.push_back(&frame);
    }
    document->nameFrames();
    return document;
}

// An ID3v2.2 picture names its image format with three letters; it becomes
// an APIC with a MIME type, as the tag is written as 2.3. One whose body
// does not parse has no 2.3 form. Its data stays in the tag's bytes.
void Document::adoptPictureOfV22(DocumentFrame& frame)
{
    if (BodyOf(frame)) {
        frame.imageFormat = frame.body->mimeType;
        frame.body->mimeType = MimeTypeOfImageFormat(frame.imageFormat);
    } else {
        frame.id.clear();
    }
    frame.layout = LayoutFor("APIC");
}

std::vector<DocumentFrame*> Document::readFrames()
{
    std::vector<DocumentFrame*> frames;
    frames.reserve(tag_->frames.size());
    for (DocumentFrame& frame : frames_)
        if (frame.source)
            frames.push_back(&frame);
    return frames;
}

std::vector<const DocumentFrame*> Document::readFrames() const
{
    std::vector<const DocumentFrame*> frames;
    frames.reserve(tag_->frames.size());
    for (const DocumentFrame& frame : frames_)
        if (frame.source)
            frames.push_back(&frame);
    return frames;
}

DocumentFrame* Document::find(FrameHandle handle)
{
    const auto found = byHandle_.find(handle);
    return found == byHandle_.end() ? nullptr : found->second;
}

const DocumentFrame* Document::find(FrameHandle handle) const
{
    return const_cast<Document*>(this)->find(handle);
}

DocumentFrame& Document::newFrame(const std::string& name, const std::string& id)
{
    DocumentFrame& frame = emplaceFrame();
    frame.name = name;
    frame.id = id;
    frame.row = FindLaterRow(id);
    frame.layout = LayoutFor(id);
    frame.parsed = true;
    frame.body.emplace();
    frame.ownsData = true;
    frame.changed = true;
    return frame;
}

void Document::add(DocumentFrame& frame)
{
    if (frame.attached)
        return;
    frame.attached = true;
    order_.push_back(&frame);
}

void Document::remove(DocumentFrame& frame)
{
    framesRemoved_ |= std::erase(order_, &frame) != 0;
    frame.attached = false;
}

void Document::setVersion(std::uint8_t major)
{
    if (major != 3 && major != 4)
        throw Error(kInvalidArgument, "Invalid procedure call or argument: ID3v2." + std::to_string(major) +
                                          " is no version that Kestrel writes");
    writtenVersion_ = major;
    versionChosen_ = true;
    for (DocumentFrame& frame : frames_)
        frame.major = major;
}

bool Document::altered() const
{
    return framesRemoved_ || converting() ||
           std::any_of(order_.begin(), order_.end(), [](const DocumentFrame* f) { return f->changed || !f->source; });
}

// Once, before the tag is rendered for writing.
void Document::convert()
{
    if (converted_ || !converting())
        return;
    converted_ = true;
    const NewFrameFunction newFrame = [this](const std::string& id) -> DocumentFrame& {
        return this->newFrame(id, id);
    };
    dropped_ = ConvertFrames(order_, newFrame, tag_->header().major, writtenVersion_);
}

// The frame as it goes into the new tag: copied as the tag holds it unless
// it was changed or comes from a tag of another version.
std::span<const std::uint8_t> Document::renderedBytes(const DocumentFrame& frame, std::deque<ByteString>& rendered,
                                                      bool& copied) const
{
    const Frame* source = frame.source;
    copied = source && !frame.changed && source->major == writtenVersion_;
    if (copied && source->deferred) {
        // The data a read left in the file goes in as the file holds it.
        ByteString whole = source->heldHeader;
        const std::span<const std::uint8_t> content = ContentOf(frame);
        whole.insert(whole.end(), content.begin(), content.end());
        return rendered.emplace_back(std::move(whole));
    }
    if (copied) {
        ByteString repaired = RepairedFrameBytes(*source, tag_->sizeForm);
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
                                          " of " + name_ + " has no ID3v2.3 form");
    // An unchanged frame of another version (ID3v2.2, or a tag brought to
    // the other version) keeps its content under a header of the version
    // written; an ID3v2.2 picture gets the body of an APIC.
    ByteString content;
    if (frame.changed || !source || !frame.imageFormat.empty()) {
        if (frame.ownsData) {
            content = RenderBody(*frame.layout, *frame.body, writtenVersion_);
        } else {
            FrameBody whole = *frame.body;
            const std::span<const std::uint8_t> data = DataOf(frame);
            whole.data.assign(data.begin(), data.end());
            content = RenderBody(*frame.layout, whole, writtenVersion_);
        }
    } else {
        const std::span<const std::uint8_t> decoded = source->content();
        content.assign(decoded.begin(), decoded.end());
    }
    const std::optional<ByteString> header =
        RenderFrameHeader(FrameHeader{frame.id, static_cast<std::uint32_t>(content.size()), 0}, writtenVersion_);
    if (!header || content.size() > 0xFFFFFFFFu)
        throw Error(kOverflow, "Overflow: the frame " + frame.id + " of " + name_ + " is too large");
    ByteString& out = rendered.emplace_back(*header);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

ByteString Document::render(const PaddingRule& padding)
{
    convert();
    std::deque<ByteString> rendered;
    std::vector<std::span<const std::uint8_t>> pieces;
    landed_.clear();
    std::size_t framesSize = 0;
    for (const DocumentFrame* frame : order_) {
        if (DiscardedWhenTagAltered(*frame))
            continue;
        bool copied = false;
        pieces.push_back(renderedBytes(*frame, rendered, copied));
        landed_.push_back({frame, TagHeader::kSize + framesSize, pieces.back().size(), copied});
        framesSize += pieces.back().size();
    }
    if (pieces.empty())
        return {};
    const std::size_t tagSize = TagHeader::kSize + framesSize;
    return RenderTag(writtenVersion_, pieces, padding(tagSize));
}

} // namespace kestrel::id3v2
