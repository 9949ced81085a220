#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/CommentsV2.h>
#include <kestrel/Export.h>
#include <kestrel/FramesV2.h>
#include <kestrel/MP3Info.h>
#include <kestrel/PicturesV2.h>
#include <kestrel/Ratings.h>
#include <kestrel/TextValues.h>
#include <kestrel/UpdatePreview.h>
#include <kestrel/Value.h>

namespace kestrel {

/// The tags of one MP3 file: its ID3v1 trailer, its ID3v2 tag and the
/// properties of its MPEG audio stream. Every operation takes a file name,
/// opens, works and closes; pending changes are kept until an update.
///
/// Result codes: 2 a tag was found, 1 the file has no such tag, 0 an update
/// or removal succeeded, 10000 a file too short for the ID3v1 trailer, any
/// other value the error number (kestrel::ErrorNumber) that stopped it.
///
/// Writes (updates and removals) follow a symbolic link only under the rule
/// of <kestrel/SymbolicLinks.h>, else error 70. Where the object last read
/// the name that it writes (GetID3v1Tag, GetID3v2Tag, GetID3v1v2Tag) and the
/// name stands for another file now, the write goes on only when that file's
/// owner could have written the one read: the same owner, the caller (for a
/// file of one link), or a member of the read file's group where that group
/// could write it; else error 75, the file changed.
class KESTREL_API ID3Tag {
public:
    ID3Tag();
    ~ID3Tag();
    ID3Tag(const ID3Tag&) = delete;
    ID3Tag& operator=(const ID3Tag&) = delete;
    /// A tag moved from is as a new one.
    ID3Tag(ID3Tag&&) noexcept;
    ID3Tag& operator=(ID3Tag&&) noexcept;

    kestrel::Value GetFrameV2(std::string FrameName) const;
    std::int32_t SetFrameV2(const std::string& FrameName, const kestrel::Value& Value);
    std::int32_t UpdateID3v2Tag(const std::string& FileName);
    std::int32_t UpdateID3v1Tag(const std::string& FileName);
    std::int32_t GetID3v1Tag(const std::string& FileName, bool IncludeMP3Info = false);
    std::int32_t RemoveID3v1Tag(const std::string& FileName);
    std::int32_t RemoveID3v2Tag(const std::string& FileName);
    std::int32_t RemoveID3v1v2Tag(const std::string& FileName);
    std::int32_t GetID3v2Tag(const std::string& FileName, bool IncludeMP3Info = false);
    std::int32_t GetID3v1v2Tag(const std::string& FileName, bool IncludeMP3Info = false);
    std::int32_t GetMP3Info(const std::string& FileName);
    std::int32_t UpdateID3v1v2Tag(const std::string& FileName);
    std::string GetGenreFromByte(std::uint8_t GenreIndex) const;

    bool TagPresentV1() const;
    std::string TitleV1() const;
    void TitleV1(std::string NewTitleV1);
    std::string ArtistV1() const;
    void ArtistV1(std::string NewArtistV1);
    std::string AlbumV1() const;
    void AlbumV1(std::string NewAlbumV1);
    std::string YearV1() const;
    void YearV1(std::string NewYearV1);
    std::string CommentsV1() const;
    void CommentsV1(std::string NewCommentsV1);
    std::uint8_t TrackV1() const;
    void TrackV1(std::uint8_t NewTrackV1);
    std::uint8_t GenreV1() const;
    /// A genre of 255 keeps the genre byte that an existing trailer holds.
    void GenreV1(std::uint8_t NewGenreV1);
    /// Sets GenreV1 to 255 and has the next UpdateID3v1Tag write 255 (no
    /// genre) into the trailer, over the genre of an existing one too. A
    /// GenreV1 let or a read of the trailer afterwards undoes it.
    void ClearGenreV1();

    std::int32_t FileSize() const;
    double Length() const;
    std::string Layer() const;
    std::string Version() const;
    std::string Encoding() const;
    double Audio() const;
    bool CRCProtection() const;
    bool Copyrighted() const;
    bool Original() const;
    std::string Emphasis() const;
    std::string ChannelMode() const;
    /// The play length in whole milliseconds, as a gapless player gives it:
    /// without the encoder delay and padding that a LAME tag records.
    double LengthMs() const;
    /// The encoder string of the LAME tag in the first frame ("LAME3.100");
    /// empty when there is none.
    std::string Encoder() const;
    /// The stream as the last MPEG analysis that gave 0 measured it, in
    /// numbers: the properties above and the exact length with its
    /// fraction, the frame count, where the audio starts and ends. Every
    /// read of a tag and every analysis that gives another code leave the
    /// default record (version None).
    kestrel::MP3Info MP3Info() const;
    std::string GenreList() const;
    bool TagPresentV2() const;

