// Every write keeps what it does not own: on unusual but real files each
// update or removal of one tag leaves the audio (everything between the
// ID3v2 tag at the start and the ID3v1 trailer at the end) and the other
// tag byte for byte, a refused write leaves the whole file, and mutagen
// reads the values written.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel {
namespace {

using nlohmann::json;
using test::Bytes;
using test::Concat;
using test::Contains;
using test::FrameBytes;
using test::FromText;
using test::ID3v2Builder;
using test::kLatin1;
using test::ShellQuote;
using test::TempDir;

using test::Layout;
using test::LayoutOf;
using test::Slice;

// The bytes are built on the first call and shared afterwards. UpdateTitle compares files against
// Audio() again after a write, so the builders and the checks must use this same sequence.
const Bytes& Audio()
{
    static const Bytes audio = test::AudioFrames(6);
    return audio;
}

// The texts differ from those the operations write, such as "New v1 title", so a write that left
// the old trailer in place cannot pass the mutagen check.
Bytes OldTrailer()
{
    return test::TrailerBuilder().title("Old v1 title").artist("Old v1 artist").genre(17).bytes();
}

Bytes V24WithFooter()
{
    // Flag 0x10 announces a footer in ID3v2.4. The footer is a second ten-byte block after the tag
    // that the size in the header does not count, so code that trusts the size alone would take
    // those ten bytes for audio.
    const Bytes tag = ID3v2Builder(4).frame("TIT2", test::TextBody(kLatin1, "Footer")).headerFlags(0x10).build();
    return Concat({tag, test::Footer(tag)});
}

// Extended headers: 2.3 a 6-byte size, two flag bytes and the padding
// size; 2.4 a synchsafe size that counts itself, one flag byte count and
// the flags.
Bytes WithExtendedHeader(int version)
{
    // Both size fields hold 6 but mean different lengths. In 2.3 the size leaves out its own four
    // bytes, so the extended header takes 4 + 6 = 10 bytes; in 2.4 it counts itself, so the whole
    // takes 6.
    const Bytes extended = version == 3 ? Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 0} : Bytes{0, 0, 0, 6, 1, 0};
    // Flag 0x40 tells a reader that an extended header follows. It has to be added before the
    // first frame, because it sits directly behind the ten-byte tag header.
    return ID3v2Builder(version)
        .headerFlags(0x40)
        .raw(extended)
        .frame("TIT2", test::TextBody(kLatin1, "Extended"))
        .padding(64)
        .build();
}

// Picture bytes with 0xFF 0xE0 pairs, which unsynchronisation changes.
Bytes SyncBytes()
{
    // Unsynchronisation puts a zero after an 0xFF that is followed by 0x00 or by 0xE0 and above.
    // Here that happens four times: before E0, before 00, and after both bytes of the FF FF pair,
    // so 11 bytes become 15. FF D8 stays as it is. The mutagen check expects these 11 bytes back
    // in hex, so a change here must be made there too.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0x00, 0xFF, 0xFF, 0xE1};
}

Bytes V24Unsynchronised()
{
    // In 2.4 unsynchronisation applies frame by frame. The picture body is therefore encoded
    // before it is added, and its frame carries its own flag next to the 0x80 in the tag header.
    // The 2.3 case encodes the whole tag through the builder instead.
    ID3v2Builder builder(4);
    builder.headerFlags(0x80).frame("TIT2", test::TextBody(kLatin1, "Unsync"));
    const Bytes picture = test::PictureBody(kLatin1, "image/jpeg", 3, "", SyncBytes());
    builder.frame("APIC", test::Unsynchronise(picture), test::kV24Unsynchronised);
    return builder.build();
}

Bytes Lyrics3v2Block()
{
    // A field is a three-letter id, five digits of length and the value: IND has 2 bytes ("10")
    // and LYR has 11 ("Hello world"). Changing a value means changing its length digits.
    const std::string fields = "IND0000210LYR00011Hello world";
    const std::string block = "LYRICSBEGIN" + fields;
    char size[7];
    // The six digits count LYRICSBEGIN and the fields, but neither themselves nor the closing
    // LYRICS200: 11 + 10 + 19 = 40 gives "000040". The buffer holds six digits and the terminating
    // zero.
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return FromText(block + size + "LYRICS200");
}

// The 32 bytes of padding leave room for a slightly longer title, while a long one, like the 3000
// characters in WritesKeepTheFileItself, forces the tag to grow.
Bytes SimpleTag(int version, const std::string& title)
{
    return ID3v2Builder(version).frame("TIT2", test::TextBody(kLatin1, title)).padding(32).build();
}

// A tag without padding whose last bytes hold `marker` at `fromEnd` bytes
// before the end of the tag and the byte after it: where a trailer or an
// APEv2 footer would sit in a file that ends there.
Bytes TagEndingWith(const std::string& marker, std::size_t fromEnd)
{
    // The 300 letters at the end give the marker room to overwrite text and nothing else, so the
    // frame headers and sizes stay valid.
    Bytes tag = ID3v2Builder(3)
                    .frame("TIT2", test::TextBody(kLatin1, "Marker"))
                    .frame("TXXX", test::UserTextBody(kLatin1, "note", std::string(300, 'a')))
                    .build();
    const Bytes bytes = FromText(marker);
    // The one added to the end stands for the byte after the tag. With "TAG" and 128 the marker
    // starts 127 bytes before the end of the tag, which is 128 bytes before the end of a file
    // holding the tag and one more byte. The marker must be shorter than `fromEnd`, or the copy
    // runs past the vector.
    std::copy(bytes.begin(), bytes.end(), tag.end() + 1 - static_cast<std::ptrdiff_t>(fromEnd));
    return tag;
}

