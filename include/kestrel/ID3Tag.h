#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kestrel/ChaptersV2.h>
#include <kestrel/CommentsV2.h>
#include <kestrel/Export.h>
#include <kestrel/FramesV2.h>
#include <kestrel/MP3Info.h>
#include <kestrel/PicturesV2.h>
#include <kestrel/Ratings.h>
#include <kestrel/SyncedLyrics.h>
#include <kestrel/TextValues.h>
#include <kestrel/UpdatePreview.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup reading
/// @{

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
///
/// An update locks the file (flock) from the read of its current tag to the
/// end of the write, so that two updates of one file, by two objects or two
/// processes, apply one after the other. A file is never left half-written:
/// see the manual's design page for what each way of writing promises.
///
/// Thread safety: an object, with its collections, belongs to one thread at
/// a time; separate objects may work in parallel, on the same file too. What
/// the object hands out by shared pointer as read-only (FramesV2, FrameV2, a
/// ByteView) may be shared between threads.
///
/// \code
/// kestrel::ID3Tag tag;
/// if (tag.GetID3v1v2Tag("song.mp3") == 2)           // 2: an ID3v2 tag was found
///     std::cout << tag.GetFrameV2("TIT2").text() << '\n';
/// tag.SetFrameV2("TIT2", kestrel::Value("New title")); // a pending change
/// const std::int32_t r = tag.UpdateID3v2Tag("song.mp3"); // 0: written
/// if (r != 0)
///     std::cerr << kestrel::ErrorMessage(r) << '\n';
/// \endcode
class KESTREL_API ID3Tag {
public:
    /// A new object: no tags read, no changes pending.
    ID3Tag();
    ~ID3Tag();
    ID3Tag(const ID3Tag&) = delete;
    ID3Tag& operator=(const ID3Tag&) = delete;
    /// A tag moved from is as a new one.
    ///@{
    ID3Tag(ID3Tag&&) noexcept;
    ID3Tag& operator=(ID3Tag&&) noexcept;
    ///@}

    /// The value of a frame by name: a frame id of any version that the
    /// catalogue reaches by name ("TIT2", "TT2", "TDRC", "WOAR", "USLT",
    /// "PCNT"; any case, spaces around it passed over), a frame number of the
    /// automation layer (Catalogue::Number: "36" is TIT2), or the id of a
    /// text or URL frame outside the catalogue. The first frame of that kind
    /// without a description, as the last read or update found it: a text
    /// (the strings of a list joined by NUL characters), a number (PCNT),
    /// or Empty for a frame the tag lacks and for "COMM" and "APIC" (see
    /// CommentsV2, PicturesV2). Throws kestrel::Error 6 for a frame number
    /// out of range.
    kestrel::Value GetFrameV2(std::string FrameName) const;
    /// Sets the frame of that name (as GetFrameV2 takes it) to the value at
    /// the next update, adding it where the tag lacks it; an empty value
    /// removes it. Returns 0; a name that reaches no frame changes nothing
    /// (and returns 0 too).
    std::int32_t SetFrameV2(const std::string& FrameName, const kestrel::Value& Value);
    /// Writes the ID3v2 tag with the pending changes into the file: every
    /// frame that was not changed byte for byte as the file holds it, the
    /// changed and new ones rendered, in the version UpdateVersionV2 says.
    /// A file whose bytes would not change is not written. Returns 0 when
    /// written (LastWriteV2 says how); else the error number, the file as it
    /// was: 5 for a tag that cannot be written (a header of an unknown
    /// version or a size that is not syncsafe), 6 for a tag of more than
    /// 32767 frames, 13 for a file that is no MP3 with MP3FilesOnly, 57 for
    /// a tag that runs past the end of the file or a disk that is full,
    /// 70 for permission denied or a link that is not followed, 75 for a
    /// file that changed since the read or a record beside it that is not
    /// followed (PendingCopy).
    std::int32_t UpdateID3v2Tag(const std::string& FileName);
    /// Writes the ID3v1 trailer with the pending changes (TitleV1 ...
    /// GenreV1), in place of the file's trailer or appended; text that is no
    /// ISO-8859-1 is stored with "?" and cut to the field's size. Returns 0
    /// when written; 10000 for a file shorter than kShortestFileWithTrailer,
    /// else an error number as UpdateID3v2Tag gives them.
    std::int32_t UpdateID3v1Tag(const std::string& FileName);
    /// Reads the ID3v1 trailer: 2 when the file has one, 1 when it has none,
    /// 10000 for a file too short for one, else the error number (53 no such
    /// file, 70 permission denied, 75 no regular file). With IncludeMP3Info
    /// the MPEG analysis runs on the same open too and the result is its
    /// code (as GetMP3Info gives it).
    std::int32_t GetID3v1Tag(const std::string& FileName, bool IncludeMP3Info = false);
    /// Removes the ID3v1 trailer from the file: 0 when done, also for a file
    /// without one; 10000 for
    /// a file too short for one; else an error number as UpdateID3v2Tag
    /// gives them.
    std::int32_t RemoveID3v1Tag(const std::string& FileName);
    /// Removes the ID3v2 tag at the start of the file, the audio moved to
    /// the start: 0 when removed (and for a name where no file is), 1 when
    /// the file has none, else an error