    std::string TempoV2() const;
    void TempoV2(std::string newTempoV2);
    std::string MoodV2() const;
    void MoodV2(std::string newMoodV2);
    std::string SituationV2() const;
    void SituationV2(std::string newSituationV2);
    std::string PreferenceV2() const;
    void PreferenceV2(std::string newPreferenceV2);

    std::shared_ptr<kestrel::PicturesV2> PicturesV2();
    void PicturesV2(std::shared_ptr<kestrel::PicturesV2> newPicturesV2);
    std::shared_ptr<kestrel::CommentsV2> CommentsV2();
    void CommentsV2(std::shared_ptr<kestrel::CommentsV2> newCommentsV2);

    /// Every frame of the ID3v2 tag in tag order, as the last read or update
    /// found it in the file (pending changes show after the update).
    std::shared_ptr<kestrel::FramesV2> FramesV2() const;

    /// User text (TXXX) and user link (WXXX) frames by their description
    /// (exact, case-sensitive). A set changes the frame of that description
    /// or adds one; an empty text removes it. ID3 allows one frame a
    /// description: a set leaves the first and removes the others. The
    /// strings of a multi-string TXXX are joined by NUL characters. Sets
    /// return 0.
    std::string GetUserTextV2(const std::string& Description) const;
    std::int32_t SetUserTextV2(const std::string& Description, const std::string& Text);
    std::string GetUserURLV2(const std::string& Description) const;
    std::int32_t SetUserURLV2(const std::string& Description, const std::string& URL);

    /// Unsynchronised lyrics (USLT) by description and three-letter language.
    /// An empty Language finds the first frame of the description in any
    /// language; a new frame without one gets "XXX", the code of an unknown
    /// language. An empty text removes the frame; one frame stays for a
    /// description and language. SetLyricsV2 returns 0.
    std::string GetLyricsV2(const std::string& Description = "", const std::string& Language = "") const;
    std::int32_t SetLyricsV2(const std::string& Lyrics, const std::string& Description = "",
                             const std::string& Language = "");

    /// Marks every frame of that id for removal at the next update: the id
    /// as the tag holds it ("TDRC", "PRIV", an id Kestrel keeps as raw
    /// bytes) or its ID3v2.3 form for an ID3v2.2 tag. A non-empty Key takes
    /// only the frames whose description (COMM, USLT, APIC, TXXX, WXXX,
    /// GEOB, SYLT), owner (UFID, PRIV, AENC, ENCR; the identification of
    /// RVA2 and EQU2), element id (CHAP, CTOC) or email (POPM) equals it. Pictures and
    /// comments leave their collections at once. Returns how many frames
    /// (and new collection items) were marked; 0 changes nothing.
    std::int32_t RemoveFramesV2(const std::string& ID, const std::string& Key = "");

    /// The values of a text frame by the names GetFrameV2 takes, one by one:
    /// the NUL-separated strings of an ID3v2.4 list. ID3v2.2 and 2.3 have no
    /// lists: their text is one value ("AC/DC" stays whole) unless a
    /// Separator is given, on which it is split. Empty for a frame the tag
    /// lacks.
    std::vector<std::string> GetTextsV2(const std::string& FrameName, const std::string& Separator = "") const;
    /// Sets a text frame to these values at the next update: a list in an
    /// ID3v2.4 tag; in a 2.3 tag one text, the values joined with "/" for
    /// TPE1, TCOM, TEXT, TOLY and TOPE (the format's own rule) and with
    /// Separator for the others. No values removes the frame. Error 5 for a
    /// name SetFrameV2 does not take as text, a value holding a NUL
    /// character, or an empty separator with more than one value in 2.3.
    std::int32_t SetTextsV2(const std::string& FrameName, const std::vector<std::string>& Values,
                            const std::string& Separator = "/");
    /// The same for the TXXX frame of a description.
    std::vector<std::string> GetUserTextsV2(const std::string& Description, const std::string& Separator = "") const;
    std::int32_t SetUserTextsV2(const std::string& Description, const std::vector<std::string>& Values,
                                const std::string& Separator = "/");