// The name becomes part of a file name and of the trace label. The two writable flags matter when
// a write is refused: true makes the refusal a failure, while false permits it without demanding
// it. A write that succeeds is compared in full either way.
struct FileCase {
    const char* name;
    std::function<Bytes()> build;
    bool v1Writable = true; // the trailer can be written and removed
    bool v2Writable = true; // the ID3v2 tag can be written and removed
    bool mutagenReads = true;
};

const std::vector<FileCase>& FileCases()
{
    static const std::vector<FileCase> cases = {
        {"v24_footer",
         [] {
             return Concat({V24WithFooter(), Audio(), OldTrailer()});
         }},
        {"v23_extended_header",
         [] {
             return Concat({WithExtendedHeader(3), Audio(), OldTrailer()});
         }},
        {"v24_extended_header",
         [] {
             return Concat({WithExtendedHeader(4), Audio(), OldTrailer()});
         }},
        {"v23_huge_padding",
         [] {
             // A megabyte of padding belongs to the tag, not to the audio. LayoutOf has to count
             // it in the tag, or the comparison would treat the zeros as content to be kept.
             const Bytes tag =
                 ID3v2Builder(3).frame("TIT2", test::TextBody(kLatin1, "Padded")).padding(1 << 20).build();
             return Concat({tag, Audio(), OldTrailer()});
         }},
        {"v24_no_padding",
         [] {
             // Without padding a longer title cannot be written in place, so the audio has to move
             // and must arrive unchanged.
             const Bytes tag = ID3v2Builder(4).frame("TIT2", test::TextBody(kLatin1, "Tight")).build();
             return Concat({tag, Audio(), OldTrailer()});
         }},
        {"v23_unsynchronised",
         [] {
             const Bytes tag = ID3v2Builder(3)
                                   .frame("TIT2", test::TextBody(kLatin1, "Unsync"))
                                   .frame("APIC", test::PictureBody(kLatin1, "image/jpeg", 3, "", SyncBytes()))
                                   .unsynchronised()
                                   .build();
             return Concat({tag, Audio(), OldTrailer()});
         }},
        {"v24_unsynchronised",
         [] {
             return Concat({V24Unsynchronised(), Audio(), OldTrailer()});
         }},
        {"v22_tag",
         [] {
             const Bytes tag = ID3v2Builder(2)
                                   .frame("TT2", test::TextBody(kLatin1, "Old 2.2"))
                                   .frame("TP1", test::TextBody(kLatin1, "Artist 2.2"))
                                   .padding(16)
                                   .build();
             return Concat({tag, Audio(), OldTrailer()});
         }},
        {"two_tags_in_a_row",
         [] {
             return Concat({SimpleTag(3, "First"), SimpleTag(4, "Second"), Audio(), OldTrailer()});
         }},
        {"v24_tag_appended_before_trailer",
         [] {
             // The second tag stands behind the audio, in the range between the leading tag and
             // the trailer. It has to survive each operation byte for byte, as does the Lyrics3
             // block in the next case.
             return Concat({SimpleTag(3, "Front"), Audio(), V24WithFooter(), OldTrailer()});
         }},
        {"lyrics3v2_before_trailer",
         [] {
             return Concat({SimpleTag(3, "Lyrics"), Audio(), Lyrics3v2Block(), OldTrailer()});
         }},
        {"only_a_tag", [] { return SimpleTag(3, "Alone"); }, false},
        {"only_a_trailer", [] { return OldTrailer(); }, false},
        {"empty", [] { return Bytes{}; }, false},
        {"127_bytes", [] { return test::Audio(127); }, false},
        {"129_bytes",
         [] {
             // This is the smallest file here that has a byte in front of its trailer: 1 + 128.
             // The case before it is one byte too short to hold a trailer at all.
             return Concat({test::Audio(1), OldTrailer()});
         },
         false},
        {"tag_runs_past_the_end",
         [] {
             // The header claims 5000 bytes, but the frame, 300 bytes and the trailer come to far
             // less. The end of the tag is therefore unknown and changing or removing it may be
             // refused, while the trailer can still be found from the end of the file.
             const Bytes tag = ID3v2Builder(3).frame("TIT2", test::TextBody(kLatin1, "Cut")).declaredSize(5000).build();
             return Concat({tag, test::Audio(300), OldTrailer()});
         },
         true, false, false},
        {"audio_begins_with_ID3",
         [] {
             // The letters ID3 directly behind the tag are audio as far as these tests go. A write
             // that took them for a second tag header would cut or skip bytes that have to stay.
             return Concat({SimpleTag(3, "Before"), FromText("ID3junk"), Audio(), OldTrailer()});
         }},
        {"audio_begins_with_TAG",
         [] {
             return Concat({SimpleTag(3, "Before"), FromText("TAGjunk"), Audio(), OldTrailer()});
         }},
        {"no_tags", [] { return Audio(); }},
        // TagLib reads a 2.5 header as 2.4 and writes the tag as 2.3; mutagen refuses to read it.
        {"unknown_major_version",
         [] {
             return Concat({SimpleTag(5, "Future"), Audio(), OldTrailer()});
         },
         // No tag can be written in front of it or cut out: where it ends is unknown.
         true, false, false},
        {"tag_ends_like_a_trailer",
         [] {
             return Concat({TagEndingWith("TAG", 128), Audio(), OldTrailer()});
         }},
        {"tag_ends_like_an_APEv2_footer",
         [] {
             // The length 20 is passed because the text contains zero bytes, and a plain C string
             // would end at the first of them. The marker then starts 31 bytes before the end of
             // the tag, so its 20 bytes fit.
             const std::string footer = std::string("APETAGEX\xD0\x07\0\0\x40\0\0\0\x01\0\0\0", 20);
             return Concat({TagEndingWith(footer, 32), Audio(), OldTrailer()});
         }},
    };
    return cases;
}