    /// number as UpdateID3v2Tag gives them (57 for a tag that runs past the
    /// end of the file, which is left as it is).
    std::int32_t RemoveID3v2Tag(const std::string& FileName);
    /// RemoveID3v1Tag, then, when that gave 0, RemoveID3v2Tag; the code of
    /// the last one run.
    std::int32_t RemoveID3v1v2Tag(const std::string& FileName);
    /// Reads the ID3v2 tag at the start of the file (frames, pictures,
    /// comments, MusicMatch fields), dropping the pending ID3v2 changes: 2
    /// when the file has a tag, 1 when it has none (or an unreadable header:
    /// updates then refuse it), else the error number. With IncludeMP3Info
    /// the MPEG analysis runs on the same open and the result is its code.
    std::int32_t GetID3v2Tag(const std::string& FileName, bool IncludeMP3Info = false);
    /// GetID3v1Tag, then, when that found a trailer or none, GetID3v2Tag,
    /// through one open: the code of the ID3v2 read (or of the MPEG analysis
    /// with IncludeMP3Info).
    std::int32_t GetID3v1v2Tag(const std::string& FileName, bool IncludeMP3Info = false);
    /// Measures the MPEG audio stream into FileSize ... Encoder and MP3Info:
    /// 0 when a frame header was found; 13 when the file holds no MPEG audio
    /// frame, 11 for a VBR header that counts no frames, 6 for a file of
    /// 2 GiB or more, else the error number of a file that cannot be read;
    /// the members are cleared then.
    std::int32_t GetMP3Info(const std::string& FileName);
    /// UpdateID3v1Tag, then, when that gave 0, UpdateID3v2Tag; the code of
    /// the last one run.
    std::int32_t UpdateID3v1v2Tag(const std::string& FileName);
    /// The name of an ID3v1 genre number ("Rock" for 17), Winamp's extensions
    /// included (GenreList); empty for a number without a name.
    std::string GetGenreFromByte(std::uint8_t GenreIndex) const;

    /// True when the last GetID3v1Tag (or GetID3v1v2Tag) found a trailer.
    bool TagPresentV1() const;
    /// The trailer's fields, as the last read found them or as set since: the
    /// text fields UTF-8 (the trailer's ISO-8859-1 converted), spaces at the
    /// ends trimmed; an update writes what the fields hold (30 characters, 4
    /// for the year, 29 for the comment). A set is pending until
    /// UpdateID3v1Tag.

