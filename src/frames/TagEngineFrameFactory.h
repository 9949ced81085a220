#pragma once

#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

namespace kestrel::engine {

template <typename Member> struct FirstParameter;
template <typename Class, typename Result, typename Parameter>
struct FirstParameter<Result (Class::*)(Parameter) const> {
    using type = Parameter;
};

// Builds the frames of a tag as the file has them. TagLib's own factory
// renames ID3v2.3 frames to their 2.4 names while reading (TYER becomes
// TDRC) and drops RVAD, EQUA, TRDA, TSIZ, TIME and TDAT when a 2.3 tag is
// saved; this one leaves 2.3 frames alone, gives 2.2 frames their 2.3 names
// (2.2 tags are written as 2.3) and keeps genre texts such as "(17)Rock",
// which TagLib would cut down to "Rock".
class KeepFramesFactory : public TagLib::ID3v2::FrameFactory {
public:
    static KeepFramesFactory& Instance();

    // A TCON frame is parsed under this id, which no tag can carry (ids are
    // upper case), so that TagLib takes its text as it stands.
    static constexpr const char* kGenrePlaceholder = "TCOn";

protected:
    // Frame::Header is protected in TagLib; its pointer type is taken from
    // the member that is overridden.
    using HeaderPointer = FirstParameter<decltype(&KeepFramesFactory::updateFrame)>::type;
    bool updateFrame(HeaderPointer header) const override;
};

// A genre frame (TCON), which can carry the placeholder id while a tag is
// rendered.
class GenreFrame : public TagLib::ID3v2::TextIdentificationFrame {
public:
    using TextIdentificationFrame::TextIdentificationFrame;
    void setFrameID(const char* id) { header()->setFrameID(id); }
};

// Gives the genre frames that were parsed under the placeholder their own
// id back, each in its place in the tag.
void RestoreGenreFrames(TagLib::ID3v2::Tag& tag);

// True when TagLib's ID3v2.3 rendering would change frames of the tag:
// genre frames, which it folds into one that it puts last (every genre
// frame but the last would be lost), and frames that 2.3 lacks, which it
// drops or converts.
bool HoldsFramesV23Changes(const TagLib::ID3v2::Tag& tag);
// The tag rendered as ID3v2.3 with each of those frames as it stands, in
// its place.
TagLib::ByteVector RenderV23KeepingFrames(TagLib::ID3v2::Tag& tag);

// TagLib leaves out every frame whose tag-alter-preservation flag is set
// when it renders a tag. The flag asks to discard a frame that the parser
// does not know; a frame that it knows is kept, without the flag.
void KeepFlaggedKnownFrames(TagLib::ID3v2::Tag& tag);

// True when the tag holds frames that TagLib cannot write back as they
// are: encrypted or grouped frames (it drops their flags, so the method or
// group byte would become part of the content) and ID3v2.2 frames without
// a 2.3 form.
bool HoldsUnwritableFrames(const TagLib::ID3v2::Tag& tag);

} // namespace kestrel::engine
