#pragma once
// GHelper: the framework's static helpers that scripts call. This header holds
// the digests, checksums, ZIP and file helpers and the server clock. The floors
// above add to the same script table what they know: the version accessors
// (core/ghelper_config.h), the UI hit test (core/ghelper_ui.h), the device facts
// (core/ghelper_system.h), the device key and the images (platform/ghelper_image.h).
//
// Failures write one log line and return a default: 0, "", an empty vector,
// false or std::nullopt. Where a caller must tell a failure from a valid
// result, the operation returns bool or std::optional.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/date_time.h"

class GHelper final {
public:
    GHelper() = delete;

    // ---- digests and checksums -------------------------------------------
    // FNV-1a over the UTF-16 code units of the (UTF-8) text, low 31 bits.
    static std::int32_t HashString(std::string_view str);
    // MD5 as 32 lowercase hexadecimal digits.
    static std::string Md5Sum(std::string_view input);
    static std::string Md5Sum(std::span<const std::uint8_t> bytes);
    // CRC-32 of the text as ASCII: each UTF-16 code unit outside ASCII counts as '?' (0x3F).
    static std::uint32_t CrcHash(std::string_view input);
    static std::uint32_t CrcHash(std::span<const std::uint8_t> bytes);
    // CRC-32 of a whole file, streamed. A missing or unreadable file logs one
    // line and gives 0 (the CRC of an empty file too); TryComputeFileChecksum
    // gives nullopt instead, for callers that must tell the two apart.
    static std::uint32_t ComputeFileChecksum(const std::string& path);
    static std::optional<std::uint32_t> TryComputeFileChecksum(const std::string& path);

    // ---- hexadecimal ----------------------------------------------------------
    // "0A FF " for bytes[offset .. size - 1]: size is an end index, not a count.
    // offset >= size gives ""; a range outside the bytes logs and gives "".
    static std::string ByteArrayToHexString(std::span<const std::uint8_t> bytes, std::int32_t offset,
                                            std::int32_t size);
    // Pairs of hexadecimal digits, either case. Odd length or a non-digit: one log line and nullopt.
    static std::optional<std::vector<std::uint8_t>> HexStringToByteArray(std::string_view hex);

    // ---- ZIP --------------------------------------------------------------
    // Extracts every entry below outPath (created when missing). Entries whose
    // names would leave outPath (absolute, "..", backslashes, drive letters)
    // are skipped with one error line each. Each entry must inflate to exactly
    // its declared size, and the whole archive to at most kUnZipRatio times its
    // own size (never above kUnZipMaxBytes). Nothing is written through a
    // symbolic link already in the folder. Returns false on any of these or a
    // read or write error, and then removes everything it wrote: files replace
    // their earlier versions only once every entry came out whole.
    static constexpr std::uint64_t kUnZipRatio = 64;
    static constexpr std::uint64_t kUnZipMaxBytes = std::uint64_t(2) << 30;
    static bool UnZipFile(std::span<const std::uint8_t> bytes, const std::string& outPath);
    static bool UnZipFile(std::istream& stream, const std::string& outPath);
    // A ZIP archive with one deflated entry, time stamp 1980-01-01 00:00:00,
    // so equal input gives byte-equal archives. Returns its length; 0 with an
    // empty outBytes on failure.
    static std::int32_t CompressBytes(const std::string& entryName, std::span<const std::uint8_t> bytes,
                                      std::vector<std::uint8_t>& outBytes);

    // ---- files ------------------------------------------------------------
    // Creates the folder and missing parents; true when it exists afterwards.
    static bool CreateDirectory(const std::string& path);
    // Names of the plain files directly in the folder, without "*.meta"; logs the file count.
    static std::vector<std::string> ListFile(const std::string& fullPath);

