#pragma once

#include <kestrel/ID3Tag.h>
#include <kestrel/CodePage.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "api/FrameListing.h"
#include "id3v2/Document.h"
#include "io/WriteConditions.h"
#include "legacy/clsID3Frame.h"

namespace kestrel {

class clsID3MP3;
class PosixFile;
struct ID3v1Record;

// Everything a tag object holds, and the procedures that work on it with
// the engine's types. Hidden: none of it leaves the shared library.
struct KESTREL_LOCAL ID3Tag::State {
    State();

    void ClearV1Values();
    void ClearV2Values();
    void ClearMP3Info();
    // Sets what PendingCopy gives from the file that a read opened and its
    // status (nullptr: none).
    void NotePendingCopy(const PosixFile* file, const struct stat* status);
    // Whether the last read found a write of this file (device, inode) cut
    // short: the values it gave may hold part of that write.
    bool ReadWhileCutShort(std::uint64_t device, std::uint64_t inode) const;

    // The reads of the public operations on a file they opened once (the
    // combined reads share it); the same results as by name.
    std::int32_t ReadID3v1Tag(const PosixFile& file, const std::string& FileName);
    void ApplyID3v1Read(std::int32_t readCode, const ID3v1Record& record);
    // The trailer that an update writes: the fields changed since the last
    // write, the others marked to keep (their changes are taken: the flags
    // are cleared); noGenre where ClearGenreV1 asked for no genre.
    ID3v1Record TakeTrailerChanges(bool& noGenre);
    std::int32_t ReadID3v2Tag(const PosixFile& file, const std::string& FileName);
    // The object's ID3v2 members from the container of a read.
    void TakeLoadedFrames(const clsID3MP3& container);
    // The loaded records' ISO-8859-1 strings read in eReadPageV2.
    void ReadRecordsInCodePage();
    // `known`: the file's first bytes as the read of its tag on `file` just
    // gave them (the tag's document), which the analysis does not read again.
    std::int32_t ReadMP3Info(const PosixFile* file, const std::string& FileName,
                             std::span<const std::uint8_t> known = {});
    // The bytes of the tag's document, for ReadMP3Info right after ReadID3v2Tag.
    std::span<const std::uint8_t> ReadBytes() const;
    // Keeps which file a read by name opened (nullptr: none), so that an
    // update of that name can tell whether it still stands for that file,
    // and notes a record of a cut-short write beside it (NotePendingCopy).
    void RememberRead(const PosixFile* file, const std::string& FileName);
    modID3::WriteConditions WriteConditionsFor(const std::string& FileName) const;
    // Whether a tag that changes size may be written by moving the audio
    // within the locked file (InPlaceWritesV2): the file read, no other.
    bool MovesInFile(const modID3::WriteConditions& conditions, const struct stat& locked) const;

    // The collections, made empty when the object has none yet.
    const std::shared_ptr<kestrel::PicturesV2>& Pictures();
    const std::shared_ptr<kestrel::CommentsV2>& Comments();
    // The chapters, read from the document when first asked.
    const std::shared_ptr<kestrel::ChaptersV2>& Chapters();
    // The chapters of the document but those whose records are marked for removal.
    std::shared_ptr<kestrel::ChaptersV2> ChaptersLeft() const;
    // A changed chapter collection into the frame list, in the version
    // `major` that the update writes: changed and new chapters become new
    // records, removed ones and the old table of contents are deleted.
    void ChaptersToFrames(std::uint8_t major);
    // After a write the chapters stand for the frames written; items keep
    // their objects by element id.
    void ChaptersAfterWrite();
    // After RemoveFramesV2 marked CHAP or CTOC frames: a collection without
    // changes of its own shows what is left, one with changes loses the
    // items of those frames; removed chapters make the update write the
    // table of contents without them.
    void ChaptersAfterRemoval(bool chaptersRemoved);

