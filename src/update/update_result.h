#pragma once
// How a step of the update, the install or the whole resource update ended:
// ok, or the one line that says why not. The step that fails words the line;
// the caller that gives up logs it once.
#include <string>
#include <utility>

struct UpdateResult {
    bool ok = true;
    std::string error;  // empty when ok

    static UpdateResult Ok() { return {}; }
    static UpdateResult Failed(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};