// The value selects the comparison in CheckPreserved: which part of the file may change and which
// has to be found again unchanged.
enum class Touches { V2, V1, Both, RemoveV2, RemoveV1 };

// An operation works on a tag already read from the file and reports failure through its result or
// by throwing Error, so a caller has to handle both.
struct Operation {
    const char* name;
    Touches touches;
    std::function<std::int32_t(ID3Tag&, const std::string&)> run;
    // What mutagen must read afterwards (empty: nothing to check).
    std::string v2Title = "", v1Title = "", comment = "", picture = "";
};

const std::vector<Operation>& Operations()
{
    // Written keeps pointers to these elements, which stay valid because the vector is static and
    // is not changed after it is built.
    static const std::vector<Operation> ops = {
        {"set_title_v2", Touches::V2,
         [](ID3Tag& t, const std::string& f) {
             t.SetFrameV2("TIT2", Value("New v2 title"));
             return t.UpdateID3v2Tag(f);
         },
         "New v2 title"},
        {"add_comment_v2", Touches::V2,
         [](ID3Tag& t, const std::string& f) {
             t.CommentsV2()->Add("A comment", "note");
             return t.UpdateID3v2Tag(f);
         },
         "", "", "A comment"},
        {"add_picture_v2", Touches::V2,
         [](ID3Tag& t, const std::string& f) {
             // The picture is read from the file's own path with .png added, so the test has to
             // write that file before it runs the operation.
             t.PicturesV2()->Add(f + ".png", "cover");
             return t.UpdateID3v2Tag(f);
         },
         "", "", "", "cover"},
        {"set_title_v1", Touches::V1,
         [](ID3Tag& t, const std::string& f) {
             t.TitleV1("New v1 title");
             return t.UpdateID3v1Tag(f);
         },
         "", "New v1 title"},
        {"set_both", Touches::Both,
         [](ID3Tag& t, const std::string& f) {
             t.TitleV1("Both v1");
             t.SetFrameV2("TIT2", Value("Both v2"));
             return t.UpdateID3v1v2Tag(f);
         },
         "Both v2", "Both v1"},
        {"remove_v2", Touches::RemoveV2, [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }},
        {"remove_v1", Touches::RemoveV1, [](ID3Tag& t, const std::string& f) { return t.RemoveID3v1Tag(f); }},
    };
    return ops;
}

// One write's file and what mutagen must find in it.
struct Written {
    // The pointer is not owned. It refers to an element of Operations(), through which the later
    // check finds the expected texts.
    std::string label, path;
    const Operation* op;
};

// The script takes many paths and prints one JSON object keyed by path. load_v1=False keeps
// mutagen from filling an absent ID3v2 tag from the trailer, so 'v2' cannot hold a v1 title. A
// missing header gives null for 'v2', while another exception is passed on under 'error' and fails
// that case alone.
constexpr const char* kMutagenCheck = R"(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.id3._id3v1 import ParseID3v1
out = {}
for path in sys.argv[1:]:
    r = {}
    try:
        tag = ID3(path, load_v1=False)
        r['v2'] = str(tag['TIT2']) if 'TIT2' in tag else None
        r['comments'] = [str(c) for c in tag.getall('COMM')]
        r['pictures'] = [p.desc for p in tag.getall('APIC')]
        r['pictureData'] = [p.data.hex() for p in tag.getall('APIC')]
    except ID3NoHeaderError:
        r['v2'] = None
    except Exception as e:
        r['error'] = repr(e)
    data = open(path, 'rb').read()
    frames = ParseID3v1(data[-128:]) if len(data) >= 128 else None
    r['v1'] = str(frames['TIT2']) if frames and 'TIT2' in frames else None
    out[path] = r
print(json.dumps(out))
)";

