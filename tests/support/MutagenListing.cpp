/*
 * Runs Python programs that use mutagen, so that tests can hold Kestrel's reading and writing
 * against it. The listing program prints one JSON object keyed by path, which is parsed here. The
 * listing of a single file is a run over one path, and the frame check takes one entry of its
 * "frames" array.
 */
#include "support/MutagenListing.h"

#include <gtest/gtest.h>

#include "support/ID3v2Builders.h"

namespace kestrel::test {

namespace {

// int() makes plain numbers of mutagen's enum values, such as a picture type, and hex() makes text
// of bytes, which JSON cannot hold. load_v1=False keeps an ID3v1 trailer from being listed as if
// it were an ID3v2 tag.
const char* const kListing = R"(
import sys, json, mutagen.id3 as m
# A time stamp as mutagen writes it: with a T between date and time.
def stored(s):
    return str(s).replace(' ', 'T') if isinstance(s, m.ID3TimeStamp) else str(s)
def frame(f):
    d = {'id': f.FrameID}
    for name in ('encoding', 'desc', 'lang', 'url', 'owner', 'email', 'rating', 'count', 'mime', 'type'):
        if hasattr(f, name):
            v = getattr(f, name)
            d[name] = int(v) if isinstance(v, int) else v
    if hasattr(f, 'people'):
        d['texts'] = [s for pair in f.people for s in pair]
    elif hasattr(f, 'text'):
        d['texts'] = [stored(s) for s in f.text] if isinstance(f.text, list) else [f.text]
    if hasattr(f, 'data'):
        d['data'] = f.data.hex()
    return d
def listing(path):
    try:
        t = m.ID3(path, translate=False, load_v1=False)
    except m.ID3NoHeaderError:
        return {'version': 0, 'frames': [], 'unknown': []}
    except Exception:
        return None
    unknown = [bytes(u[:4]).rstrip(b'\0 ').decode('latin-1') for u in t.unknown_frames]
    return {'version': t.version[1], 'frames': [frame(f) for f in t.values()], 'unknown': unknown}
print(json.dumps({p: listing(p) for p in sys.argv[1:]}))
)";

// T follows from the fallback: 0 reads an int and 0.0 a double, while a text needs the explicit
// std::string, since "" alone would make T a const char*.
template <class T> T Or(const nlohmann::json& f, const char* name, T otherwise)
{
    return f.contains(name) ? f[name].get<T>() : otherwise;
}

} // namespace

nlohmann::json MutagenListings(const std::vector<std::string>& paths)
{
    const CommandResult r = RunPython(kListing, paths);
    EXPECT_EQ(r.status, 0);
    // A failed status does not stop the function, so output that is not JSON makes parse throw.
    return nlohmann::json::parse(r.output);
}

std::string MutagenTaggedFile(const TempDir& dir, const char* program, const std::vector<std::string>& args)
{
    const std::string path = dir.file("song.mp3");
    WriteFile(path, AudioFrames(3));
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(RunPython(program, all).status, 0);
    return path;
}

nlohmann::json MutagenListing(const std::string& path)
{
    return MutagenListings({path})[path];
}

void ExpectFrameAsMutagenReadsIt(const FrameV2& frame, const nlohmann::json& f)
{
    const std::string id = f["id"];
    SCOPED_TRACE(id + " " + f.dump().substr(0, 200));
    EXPECT_EQ(frame.ID(), id);
    if (!frame.Parsed())
        return; // a kind that the listing keeps as raw bytes
    // A field that mutagen did not list is compared with zero or an empty value, so a frame must
    // also report nothing for the fields its kind lacks.
    EXPECT_EQ(frame.Encoding(), Or(f, "encoding", 0));
    EXPECT_EQ(frame.Description(), Or<std::string>(f, "desc", ""));
    EXPECT_EQ(frame.Language(), Or<std::string>(f, "lang", ""));
    EXPECT_EQ(frame.Texts(), Or(f, "texts", std::vector<std::string>()));
    EXPECT_EQ(frame.URL(), Or<std::string>(f, "url", ""));
    EXPECT_EQ(frame.Owner(), Or<std::string>(f, "owner", ""));
    EXPECT_EQ(frame.Email(), Or<std::string>(f, "email", ""));
    EXPECT_EQ(frame.Rating(), Or(f, "rating", 0));
    EXPECT_EQ(frame.Counter(), Or(f, "count", 0.0));
    EXPECT_EQ(frame.MIMEType(), Or<std::string>(f, "mime", ""));
    EXPECT_EQ(frame.PictureType(), Or(f, "type", 0));
    EXPECT_EQ(Hex(frame.Data()), Or<std::string>(f, "data", ""));
    EXPECT_EQ(frame.DataSize(), static_cast<std::int32_t>(frame.Data().size()));
}

} // namespace kestrel::test