    // ---- text encryption (ghelper_crypt.cpp) ----------------------------------
    // Raised to the caller (and to scripts as a Lua error) by the operations
    // below that must fail loudly rather than return a default: a bad key
    // length, text that is not Base64, a wrong key, an empty XOR key.
    struct CryptError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // AES (key of 16, 24 or 32 UTF-8 bytes), ECB, PKCS7; Base64 of the cipher text.
    static std::string EncryptText(std::string_view data, std::string_view cryptKey);
    static std::string DecryptText(std::string_view data, std::string_view cryptKey);
    // DecryptText, nullopt instead of any error.
    static std::optional<std::string> DecryptTextSafely(std::string_view data, std::string_view cryptKey);
    // 32 characters: byte i of the key's UTF-8 while there is one, else the number i;
    // bytes of 128 and above read as '?'.
    static std::string Get32BitCryptKey(std::string_view key);
    // Get32BitCryptKey of the device identifier, built once per process by
    // GHelperDevice::Device32BitCryptKey (platform/, which knows the device); kept
    // here so Reset forgets it.
    static inline std::string deviceCryptKey_;
    // Repeating-key XOR of the UTF-8 bytes, Base64 result (see also class XOR).
    static std::string XorEncrypt(std::string_view content, std::string_view secretKey);
    static std::string XorDecrypt(std::string_view content, std::string_view secretKey);
    // URL-safe Base64 of j without padding, followed by 16 lowercase digits of
    // MD5(that text + s) (digest bytes 4 to 11).
    static std::string EncodeXY(std::string_view j, std::string_view s);
    // Standard Base64 with padding; DecodeBase64 gives nullopt for anything else (util/base64.h).
    static std::string EncodeBase64(std::span<const std::uint8_t> bytes);
    static std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

    // ---- time and the server clock -----------------------------------------------
    // Time stamps are seconds from 1970-01-01 00:00:00 read on the same clock as
    // the DateTime they come from: no time-zone shift either way.

    // Server time minus device time, in seconds, for the run. Scripts read and write it.
    static std::int32_t serverTimeOffset();
    static void SetServerTimeOffset(std::int32_t seconds);
    // Origin of iclock.
    static inline const DateTime utc_time{};

    // What the device clock shows: universal time and the local zone's offset.
    struct DeviceTime {
        std::chrono::system_clock::time_point utc;
        std::chrono::seconds utcOffset{0};
    };
    using DeviceClock = std::function<DeviceTime()>;
    // Replaces the device clock (tests); an empty function restores the system clock.
    static void SetDeviceClock(DeviceClock clock);
    static DeviceTime DeviceNow();
    // The device's local reading now.
    static DateTime LocalNow();

    // Whole seconds from 1970-01-01 00:00:00 to the reading, truncated toward
    // zero; beyond the 32-bit range: one log line and the nearest limit.
    static std::int32_t DateTimeToTimeStamp(const DateTime& dateTime);
    static DateTime TimeStampToDateTime(std::int32_t timeStamp);
    static std::int32_t ServerTime();
    static DateTime ServerDateTime();
    static void SyncTimeFromServer(std::int32_t serverTime);
    // Whole hours of the local zone's offset, truncated toward zero (+5:30 -> 5, -3:30 -> -3).
    static std::int32_t GetTimeZone();
    // Milliseconds of universal time since 1970, rounded half to even, low 32 bits.
    static std::uint32_t iclock();
    // Midnights passed from dtStart to dtEnd.
    static std::int32_t GetNaturalDaysCount(const DateTime& dtStart, const DateTime& dtEnd);
    // Whole hours from dtStart to dtEnd, truncated toward zero.
    static std::int32_t GetHoursCount(const DateTime& dtStart, const DateTime& dtEnd);
    // "{url}?r={ServerTime}", also when url already has a query.
    static std::string NoCacheUrl(const std::string& url);

    // Offset back to 0, the system clock back in place, the device key forgotten.
    static void Reset();

    // ---- text measured in UTF-16 code units --------------------------------
    // Display width: 1 per code unit whose UTF-8 form is one byte, 2 for every
    // other unit (so a character beyond the basic plane counts 4).
    static std::int32_t GetStringLength(std::string_view str);
    // The longest prefix whose width fits max(length, 2) when length < 3, else
    // length; the text unchanged when it fits. A cut never keeps half of a
    // surrogate pair (it has no UTF-8 form).
    static std::string GetStringCut(std::string_view str, std::int32_t length);
    // Every code unit of 128 or more as "\u" and four lowercase hex digits.
    static std::string EncodeNonAsciiCharacters(std::string_view value);
    // Drops every surrogate code unit (0xD800..0xDFFF) and doubles every '%'.
    static std::string FilterEmojiString(std::string_view value);
    static bool StringHasEmoji(std::string_view value);
    // codePoint in 0xD800..0xDFFF.
    static bool isEmojiCharacter(std::int32_t codePoint);
};
