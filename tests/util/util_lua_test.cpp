// GHelper and DateTime as scripts see them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lua_test.h"
#include "util/crc32.h"
#include "util/ghelper.h"

namespace {

using testing_support::TempDir;

class UtilLua : public testing_support::LuaTest {
protected:
    void TearDown() override { GHelper::Reset(); }
};

TEST_F(UtilLua, DigestsMatchTheCppResults) {
    EXPECT_EQ(GHelper::HashString("abc"), Eval<std::int32_t>("GHelper.HashString('abc')"));
    EXPECT_EQ(GHelper::Md5Sum(std::string_view("a+b+c")), Eval<std::string>("GHelper.Md5Sum('a+b+c')"));
    EXPECT_EQ(GHelper::CrcHash(std::string_view("hello")), Eval<std::uint32_t>("GHelper.CrcHash('hello')"));
    EXPECT_EQ("01 FF ", Eval<std::string>("GHelper.ByteArrayToHexString('\\1\\255', 0, 2)"));
    EXPECT_EQ(std::string("\x01\xff", 2), Eval<std::string>("GHelper.HexStringToByteArray('01ff')"));
    EXPECT_TRUE(Eval<bool>("GHelper.HexStringToByteArray('0') == nil"));
}

TEST_F(UtilLua, CompressBytesReturnsLengthAndBytesThenUnzips) {
    TempDir dir;
    env.SetGlobal("out", dir.str());
    auto r = env.DoString<bool>(R"(
        local length, bytes = GHelper.CompressBytes('inner.txt', 'payload')
        assert(length == #bytes and length > 0)
        return GHelper.UnZipFile(bytes, out)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    EXPECT_EQ("payload", testing_support::ReadFile(dir / "inner.txt"));
    EXPECT_EQ(1, Eval<int>("#GHelper.ListFile(out)"));
}

TEST_F(UtilLua, ClockAndDateTimes) {
    auto r = env.DoString("GHelper.serverTimeOffset = 30");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(30, GHelper::serverTimeOffset());
    EXPECT_EQ(86400, Eval<int>("GHelper.DateTimeToTimeStamp(DateTime.New(1970, 1, 2))"));
    EXPECT_EQ(1971, Eval<int>("GHelper.TimeStampToDateTime(365 * 86400).year"));
    EXPECT_EQ("1970-01-01 00:00:05.000", Eval<std::string>("DateTime(1970, 1, 1, 0, 0, 5):ToString()"));
    EXPECT_EQ(1, Eval<int>("GHelper.GetNaturalDaysCount(DateTime(2024, 1, 1, 23, 0, 0), DateTime(2024, 1, 2, 1, 0, 0))"));
    // The epoch constant is handed out as a copy: scripts cannot move it.
    EXPECT_EQ(1970, Eval<int>("(function() local t = GHelper.utc_time; t.year = 2000; return GHelper.utc_time.year end)()"));
    EXPECT_NE(std::string::npos, GHelper::NoCacheUrl("u").find("u?r="));
}

}  // namespace

namespace {

TEST_F(UtilLua, Crc32AndResHelperGiveTheCppResults) {
    const std::string data = "The quick brown fox";
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    env.SetGlobal("data", data);
    EXPECT_EQ(Crc32::Compute(bytes), Eval<std::uint32_t>("Crc32.Compute(data)"));
    EXPECT_EQ(Crc32::Compute(7u, bytes), Eval<std::uint32_t>("Crc32.Compute(7, data)"));
    EXPECT_EQ(Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, bytes), Eval<std::uint32_t>("Crc32.Compute(0x82F63B78, 0xFFFFFFFF, data)"));
    // Fed in two pieces, the running hash ends where the one-shot digest does.
    auto r = env.DoString<bool>(R"(
        local c = Crc32.New()
        c:HashCore(data, 0, 4)
        c:HashCore(data, 4, #data - 4)
        local b = c:HashFinal()
        local v = ((b:byte(1) << 24) | (b:byte(2) << 16) | (b:byte(3) << 8) | b:byte(4))
        return #b == 4 and v == Crc32.Compute(data) and c:GetHashResult() == v and Crc32.HashSize == 32
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    EXPECT_EQ(GHelper::HashString("abc"), Eval<std::int32_t>("ResHelper.HashString('abc')"));
    EXPECT_EQ(GHelper::Md5Sum(std::string_view("abc")), Eval<std::string>("ResHelper.Md5Sum('abc')"));
    EXPECT_EQ(GHelper::CrcHash(std::string_view("h\xc3\xa9")), Eval<std::uint32_t>("ResHelper.CrcHash('h\\xc3\\xa9')"));

    TempDir dir;
    env.SetGlobal("out", dir.str());
    auto unzip = env.DoString<bool>(R"(
        local length, zip = ResHelper.CompressBytes('a/b.txt', 'inside')
        return length == #zip and ResHelper.UnZipFile(zip, out)
    )");
    ASSERT_TRUE(unzip.ok) << unzip.error;
    EXPECT_TRUE(unzip.value);
    EXPECT_EQ("inside", testing_support::ReadFile(dir.path() / "a/b.txt"));
}

}  // namespace
