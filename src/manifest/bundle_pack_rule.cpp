/*
 * Works out a bundle's base name from an asset path and an ordered list of directory rules. Choose
 * picks the rule, CalculateBundleNameByPath takes the part of the path that rule asks for, and the
 * result is then normalised. The build and the game must run the same steps on the same rules, or
 * their names will differ.
 */
#include "manifest/bundle_pack_rule.h"

#include <algorithm>

#include "core/defines.h"

namespace {


// Returns a view into the argument's characters, so the text behind it has to outlive the result.
std::string_view Trim(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string_view BundlePackRuleDefineName(BundlePackRuleDefine rule) {
    switch (rule) {
        case BundlePackRuleDefine::PackOneByOne: return "PackOneByOne";
        case BundlePackRuleDefine::PackToRootFolder: return "PackToRootFolder";
        case BundlePackRuleDefine::PackToParentFolder: return "PackToParentFolder";
        case BundlePackRuleDefine::DoNotPack: return "DoNotPack";
    }
    return "";
}

BundlePackRule::BundlePackRule(std::string dir, BundlePackRuleDefine r)
    : directory(std::move(dir)), rule(r), _rule(BundlePackRuleDefineName(r)) {
    // The closing slash limits matches to whole folder names: "art/ui/" does not match
    // "art/ui2/a.png".
    if (directory.empty() || directory.back() != '/') directory += '/';
}

const BundlePackRule& BundlePackRule::Default() {
    static const BundlePackRule rule("/", BundlePackRuleDefine::PackToParentFolder);
    return rule;
}

const BundlePackRule& BundlePackRule::Choose(std::string_view path, const std::vector<BundlePackRule>& rules) {
    // List order decides, not prefix length, so a rule for a subfolder has to stand before the
    // rule for its parent.
    for (const BundlePackRule& r : rules)
        if (path.starts_with(r.directory)) return r;
    return Default();
}

std::optional<std::string> BundlePackRule::CalculateBundleNameByPath(std::string_view path,
                                                                     const std::vector<BundlePackRule>& rules) {
    const BundlePackRule& chosen = Choose(path, rules);
    std::string name;
    switch (chosen.rule) {
        case BundlePackRuleDefine::PackOneByOne:
            name = path;
            break;
        case BundlePackRuleDefine::PackToRootFolder:
            name = Trim(chosen.directory, '/');
            break;
        case BundlePackRuleDefine::PackToParentFolder: {
            // For "Art/UI/a.png" the name becomes "Art/UI", and after the steps below "art", the
            // separator, "ui".
            size_t slash = path.rfind('/');
            if (slash != std::string_view::npos) name = path.substr(0, slash);
            break;
        }
        case BundlePackRuleDefine::DoNotPack:
        default:
            return std::nullopt;
    }
    std::replace(name.begin(), name.end(), '/', Defines::ABNameSeparatorChar);
    // Names are ASCII asset paths; bytes of other UTF-8 characters pass unchanged.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return name;
}