    ///@{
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
    ///@}
    /// The ID3v1.1 track number, 0 for none; a track set to 255 keeps the
    /// byte that an existing trailer holds. A set is pending until
    /// UpdateID3v1Tag.
    ///@{
    std::uint8_t TrackV1() const;
    void TrackV1(std::uint8_t NewTrackV1);
    ///@}
    /// The genre byte of the trailer (GetGenreFromByte names it); 255 for
    /// none.
    std::uint8_t GenreV1() const;
    /// Sets the genre byte, pending until UpdateID3v1Tag. A genre of 255
    /// keeps the genre byte that an existing trailer holds.
    void GenreV1(std::uint8_t NewGenreV1);
    /// Sets GenreV1 to 255 and has the next UpdateID3v1Tag write 255 (no
    /// genre) into the trailer, over the genre of an existing one too. A
    /// GenreV1 let or a read of the trailer afterwards undoes it.
    void ClearGenreV1();

    /// The MPEG members, as the last GetMP3Info (or read with
    /// IncludeMP3Info) that gave 0 measured the stream; empty, 0 or false
    /// otherwise. MP3Info() gives the same in numbers.
    ///@{
    /// The file's size in bytes.
    std::int32_t FileSize() const;
    /// The play length in whole seconds, rounded down, the encoder's gap
    /// included (MP3Info::seconds).
    double Length() const;
    /// The layer: "1", "2" or "3".
    std::string Layer() const;
    /// The MPEG version: "1.0", "2.0" or "2.5".
    std::string Version() const;
    /// The bit rate in kbit/s as words: "128", or the average "190 Kbit
    /// (VBR)" for a stream of varying rate.
    std::string Encoding() const;
    /// The sampling rate in Hz.
    double Audio() const;
    /// A CRC follows each frame header.
    bool CRCProtection() const;
    /// The frame header's copyright bit.
    bool Copyrighted() const;
    /// The frame header's original bit.
    bool Original() const;
    /// The emphasis: "None", "50/15 microsec", "invalid" (the reserved
    /// value) or "CITT j. 17".
    std::string Emphasis() const;
    /// The channel mode: "Stereo", "Joint Stereo", "2 Channel" or "Mono".
    std::string ChannelMode() const;
    /// The play length in whole milliseconds, as a gapless player gives it:
    /// without the encoder delay and padding that a LAME tag records.
    double LengthMs() const;
    /// The encoder string of the LAME tag in the first frame ("LAME3.100");
    /// empty when there is none.
    std::string Encoder() const;
    ///@}
    /// The stream as the last MPEG analysis that gave 0 measured it, in
    /// numbers: the properties above and the exact length with its
    /// fraction, the frame count, where the audio starts and ends. Every
    /// read of a tag and every analysis that gives another code leave the
    /// default record (version None).
    kestrel::MP3Info MP3Info() const;
    /// Every ID3v1 genre name in number order, separated by "|"
    /// ("Blues|Classic Rock|Country|..."): GetGenreFromByte of 0, 1, 2 ...
    std::string GenreList() const;
    /// True when the last GetID3v2Tag (or GetID3v1v2Tag) found an ID3v2 tag.
    bool TagPresentV2() const;

    /// The custom fields of the MusicMatch jukebox, which it keeps in
    /// comments of the descriptions "MusicMatch_Tempo", "MusicMatch_Mood",
    /// "MusicMatch_Situation" and "MusicMatch_Preference" (CommentsV2 leaves
    /// them out). A get gives the field as the last read or update found it;
    /// a set is pending until UpdateID3v2Tag, an empty text removing the
    /// comment.
    ///@{
    std::string TempoV2() const;
    void TempoV2(std::string newTempoV2);
    std::string MoodV2() const;
    void MoodV2(std::string newMoodV2);
    std::string SituationV2() const;
    void SituationV2(std::string newSituationV2);
    std::string PreferenceV2() const;
    void PreferenceV2(std::string newPreferenceV2);
    ///@}

