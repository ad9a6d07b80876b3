#pragma once
// Calls into game code from the frame loop: an exception ends that call only,
// as one error line, and the loop goes on.
#include <exception>
#include <string>

#include "engine/component.h"
#include "engine/log.h"

namespace engine::detail {

void ReportCallbackException(const Component& c, const char* what, const char* message);

template <class F>
inline void SafeCall(const Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportCallbackException(c, what, e.what());
    } catch (...) {
        ReportCallbackException(c, what, "unknown exception");
    }
}

}  // namespace engine::detail
