// Placeholders for the ID3v2 operations of the tag object until they land.
#include <kestrel/ID3Tag.h>

#include "frames/clsID3Frame.h"

namespace kestrel {

// FrameAccess.cpp defines this method too, and a program can link only one of the two.
Value ID3Tag::GetFrameV2(std::string) const
{
    return {};
}
std::int32_t ID3Tag::SetFrameV2(const std::string&, const kestrel::Value&)
{
    return 0;
}
// Zero lets UpdateID3v1v2Tag end with the success of its ID3v1 half.
std::int32_t ID3Tag::UpdateID3v2Tag(const std::string&)
{
    return 0;
}
std::int32_t ID3Tag::RemoveID3v2Tag(const std::string&)
{
    return 0;
}
// The clearing comes first because it also wipes the MPEG details that GetMP3Info fills.
std::int32_t ID3Tag::GetID3v2Tag(const std::string& FileName, bool IncludeMP3Info)
{
    ClearV2Values();
    return IncludeMP3Info ? GetMP3Info(FileName) : 0;
}
std::string ID3Tag::TempoV2() const
{
    return {};
}
void ID3Tag::TempoV2(std::string) {}
std::string ID3Tag::MoodV2() const
{
    return {};
}
void ID3Tag::MoodV2(std::string) {}
std::string ID3Tag::SituationV2() const
{
    return {};
}
void ID3Tag::SituationV2(std::string) {}
std::string ID3Tag::PreferenceV2() const
{
    return {};
}
void ID3Tag::PreferenceV2(std::string) {}
// The argument is dropped, so the getter goes on returning the object's own collection.
void ID3Tag::PicturesV2(std::shared_ptr<kestrel::PicturesV2>) {}
void ID3Tag::CommentsV2(std::shared_ptr<kestrel::CommentsV2>) {}

} // namespace kestrel