    /// The attached pictures (APIC) of the tag as the last read found them,
    /// with the changes made since; the collection belongs to this object and
    /// changes through it are pending until UpdateID3v2Tag.
    std::shared_ptr<kestrel::PicturesV2> PicturesV2();
    /// Replaces the pictures with copies of those of another collection (of
    /// another tag object, say), pending until UpdateID3v2Tag; nullptr
    /// removes them all.
    void PicturesV2(std::shared_ptr<kestrel::PicturesV2> newPicturesV2);
    /// The comments (COMM) of the tag, but the MusicMatch fields, as the last
    /// read found them, with the changes made since; the collection belongs to
    /// this object and changes through it are pending until UpdateID3v2Tag.
    std::shared_ptr<kestrel::CommentsV2> CommentsV2();
    /// Replaces the comments with copies of those of another collection,
    /// pending until UpdateID3v2Tag; nullptr removes them all.
    void CommentsV2(std::shared_ptr<kestrel::CommentsV2> newCommentsV2);
    /// The chapters (CHAP) and their table of contents (CTOC) as the last
    /// read or update found them, with the changes made since; the same
    /// collection until the next read. Changes are written by the next
    /// UpdateID3v2Tag (see ChaptersV2.h).
    std::shared_ptr<kestrel::ChaptersV2> ChaptersV2();

    /// Every frame of the ID3v2 tag in tag order, as the last read or update
    /// found it in the file (pending changes show after the update).
    std::shared_ptr<kestrel::FramesV2> FramesV2() const;

    /// User text (TXXX) and user link (WXXX) frames by their description
    /// (exact, case-sensitive). A set changes the frame of that description
    /// or adds one; an empty text removes it. ID3 allows one frame a
    /// description: a set leaves the first and removes the others. The
    /// strings of a multi-string TXXX are joined by NUL characters. Sets
    /// return 0.
    ///@{
    std::string GetUserTextV2(const std::string& Description) const;
    std::int32_t SetUserTextV2(const std::string& Description, const std::string& Text);
    std::string GetUserURLV2(const std::string& Description) const;
    std::int32_t SetUserURLV2(const std::string& Description, const std::string& URL);
    ///@}

    /// Unsynchronised lyrics (USLT) by description and three-letter language.
    /// An empty Language finds the first frame of the description in any
    /// language; a new frame without one gets "XXX", the code of an unknown
    /// language. An empty text removes the frame; one frame stays for a
    /// description and language. SetLyricsV2 returns 0.
    ///@{
    std::string GetLyricsV2(const std::string& Description = "", const std::string& Language = "") const;
    std::int32_t SetLyricsV2(const std::string& Lyrics, const std::string& Description = "",
                             const std::string& Language = "");
    ///@}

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
    /// Separator for the others. No values removes the frame. Returns 0, or 5 for a
    /// name SetFrameV2 does not take as text, a value holding a NUL
    /// character, or an empty separator with more than one value in 2.3.
    std::int32_t SetTextsV2(const std::string& FrameName, const std::vector<std::string>& Values,
                            const std::string& Separator = "/");
    /// GetTextsV2 and SetTextsV2 for the TXXX frame of a description (exact,
    /// case-sensitive), its values joined with Separator in a 2.3 tag.
    ///@{
    std::vector<std::string> GetUserTextsV2(const std::string& Description, const std::string& Separator = "") const;
    std::int32_t SetUserTextsV2(const std::string& Description, const std::vector<std::string>& Values,
                                const std::string& Separator = "/");
    ///@}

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
    /// writes none). Returns 0, or 5 for a rating out of range or an empty e-mail;
    /// nothing changes then.
    std::int32_t SetRatingV2(const std::string& Email = kDefaultRatingEmail, std::int32_t Rating = 0,
                             double Count = -1);
    /// The play counter (PCNT): its count, 0 without one; a count of 0 or
    /// more is written at the next update (GetFrameV2 and SetFrameV2 "PCNT"
    /// do the same). SetPlayCountV2 returns 0, or 5 for a negative count.
    ///@{
    double GetPlayCountV2() const;
    std::int32_t SetPlayCountV2(double Count);
    ///@}