    // ID3v2 frame list access.
    FrameList& Frames();
    kestrel::Value FindFrameValue(std::int32_t frameId, const std::string& description) const;
    void SetFrameValue(std::int32_t frameId, const kestrel::Value& newValue, const std::string& description);
    // A found record takes the value; an empty value marks it for removal.
    static void ChangeFrameValue(clsID3Frame& frame, const kestrel::Value& newValue);
    clsID3Frame& AddFrame(std::int32_t frameId, const kestrel::Value& value, const std::string& description);
    std::shared_ptr<kestrel::PicturesV2> FramesToPictures();
    // The listing of the frames of docV2, made when first asked; nullptr: no tag read.
    std::shared_ptr<kestrel::FramesV2> FrameListingV2() const;
    // The listing of a document, its ISO-8859-1 strings read in `page`.
    static std::shared_ptr<kestrel::FramesV2> ListingInCodePage(const std::shared_ptr<const id3v2::Document>& document,
                                                                CodePage page);
    std::shared_ptr<kestrel::CommentsV2> FramesToComments();
    static bool IsMusicMatchDescription(const std::string& description);
    // Sets the first record of the kind and description, and removes the
    // others of that pair.
    void SetSoleFrameValue(std::int32_t frameId, const kestrel::Value& newValue, const std::string& description);

    // Folding the collections back into the frame list. Each fold names the
    // record that every folded item now stands for (nullptr: none), so that
    // after a write the items can be tied to the frames they became.
    using PictureFold = std::vector<std::pair<std::shared_ptr<kestrel::PictureV2>, clsID3Frame*>>;
    using CommentFold = std::vector<std::pair<std::shared_ptr<kestrel::CommentV2>, clsID3Frame*>>;
    PictureFold PicturesToFrames(kestrel::PicturesV2& pictures);
    CommentFold CommentsToFrames(kestrel::CommentsV2& comments);
    // `owned` holds the same bytes as `data` when the item holds them itself.
    clsID3Frame* SetPictureFrame(std::int32_t frameId, const ByteView& data, const kestrel::Value& owned,
                                 const std::string& description, const std::string& mimeType, std::uint64_t handle,
                                 std::uint8_t pictureType);
    clsID3Frame& AddPictureFrame(std::int32_t frameId, const kestrel::Value& data, const std::string& description,
                                 const std::string& mimeType);
    clsID3Frame* SetCommentFrame(std::int32_t frameId, const std::string& text, const std::string& description,
                                 std::uint64_t handle, const std::string& language);
    void MusicMatchFieldsToFrames();

    // What a fold changed in the frame list, to put back when the update
    // fails or is only a preview: the records it touched as they were, and
    // the length of the list before it added any. Records it did not touch
    // are not copied.
    class FoldUndo {
    public:
        explicit FoldUndo(State& state);
        ~FoldUndo();
        FoldUndo(const FoldUndo&) = delete;
        FoldUndo& operator=(const FoldUndo&) = delete;
        void Commit() { committed_ = true; }
        // Called before a record of the list changes.
        void Save(clsID3Frame& record);

    private:
        State& state_;
        bool hadList_;
        std::size_t length_;
        std::vector<std::pair<clsID3Frame*, clsID3Frame>> saved_;
        bool committed_ = false;
    };
    // Before the fold changes a record (nothing outside an update).
    void Touch(clsID3Frame& record)
    {
        if (foldUndo)
            foldUndo->Save(record);
    }

    // Folds the pending changes into the frame list (an undo in place) and
    // renders the update over the tag region, on the document of the
    // object's read when the region is still the tag it read: 0, with the
    // new tag in the container, or the number that stops it.
    std::int32_t RenderUpdate(clsID3MP3& container, const std::shared_ptr<const ByteString>& region,
                              PictureFold& pictures, CommentFold& comments);

    // What UpdateID3v2Tag(FileName) would write, rendered over the file's
    // tag region as the update renders it; the object stays as it was.
    // Throws kestrel::Error where the update would fail on the file's tag.
    struct RenderedUpdate {
        std::shared_ptr<const ByteString> region; // the file's tag as it stands
        ByteString tag;                           // the new region; empty: no tag
        std::vector<std::string> dropped;
    };
    RenderedUpdate RenderWithoutWrite(const std::string& FileName);
    // The update over a tag region read for it: renders it, checks that the
    // new tag parses back, has `put` place it (the new region; empty for no
    // tag) and then makes the object stand for the tag as written. 0, or
    // the number of the failure of loading or rendering; on any failure,
    // `put`'s too, the object stays as it was.
    std::int32_t UpdateOver(const std::shared_ptr<const ByteString>& region, const std::string& FileName,
                            const std::function<void(const ByteString& written)>& put);

