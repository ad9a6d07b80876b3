/*
 * Turns fault rules from text into values and hands them out by request path. Fault::Parse reads
 * comma-separated items, and Fault::Describe writes the set ones back in that syntax. FaultRules
 * keeps pattern and fault pairs in the order added, and Take returns the first match. The list is
 * locked even for a lookup, because Take may count a rule down or erase it.
 */
#include "serve/fault_rules.h"

#include <fnmatch.h>

#include <charconv>
#include <sstream>

namespace serve {
namespace {

// The whole text must be one non-negative number: "", "12x", "-1" and values beyond 64 bits fail.
// out may have changed even then.
bool ParseInt(const std::string& text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

std::optional<Fault> Fault::Parse(const std::string& text, std::string& error) {
    Fault fault;
    std::stringstream items(text);
    std::string item;
    bool any = false;
    while (std::getline(items, item, ',')) {
        if (item.empty()) continue;
        any = true;
        // Without "=" eq is npos, so the key is the whole item.
        size_t eq = item.find('=');
        std::string key = item.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        int64_t n = 0;
        // Other keys, unknown ones included, are checked for a number first: "foo" is reported as
        // needing one, "foo=1" as unknown.
        bool needsNumber = key != "ignore-range" && key != "wrong-bytes" && key != "endless" && key != "redirect-http";
        if (needsNumber && !ParseInt(value, n)) {
            error = "fault \"" + item + "\" needs a number";
            return std::nullopt;
        }
        // A value out of range fails its own test and ends in the last branch, so "status=99" and
        // "times=0" are reported as unknown. A repeated key overwrites the earlier value.
        if (key == "delay") fault.delay = std::chrono::milliseconds(n);
        else if (key == "status" && n >= 100 && n <= 599) fault.status = static_cast<int>(n);
        else if (key == "ignore-range" && value.empty()) fault.ignoreRange = true;
        else if (key == "wrong-bytes" && value.empty()) fault.wrongBytes = true;
        else if (key == "drop") fault.dropAfter = n;
        else if (key == "stall") fault.stallAfter = n;
        else if (key == "stall-for") fault.stallFor = std::chrono::milliseconds(n);
        else if (key == "times" && n > 0) fault.times = static_cast<int>(n);
        else if (key == "endless" && value.empty())
            fault.endless = true;
        else if (key == "trickle" && n > 0)
            fault.trickle = std::chrono::milliseconds(n);
        else if (key == "redirect-http" && value.empty())
            fault.redirectHttp = true;
        else {
            error = "unknown fault \"" + item + "\"";
            return std::nullopt;
        }
    }
    // Empty items are skipped above, so "," also ends here.
    if (!any) {
        error = "empty fault";
        return std::nullopt;
    }
    return fault;
}

std::string Fault::Describe() const {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ",") + s; };
    if (delay.count() > 0) add("delay=" + std::to_string(delay.count()));
    if (status != 0) add("status=" + std::to_string(status));
    if (ignoreRange) add("ignore-range");
    if (wrongBytes) add("wrong-bytes");
    // 0 is a real offset for drop and stall, so only a negative value counts as unset.
    if (dropAfter >= 0) add("drop=" + std::to_string(dropAfter));
    if (stallAfter >= 0) add("stall=" + std::to_string(stallAfter) + ",stall-for=" + std::to_string(stallFor.count()));
    if (endless) add("endless");
    if (trickle.count() > 0) add("trickle=" + std::to_string(trickle.count()));
    if (redirectHttp) add("redirect-http");
    if (times > 0) add("times=" + std::to_string(times));
    return out;
}

bool FaultRules::Add(const std::string& rule, std::string& error) {
    size_t colon = rule.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "fault rule \"" + rule + "\" is not PATTERN:RULES";
        return false;
    }
    auto fault = Fault::Parse(rule.substr(colon + 1), error);
    if (!fault) return false;
    Add(rule.substr(0, colon), *fault);
    return true;
}

void FaultRules::Add(std::string pattern, Fault fault) {
    std::lock_guard lock(mutex_);
    rules_.emplace_back(std::move(pattern), fault);
}

void FaultRules::Clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::optional<Fault> FaultRules::Take(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (fnmatch(it->first.c_str(), path.c_str(), 0) != 0) continue;
        // Copied first, because the erase below would destroy the original.
        Fault fault = it->second;
        // With times=2 the first take leaves 1 and the second erases the rule, so a third request
        // can reach later rules. A count of 0 is never lowered, and the rule stays until Clear.
        if (it->second.times > 0 && --it->second.times == 0) rules_.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::vector<std::string> FaultRules::Describe() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // A limited rule shows the uses it has left, not the number it was added with.
    for (const auto& [pattern, fault] : rules_) out.push_back(pattern + ":" + fault.Describe());
    return out;
}

}  // namespace serve