    /// Synchronised lyrics (SYLT) by description (exact, case-sensitive)
    /// and three-letter language, as the last read or update found them or
    /// as SetSyncedLyricsV2 set them since. An empty Language finds the
    /// first frame of the description in any language. Nothing when the tag
    /// has no such frame; a SYLT whose body does not parse is no frame of
    /// any description (it stays in the tag as it is).
    std::optional<kestrel::SyncedLyrics> GetSyncedLyricsV2(const std::string& Description = "",
                                                           const std::string& Language = "") const;
    /// Sets the SYLT of that description and language at the next update,
    /// in place of those the tag holds (one frame stays for the pair; an
    /// empty Language takes the language of the first frame of the
    /// description, "XXX" for a new one). No lines removes the frames. The
    /// texts are written in ISO-8859-1 where they fit it, else in UTF-8
    /// (ID3v2.4) or UTF-16 (ID3v2.3, which has no UTF-8). A frame that holds
    /// the same lines already is left as the file holds it. Returns 0; error
    /// 5, nothing changed, for a time format other than 1 or 2, a content
    /// type outside 0 to 8, a language that is not three ISO-8859-1
    /// characters, or a NUL character in the description or a text.
    std::int32_t SetSyncedLyricsV2(const kestrel::SyncedLyrics& Lyrics, const std::string& Description = "",
                                   const std::string& Language = "");
    /// The same lyrics as LRC text, for clients without a list type (the
    /// automation layer): FormatLRC of the lines ("[mm:ss.xx]text" each).
    /// Empty without such a frame and for one timed in MPEG frames, which
    /// LRC cannot express.
    std::string GetSyncedLyricsLRCV2(const std::string& Description = "", const std::string& Language = "") const;
    /// Sets the SYLT of that description and language from LRC text as
    /// ParseLRC reads it (the offset applied, header tags left out): lyrics
    /// (content type 1) timed in milliseconds. Text without timed lines
    /// removes the frames. Error 5, nothing changed, for text that is not
    /// UTF-8 or has a malformed time stamp, a time past 2^32 - 1 ms, and
    /// where SetSyncedLyricsV2 gives it.
    std::int32_t SetSyncedLyricsLRCV2(const std::string& LRC, const std::string& Description = "",
                                      const std::string& Language = "");

    /// Adds a frame of that id with that body (as FrameV2::Body gives it) at
    /// the next update, in the version written and without flags. Only the
    /// kinds whose body is the same in ID3v2.3 and 2.4 and that no other
    /// member writes: PRIV (owner, data), UFID (owner of 1 or more
    /// characters, at most 64 bytes of identifier) and POPM (email, rating,
    /// no play count or one of 4 to 8 bytes). The body must be what Kestrel
    /// writes for its fields: the owner or email ends in a zero byte, a play
    /// count has no leading zero bytes beyond four. A tag holds one UFID of
    /// an owner and one POPM of an email: remove the old one first
    /// (RemoveFramesV2). Returns 0, or 5 for any other id or body, for such a second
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
    /// version (2.4 stays 2.4, the others become 2.3). A set of another number
    /// throws kestrel::Error 5. Reads leave it as it is.
    ///@{
    std::int32_t UpdateVersionV2() const;
    void UpdateVersionV2(std::int32_t NewVersion);
    ///@}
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

