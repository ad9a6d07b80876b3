#pragma once
// The desktop SDKs' record of what a session sent: one JSON object per line in
// "sdk-events.jsonl" of the writable data folder,
//   {"time":"2026-12-23T09:30:00.123Z","sdk":"analytics","call":"LogEvent","args":{...}}
// so a QA run can check which events went out. Any thread may append.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

using SdkScalar = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;
using SdkObject = std::vector<std::pair<std::string, SdkScalar>>;
using SdkIntegers = std::vector<int64_t>;
using SdkValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string, SdkObject, SdkIntegers>;
using SdkArgs = std::vector<std::pair<std::string, SdkValue>>;

class SdkEventLog final {
public:
    static constexpr const char* kFileName = "sdk-events.jsonl";

    static void Append(std::string_view sdk, std::string_view call, const SdkArgs& args = {});
    // The log file of the current writable data folder.
    static std::string Path();
};
