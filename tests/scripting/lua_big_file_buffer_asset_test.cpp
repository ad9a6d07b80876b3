// A container of many files: read from its data-asset form, signs checked
// against the bytes, the three accessors from scripts.
#include "scripting/lua_big_file_buffer_asset.h"

#include <gtest/gtest.h>

#include "engine/data_asset.h"
#include "loading/buffer_asset.h"
#include "lua/lua_env.h"
#include "support/test_env.h"
#include "util/base64.h"

namespace {

// Gives null both when the registry reads nothing and when it returns some other class, so callers
// assert on the result before using it.
std::shared_ptr<LuaBigFileBufferAsset> Read(const std::string& fields) {
    return std::dynamic_pointer_cast<LuaBigFileBufferAsset>(engine::DataAssetRegistry::Read(
        R"({"class": "LuaBigFileBufferAsset", "fields": )" + fields + "}", "big", "big.asset"));
}

TEST(LuaBigFileBufferAsset, SignsInsideTheBytesAreKept) {
    testing_support::LogCapture log;
    // The bytes are six long. b ends at 3 + 3 = 6, exactly the end, and is kept; 4 + 3 = 7 is past
    // it. The offset 4294967296 is 2^32, which would become 0 and look valid if it were cut to 32
    // bits before the check.
    auto big = Read(R"({"_holder": "lua", "text": "abcdef", "_fileSigns": [
        {"FileName": "a", "Offset": 0, "Length": 3},
        {"FileName": "b", "Offset": 3, "Length": 3},
        {"FileName": "past-the-end", "Offset": 4, "Length": 3},
        {"FileName": "negative", "Offset": 0, "Length": -1},
        {"FileName": "huge-offset", "Offset": 4294967296, "Length": 1}]})");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Holder(), "lua");
    EXPECT_EQ(std::string(big->BigBytes().begin(), big->BigBytes().end()), "abcdef");
    ASSERT_EQ(big->FileSigns().size(), 2u);
    EXPECT_EQ(big->FileSigns()[1].FileName, "b");
    EXPECT_EQ(big->FileSigns()[1].Offset, 3u);
    // One line for each dropped sign; the asset itself is still read.
    EXPECT_EQ(log.Count("lies outside the bytes"), 3);

    auto b64 = Read(R"({"_holder": "x", "_bytes": "AAEC", "_fileSigns": []})");
    ASSERT_NE(b64, nullptr);
    EXPECT_EQ(b64->BigBytes(), (std::vector<uint8_t>{0, 1, 2}));
    // Undecodable bytes leave an asset with an empty buffer, not a null asset.
    auto bad = Read(R"({"_bytes": "not base64!"})");
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->BigBytes().empty());
    EXPECT_TRUE(log.Contains("_bytes is not base64"));

    lua::LuaEnv env;
    env.SetGlobal("big", big);
    // The list counts from 1 in Lua, so [2] is b. Offset and Length are joined without a space and
    // must be integers: a float would print as 3.0.
    auto r = env.DoString<std::string>("return big.Holder .. ' ' .. big.BigBytes .. ' ' .. big.FileSigns[2].FileName "
                                       ".. big.FileSigns[2].Offset .. big.FileSigns[2].Length");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "lua abcdef b33");
}

// Both data assets that carry bytes as Base64 decode them as GHelper does:
// what it refuses, they refuse with their line (BufferAsset: a null buffer).
TEST(LuaBigFileBufferAsset, Base64AsTheOtherDecoders) {
    for (const char* text : {"QUJD", "QUI=", "", "QUJDQ===", "====", "QU=D", "QUJ", "QUJ-"}) {
        // A fresh capture each round, so a line logged for one text cannot count for the next.
        testing_support::LogCapture log;
        // The shared decoder supplies the expected result, so this test holds no second opinion on
        // which texts are valid.
        const auto expected = util::DecodeBase64(text);
        auto big = Read(std::string(R"({"_bytes": ")") + text + "\"}");
        ASSERT_NE(big, nullptr);
        // A refused text and an empty one both give no bytes here, so only the log line tells them
        // apart.
        EXPECT_EQ(big->BigBytes(), expected.value_or(std::vector<uint8_t>{})) << text;
        EXPECT_EQ(log.Contains("_bytes is not base64"), !expected) << text;

        auto buffer = std::dynamic_pointer_cast<BufferAsset>(engine::DataAssetRegistry::Read(
            std::string(R"({"class": "BufferAsset", "fields": {"_buffer": ")") + text + "\"}}", "buf", "buf.asset"));
        ASSERT_NE(buffer, nullptr);
        // Here the optional itself is compared, so a refused text (no buffer) differs from an
        // empty buffer.
        EXPECT_EQ(buffer->bytes(), expected) << text;
        EXPECT_EQ(log.Contains("_buffer is not base64"), !expected) << text;
    }
}

}  // namespace
