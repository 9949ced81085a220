/*
 * Forwards to members of a tag object without logic of its own, so a test can set up frames, run
 * one step of a read or an update alone and look at the outcome.
 */
#pragma once

#include <kestrel/ID3Tag.h>

#include <memory>
#include <string>

#include "frames/clsID3Frame.h"

namespace kestrel {

// The ID3v2 members and private procedures of a tag object, for white-box tests.
struct ID3TagAccess {
    static FrameList& Frames(ID3Tag& tag) { return tag.Frames(); }
    // Ask this before calling Frames, which creates the list.
    static bool HasFrameList(const ID3Tag& tag) { return tag.colFramesV2 != nullptr; }
    // The count is set by a load or a finished write; AddFrame leaves it alone, so it can lag
    // behind the list's size.
    static std::int32_t FrameCount(const ID3Tag& tag) { return tag.lFrameCountV2; }
    static Value FindFrameValue(const ID3Tag& tag, std::int32_t frameId, const std::string& description)
    {
        return tag.FindFrameValue(frameId, description);
    }
    static void SetFrameValue(ID3Tag& tag, std::int32_t frameId, const Value& value, const std::string& description)
    {
        tag.SetFrameValue(frameId, value, description);
    }
    static bool IsMusicMatchDescription(const std::string& description)
    {
        return ID3Tag::IsMusicMatchDescription(description);
    }
    static void RebuildCollections(ID3Tag& tag)
    {
        tag.colPicturesV2 = tag.FramesToPictures();
        tag.colCommentsV2 = tag.FramesToComments();
    }
    // The opposite direction of RebuildCollections. The accessors create a missing collection, so
    // there is one to dereference even when nothing was read.
    static void FoldCollections(ID3Tag& tag)
    {
        tag.PicturesToFrames(*tag.PicturesV2());
        tag.CommentsToFrames(*tag.CommentsV2());
        tag.MusicMatchFieldsToFrames();
    }
    static bool MusicMatchChanged(const ID3Tag& tag)
    {
        return tag.bTempoV2Changed || tag.bMoodV2Changed || tag.bSituationV2Changed || tag.bPreferenceV2Changed;
    }
};

} // namespace kestrel