    /// Reads both tags, and with IncludeMP3Info the MPEG audio properties,
    /// from the whole content of a file held in memory (a file object's, a
    /// download's), as GetID3v1v2Tag reads a file, with its result codes:
    /// 2 an ID3v2 tag was found, 1 none (TagPresentV1 tells of the
    /// trailer), else the error number of the read;
    /// with IncludeMP3Info, once the tags were read, the code of the MPEG
    /// analysis instead (0 measured, 13 no audio frame, as GetMP3Info). A
    /// content too short for a trailer (10000 for the trailer's read) still
    /// has its ID3v2 tag read. Nothing on disk is read or written; the
    /// object then remembers no file, so PendingCopy is empty and an update
    /// by name writes that file as a copy of these tags.
    std::int32_t GetID3v1v2TagFromBytes(const ByteString& FileBytes, bool IncludeMP3Info = false);
    /// The whole content that UpdateID3v2Tag, and with UpdateV1 first
    /// UpdateID3v1Tag, would leave in a file holding FileBytes, rendered in
    /// memory: the new ID3v2 tag (with padding, or none), the bytes after
    /// the old one as they are, the trailer merged or appended. Nothing on
    /// disk is read or written. The object then stands for the tags as
    /// rendered, as after those updates (DroppedFramesV2 too; LastWriteV2
    /// stays empty). Throws kestrel::Error with the number that the updates
    /// would give: 13 under MP3FilesOnly for content with no MPEG audio and
    /// no ID3 tag, 5 for an ID3v2 header that is no tag's, 57 for a tag
    /// that runs past the end, 10000 for a trailer in fewer than 258 bytes,
    /// the number of a tag that does not load or render; nothing changes
    /// in the object then.
    ByteString UpdatedFileBytes(const ByteString& FileBytes, bool UpdateV1 = false);

    /// True: updates and removals of either tag write only a file that
    /// holds MPEG audio, an ID3v2 tag or an ID3v1 trailer, as it is once
    /// locked for the write (not as an earlier read found it); another file
    /// is left as it is and the operation gives error 13. False, as a new
    /// object has it: any regular file is written.
    ///@{
    bool MP3FilesOnly() const;
    void MP3FilesOnly(bool NewMP3FilesOnly);
    ///@}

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

    /// Whether the reads of the ID3v2 tag that follow (GetID3v2Tag and the
    /// combined reads) leave the data of large pictures and objects (APIC,
    /// PIC and GEOB frames of 16 KiB and more) in the file: false by default.
    /// Such frames are listed as always, with their descriptions, types and
    /// sizes (PictureV2::Size, FrameV2::Size); their data is read when first
    /// asked (PictureV2::Bytes, BytesView, Picture, GetFrameV2, FrameV2::Bytes)
    /// through a new open of the file, and only while the file is still the
    /// one read (device, inode, size, modification and change times) and
    /// holds the frame's header where it was: otherwise those members throw
    /// kestrel::Error (75, "changed since its tag was read"), never giving
    /// other bytes. Frames with compression, unsynchronisation or encryption,
    /// and tags with unsynchronisation or an extended header, are read whole.
    /// An update renders from the tag it reads again under its lock, so no
    /// data is lost by it; a changed picture whose data is wanted for the
    /// write and can no longer be read so makes the update raise that
    /// kestrel::Error, the file left as it was.
    bool LazyPicturesV2() const;
    /// Sets LazyPicturesV2 for the reads that follow.
    void LazyPicturesV2(bool NewLazyPicturesV2);

    /// The code page in which the reads of the ID3v2 tag that follow
    /// (GetID3v2Tag and the combined reads) take the strings of frames whose
    /// encoding byte says ISO-8859-1, by its name (see CodePageName):
    /// "ISO-8859-1" by default, every byte one character as the format says.
    /// With another page, GetFrameV2, the user texts, comments, pictures'
    /// descriptions, FrameV2's Text, Texts and Description and the
    /// snapshot's texts give those strings as that page reads them; a string
    /// that is no text of the page stays as ISO-8859-1 gives it. Frames that
    /// a CHAP or CTOC embeds are given as read. Nothing is written by it: a
    /// frame the client leaves alone is written back byte for byte, one the
    /// client sets is written in Unicode where its text needs it.
    std::string ReadCodePageV2() const;
    /// Sets ReadCodePageV2 by a name that FindCodePage knows ("CP1251",
    /// "shift_jis", ...). Throws kestrel::Error (5, kInvalidArgument) for
    /// another name, the setting left as it was.
    void ReadCodePageV2(std::string NewReadCodePageV2);

private:
    friend struct TagStateAccess; // the reads beside the class that share its state
    struct State;
    std::unique_ptr<State> state_;
};

/// @}

} // namespace kestrel