// Checks the file after one operation against the file before it.
void CheckPreserved(const Bytes& before, const Bytes& after, Touches touches, std::int32_t result, bool writable)
{
    const Layout old = LayoutOf(before);
    // A refusal is acceptable only where the case allows it, and even then the file has to be
    // compared, since an error code says nothing about what was already written.
    if (result != 0) {
        EXPECT_FALSE(writable) << "refused with " << result;
        // Both tags in one call: the trailer comes first and stays written
        // when the ID3v2 step fails.
        if (touches == Touches::Both && after.size() == before.size() + 128 - old.trailer) {
            // The size tells whether a trailer may have been written. A file of 1000 bytes without
            // one grows to 1128 and its first 1000 bytes must match; with one it stays at 1000 and
            // the first 872 must match. The trailer itself is left out of the comparison because
            // it may hold the new title.
            EXPECT_EQ(Slice(after, 0, before.size() - old.trailer), Slice(before, 0, before.size() - old.trailer));
        } else {
            EXPECT_EQ(after, before) << "a refused write changed the file";
        }
        return;
    }
    // Success is itself the failure here: with a tag whose end is unknown, a write to the ID3v2
    // tag cannot tell which bytes are audio.
    if (!old.tagFits && (touches != Touches::V1 && touches != Touches::RemoveV1)) {
        ADD_FAILURE() << "a tag that runs past the end of the file was written over";
        return;
    }
    // For a tag that runs past the end of the file the boundary is 0, so everything before the
    // trailer counts as audio and must stay. The trailer operations reach this point for such a
    // file.
    const std::size_t tagEnd = old.tagFits ? old.tag : 0;
    const Bytes tag = Slice(before, 0, tagEnd);
    const Bytes audio = Slice(before, tagEnd, before.size() - old.trailer);
    const Bytes trailer = Slice(before, before.size() - old.trailer, before.size());
    switch (touches) {
    // A file without a tag has an empty `tag` slice, so the expected result is then the whole old
    // file. The trailer removal below works the same way.
    case Touches::RemoveV2:
        EXPECT_EQ(after, Concat({audio, trailer}));
        return;
    case Touches::RemoveV1:
        EXPECT_EQ(after, Concat({tag, audio}));
        return;
    case Touches::V1: {
        // The check has to stop the function here. The sizes are unsigned, and subtracting 128
        // from a shorter file would wrap round to a huge offset.
        ASSERT_GE(after.size(), 128u);
        EXPECT_EQ(Slice(after, 0, after.size() - 128), Concat({tag, audio}));
        EXPECT_EQ(LayoutOf(after).trailer, 128u);
        return;
    }
    case Touches::V2:
    case Touches::Both: {
        // The size of the new tag is not known in advance, so the audio is located from the end of
        // the file. With 5000 bytes afterwards, 2000 of audio and a trailer of 128, the new tag
        // must be the first 2872. Writing both tags leaves a trailer even where there was none,
        // hence the fixed 128.
        const std::size_t newTrailer = touches == Touches::Both ? 128 : old.trailer;
        const std::size_t kept = audio.size() + newTrailer;
        ASSERT_GE(after.size(), kept);
        const std::size_t newTag = after.size() - kept;
        EXPECT_EQ(Slice(after, newTag, newTag + audio.size()), audio) << "the audio changed";
        if (touches == Touches::V2) {
            EXPECT_EQ(Slice(after, after.size() - newTrailer, after.size()), trailer) << "the trailer changed";
        }
        if (newTag > 0) {
            // A tag whose header declares too little would leave its remaining bytes to be played
            // as audio, and one that declares too much would swallow audio. Both show as a
            // difference from the size worked out above.
            EXPECT_EQ(LayoutOf(after).tag, newTag) << "the new tag's header does not cover it";
        }
        return;
    }
    }
}

TEST(Preservation, EveryWriteKeepsTheAudioAndTheOtherTag)
{
    // All cases share this folder, because mutagen reads the written files in one run after the
    // loops have ended. The paths carry both the case and the operation name to keep them apart.
    TempDir dir;
    std::vector<Written> written;
    for (const FileCase& file : FileCases()) {
        const Bytes before = file.build();
        for (const Operation& op : Operations()) {
            const std::string label = std::string(file.name) + "/" + op.name;
            SCOPED_TRACE(label);
            const std::string path = dir.file(std::string(file.name) + "." + op.name + ".mp3");
            test::WriteFile(path, before);
            // The eight-byte PNG signature is followed by 40 arbitrary bytes, so this is not a
            // picture that could be decoded. The picture operation needs the file, and the others
            // ignore it.
            test::WriteFile(path + ".png", Concat({Bytes{0x89}, FromText("PNG\r\n\x1a\n"), test::Audio(40)}));
            ID3Tag tag;
            // Each read on its own: the combined read skips the ID3v2 tag
            // of a file too short for a trailer.
            tag.GetID3v1Tag(path);
            tag.GetID3v2Tag(path);
            const bool removal = op.touches == Touches::RemoveV1 || op.touches == Touches::RemoveV2;
            const bool hasTag = LayoutOf(before).tag > 0;
            const bool hasTrailer = LayoutOf(before).trailer > 0;
            std::int32_t result = 0;
            // A thrown Error is turned into its number, so both ways of refusing go through the
            // same comparison and one refusal does not end the loop.
            try {
                result = op.run(tag, path);
            } catch (const Error& e) {
                result = e.number();
            }
            // Removing a tag the file lacks is a no-op that reports 0 or 1.
            if (removal && result == 1)
                result = 0;
            // Writing both tags needs both flags, since either step can refuse the call.
            bool writable = op.touches == Touches::V1 || op.touches == Touches::RemoveV1
                                ? file.v1Writable
                                : (op.touches == Touches::Both ? file.v1Writable && file.v2Writable : file.v2Writable);
            // A removal with nothing to remove gives no ground for a refusal. Where the trailer is
            // marked as not writable, as with 127 bytes, removing it may still be refused.
            if ((op.touches == Touches::RemoveV2 && !hasTag) ||
                (op.touches == Touches::RemoveV1 && !hasTrailer && file.v1Writable))
                writable = true;
            const Bytes after = test::ReadFile(path);
            CheckPreserved(before, after, op.touches, result, writable);
            // Removals are left out because CheckPreserved already compares the whole file after
            // them, and refused writes because they left no new value to read.
            if (result == 0 && !removal && file.mutagenReads)
                written.push_back({label, path, &op});
        }
    }

    std::vector<std::string> paths;
    for (const Written& w : written)
        paths.push_back(w.path);
    const test::CommandResult r = test::RunPython(kMutagenCheck, paths);
    // Without this stop the parser would be given the output of a failed script and throw, hiding
    // the real cause.
    ASSERT_EQ(r.status, 0);
    const json seen = json::parse(r.output);
    for (const Written& w : written) {
        SCOPED_TRACE(w.label);
        const json& s = seen.at(w.path);
        EXPECT_FALSE(s.contains("error")) << s.dump();
        if (!w.op->v2Title.empty()) {
            EXPECT_EQ(s.value("v2", json()), json(w.op->v2Title));
        }
        if (!w.op->v1Title.empty()) {
            EXPECT_EQ(s.value("v1", json()), json(w.op->v1Title));
        }
        if (!w.op->comment.empty()) {
            // The whole list is compared, so a comment that was written twice fails as well as one
            // that is missing.
            EXPECT_EQ(s.value("comments", json::array()), json::array({w.op->comment}));
        }
        // The picture of an unsynchronised tag comes back decoded.
        if (w.label.find("unsynchronised/") != std::string::npos && w.op->touches != Touches::V1) {
            // The first picture is the one the file was built with. The condition above matches
            // the end of the case name, so renaming those two cases would silently drop this
            // check. The trailer operation is exempt because it does not rewrite the ID3v2 tag.
            EXPECT_EQ(s.value("pictureData", json::array()).at(0), json("ffd8ffe00010ff00ffffe1"));
        }
        if (!w.op->picture.empty()) {
            // A search in the text of the list is used because the unsynchronised files already
            // hold a picture, so the new one is not alone there.
            EXPECT_NE(s.value("pictures", json::array()).dump().find(w.op->picture), std::string::npos);
        }
    }
}