    /// The rating (POPM) under an e-mail, as the last read or update found
    /// it or as SetRatingV2 set it since: 1 to 255, 0 for unknown or none.
    /// Windows Media Player's e-mail is the default (see Ratings.h for its
    /// mapping to stars).
    std::int32_t GetRatingV2(const std::string& Email = kDefaultRatingEmail) const;
    /// The play count that the same POPM keeps; 0 where it keeps none.
    double GetRatingCountV2(const std::string& Email = kDefaultRatingEmail) const;
    /// Sets the POPM of that e-mail at the next update, in place of the one
    /// the tag holds: Rating 0 to 255 (0 unknown), Count the play count it
    /// keeps (four bytes, more when the count needs them; a negative Count
    /// writes none). Error 5 for a rating out of range or an empty e-mail;
    /// nothing changes then.
    std::int32_t SetRatingV2(const std::string& Email = kDefaultRatingEmail, std::int32_t Rating = 0,
                             double Count = -1);
    /// The play counter (PCNT): its count, 0 without one; a count of 0 or
    /// more is written at the next update (GetFrameV2 and SetFrameV2 "PCNT"
    /// do the same). Error 5 for a negative count.
    double GetPlayCountV2() const;
    std::int32_t SetPlayCountV2(double Count);

    /// Adds a frame of that id with that body (as FrameV2::Body gives it) at
    /// the next update, in the version written and without flags. Only the
    /// kinds whose body is the same in ID3v2.3 and 2.4 and that no other
    /// member writes: PRIV (owner, data), UFID (owner of 1 or more
    /// characters, at most 64 bytes of identifier) and POPM (email, rating,
    /// no play count or one of 4 to 8 bytes). The body must be what Kestrel
    /// writes for its fields: the owner or email ends in a zero byte, a play
    /// count has no leading zero bytes beyond four. A tag holds one UFID of
    /// an owner and one POPM of an email: remove the old one first
    /// (RemoveFramesV2). Error 5 for any other id or body, for such a second
    /// frame or a PRIV added twice with the same bytes; nothing is added then.
    std::int32_t AddFrameV2(const std::string& ID, const ByteString& Body);

    /// Copies from the ID3v2 tag of SourceFile, as pending changes, every
    /// frame of each identity key in Keys (Catalogue::IdentityKey: "TPE1",
    /// "TXXX:description", "COMM:description:eng", "PRIV:owner"; all the
    /// frames of a key that names several, in tag order), converted into
    /// the version that the next update writes by the update's own
    /// conversion (TDOR becomes TORY in ID3v2.3, TIPL IPLS, the strings of a
    /// multi-string ID3v2.4 text are joined as ID3v2.3 joins them). A key is
    /// also asked by the id that its frame takes in that version ("TDOR" takes
    /// the TORY of a 2.3 tag). The object's frames of those keys that the
    /// source does not hold as they are go; one that the source holds stays
    /// where it is, so that a second copy changes nothing. Frames of other
    /// keys are left as they are. Frames that the source keeps as raw bytes
    /// (encrypted, unreadable) and those the version has no form for are
    /// not copied. Returns 0; error 5, nothing changed, where a UFID, PRIV
    /// or POPM of the source is no body that AddFrameV2 takes (a UFID of
    /// more than 64 bytes of identifier, say); or the error number of
    /// reading the source (53 for a missing file). Throws kestrel::Error
    /// where its tag cannot be read or converted, as PreviewUpdateV2 does.
    std::int32_t CopyFramesV2(const std::string& SourceFile, const std::vector<std::string>& Keys);

