// Tags of every header, flag and field form, byte for byte: what loading
// gives, and that a read followed by an update without change keeps every
// frame as mutagen sees it (the unchanged frames byte for byte as the file
// held them), the audio and the ID3v1 trailer; that a title edit changes
// only the title; and that a tag that cannot be written soundly is refused
// with the file left as it was.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>

#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"
#include "support/Preserved.h"
#include "support/WrittenTags.h"

namespace kestrel {
namespace {

using nlohmann::json;
using test::Bytes;
using test::Concat;
using test::FrameBytes;
using test::FromText;
using test::ID3v2Builder;
using test::kLatin1;
using test::kUtf16;
using test::kUtf16BE;
using test::kUtf8;
using test::LayoutOf;
using test::Slice;
using test::TempDir;
using test::TextBody;

// The bytes are built on the first call and shared by reference after that, so the file of each
// case that isn't bare ends in the same audio and comparisons between files stay meaningful.
const Bytes& Audio()
{
    static const Bytes audio = test::AudioFrames(4);
    return audio;
}

// Built once like the audio. It comes last in the file, where ID3v1 readers look for it.
const Bytes& Trailer()
{
    static const Bytes trailer = test::Trailer("Trailer title");
    return trailer;
}

// Picture bytes with 0xFF pairs that unsynchronisation changes.
Bytes SyncBytes()
{
    // By the ID3v2 rule a zero goes in after 0xFF when the next byte is 0x00 or at least 0xE0.
    // Here that hits FF E0, FF 00, FF FF and FF E1 but not FF D8, so these 11 bytes become 15.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0x00, 0xFF, 0xFF, 0xE1};
}

Bytes Picture()
{
    // The image data is exactly SyncBytes(), which the read test compares with the first picture
    // it gets back. A reader that fails to undo unsynchronisation gives extra zeros and fails
    // there.
    return test::PictureBody(kLatin1, "image/jpeg", 3, "front", SyncBytes());
}

// Not zlib data: the compressed flag over bytes that do not inflate.
Bytes BadZlib(int version)
{
    // 78 9C is a valid zlib header, so inflating gets past the header and fails in the data after
    // it.
    const Bytes junk = FromText("\x78\x9c not deflate data at all");
    // The size in front is plain big-endian in 2.3 and synchsafe in 2.4. For 40 both give 00 00 00
    // 28, as the two differ only from 128 up. The caller must set the flags that announce this
    // prefix.
    return version == 3 ? Concat({test::BigEndian(40, 4), junk}) : Concat({test::SynchSafe(40), junk});
}

std::string Nul(const char* text, std::size_t size)
{
    // The size is given because a std::string made from the pointer alone would end at the first
    // NUL. It must count the embedded NULs and stay within the literal.
    return std::string(text, size);
}

// The table fills this by position, so a new field belongs at the end: one put in the middle would
// shift the trailing numbers and flags of the cases that spell them out.
struct TagCase {
    // Serves as the test name suffix and as the seed's file name, so it must be unique and hold
    // just letters, digits and underscores.
    const char* name;
    // A function, not a finished builder, so each test builds its own tag when it runs and no test
    // can alter another's.
    std::function<ID3v2Builder()> tag;
    // GetFrameV2 of these names after GetID3v2Tag; Value() stands for any
    // empty value.
    std::vector<std::pair<const char*, Value>> values;
    // Above 0, the first picture's data must also equal SyncBytes(), so such a case has to use
    // those bytes for its image.
    int pictures = -1;      // PicturesV2 count, -1: not checked
    int comments = -1;      // CommentsV2 count, -1: not checked
    // The title edit must give the error; the update without change may also give 0, since it may
    // find nothing to write.
    bool refused = false;   // no sound tag can be written: the update gives 5 and leaves the file
    // FileOf() returns before it looks at footer, so the two flags do not combine.
    bool bare = false;      // the file is the tag alone (no audio, no trailer)
    bool footer = false;    // a 2.4 footer follows the tag
    // False for the 2.2 cases: they are written as 2.3, whose frame ids and headers have another
    // length, so the old frame bytes cannot reappear.
    bool verbatim = true;   // every frame with a body comes back byte for byte
    // With this set, a nonzero result from either update ends the read-and-edit test after a check
    // that the refused file is unchanged.
    bool mayRefuse = false; // a refusal with the file left as it was is sound too
};

// gtest uses this to print the parameter; without it a failure would show the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const TagCase& c)
{
    return out << c.name;
}

// Built on first use, so the table is ready whenever gtest asks for the parameters, whatever the
// order of static initialisation.
const std::vector<TagCase>& Cases()
{
    static const std::vector<TagCase> cases = {
        // A POPM of size 0 first, as in mutagen's bad-POPM-frame.mp3.
        {"size0_first_frame",
         [] {
             // The empty frame may be dropped on writing, as ExpectFramesKept() skips frames that
             // are a header alone. The values after it show that a size of 0 does not end the
             // reading.
             return ID3v2Builder(3)
                 .frame("POPM", {})
                 .frame("TIT2", TextBody(kLatin1, "After empty"))
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .frame("TALB", TextBody(kUtf16, "Album"))
                 .frame("COMM", test::CommentBody(kLatin1, "eng", "", "Comment"))
                 .frame("POPM", test::PopularimeterBody("a@b.c", 196, 3, 4))
                 .padding(32);
         },
         {{"TIT2", Value("After empty")}, {"TPE1", Value("Artist")}, {"TALB", Value("Album")}},
         0,
         1},
        {"size0_frame_between",
         [] {
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Before empty"))
                 .frame("TXXX", {})
                 .frame("TPE1", TextBody(kLatin1, "After empty"))
                 .frame("TALB", TextBody(kLatin1, "Album"))
                 .padding(16);
         },
         {{"TIT2", Value("Before empty")}, {"TPE1", Value("After empty")}, {"TALB", Value("Album")}}},
        {"txxx_empty_description_v23",
         [] {
             // The lookup by id must give the first frame's value, without its description; the
             // named frame after it must not replace it.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "User text"))
                 .frame("TXXX", test::UserTextBody(kUtf16, "", "the value"))
                 .frame("TXXX", test::UserTextBody(kLatin1, "named", "other value"))
                 .padding(16);
         },
         {{"TXXX", Value("the value")}}},
        {"txxx_empty_description_v24",
         [] {
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "User text"))
                 .frame("TXXX", test::UserTextBody(kUtf8, "", "wert \xC3\xBC"))
                 .padding(16);
         },
         {{"TXXX", Value("wert \xC3\xBC")}}},
        {"v23_extended_header",
         [] {
             // Bit 0x40 announces the extended header, which must come straight after the tag
             // header and so is added before the frames. A 2.3 extended header states the padding
             // size: its 32 goes with the padding(32) below.
             return ID3v2Builder(3)
                 .headerFlags(0x40)
                 .raw(test::ExtendedHeaderV23(32))
                 .frame("TIT2", TextBody(kLatin1, "Extended"))
                 .frame("TPE1", TextBody(kUtf16, "Artist"))
                 .padding(32);
         },
         {{"TIT2", Value("Extended")}, {"TPE1", Value("Artist")}}},
        {"v23_extended_header_with_crc",
         [] {
             // The frames are made first because the extended header that precedes them carries
             // the CRC of their bytes. rawFrame() then adds those same bytes, so the sum matches.
             const Bytes title = FrameBytes(3, "TIT2", 0, TextBody(kLatin1, "Checked"));
             const Bytes artist = FrameBytes(3, "TPE1", 0, TextBody(kLatin1, "Artist"));
             return ID3v2Builder(3)
                 .headerFlags(0x40)
                 .raw(test::ExtendedHeaderV23(16, test::Crc32(Concat({title, artist}))))
                 .rawFrame(title)
                 .rawFrame(artist)
                 .padding(16);
         },
         {{"TIT2", Value("Checked")}, {"TPE1", Value("Artist")}}},
        {"v24_extended_header",
         [] {
             return ID3v2Builder(4)
                 .headerFlags(0x40)
                 .raw(test::ExtendedHeaderV24(0x00))
                 .frame("TIT2", TextBody(kUtf8, "Extended"))
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(32);
         },
         {{"TIT2", Value("Extended")}, {"TPE1", Value("Artist")}}},
        // iTunes writes 2.2 ids padded to four characters into 2.3 tags.
        {"v23_space_padded_v22_id",
         [] {
             // No value is expected for the padded id itself. The frames after it show that the
             // reader gets past it, and the byte comparison that it is kept.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Padded ids"))
                 .frame("TSA ", TextBody(kLatin1, "Sort album"))
                 .frame("TPE1", TextBody(kLatin1, "Artist after"))
                 .frame("TALB", TextBody(kLatin1, "Album after"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist after")}, {"TALB", Value("Album after")}}},
        {"v23_nul_padded_v22_id",
         [] {
             // The frame must be found under the 2.3 name TIT2. IsTitleFrame() accepts its first
             // three bytes, so the title edit is free to replace it.
             return ID3v2Builder(3)
                 .frame(Nul("TT2\0", 4), TextBody(kLatin1, "Title in TT2"))
                 .frame("TPE1", TextBody(kLatin1, "Artist after"))
                 .padding(16);
         },
         {{"TIT2", Value("Title in TT2")}, {"TPE1", Value("Artist after")}}},
        // An encoding byte above 3 makes a body that does not parse: kept
        // as it is and read as empty.
        {"text_encoding_4",
         [] {
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Good title"))
                 .frame("TALB", Concat({Bytes{4}, FromText("Album")}))
                 .frame("TPE1", TextBody(kUtf8, "Artist after"))
                 .padding(16);
         },
         {{"TALB", Value()}, {"TPE1", Value("Artist after")}}},
        {"text_encoding_ff",
         [] {
             // The largest byte value, to go with the 4 above, which is just past the last valid
             // encoding. The artist must still be read in both cases.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Good title"))
                 .frame("TALB", Concat({Bytes{0xFF}, FromText("Album")}))
                 .frame("TPE1", TextBody(kLatin1, "Artist after"))
                 .padding(16);
         },
         {{"TALB", Value()}, {"TPE1", Value("Artist after")}}},
        {"v24_data_length_past_the_frame",
         [] {
             // The data length claims 1000 bytes while the size in the frame header stays right,
             // so the next frames can still be found. How TALB reads is not checked.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Good title"))
                 .frame("TALB", Concat({test::SynchSafe(1000), TextBody(kLatin1, "Album")}), test::kV24DataLength)
                 .frame("TPE1", TextBody(kUtf8, "Artist after"))
                 .frame("TCOM", TextBody(kUtf8, "Composer after"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist after")}, {"TCOM", Value("Composer after")}}},
        // The header claims six bytes more than the file holds.
        {"tag_claims_past_the_end",
         [] {
             // The case is marked bare, because audio after the tag would supply the six bytes and
             // the claim would no longer pass the end of the file.
             ID3v2Builder builder(3);
             builder.frame("TIT2", TextBody(kLatin1, "Short file")).frame("TPE1", TextBody(kLatin1, "Last frame"));
             // The size field does not count the 10-byte tag header, hence the subtraction. With
             // 42 bytes of frames, build() gives 52 and the declared size becomes 52 - 10 + 6 =
             // 48.
             const auto size = static_cast<std::uint32_t>(builder.build().size() - 10 + 6);
             return builder.declaredSize(size);
         },
         {{"TIT2", Value("Short file")}, {"TPE1", Value("Last frame")}},
         -1,
         -1,
         false,
         true,
         false,
         true,
         true},
        {"popm_without_counter",
         [] {
             // The counter is optional in this frame, so the body ends right after the rating. A
             // reader that insists on four counter bytes would run past the frame.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Rated"))
                 .frame("POPM", test::PopularimeterBody("rater@example.org", 128))
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}}},
        {"padding_of_ff_bytes",
         [] {
             // A reader that takes just a zero byte for padding would see FF FF FF FF as a frame
             // id and a huge size here.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "FF padded"))
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .raw(Bytes(64, 0xFF));
         },
         {{"TIT2", Value("FF padded")}, {"TPE1", Value("Artist")}}},
        {"junk_after_the_last_frame",
         [] {
             // Frame ids are made of capital letters and digits, so the leading 0x01 marks the
             // place where the frames end.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Junk after"))
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .raw(FromText("\x01junk \xFF\xFE that is no frame"))
                 .padding(32);
         },
         {{"TIT2", Value("Junk after")}, {"TPE1", Value("Artist")}}},
        {"v23_unsynchronised_tag",
         [] {
             // Each C3 BF is U+00FF in UTF-8 and a single 0xFF in Latin-1, so the title itself
             // holds FF FF pairs. In 2.3 the scheme covers the whole tag, which is why it is
             // applied last, over frames and padding together.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "\xC3\xBF\xC3\xBF\xC3\xBF"))
                 .frame("APIC", Picture())
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16)
                 .unsynchronised();
         },
         {{"TIT2", Value("\xC3\xBF\xC3\xBF\xC3\xBF")}, {"TPE1", Value("Artist")}},
         1},
        {"v24_frame_unsynchronised",
         [] {
             // In 2.4 the scheme can apply to a single frame. The body is passed in already
             // unsynchronised and the flag tells the reader to undo it; the picture check fails if
             // it doesn't.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Frame unsync"))
                 .frame("APIC", test::Unsynchronise(Picture()), test::kV24Unsynchronised)
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}},
         1},
        {"v24_frame_unsynchronised_with_data_length",
         [] {
             // The data length is the size before unsynchronisation, so it is taken from the plain
             // picture. The stored body is longer: the image part alone grows from 11 to 15 bytes.
             const Bytes picture = Picture();
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Frame unsync"))
                 .frame("APIC",
                        Concat({test::SynchSafe(static_cast<std::uint32_t>(picture.size())),
                                test::Unsynchronise(picture)}),
                        test::kV24Unsynchronised | test::kV24DataLength)
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}},
         1},
        {"v23_compressed_frame",
         [] {
             // The value shows that the frame is inflated on reading, while the byte comparison
             // wants the stored compressed bytes back. Compressing the text again could fail it
             // even with the same album.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Compressed"))
                 .compressedFrame("TALB", TextBody(kLatin1, "Compressed album"))
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16);
         },
         {{"TALB", Value("Compressed album")}, {"TPE1", Value("Artist")}}},
        {"v24_compressed_frame",
         [] {
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Compressed"))
                 .compressedFrame("TALB", TextBody(kUtf8, "Compressed album"))
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TALB", Value("Compressed album")}, {"TPE1", Value("Artist")}}},
        {"v23_compressed_frame_of_bad_zlib_data",
         [] {
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Bad zlib"))
                 .frame("TALB", BadZlib(3), test::kV23Compressed)
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16);
         },
         {{"TALB", Value()}, {"TPE1", Value("Artist")}}},
        {"v24_compressed_frame_of_bad_zlib_data",
         [] {
             // A compressed 2.4 frame needs the data length flag as well, which covers the four
             // bytes that BadZlib() puts in front.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Bad zlib"))
                 .frame("TALB", BadZlib(4), test::kV24Compressed | test::kV24DataLength)
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TALB", Value()}, {"TPE1", Value("Artist")}}},
        // Encrypted and grouped frames are kept as they are, not refused.
        {"v23_encrypted_frame",
         [] {
             // Format flags differ between versions: 0x0040 means encrypted in 2.3 but grouped in
             // 2.4, where encrypted is 0x0004. The first body byte is the encryption method.
             // Nothing is expected of TENC's value, just that its bytes are kept.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Encrypted"))
                 .frame("TENC", FromText("\x80\x9c\x11secret\xFF"), 0x0040)
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}}},
        {"v24_encrypted_frame",
         [] {
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Encrypted"))
                 .frame("TENC", FromText("\x80\x9c\x11secret\xFF"), 0x0004)
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}}},
        {"v23_grouped_frame",
         [] {
             // Flag 0x0020 is grouping in 2.3 and puts one group byte, here 0x81, ahead of the
             // normal body.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Grouped"))
                 .frame("TCOM", Concat({Bytes{0x81}, TextBody(kLatin1, "Grouped composer")}), 0x0020)
                 .frame("TPE1", TextBody(kLatin1, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}}},
        {"v24_grouped_frame",
         [] {
             // In 2.4 the grouping flag is 0x0040, the value that means encrypted in 2.3, so flags
             // cannot be copied from one version's case to the other's.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Grouped"))
                 .frame("TCOM", Concat({Bytes{0x81}, TextBody(kUtf8, "Grouped composer")}), 0x0040)
                 .frame("TPE1", TextBody(kUtf8, "Artist"))
                 .padding(16);
         },
         {{"TPE1", Value("Artist")}}},
        {"v23_utf16_both_byte_orders",
         [] {
             // The comment is put together by hand: encoding 1, language, description, two zero
             // bytes as the UTF-16 terminator, then the text. Description and text each carry
             // their own byte order mark, and each must be decoded by its own.
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kUtf16, "\xCE\xA9 little"))
                 .frame("TPE1", Concat({Bytes{1}, test::Utf16BigEndianWithBom("\xD0\x96 big")}))
                 .frame("COMM", Concat({Bytes{1}, FromText("eng"), test::Utf16BigEndianWithBom("d"), Bytes{0, 0},
                                        test::Utf16BigEndianWithBom("\xE6\x97\xA5 comment")}))
                 .padding(16);
         },
         {{"TIT2", Value("\xCE\xA9 little")}, {"TPE1", Value("\xD0\x96 big")}},
         0,
         1},
        {"v24_every_text_encoding",
         [] {
             // Values come back as UTF-8 whatever encoding the frame uses. The TALB text starts
             // with U+1F3B5, which UTF-16 stores as the pair D83C DFB5, so it also tests
             // surrogates; the last letter of TPUB is one byte in Latin-1 and two in the result.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf16, "\xCE\xA9 bom"))
                 .frame("TPE1", Concat({Bytes{1}, test::Utf16BigEndianWithBom("\xD0\x96 bom big")}))
                 .frame("TALB", TextBody(kUtf16BE, "\xF0\x9F\x8E\xB5 big endian"))
                 .frame("TCOM", TextBody(kUtf8, "\xE6\x97\xA5\xE6\x9C\xAC utf-8"))
                 .frame("TPUB", TextBody(kLatin1, "Caf\xC3\xA9"))
                 .padding(16);
         },
         {{"TIT2", Value("\xCE\xA9 bom")},
          {"TPE1", Value("\xD0\x96 bom big")},
          {"TALB", Value("\xF0\x9F\x8E\xB5 big endian")},
          {"TCOM", Value("\xE6\x97\xA5\xE6\x9C\xAC utf-8")},
          {"TPUB", Value("Caf\xC3\xA9")}}},
        {"v24_multi_string_text",
         [] {
             // The strings of a list come back joined by NULs. The length 13 is 3 + 1 + 3 + 1 + 5,
             // as the accented letter takes two bytes in UTF-8.
             return ID3v2Builder(4)
                 .frame("TIT2", TextBody(kUtf8, "Many artists"))
                 .frame("TPE1", test::TextListBody(kUtf8, {"One", "Two", "Thr\xC3\xA9"}))
                 .frame("TCOM", test::TextListBody(kUtf16, {"A", "B"}))
                 .padding(16);
         },
         {{"TPE1", Value(Nul("One\0Two\0Thr\xC3\xA9", 13))}, {"TCOM", Value(Nul("A\0B", 3))}}},
        {"v23_multi_string_text",
         [] {
             return ID3v2Builder(3)
                 .frame("TIT2", TextBody(kLatin1, "Many artists"))
                 .frame("TPE1", test::TextListBody(kLatin1, {"One", "Two"}))
                 .padding(16);
         },
         {{"TPE1", Value(Nul("One\0Two", 7))}}},
        {"v24_footer",
         [] {
             // Header flag 0x10 announces the footer and must go with footer = true in the case,
             // which makes FileOf() append one. There is no padding because the format forbids it
             // in a tag with a footer.
             return ID3v2Builder(4)
                 .headerFlags(0x10)
                 .frame("TIT2", TextBody(kUtf8, "Footer"))
                 .frame("TPE1", TextBody(kUtf8, "Artist"));
         },
         {{"TIT2", Value("Footer")}, {"TPE1", Value("Artist")}},
         -1,
         -1,
         false,
         false,
         true},
        {"v22_tag",
         [] {
             // Values are asked for by their 2.3 names, so the reader must map the three-letter
             // ids. The final false turns off the byte comparison; the picture, the comment count
             // and mutagen's view are still checked.
             return ID3v2Builder(2)
                 .frame("TT2", TextBody(kLatin1, "Old 2.2"))
                 .frame("TP1", TextBody(kUtf16, "Artist 2.2"))
                 .frame("TAL", TextBody(kLatin1, "Album 2.2"))
                 .frame("COM", test::CommentBody(kLatin1, "eng", "", "Comment 2.2"))
                 .frame("PIC", test::Picture22Body(kLatin1, "PNG", 3, "cover", SyncBytes()))
                 .padding(16);
         },
         {{"TIT2", Value("Old 2.2")}, {"TPE1", Value("Artist 2.2")}, {"TALB", Value("Album 2.2")}},
         1,
         1,
         false,
         false,
         false,
         false},
        {"v22_tag_with_a_frame_that_2_3_lacks",
         [] {
             // Reading works, but an update writes a 2.2 tag as 2.3, which has no place for this
             // frame, so the title edit must be refused. The length 12 is 5 + 1 + 1 + 1 + 4.
             return ID3v2Builder(2)
                 .frame("TT2", TextBody(kLatin1, "Old 2.2"))
                 .frame("CRM", FromText(Nul("owner\0x\0data", 12)))
                 .padding(16);
         },
         {{"TIT2", Value("Old 2.2")}},
         -1,
         -1,
         true,
         false,
         false,
         false},
    };
    return cases;
}

// The file of a case: the tag, then the audio and the trailer.
Bytes FileOf(const TagCase& c, const ID3v2Builder& builder)
{
    // The builder is passed in apart from the case, so a test can go on to ask the same builder
    // for its frames and version.
    const Bytes tag = builder.build();
    if (c.bare)
        return tag;
    // The footer is derived from the finished tag and must directly follow it, ahead of the audio.
    return Concat({tag, c.footer ? test::Footer(tag) : Bytes{}, Audio(), Trailer()});
}

// An update may report failure by its return value or by throwing Error; both become one number
// here, so tests can compare results directly. Exceptions of other types pass through and fail the
// test.
std::int32_t Trapped(const std::function<std::int32_t()>& call)
{
    try {
        return call();
    } catch (const Error& e) {
        return e.number();
    }
}

// A written file in the version it must have; gives the new tag.
Bytes ExpectSpliced(const Bytes& before, const Bytes& after, int writtenVersion)
{
    // The shared helper compares the two files and returns the new tag; this wrapper adds the
    // version check.
    const Bytes tag = test::ExpectSpliced(before, after);
    // Byte 3, right after the letters ID3, is the major version. The size check avoids reading
    // past a tag that came back too short.
    if (tag.size() > 3) {
        EXPECT_EQ(tag[3], writtenVersion) << "written in another version";
    }
    return tag;
}

bool IsTitleFrame(const Bytes& frame)
{
    // The three-byte test covers both 2.2 titles and the NUL-padded TT2 in a 2.3 tag.
    return frame.size() >= 4 && (Slice(frame, 0, 4) == FromText("TIT2") || Slice(frame, 0, 3) == FromText("TT2"));
}

// Every frame with a body, as the file held it, is in the new tag.
void ExpectFramesKept(const std::vector<Bytes>& frames, int version, const Bytes& newTag, bool titleChanged)
{
    // A 2.2 frame header has 6 bytes (id 3, size 3), later ones 10 (id 4, size 4, flags 2).
    const std::size_t header = version == 2 ? 6 : 10;
    for (const Bytes& frame : frames) {
        // A frame of just the header size has no body and may be dropped. The title is skipped
        // when it was edited, since its old bytes should be gone.
        if (frame.size() == header || (titleChanged && IsTitleFrame(frame)))
            continue;
        EXPECT_TRUE(test::Contains(newTag, frame))
            << "frame " << std::string(frame.begin(), frame.begin() + 4) << " not kept byte for byte";
    }
}

class ByteBuiltTags : public ::testing::TestWithParam<TagCase> {};

// Works on three copies of one file: one is just read, one updated without change, one given a new
// title. Each result is checked against the starting bytes first and then through mutagen.
TEST_P(ByteBuiltTags, ReadUpdateAndEditKeepWhatTheFileHolds)
{
    const TagCase& c = GetParam();
    const ID3v2Builder builder = c.tag();
    const Bytes before = FileOf(c, builder);
    TempDir dir;
    const std::string original = dir.file("original.mp3");
    const std::string unchanged = dir.file("unchanged.mp3");
    const std::string edited = dir.file("edited.mp3");
    for (const std::string& name : {original, unchanged, edited})
        test::WriteFile(name, before);

    ID3Tag read;
    ASSERT_EQ(read.GetID3v2Tag(original), 2);
    for (const auto& [name, value] : c.values) {
        // An expected empty value is tested with empty() instead of equality, so the exact kind of
        // empty value does not matter.
        if (value.kind() == Value::Kind::Empty) {
            EXPECT_TRUE(read.GetFrameV2(name).empty()) << name;
        } else {
            EXPECT_EQ(read.GetFrameV2(name), value) << name;
        }
    }
    if (c.pictures >= 0) {
        // Fatal on a wrong count, so Item() below is not asked for a picture that isn't there.
        // Items count from 1.
        ASSERT_EQ(read.PicturesV2()->Count(), c.pictures);
        if (c.pictures > 0) {
            EXPECT_EQ(read.PicturesV2()->Item(Value(1))->Bytes(), SyncBytes());
        }
    }
    if (c.comments >= 0) {
        EXPECT_EQ(read.CommentsV2()->Count(), c.comments);
    }

    ID3Tag noop;
    // The result is not checked, as the same bytes have just been read with success from the
    // original.
    noop.GetID3v2Tag(unchanged);
    const std::int32_t noopResult = Trapped([&] { return noop.UpdateID3v2Tag(unchanged); });
    ID3Tag edit;
    edit.GetID3v2Tag(edited);
    edit.SetFrameV2("TIT2", Value("Edited title"));
    const std::int32_t editResult = Trapped([&] { return edit.UpdateID3v2Tag(edited); });
    const Bytes afterNoop = test::ReadFile(unchanged);
    const Bytes afterEdit = test::ReadFile(edited);
    // Compared after the other steps, so it also shows that the updates of the two copies left
    // this file alone.
    EXPECT_EQ(test::ReadFile(original), before) << "a read changed the file";

    // An update without change may write nothing at all.
    const bool noopWrote = afterNoop != before;
    if (c.refused) {
        EXPECT_TRUE(noopResult == 0 || noopResult == kInvalidArgument) << noopResult;
        EXPECT_EQ(editResult, kInvalidArgument);
        EXPECT_FALSE(noopWrote) << "an update of a tag that cannot be written changed the file";
        EXPECT_EQ(afterEdit, before) << "a refused update changed the file";
        return;
    }
    // Each result is tied to its own file: a nonzero one requires that file to be unchanged. When
    // both are 0, the case goes on to the full checks below.
    if (c.mayRefuse && (noopResult != 0 || editResult != 0)) {
        std::cout << "[   NOTE   ] refused: update " << noopResult << ", edit " << editResult << "\n";
        EXPECT_TRUE(noopResult == 0 || !noopWrote) << "a refused update changed the file";
        EXPECT_TRUE(editResult == 0 || afterEdit == before) << "a refused update changed the file";
        return;
    }
    ASSERT_EQ(noopResult, 0);
    ASSERT_EQ(editResult, 0);
    // 2.2 tags are written as 2.3; 2.3 and 2.4 tags keep their version.
    const int writtenVersion = builder.version() == 2 ? 3 : builder.version();
    const Bytes editTag = ExpectSpliced(before, afterEdit, writtenVersion);
    // If nothing was written, the file equals the starting bytes and there is no new tag to
    // compare.
    if (noopWrote) {
        const Bytes noopTag = ExpectSpliced(before, afterNoop, writtenVersion);
        if (c.verbatim) {
            SCOPED_TRACE("frames after the update without change");
            ExpectFramesKept(builder.frames(), builder.version(), noopTag, false);
        }
    }
    if (c.verbatim) {
        SCOPED_TRACE("frames after the title edit");
        ExpectFramesKept(builder.frames(), builder.version(), editTag, true);
    }

    // One call covers the three files and gives an object keyed by path. The original's view is
    // the yardstick, so it must be a usable one before the others are compared with it.
    const json views = test::MutagenViews({original, unchanged, edited});
    const json& seen = views.at(original);
    ASSERT_FALSE(seen.is_null()) << "mutagen finds no tag in the case's file";
    ASSERT_FALSE(seen.contains("error")) << "mutagen cannot read the case's file: " << seen.dump();
    {
        SCOPED_TRACE("mutagen after the update without change");
        test::ExpectMutagenKept(seen, views.at(unchanged));
    }
    {
        SCOPED_TRACE("mutagen after the title edit");
        test::ExpectMutagenKept(seen, views.at(edited), "Edited title");
    }
    // A fresh object, so the title comes from the file and not from what the editing object still
    // holds in memory.
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(edited), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("Edited title"));
}

// Every tag that the codec writes from the table's, its title set to each
// length, reads back as written, by the codec and by mutagen.
TEST_P(ByteBuiltTags, TitleEditsOfEveryLengthReadBackAsWritten)
{
    const TagCase& c = GetParam();
    const Bytes before = FileOf(c, c.tag());
    TempDir dir;
    const std::string original = dir.file("original.mp3");
    test::WriteFile(original, before);
    // Makes the edited files in the temporary folder, each with its path and outcome, so the
    // folder must outlive the reads below.
    const std::vector<test::TitleEdit> edits = test::EditTitles(original, dir, "edited");
    // The original goes first in the list because its view is needed as the reference for each
    // edit.
    std::vector<std::string> paths{original};
    for (const test::TitleEdit& edit : edits)
        paths.push_back(edit.path);
    const json views = test::MutagenViews(paths);
    const json listings = test::MutagenListings(paths);
    for (const test::TitleEdit& edit : edits) {
        const bool written = test::ExpectTitleEditReadsBack(edit, before, views.at(original), views.at(edit.path),
                                                            listings.at(edit.path));
        // An edit that was not written passes just for the cases that must or may be refused.
        EXPECT_TRUE(written || c.refused || c.mayRefuse) << "refused: " << edit.outcome.result;
    }
}

// Without the name function gtest would number the cases; with it they read like
// Forms/ByteBuiltTags.<test>/size0_first_frame.
INSTANTIATE_TEST_SUITE_P(Forms, ByteBuiltTags, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// The files of the table as seeds for the update-path fuzzer (into
// KESTREL_FUZZ_SEED_DIR when set); each reads as a tag.
TEST(ByteBuiltTagSeeds, UpdatePathFuzzSeeds)
{
    TempDir dir;
    const char* seedDir = std::getenv("KESTREL_FUZZ_SEED_DIR");
    // Without the variable the seeds go to the temporary folder, so the test still checks that
    // each file reads.
    const std::string folder = seedDir ? std::string(seedDir) : dir.path();
    // Makes missing parent folders too and accepts a folder that is already there.
    std::filesystem::create_directories(folder);
    for (const TagCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".mp3";
        test::WriteFile(path, FileOf(c, c.tag()));
        ID3Tag tag;
        // This holds for the refused case as well: it is the writing that is refused, not the
        // reading.
        EXPECT_EQ(tag.GetID3v2Tag(path), 2);
    }
}

} // namespace
} // namespace kestrel
