// A file linked to its ID3v2 tag: opening, the frame list, new frames,
// stripping and writing, all through TagLib's MPEG::File.
#include "frames/TagEngine.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include "frames/EngineFrame.h"
#include "frames/TagEngineFrameFactory.h"

namespace kestrel::engine {

namespace {

namespace id3 = TagLib::ID3v2;
using TagLib::ByteVector;
using TagLib::String;

} // namespace

struct LinkedTag::Impl {
    // A read opens the file read-only: a file opened for writing reports a
    // write when it is closed, which wakes every watcher of a music folder.
    Impl(const std::string& fileName, bool forWriting)
        : stream(fileName.c_str(), !forWriting), file(&stream, &KeepFramesFactory::Instance(), false)
    {
        if (hasTag()) {
            RestoreGenreFrames(*file.ID3v2Tag());
            KeepFlaggedKnownFrames(*file.ID3v2Tag());
            if (file.ID3v2Tag()->header()->majorVersion() == 4)
                saveVersion = 4;
        }
    }

    bool hasTag() { return file.isOpen() && file.hasID3v2Tag() && file.ID3v2Tag(); }

    Frame* handle(id3::Frame* frame, std::string name)
    {
        handles.push_back(Frame{frame, saveVersion, std::move(name)});
        return &handles.back();
    }

    // An ID3v2.4 tag holds the year in its recording time TDRC, which then
    // crosses as "TYER". A TYER frame there (no 2.4 frame, though some
    // taggers write one) is the year only in a tag without TDRC, else a
    // frame of no known kind, kept as it is.
    std::string nameOf(const id3::Frame& frame, bool holdsRecordingTime) const
    {
        const ByteVector id = frame.frameID();
        if (saveVersion == 4 && id == kRecordingTime)
            return kYear;
        if (saveVersion == 4 && id == kYear && holdsRecordingTime)
            return {};
        return std::string(id.data(), id.size());
    }

    static constexpr const char* kYear = "TYER";
    static constexpr const char* kRecordingTime = "TDRC";

    // Checked before the tag is written over or cut out: a header that
    // declares more bytes than the file holds would take all of it along.
    bool declaredTagFits()
    {
        return !hasTag() || file.ID3v2Tag()->header()->completeTagSize() <= static_cast<unsigned long>(file.length());
    }

    // An ID3v2.3 tag with genre frames or frames that 2.3 lacks, at the
    // start of the file or new, is rendered here and written over the old one; false leaves the
    // writing to TagLib.
    bool writeV23KeepingFrames()
    {
        id3::Tag* tag = file.ID3v2Tag();
        if (saveVersion != 3 || !tag)
            return false;
        if (!HoldsFramesV23Changes(*tag))
            return false;
        if (file.hasID3v2Tag()) {
            file.seek(0);
            if (file.readBlock(3) != id3::Header::fileIdentifier())
                return false;
        }
        // The size of the tag in the file, before the rendering sets the new one.
        const unsigned long replaced = file.hasID3v2Tag() ? tag->header()->completeTagSize() : 0;
        file.insert(RenderV23KeepingFrames(*tag), 0, replaced);
        return true;
    }

    std::int32_t writable()
    {
        if (!file.isOpen())
            return kPathFileAccessError;
        if (file.readOnly())
            return kPermissionDenied;
        if (!declaredTagFits())
            return kInvalidArgument;
        return 0;
    }

