#include <kestrel/FramesV2.h>

#include <algorithm>

#include "collections/FramesV2State.h"
#include "collections/ItemList.h"

namespace kestrel {

FrameV2::FrameV2() : state_(std::make_unique<State>()) {}
FrameV2::~FrameV2() = default;

std::string FrameV2::ID() const
{
    return state_->msID;
}

std::int32_t FrameV2::Size() const
{
    return state_->mlSize;
}

bool FrameV2::Parsed() const
{
    return state_->mbParsed;
}

std::int32_t FrameV2::Encoding() const
{
    return state_->mlEncoding;
}

std::string FrameV2::Description() const
{
    return state_->msDescription;
}

std::string FrameV2::Language() const
{
    return state_->msLanguage;
}

std::string FrameV2::Text() const
{
    std::string joined;
    for (std::size_t i = 0; i < state_->mcolTexts.size(); ++i)
        joined += (i > 0 ? std::string(1, '\0') : std::string()) + state_->mcolTexts[i];
    return joined;
}

std::int32_t FrameV2::TextCount() const
{
    return static_cast<std::int32_t>(state_->mcolTexts.size());
}

std::string FrameV2::TextItem(std::int32_t Index) const
{
    return state_->mcolTexts[detail::ItemPosition(Value(Index), state_->mcolTexts.size())];
}

std::vector<std::string> FrameV2::Texts() const
{
    return state_->mcolTexts;
}

std::string FrameV2::URL() const
{
    return state_->msURL;
}

std::string FrameV2::Owner() const
{
    return state_->msOwner;
}

std::string FrameV2::Email() const
{
    return state_->msEmail;
}

std::int32_t FrameV2::Rating() const
{
    return state_->mlRating;
}

double FrameV2::Counter() const
{
    return state_->mdCounter;
}

std::string FrameV2::MIMEType() const
{
    return state_->msMIMEType;
}

std::int32_t FrameV2::PictureType() const
{
    return state_->mlPictureType;
}

ByteString FrameV2::Data() const
{
    return DataView().ToBytes();
}

ByteView FrameV2::DataView() const
{
    return state_->mBody.Sub(state_->mlDataOffset);
}

std::int32_t FrameV2::DataSize() const
{
    return static_cast<std::int32_t>(std::min<std::size_t>(DataView().size(), 0x7FFFFFFF));
}

ByteString FrameV2::Body() const
{
    return state_->mBody.ToBytes();
}

ByteView FrameV2::BodyView() const
{
    return state_->mBody;
}

} // namespace kestrel
