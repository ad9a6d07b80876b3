// Script view of GHelper, DateTime, Crc32 and ResHelper.
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "lua/lua_class.h"
#include "util/crc32.h"
#include "util/date_time.h"
#include "util/ghelper.h"
#include "util/xor_cipher.h"
#include "util/res_helper.h"

namespace {

// Out parameters come back as extra results: local length, bytes = GHelper.CompressBytes(name, data)
std::tuple<std::int32_t, std::vector<std::uint8_t>> CompressBytes(const std::string& entryName,
                                                                  std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    // The call must finish before the result is built, because it fills the vector that is then
    // moved into the second element.
    std::int32_t length = GHelper::CompressBytes(entryName, bytes, out);
    return {length, std::move(out)};
}

using Bytes = std::span<const std::uint8_t>;

// The three Compute overloads share one script name and differ in their number of arguments; each
// cast picks the C++ overload whose address is taken. Compute is static and needs no object, while
// Initialize, HashCore, HashFinal and GetHashResult work on an instance the script has
// constructed. The two HashCore lambdas likewise spell out one argument list each, for a part of
// the buffer or the whole of it.
void BindCrc32() {
    lua::Class<Crc32>("Crc32")
        .Constructor<>()
        .Constructor<std::uint32_t, std::uint32_t>("polynomial, seed")
        .ReadOnlyStaticField("DefaultPolynomial", &Crc32::DefaultPolynomial)
        .ReadOnlyStaticField("DefaultSeed", &Crc32::DefaultSeed)
        .ReadOnlyStaticField("HashSize", &Crc32::HashSize)
        .Static("Compute", static_cast<std::uint32_t (*)(Bytes)>(&Crc32::Compute), "bytes")
        .Static("Compute", static_cast<std::uint32_t (*)(std::uint32_t, Bytes)>(&Crc32::Compute), "seed, bytes")
        .Static("Compute", static_cast<std::uint32_t (*)(std::uint32_t, std::uint32_t, Bytes)>(&Crc32::Compute),
                "polynomial, seed, bytes")
        .Method("Initialize", &Crc32::Initialize)
        .Method(
            "HashCore",
            [](Crc32& c, Bytes buffer, std::size_t start, std::size_t size) { c.HashCore(buffer, start, size); },
            "buffer, start, size")
        .Method(
            "HashCore", [](Crc32& c, Bytes buffer) { c.HashCore(buffer); }, "buffer")
        // The four bytes, most significant first, as a string.
        .Method("HashFinal",
                [](Crc32& c) {
                    // One named result supplies both begin and end; iterators taken from two
                    // separate calls would not have to belong to the same object.
                    auto b = c.HashFinal();
                    return std::vector<std::uint8_t>(b.begin(), b.end());
                })
        .Method("GetHashResult", &Crc32::GetHashResult);
}

// The text and byte overloads of CrcHash both take a single argument, which a script passes as a
// string either way, so they get separate names instead of sharing one as Crc32.Compute does.
// UnZipFile and CompressBytes need lambdas because their C++ forms use a stream and an out
// parameter.
void BindResHelper() {
    lua::Class<ResHelper>("ResHelper")
        .Static("HashString", &ResHelper::HashString, "str")
        .Static("Md5Sum", static_cast<std::string (*)(std::string_view)>(&ResHelper::Md5Sum), "input")
        .Static("CrcHash", static_cast<std::uint32_t (*)(std::string_view)>(&ResHelper::CrcHash), "input")
        .Static("CrcHashBytes", static_cast<std::uint32_t (*)(Bytes)>(&ResHelper::CrcHash), "bytes")
        .Static("ComputeFileChecksum", &ResHelper::ComputeFileChecksum, "path")
        .Static(
            "UnZipFile",
            [](std::string bytes, const std::string& outPath) {
                // ResHelper unpacks from a stream, so the string is moved into one that lives
                // until the call returns. A std::string carries its length, so zero bytes inside
                // the archive do not cut it short.
                std::istringstream stream(std::move(bytes));
                return ResHelper::UnZipFile(stream, outPath);
            },
            "bytes, outPath")
        .Static(
            "CompressBytes",
            [](const std::string& entryName, Bytes bytes) {
                // Same result shape as the CompressBytes function above, length first and then the
                // bytes, but this one goes through ResHelper.
                std::vector<std::uint8_t> out;
                std::int32_t length = ResHelper::CompressBytes(entryName, bytes, out);
                return std::make_tuple(length, std::move(out));
            },
            "entryName, bytes");
}

}  // namespace

