#pragma once
// Logging for the floors beneath the framework's GLog facade (the utilities and
// the Lua binding runtime): the same engine log, with composite formatting.
#include <string_view>

#include "engine/log.h"
#include "util/format.h"

namespace util {

template <class... Args>
void LogInfo(std::string_view format, const Args&... args) {
    engine::Log::Info(Format(format, args...));
}

template <class... Args>
void LogError(std::string_view format, const Args&... args) {
    engine::Log::Error(Format(format, args...));
}

}  // namespace util