// Frames that a change of another frame must carry over as they are: the
// id, the flags and the body, found again byte for byte in the new tag.
enum class Outcome { Kept, Refused, Discarded };

// Both versions need their own flags because the bits moved: 0x0040 marks encryption in 2.3 but
// grouping in 2.4, so one shared value would describe different frames.
struct FlaggedFrame {
    const char* name;
    std::string id;
    std::uint16_t v23Flags, v24Flags;
    Bytes body; // after the frame header: group or method byte included
    Outcome outcome = Outcome::Kept;
};

const std::vector<FlaggedFrame>& FlaggedFrames()
{
    static const std::vector<FlaggedFrame> frames = {
        // Discard when altered applies to frames the parser does not know.
        {"tag_alter_preservation", "TPE1", 0x8000, 0x4000, test::TextBody(kLatin1, "Kept when known")},
        {"file_alter_preservation", "TALB", 0x4000, 0x2000, test::TextBody(kLatin1, "Album kept")},
        {"read_only", "TPUB", 0x2000, 0x1000, test::TextBody(kLatin1, "Read only")},
        {"unknown_id", "XKST", 0, 0, FromText("opaque \x01\x02 payload")},
        {"grouped", "TCOM", 0x0020, 0x0040, Concat({Bytes{0x81}, test::TextBody(kLatin1, "Grouped")})},
        {"encrypted", "TENC", 0x0040, 0x0004, Concat({Bytes{0x80}, FromText("\x9c\x11secret\xff")})},
        {"tag_alter_unknown", "XKSU", 0x8000, 0x4000, FromText("drop me when altered"), Outcome::Discarded},
    };
    return frames;
}

// The same bytes go into the old tag and are searched for in the new one, so a changed flag or
// size fails as surely as a changed body.
Bytes RawFrame(int version, const FlaggedFrame& frame)
{
    return FrameBytes(version, frame.id, version == 3 ? frame.v23Flags : frame.v24Flags, frame.body);
}

struct TitleUpdate {
    std::int32_t result;
    Bytes after;
};

// The file of `before` read, its title changed and written; a refused
// update must leave the file as it was, a written one the audio and the
// trailer.
TitleUpdate UpdateTitle(const std::string& path, const Bytes& before, bool refused)
{
    // `before` has to end with Audio() and OldTrailer(), because the check after a successful
    // write compares everything behind the new tag with exactly these two.
    test::WriteFile(path, before);
    ID3Tag id3;
    EXPECT_EQ(id3.GetID3v2Tag(path), 2);
    id3.SetFrameV2("TIT2", Value("New"));
    // The order inside the braces matters and the language guarantees it from left to right: the
    // update runs first and the file is read afterwards. The same two calls as function arguments
    // would have no such order.
    TitleUpdate update{id3.UpdateID3v2Tag(path), test::ReadFile(path)};
    if (refused) {
        EXPECT_EQ(update.result, kInvalidArgument);
        EXPECT_EQ(update.after, before) << "a refused write changed the file";
    } else {
        EXPECT_EQ(update.result, 0);
        EXPECT_EQ(Slice(update.after, LayoutOf(update.after).tag, update.after.size()),
                  Concat({Audio(), OldTrailer()}));
    }
    return update;
}

TEST(Preservation, ChangingOneFrameKeepsFlaggedAndUnknownFrames)
{
    TempDir dir;
    // Each frame is tried in both versions, with the flags chosen by RawFrame.
    for (const int version : {3, 4}) {
        for (const FlaggedFrame& frame : FlaggedFrames()) {
            SCOPED_TRACE(std::string(frame.name) + " in 2." + std::to_string(version));
            const Bytes raw = RawFrame(version, frame);
            const Bytes tag =
                ID3v2Builder(version).frame("TIT2", test::TextBody(kLatin1, "Old")).raw(raw).padding(64).build();
            const std::string path = dir.file(std::string(frame.name) + std::to_string(version) + ".mp3");
            const TitleUpdate update =
                UpdateTitle(path, Concat({tag, Audio(), OldTrailer()}), frame.outcome == Outcome::Refused);
            if (update.result != 0)
                continue;
            // The search is limited to the new tag, so bytes that happen to match in the audio or
            // the trailer cannot count as a kept frame.
            const Bytes newTag = Slice(update.after, 0, LayoutOf(update.after).tag);
            EXPECT_TRUE(Contains(newTag, test::TextBody(kLatin1, "New")));
            if (frame.outcome == Outcome::Discarded) {
                // The id alone is searched for, so the frame must be gone whatever flags or size
                // it might have been written with.
                EXPECT_FALSE(Contains(newTag, FromText(frame.id)));
                continue;
            }
            // An unchanged frame comes back byte for byte, flags included.
            EXPECT_TRUE(Contains(newTag, RawFrame(version, frame))) << "the frame was not carried over";
        }
    }
}