// Registers the module's classes with Lua: DateTime, GHelper and XOR here, Crc32 and ResHelper
// through the two helpers called at the end. The DateTime factories differ in their number of
// arguments, taking three, six or seven integers, beside the constructor without arguments. Each
// factory returns a shared_ptr, so the object lives as long as something still holds it.
SALVO_LUA_MODULE(util) {
    lua::Class<DateTime>("DateTime")
        .Constructor<>()
        .Factory(
            [](std::int32_t year, std::int32_t month, std::int32_t day) {
                // Only the date is given; the time of day is left to what DateTime itself sets.
                return std::make_shared<DateTime>(DateTime{year, month, day});
            },
            "year, month, day")
        .Factory(
            [](std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
               std::int32_t second) {
                // Milliseconds are left to DateTime here; the seven-argument form sets them too.
                return std::make_shared<DateTime>(DateTime{year, month, day, hour, minute, second});
            },
            "year, month, day, hour, minute, second")
        .Factory(
            [](std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
               std::int32_t second, std::int32_t millisecond) {
                // The values are matched by position and all have the same integer type, so
                // swapping two of them would still compile and give a wrong date.
                return std::make_shared<DateTime>(DateTime{year, month, day, hour, minute, second, millisecond});
            },
            "year, month, day, hour, minute, second, millisecond")
        .Static("FromUnixMilliseconds", &DateTime::FromUnixMilliseconds, "milliseconds")
        .Field("year", &DateTime::year)
        .Field("month", &DateTime::month)
        .Field("day", &DateTime::day)
        .Field("hour", &DateTime::hour)
        .Field("minute", &DateTime::minute)
        .Field("second", &DateTime::second)
        .Field("millisecond", &DateTime::millisecond)
        .Method("ToUnixMilliseconds", &DateTime::ToUnixMilliseconds)
        .Method("DaysSinceEpoch0001", &DateTime::DaysSinceEpoch0001)
        .Method("ToString", &DateTime::ToString);

    using Bytes = std::span<const std::uint8_t>;
    // Functions that take text directly are bound by address, while those that accept nil go
    // through lambdas with an optional string. serverTimeOffset is bound as a getter and setter
    // pair, so an assignment from a script goes through SetServerTimeOffset; utc_time is bound
    // straight to the variable. Where a C++ function is overloaded, a cast names the form that
    // scripts get.
    lua::Class<GHelper>("GHelper")
        .Static("HashString", &GHelper::HashString, "str")
        // Lua strings are byte strings: one form each where C++ has text and byte overloads.
        .Static("Md5Sum", static_cast<std::string (*)(std::string_view)>(&GHelper::Md5Sum), "input")
        .Static("CrcHash", static_cast<std::uint32_t (*)(std::string_view)>(&GHelper::CrcHash), "input")
        .Static("CrcHashBytes", static_cast<std::uint32_t (*)(Bytes)>(&GHelper::CrcHash), "bytes")
        .Static("ComputeFileChecksum", &GHelper::ComputeFileChecksum, "path")
        .Static("TryComputeFileChecksum", &GHelper::TryComputeFileChecksum, "path")
        .Static("ByteArrayToHexString", &GHelper::ByteArrayToHexString, "bytes, offset, size")
        .Static("HexStringToByteArray", &GHelper::HexStringToByteArray, "hex")
        .Static("UnZipFile", static_cast<bool (*)(Bytes, const std::string&)>(&GHelper::UnZipFile), "bytes, outPath")
        .Static("CompressBytes", &CompressBytes, "entryName, bytes")
        .Static("CreateDirectory", &GHelper::CreateDirectory, "path")
        .Static("ListFile", &GHelper::ListFile, "fullPath")
        .StaticProperty("serverTimeOffset", &GHelper::serverTimeOffset, &GHelper::SetServerTimeOffset)
        .StaticField("utc_time", &GHelper::utc_time)
        .Static("LocalNow", &GHelper::LocalNow)
        .Static("DateTimeToTimeStamp", &GHelper::DateTimeToTimeStamp, "dateTime")
        .Static("TimeStampToDateTime", &GHelper::TimeStampToDateTime, "timeStamp")
        .Static("ServerTime", &GHelper::ServerTime)
        .Static("ServerDateTime", &GHelper::ServerDateTime)
        .Static("SyncTimeFromServer", &GHelper::SyncTimeFromServer, "serverTime")
        .Static("GetTimeZone", &GHelper::GetTimeZone)
        .Static("iclock", &GHelper::iclock)
        .Static("GetNaturalDaysCount", &GHelper::GetNaturalDaysCount, "dtStart, dtEnd")
        .Static("GetHoursCount", &GHelper::GetHoursCount, "dtStart, dtEnd")
        .Static("NoCacheUrl", &GHelper::NoCacheUrl, "url")
        // nil reads as the empty text.
        .Static(
            "GetStringLength",
            [](const std::optional<std::string>& s) { return GHelper::GetStringLength(s.value_or("")); }, "str")
        .Static(
            "GetStringCut",
            [](const std::optional<std::string>& s, std::int32_t length) -> std::optional<std::string> {
                // Unlike the neighbouring text functions, nil comes back as nil here, so a script
                // can still tell a missing text from an empty one.
                if (!s) return std::nullopt;
                return GHelper::GetStringCut(*s, length);
            },
            "str, length")
        .Static(
            "EncodeNonAsciiCharacters",
            [](const std::optional<std::string>& s) { return GHelper::EncodeNonAsciiCharacters(s.value_or("")); },
            "str")
        .Static(
            "FilterEmojiString",
            [](const std::optional<std::string>& s) { return GHelper::FilterEmojiString(s.value_or("")); }, "str")
        .Static(
            "StringHasEmoji",
            [](const std::optional<std::string>& s) { return GHelper::StringHasEmoji(s.value_or("")); }, "str")
        .Static("isEmojiCharacter", &GHelper::isEmojiCharacter, "codePoint")
        .Static("EncryptText", &GHelper::EncryptText, "data, cryptKey")
        .Static("DecryptText", &GHelper::DecryptText, "data, cryptKey")
        .Static("DecryptTextSafely", &GHelper::DecryptTextSafely, "data, cryptKey")
        .Static("Get32BitCryptKey", &GHelper::Get32BitCryptKey, "key")
        .Static("XorEncrypt", &GHelper::XorEncrypt, "content, secretKey")
        .Static("XorDecrypt", &GHelper::XorDecrypt, "content, secretKey")
        .Static("EncodeXY", &GHelper::EncodeXY, "j, s",
                "j: the text to encode, URL-safe; s: the key of its 16-digit signature");

    // No constructor is registered, since XOR deletes its own; scripts call the two functions on
    // the class itself.
    lua::Class<XOR>("XOR")
        .Static("encrypt", &XOR::encrypt, "content, secretKey")
        .Static("decrypt", &XOR::decrypt, "content, secretKey");
    // Both helpers are local to this file and run only from here, so a further helper of this kind
    // must be called here as well, or its class stays unknown to scripts.
    BindCrc32();
    BindResHelper();
}
