/*
 * Gives tests static access to what an ID3Tag keeps in its hidden state: the frame records, the
 * collections made from them and the change flags. Calls work on the live object, so a later
 * update of it meets whatever a test changed here. Rebuilding turns records into items; folding
 * turns items back into records.
 */
#pragma once

#include <kestrel/ID3Tag.h>

#include <memory>
#include <string>

#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

// The ID3v2 members and private procedures of a tag object, for white-box tests.
struct ID3TagAccess {
    static ID3Tag::State& StateOf(ID3Tag& tag) { return *tag.state_; }
    static const ID3Tag::State& StateOf(const ID3Tag& tag) { return *tag.state_; }

    // Every record with its main content in vValue, pictures too.
    static FrameList& Frames(ID3Tag& tag)
    {
        FrameList& frames = StateOf(tag).Frames();
        for (const auto& frame : frames)
            frame->HeldValue();
        return frames;
    }
    static bool HasFrameList(const ID3Tag& tag) { return StateOf(tag).colFramesV2 != nullptr; }
    static std::int32_t FrameCount(const ID3Tag& tag) { return StateOf(tag).lFrameCountV2; }
    static Value FindFrameValue(const ID3Tag& tag, std::int32_t frameId, const std::string& description)
    {
        return StateOf(tag).FindFrameValue(frameId, description);
    }
    static void SetFrameValue(ID3Tag& tag, std::int32_t frameId, const Value& value, const std::string& description)
    {
        StateOf(tag).SetFrameValue(frameId, value, description);
    }
    static bool IsMusicMatchDescription(const std::string& description)
    {
        return ID3Tag::State::IsMusicMatchDescription(description);
    }
    static void RebuildCollections(ID3Tag& tag)
    {
        // Both collections are replaced by new ones, so item changes not yet folded are lost, and
        // a pointer taken earlier no longer shows the tag's collection.
        ID3Tag::State& s = StateOf(tag);
        s.colPicturesV2 = s.FramesToPictures();
        s.colCommentsV2 = s.FramesToComments();
    }
    static void FoldCollections(ID3Tag& tag)
    {
        ID3Tag::State& s = StateOf(tag);
        // Items keep their new marks and handle 0, so folding twice adds a new picture's record
        // twice.
        s.PicturesToFrames(*s.Pictures());
        s.CommentsToFrames(*s.Comments());
        s.MusicMatchFieldsToFrames();
    }
    static bool MusicMatchChanged(const ID3Tag& tag)
    {
        const ID3Tag::State& s = StateOf(tag);
        // The flags tell that a setter ran, not that the text differs.
        return s.bTempoV2Changed || s.bMoodV2Changed || s.bSituationV2Changed || s.bPreferenceV2Changed;
    }
};

} // namespace kestrel