    TagLib::FileStream stream;
    TagLib::MPEG::File file;
    unsigned saveVersion = 3;
    std::deque<Frame> handles; // a deque keeps handed-out handles in place
    std::vector<std::unique_ptr<id3::Frame>> unattached;
};

LinkedTag::LinkedTag(const std::string& fileName, bool forWriting) : impl_(std::make_unique<Impl>(fileName, forWriting))
{
}

LinkedTag::~LinkedTag() = default;

std::int32_t LinkedTag::TagSize() const
{
    if (!impl_->hasTag())
        return 0;
    return static_cast<std::int32_t>(impl_->file.ID3v2Tag()->header()->completeTagSize());
}

bool LinkedTag::HasTagType(std::int32_t tagTypes) const
{
    if (!impl_->file.isOpen())
        return false;
    return ((tagTypes & 1) && impl_->file.hasID3v1Tag()) || ((tagTypes & 2) && impl_->hasTag());
}

std::int32_t LinkedTag::Strip(std::int32_t tagType)
{
    if (tagType != 1 && tagType != 2)
        return 0;
    if (!HasTagType(tagType))
        return 0;
    if (const std::int32_t error = impl_->writable())
        return error;
    const int tags = tagType == 1 ? TagLib::MPEG::File::ID3v1 : TagLib::MPEG::File::ID3v2;
    return impl_->file.strip(tags) ? 0 : kDeviceIOError;
}

std::size_t LinkedTag::NumFrames() const
{
    return impl_->hasTag() ? impl_->file.ID3v2Tag()->frameList().size() : 0;
}

std::vector<Frame*> LinkedTag::Frames()
{
    std::vector<Frame*> frames;
    if (!impl_->hasTag())
        return frames;
    const id3::Tag& tag = *impl_->file.ID3v2Tag();
    const bool holdsRecordingTime = !tag.frameList(Impl::kRecordingTime).isEmpty();
    for (id3::Frame* frame : tag.frameList())
        frames.push_back(impl_->handle(frame, impl_->nameOf(*frame, holdsRecordingTime)));
    return frames;
}

void LinkedTag::RemoveFrame(Frame& frame)
{
    if (!frame.frame || !impl_->hasTag())
        return;
    impl_->file.ID3v2Tag()->removeFrame(frame.frame, true);
    frame.frame = nullptr;
}

Frame* LinkedTag::NewFrame(const std::string& name)
{
    if (name.size() != 4)
        return nullptr;
    // The year of an ID3v2.4 tag is its recording time.
    const std::string frameName = impl_->saveVersion == 4 && name == Impl::kYear ? Impl::kRecordingTime : name;
    std::unique_ptr<id3::Frame> frame;
    if (frameName == "APIC")
        frame = std::make_unique<id3::AttachedPictureFrame>();
    else if (frameName == "COMM")
        frame = std::make_unique<id3::CommentsFrame>(String::Latin1);
    else if (frameName == "USLT")
        frame = std::make_unique<id3::UnsynchronizedLyricsFrame>(String::Latin1);
    else if (frameName == "TXXX")
        frame = std::make_unique<id3::UserTextIdentificationFrame>(String::Latin1);
    else if (frameName == "TCON")
        frame = std::make_unique<GenreFrame>(ByteVector("TCON"), String::Latin1);
    else if (frameName[0] == 'T')
        frame = std::make_unique<id3::TextIdentificationFrame>(ByteVector(frameName.c_str()), String::Latin1);
    else if (frameName == "WXXX")
        frame = std::make_unique<id3::UserUrlLinkFrame>(String::Latin1);
    else if (frameName[0] == 'W')
        frame = std::make_unique<id3::UrlLinkFrame>(FrameData(frameName, ByteVector()));
    else if (frameName == "UFID")
        frame = std::make_unique<id3::UniqueFileIdentifierFrame>(String(), ByteVector());
    else if (frameName == "PCNT")
        frame = std::make_unique<id3::UnknownFrame>(FrameData(frameName, CounterBytes(0)));
    else
        return nullptr;
    impl_->unattached.push_back(std::move(frame));
    return impl_->handle(impl_->unattached.back().get(), name);
}

void LinkedTag::AddFrame(Frame& frame)
{
    auto& unattached = impl_->unattached;
    const auto it = std::find_if(unattached.begin(), unattached.end(),
                                 [&](const std::unique_ptr<id3::Frame>& f) { return f.get() == frame.frame; });
    if (it == unattached.end() || !impl_->file.isOpen())
        return;
    // ID3v2Tag(true) makes the tag of a file that has none.
    impl_->file.ID3v2Tag(true)->addFrame(it->release());
    unattached.erase(it);
}

std::int32_t LinkedTag::Update()
{
    if (const std::int32_t error = impl_->writable())
        return error;
    // Refused rather than written with frames that would come out damaged.
    if (impl_->hasTag() && HoldsUnwritableFrames(*impl_->file.ID3v2Tag()))
        return kInvalidArgument;
    if (impl_->writeV23KeepingFrames())
        return 0;
    const auto version = impl_->saveVersion == 4 ? id3::v4 : id3::v3;
    if (!impl_->file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        return kDeviceIOError;
    return 0;
}

} // namespace kestrel::engine