    /// The version of the ID3v2 tag as the last read or update found it: 2,
    /// 3 or 4; 0 without a tag.
    std::int32_t TagVersionV2() const;
    /// True when the ID3v2 tag that the last read found runs past the end of
    /// the file: its header declares more bytes than the file holds (a file
    /// cut short). The frames read are those that the file holds whole;
    /// UpdateID3v2Tag refuses such a file with error 57 and leaves it as it
    /// is. False without a tag.
    bool TruncatedV2() const;
    /// The version that updates write: 3 or 4, converting the tag when it has
    /// the other (2.3 to 2.4: TYER, TDAT and TIME become TDRC, TORY TDOR,
    /// IPLS TIPL; 2.4 to 2.3 the reverse, TIPL and TMCL making IPLS, UTF-8
    /// texts becoming UTF-16). 0, as a new object has it, keeps the tag's own
    /// version (2.4 stays 2.4, the others become 2.3). Another number is
    /// error 5. Reads leave it as it is.
    std::int32_t UpdateVersionV2() const;
    void UpdateVersionV2(std::int32_t NewVersion);
    /// The ids of the frames that the last update left out because the
    /// version written has no form for them, separated by spaces ("RVAD
    /// TSIZ"); empty when none were.
    std::string DroppedFramesV2() const;
    /// How the last UpdateID3v2Tag or RemoveID3v2Tag of this object put the
    /// tag into the file: "unchanged" (the file held those bytes already:
    /// nothing written, its times stay), "in place" (the tag's region written
    /// over; through a record beside the file where the bytes span pages),
    /// "rewritten" (a new file with the new tag and the audio renamed over
    /// the old one), "copied back" (that new content copied back into the
    /// file, which keeps its identity: another hard link, or attributes that
    /// cannot be copied) or "rewritten in place" (the audio moved within the
    /// file, without a record: InPlaceWritesV2). Empty before either, and
    /// after one that wrote nothing because it failed or had nothing to
    /// remove.
    std::string LastWriteV2() const;
    /// What UpdateID3v2Tag(FileName) would drop now, as DroppedFramesV2
    /// gives it after that update, found by rendering the tag in memory:
    /// nothing is written, and the object (its pending changes too) stays as
    /// it is. For a dry run of a conversion. Throws kestrel::Error where the
    /// update would fail on the file's tag: the file cannot be read (with its
    /// number), its ID3v2 header is no tag's (5), or the tag does not load
    /// or render (the update's number). The write's own refusals (links,
    /// MP3FilesOnly, records beside the file) are not judged.
    std::string DroppedByUpdateV2(const std::string& FileName);
    /// The tag that UpdateID3v2Tag(FileName) would write now, rendered in
    /// memory as that update renders it: its frames in order (each with its
    /// id, identity key, size and whether it is the file's own frame byte
    /// for byte) and what a conversion would drop. Nothing is written and the
    /// object stays as it is, its pending changes too: for dry runs. Throws
    /// kestrel::Error where DroppedByUpdateV2 does.
    UpdatePreview PreviewUpdateV2(const std::string& FileName);
    /// What the last tag read (GetID3v1Tag, GetID3v2Tag, GetID3v1v2Tag)
    /// found beside the file: empty when nothing; else the path of a record
    /// of a write of this file that a kill cut short, and what it is. Either
    /// the write was cut short and the file was read as it is (the tags may
    /// hold part of the new bytes), which the next update, removal or
    /// `kestrel clean` of the file finishes (an UpdateID3v2Tag from this
    /// read finishes it, then fails with error 75 rather than write back
    /// frames that may hold part of it: read again); or Kestrel does not
    /// act on the record, and says why (made by another user, for another
    /// file, ...): updates and removals of the file then fail until it is
    /// gone. A read writes nothing either way.
    std::string PendingCopy() const;

    /// True: updates and removals of either tag write only a file that
    /// holds MPEG audio, an ID3v2 tag or an ID3v1 trailer, as it is once
    /// locked for the write (not as an earlier read found it); another file
    /// is left as it is and the operation gives error 13. False, as a new
    /// object has it: any regular file is written.
    bool MP3FilesOnly() const;
    void MP3FilesOnly(bool NewMP3FilesOnly);

    /// False, as a new object has it: an update or removal that changes the
    /// size of the ID3v2 tag writes a complete new file beside the old one
    /// and renames it over (or copies it back), so that a kill never leaves
    /// the file torn; where the folder takes no new file (a folder that the
    /// caller cannot write) it fails with error 70 and the file stays as it
    /// was. True: there, and only there, the file itself is rewritten in
    /// place, as other taggers do: the room a grown tag needs is reserved
    /// first (a full disk fails before a byte moves), then the audio is moved
    /// within the file and the new tag written in front of it. No recovery
    /// record is made (none can be made in that folder), so a kill or a
    /// failing disk during the move leaves the file torn for good.
    /// LastWriteV2 then gives "rewritten in place". It is done only on the
    /// file that the object last read by that name, opened once for the
    /// write and found to be that same file (device and inode): never
    /// through a link that the link rule refuses, never on a file put in the
    /// place of the one read; otherwise the update fails as it would without.
    bool InPlaceWritesV2() const;
    /// Sets InPlaceWritesV2 for the updates and removals that follow.
    void InPlaceWritesV2(bool NewInPlaceWritesV2);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