    // After a successful write the object stands for the file as written:
    // the container's document of the written tag, read from nothing.
    void MirrorWrittenTag(const PictureFold& pictures, const CommentFold& comments, clsID3MP3& container);
    void ReadWrittenTag(const std::shared_ptr<FrameList>& frames);

    std::string sEncoding;
    std::string sChannelMode;
    bool bCopyrighted = false;
    bool bCRCProtection = false;
    std::string sEmphasis;
    double dAudio = 0.0;
    std::string sLayer;
    double dLength = 0.0;
    std::string sVersion;
    bool bOriginal = false;
    std::int32_t lFileSize = 0;
    double dLengthMs = 0.0;
    std::string sEncoder;
    kestrel::MP3Info recMP3Info;
    bool bTagPresentV1 = false;
    bool bTagPresentV2 = false;
    bool bTruncatedV2 = false;
    std::shared_ptr<kestrel::PicturesV2> colPicturesV2;
    std::shared_ptr<kestrel::CommentsV2> colCommentsV2;
    std::shared_ptr<kestrel::ChaptersV2> colChaptersV2; // nullptr until asked
    std::shared_ptr<FrameList> colFramesV2;
    std::int32_t lFrameCountV2 = 0;
    FrameListing colFrameListingV2;
    // The document of the tag that the records were read from or written
    // as; an update on a tag still holding those bytes starts from it.
    std::shared_ptr<const id3v2::Document> docV2;
    FoldUndo* foldUndo = nullptr; // the undo of the fold running, if any
    std::int32_t lTagVersionV2 = 0;
    std::int32_t lUpdateVersionV2 = 0;
    std::string sDroppedFramesV2;
    std::string sLastWriteV2;
    bool bMP3FilesOnly = false;
    bool bInPlaceWritesV2 = false;
    bool bLazyPicturesV2 = false;            // reads leave large data in the file
    CodePage eReadPageV2 = CodePage::Latin1; // how reads take ISO-8859-1 strings
    std::string sReadFileName;
    std::optional<modID3::ReadFile> oReadFile;
    std::string sPendingCopy;
    std::uint64_t lCutShortDevice = 0, lCutShortInode = 0; // the file of a cut-short write read; 0 none
    std::shared_ptr<const std::vector<std::string>> sGenreNames;
    std::string sTitleV1;
    bool bTitleV1Changed = false;
    std::string sArtistV1;
    bool bArtistV1Changed = false;
    std::string sAlbumV1;
    bool bAlbumV1Changed = false;
    std::string sYearV1;
    bool bYearV1Changed = false;
    std::string sCommentsV1;
    bool bCommentsV1Changed = false;
    std::uint8_t bytTrackV1 = 0;
    bool bTrackV1Changed = false;
    std::uint8_t bytGenreV1 = 0;
    bool bGenreV1Changed = false;
    bool bGenreV1Cleared = false; // 255 is written as it is, not kept from the trailer
    std::string sPreferenceV2;
    bool bPreferenceV2Changed = false;
    std::string sMoodV2;
    bool bMoodV2Changed = false;
    std::string sTempoV2;
    bool bTempoV2Changed = false;
    std::string sSituationV2;
    bool bSituationV2Changed = false;
};

// A tag object's state, for the reads outside the class that run the
// object's own reads on a file they opened (ReadFileSnapshot).
struct KESTREL_LOCAL TagStateAccess {
    static ID3Tag::State& Of(ID3Tag& tag) { return *tag.state_; }
};

// The region of the file's ID3v2 tag, read once (under the lock, for a
// write): the engine works on it in memory. Nothing when the header is no
// tag's; a tag that runs past the end of the file (`length` bytes) is
// refused on the header, before anything is read. `held`: the bytes that
// the object read or wrote last; where the file holds every one of them
// still, byte for byte, the region is those bytes, compared piece by piece
// as they are read, with no buffer of the tag's size.
std::shared_ptr<const ByteString> ReadTagRegion(const PosixFile& file, std::int64_t length, const std::string& FileName,
                                                const std::shared_ptr<const ByteString>& held = nullptr);

} // namespace kestrel