// Frames of one version in a tag of the other, and 2.2 frames that 2.3 has
// no form for: changing the title keeps each as the tag holds it, or the
// update is refused and the file stays as it was.
struct VersionCase {
    const char* name;
    int version;
    std::vector<std::pair<std::string, Bytes>> frames; // after a TIT2 frame
    bool refused = false;
};

Bytes VersionTag(const VersionCase& c)
{
    ID3v2Builder builder(c.version);
    // ID3v2.2 uses ids of three letters, so the title needs another name there. UpdateTitle still
    // sets TIT2 and relies on the library to match it with the TT2 it read.
    builder.frame(c.version == 2 ? "TT2" : "TIT2", test::TextBody(kLatin1, "Old"));
    for (const auto& [id, body] : c.frames)
        builder.frame(id, body);
    return builder.padding(16).build();
}

std::vector<VersionCase> VersionCases()
{
    using test::TextBody;
    // A 2.2 picture names its format by three letters where later versions have a MIME type:
    // encoding 0, "PNG", picture type 3, the description with its closing zero, then the data. The
    // mutagen test expects image/png, 3 and desc from these.
    const Bytes picture22 = Concat({Bytes{0}, FromText("PNG"), Bytes{3}, FromText("desc"), Bytes{0}, SyncBytes()});
    // The order counts: the mutagen test below takes the third entry by its index. Texts with zero
    // bytes are given with their length, such as 8 for a zero and "Someone", because they would
    // otherwise end at the first zero.
    return {
        {"v23_tag_with_v24_frames",
         3,
         {{"TDRC", TextBody(kLatin1, "1999-01-02T10:11")},
          {"TDOR", TextBody(kLatin1, "1987-05")},
          {"TSOP", TextBody(kLatin1, "Beatles, The")},
          {"TSOA", TextBody(kLatin1, "White Album, The")},
          {"TSOT", TextBody(kLatin1, "Song, A")},
          {"TSST", TextBody(kLatin1, "Disc one")},
          {"TMOO", TextBody(kLatin1, "Calm")},
          {"TIPL", Concat({TextBody(kLatin1, "producer"), FromText(std::string("\0Someone", 8))})},
          {"TMCL", Concat({TextBody(kLatin1, "piano"), FromText(std::string("\0Player", 7))})},
          {"ASPI", Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 8, 5}},
          {"TCON", TextBody(kLatin1, "(17)Rock")}}},
        {"v24_tag_with_v23_frames",
         4,
         {{"TYER", TextBody(kLatin1, "1999")},
          {"TDAT", TextBody(kLatin1, "0102")},
          {"TIME", TextBody(kLatin1, "1011")},
          {"TORY", TextBody(kLatin1, "1987")},
          {"RVAD", Bytes{0x03, 0x10, 0, 1, 0, 1}},
          {"IPLS", Concat({TextBody(kLatin1, "producer"), FromText(std::string("\0Someone", 8))})}}},
        {"v22_tag_with_convertible_frames", 2, {{"TP1", TextBody(kLatin1, "Artist")}, {"PIC", picture22}}},
        {"v22_tag_with_encrypted_meta_frame", 2, {{"CRM", FromText(std::string("owner\0x\0data", 12))}}, true},
        {"v22_tag_with_linked_frame", 2, {{"LNK", FromText(std::string("TT2http://x\0", 12))}}, true},
        {"v22_tag_with_unknown_frame", 2, {{"XYZ", FromText("unknown to 2.3")}}, true},
    };
}

TEST(Preservation, FramesOfTheOtherVersionAreKeptOrTheUpdateRefused)
{
    TempDir dir;
    for (const VersionCase& c : VersionCases()) {
        SCOPED_TRACE(c.name);
        const TitleUpdate update = UpdateTitle(dir.file(std::string(c.name) + ".mp3"),
                                               Concat({VersionTag(c), Audio(), OldTrailer()}), c.refused);
        // 2.2 frames are renamed: what mutagen reads of them is checked below.
        if (update.result != 0 || c.version == 2)
            continue;
        // The frames are searched for in the version the tag had before, so a converted frame, for
        // example TYER turned into TDRC, counts as lost.
        const Bytes newTag = Slice(update.after, 0, LayoutOf(update.after).tag);
        for (const auto& [id, body] : c.frames)
            EXPECT_TRUE(Contains(newTag, FrameBytes(c.version, id, 0, body))) << id << " was not kept as it was";
    }
}

TEST(Preservation, V22TagUpdatedAsV23ReadsTheSameInMutagen)
{
    TempDir dir;
    const std::string path = dir.file("v22.mp3");
    // Index 2 is the case with the artist and the picture. The update must succeed before mutagen
    // is asked, or it would read the old 2.2 tag.
    ASSERT_EQ(UpdateTitle(path, Concat({VersionTag(VersionCases()[2]), Audio(), OldTrailer()}), false).result, 0);
    const test::CommandResult r = test::RunPython(R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
p = t.getall('APIC')[0]
print(t.version[1], t["TIT2"], t["TPE1"], p.mime, int(p.type), p.desc, p.data.hex())
)",
                                                  {path});
    ASSERT_EQ(r.status, 0);
    // The leading 3 is the version of the written tag, so this also shows that the update turned
    // 2.2 into 2.3. "New" comes from UpdateTitle, and the rest must have survived the conversion.
    EXPECT_EQ(r.output, "3 New Artist image/png 3 desc ffd8ffe00010ff00ffffe1\n");
}

