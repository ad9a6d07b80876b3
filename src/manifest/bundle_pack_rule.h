#pragma once
// Rules that map asset paths to bundle names. The build names its packs with the
// same function, so the running game can find the pack of an asset the manifest
// does not index.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class BundlePackRuleDefine : int32_t {
    PackOneByOne = 0,
    PackToRootFolder = 1,
    PackToParentFolder = 2,
    DoNotPack = 3,
};

// The enumerator's name ("PackOneByOne", ...); "" for a value outside the enumeration.
std::string_view BundlePackRuleDefineName(BundlePackRuleDefine rule);

class BundlePackRule {
public:
    std::string directory;  // path prefix; ends with "/" when built from a directory
    BundlePackRuleDefine rule = BundlePackRuleDefine::PackOneByOne;
    std::string _rule;      // the rule's name as text; informative only

    BundlePackRule() = default;
    BundlePackRule(std::string directory, BundlePackRuleDefine rule);

    // Used when no rule of the list matches: every path goes to its parent folder's pack.
    static const BundlePackRule& Default();

    // The first rule of `rules` whose directory prefixes `path` (else Default()).
    static const BundlePackRule& Choose(std::string_view path, const std::vector<BundlePackRule>& rules);

    // The bundle base name the rules give `path`: "/" replaced by the separator and
    // lower-cased; nothing for DoNotPack. The pack name is the MD5 digest of it.
    static std::optional<std::string> CalculateBundleNameByPath(std::string_view path,
                                                                const std::vector<BundlePackRule>& rules);
};
