#include "support/Preserved.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/FileLayout.h"

namespace kestrel::test {

using nlohmann::json;

Bytes ExpectSpliced(const Bytes& before, const Bytes& after, bool tagStays)
{
    const Layout old = LayoutOf(before);
    // A tag said to run past the end is cut to the file's size. With 1000 bytes and a tag of 300,
    // rest holds 700, and an after of 1100 bytes gives a newTag of 400.
    const Bytes rest = Slice(before, std::min(old.tag, before.size()), before.size());
    // The sizes are compared first because the unsigned subtraction would wrap for a shorter file.
    if (after.size() < rest.size() || Slice(after, after.size() - rest.size(), after.size()) != rest) {
        ADD_FAILURE() << "the audio or the trailer changed";
        return {};
    }
    const std::size_t newTag = after.size() - rest.size();
    if (old.tag > 0 && tagStays) {
        EXPECT_GT(newTag, 0u) << "the tag is gone";
    }
    if (newTag == 0)
        return {};
    EXPECT_EQ(LayoutOf(after).tag, newTag) << "the new tag's header does not cover it";
    return Slice(after, 0, newTag);
}

namespace {

const json& Frames(const json& view)
{
    static const json none = json::object();
    return view.is_null() ? none : view.at("frames");
}

const json& Unknown(const json& view)
{
    static const json none = json::array();
    return view.is_null() ? none : view.at("unknown");
}

} // namespace

void ExpectMutagenKept(const json& before, const json& after, const std::string& title)
{
    ASSERT_FALSE(after.is_object() && after.contains("error")) << after.dump();
    if (!title.empty()) {
        const json& seen = Frames(after);
        ASSERT_TRUE(seen.contains("TIT2")) << seen.dump();
        const std::string titleFrame = seen["TIT2"];
        EXPECT_NE(titleFrame.find("text=['" + title + "']"), std::string::npos) << titleFrame;
    }
    ExpectMutagenKeptBut(before, after, title.empty() ? "" : "TIT2");
}

void ExpectMutagenKeptBut(const json& before, const json& after, const std::string& except)
{
    ASSERT_FALSE(after.is_object() && after.contains("error")) << after.dump();
    json expected = Frames(before);
    json seen = Frames(after);
    expected.erase(except);
    seen.erase(except);
    for (const auto& [key, frame] : expected.items()) {
        if (!seen.contains(key)) {
            ADD_FAILURE() << key << " is gone: " << frame;
        } else {
            EXPECT_EQ(seen[key], frame) << key << " changed";
        }
    }
    for (const auto& [key, frame] : seen.items())
        EXPECT_TRUE(expected.contains(key)) << key << " is new: " << frame;
    EXPECT_EQ(Unknown(after), Unknown(before)) << "the frames mutagen keeps unparsed changed";
}

} // namespace kestrel::test