// The tool on a real MPEG stream with an ID3v2.4 tag, an APEv2 tag that
// mutagen puts before the ID3v1 trailer, and the trailer: every command
// keeps the audio and the APEv2 tag byte for byte and mutagen reads both
// tags and the value written.
struct ToolCase {
    // `arguments` has to contain FILE, since the replacement below throws when it is not found,
    // and only the first occurrence is replaced.
    const char* name;
    std::string arguments; // FILE stands for the file
    Touches touches;
    std::string check; // Python condition on t (ID3), v1 (ID3v1 frames)
};

TEST(Preservation, ToolCommandsKeepTheAudioAndAnAPEv2Tag)
{
    TempDir dir;
    const std::string source = dir.file("source.mp3");
    test::MakeMp3(source, {1});
    // v1=0 keeps mutagen from writing a trailer of its own. The APEv2 tag is saved while the file
    // has none, so the trailer appended afterwards ends up behind it.
    const test::CommandResult tagged = test::RunPython(R"(
import sys
from mutagen.id3 import ID3, TIT2
from mutagen.apev2 import APEv2
t = ID3()
t.add(TIT2(encoding=3, text=['Old v2 title']))
t.save(sys.argv[1], v1=0, v2_version=4)
a = APEv2()
a['Title'] = 'APE title'
a.save(sys.argv[1])
)",
                                                       {source});
    ASSERT_EQ(tagged.status, 0);
    const Bytes before = Concat({test::ReadFile(source), OldTrailer()});
    ASSERT_EQ(LayoutOf(before).trailer, 128u);
    // An APEv2 footer is 32 bytes long and starts with APETAGEX. In front of a 128-byte trailer it
    // begins 160 bytes before the end. If the setup did not place it there, the commands below
    // would prove nothing about it.
    ASSERT_EQ(Slice(before, before.size() - 160, before.size() - 152), FromText("APETAGEX"));
    test::MakeImage(dir.file("cover.png"));

    const std::vector<ToolCase> cases = {
        {"set_v2", "set --v2 -t 'New title' FILE", Touches::V2, "str(t['TIT2']) == 'New title'"},
        {"set_v1", "set --v1 -t 'New title' FILE", Touches::V1, "str(v1['TIT2']) == 'New title'"},
        {"set_both", "set -t 'Both' FILE", Touches::Both, "str(t['TIT2']) == 'Both' and str(v1['TIT2']) == 'Both'"},
        {"comment", "comment add -d note FILE 'A comment'", Touches::V2, "str(t.getall('COMM')[0]) == 'A comment'"},
        {"picture", "picture add -d cover FILE " + ShellQuote(dir.file("cover.png")), Touches::V2,
         "t.getall('APIC')[0].desc == 'cover'"},
        {"remove_v2", "remove --v2 FILE", Touches::RemoveV2, "t is None"},
        {"remove_v1", "remove --v1 FILE", Touches::RemoveV1, "v1 is None"},
    };
    // Arguments come in pairs of a path and a condition, which is evaluated with `t` and `v1` in
    // scope. Besides its own condition each file must still have the APE title and more than half
    // a second of audio. A condition that raises an exception ends the script with a non-zero
    // status, which the test catches.
    std::string program = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.id3._id3v1 import ParseID3v1
from mutagen.apev2 import APEv2
from mutagen.mp3 import MP3
for path, check in zip(sys.argv[1::2], sys.argv[2::2]):
    try:
        t = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        t = None
    v1 = ParseID3v1(open(path, 'rb').read()[-128:])
    ok = eval(check) and str(APEv2(path)['Title']) == 'APE title' and MP3(path).info.length > 0.5
    print(path, 'ok' if ok else 'FAILED')
)";
    std::vector<std::string> args;
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".mp3");
        test::WriteFile(path, before);
        std::string line = c.arguments;
        line.replace(line.find("FILE"), 4, ShellQuote(path));
        const test::CommandResult r = test::RunCommand(std::string(KESTREL_TOOL_PATH) + " " + line);
        EXPECT_EQ(r.status, 0) << r.output;
        // The result is given as 0 and the file as writable, so the full comparison runs even when
        // the command failed. The APEv2 tag lies between the ID3v2 tag and the trailer and is
        // compared as part of the audio.
        CheckPreserved(before, test::ReadFile(path), c.touches, 0, true);
        args.push_back(path);
        args.push_back(c.check);
    }
    const test::CommandResult seen = test::RunPython(program, args);
    ASSERT_EQ(seen.status, 0);
    EXPECT_EQ(seen.output.find("FAILED"), std::string::npos) << seen.output;
}

// The same file under several names, or with extended attributes: a write
// that changes the tag's size keeps the file itself, so every name sees the
// new content and the attributes stay. A symbolic link stays a link; a
// read-only file is refused and left as it was.
struct Identity {
    // `prepare` returns the name to write through, which may differ from the real file, while
    // `check` receives the path of the real file. `check` is not called for a read-only case,
    // which is compared with the old content instead.
    const char* name;
    std::function<std::string(const TempDir&, const std::string&)> prepare; // returns the name written through
    std::function<void(const TempDir&, const std::string&)> check;
    bool readOnly = false;
};

