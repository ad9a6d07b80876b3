#include "util/script_site.h"

namespace util {

std::string ScriptCallSite() {
    const detail::ScriptCaller& caller = detail::currentScriptCaller;
    return caller.where ? caller.where(caller.state) : std::string();
}

}  // namespace util