// False where the file system of the test folders takes no user attributes
// (tmpfs before Linux 6.6, for one).
bool UserAttributesWork()
{
    TempDir dir;
    const std::string probe = dir.file("probe");
    test::WriteFile(probe, Bytes{0});
    // Only an answer of "not supported" leaves the case out. Another error counts as working, so
    // it shows up as a failure in the test instead of passing unnoticed.
    return ::setxattr(probe.c_str(), "user.kestrel.probe", "1", 1, 0) == 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

TEST(Preservation, WritesKeepTheFileItself)
{
    std::vector<Identity> identities = {
        {"hard_link",
         [](const TempDir& d, const std::string& f) {
             const std::string other = d.file("other-name.mp3");
             EXPECT_EQ(::link(f.c_str(), other.c_str()), 0);
             return other;
         },
         [](const TempDir& d, const std::string& f) {
             EXPECT_EQ(test::ReadFile(f), test::ReadFile(d.file("other-name.mp3")));
         }},
        {"extended_attribute",
         [](const TempDir&, const std::string& f) {
             if (::setxattr(f.c_str(), "user.kestrel.note", "keep", 4, 0) != 0)
                 ADD_FAILURE() << "no extended attributes here";
             return f;
         },
         [](const TempDir&, const std::string& f) {
             // The attribute is stored as four bytes without a closing zero. The zeroed buffer of
             // eight supplies it, so the value can be compared as a string.
             char value[8] = {};
             EXPECT_EQ(::getxattr(f.c_str(), "user.kestrel.note", value, sizeof value), 4);
             EXPECT_STREQ(value, "keep");
         }},
        {"symbolic_link",
         [](const TempDir& d, const std::string&) {
             // The target is relative and resolved from the folder of the link, so it has to match
             // the name song.mp3 that the test gives the file.
             EXPECT_EQ(::symlink("song.mp3", d.file("link.mp3").c_str()), 0);
             return d.file("link.mp3");
         },
         [](const TempDir& d, const std::string&) { EXPECT_TRUE(std::filesystem::is_symlink(d.file("link.mp3"))); }},
        {"read_only",
         [](const TempDir&, const std::string& f) {
             EXPECT_EQ(::chmod(f.c_str(), 0444), 0);
             return f;
         },
         [](const TempDir&, const std::string&) {}, true},
    };
    if (!UserAttributesWork()) {
        std::cout << "[   NOTE   ] no user attributes on this file system: that case left out\n";
        std::erase_if(identities, [](const Identity& i) { return std::string(i.name) == "extended_attribute"; });
    }
    const std::vector<std::pair<const char*, std::function<std::int32_t(ID3Tag&, const std::string&)>>> writes = {
        {"grow_v2",
         [](ID3Tag& t, const std::string& f) {
             // 3000 characters exceed the old tag with its 32 bytes of padding, so the file has to
             // grow and the audio has to move.
             t.SetFrameV2("TIT2", Value(std::string(3000, 'x')));
             return t.UpdateID3v2Tag(f);
         }},
        {"remove_v2", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }},
        {"set_v1",
         [](ID3Tag& t, const std::string& f) {
             t.TitleV1("New v1");
             return t.UpdateID3v1Tag(f);
         }},
        {"remove_v1", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v1Tag(f); }},
    };
    const Bytes before = Concat({SimpleTag(3, "Old"), Audio(), OldTrailer()});
    for (const Identity& identity : identities) {
        for (const auto& [writeName, write] : writes) {
            SCOPED_TRACE(std::string(identity.name) + "/" + writeName);
            // A new folder for each pair keeps the link names from colliding and lets the count of
            // entries at the end reveal leftovers.
            TempDir dir;
            const std::string file = dir.file("song.mp3");
            test::WriteFile(file, before);
            const std::string name = identity.prepare(dir, file);
            struct stat was {};
            // The status is taken of the real file after `prepare` and before the write, so the
            // later comparison sees just what the write did.
            ASSERT_EQ(::stat(file.c_str(), &was), 0);
            std::int32_t result = 0;
            {
                // The guard lives until the end of this block, so reading the tag and writing it
                // happen under it, while the checks below run after it has ended.
                const test::PermissionsEnforced enforced;
                ID3Tag tag;
                tag.GetID3v2Tag(name);
                try {
                    result = write(tag, name);
                } catch (const Error& e) {
                    result = e.number();
                }
            }
            if (identity.readOnly) {
                EXPECT_EQ(result, kPermissionDenied);
                EXPECT_EQ(test::ReadFile(file), before);
                continue;
            }
            EXPECT_EQ(result, 0);
            // Without this a write that reported success but did nothing would pass the identity
            // checks.
            EXPECT_NE(test::ReadFile(file), before);
            struct stat is {};
            ASSERT_EQ(::stat(file.c_str(), &is), 0);
            if (std::string(identity.name) == "hard_link") {
                // Writing a new file and renaming it over the old one would give this name another
                // inode and leave the second name with the old content.
                EXPECT_EQ(is.st_ino, was.st_ino) << "the name stands for another file now";
            }
            identity.check(dir, file);
            // The link cases hold the song and its second name, two entries; the attribute case
            // holds the song alone. The read-only case has already left the loop.
            EXPECT_EQ(test::Entries(dir.path()).size(), std::string(identity.name) == "extended_attribute" ? 1u : 2u)
                << "a temporary file stayed behind";
        }
    }
}

} // namespace
} // namespace kestrel
