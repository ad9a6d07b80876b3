/*
 * Holds the string rules that turn project paths into module, asset, key and bundle names, and
 * refuses names the package or the game could not use. The functions keep no state and touch no
 * files, so planning and settings loading can call them in any order. Refusals come back as false,
 * an empty optional or, from ReservedName, as the reason itself.
 */
#include "pack/pack_names.h"

#include <array>
#include <charconv>

#include "engine/application.h"
#include "util/ghelper.h"

namespace pack {

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is seen: for "a/" the second round
    // starts at 2 and finds an empty element, which is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view element = path.substr(start, slash - start);
        if (element.empty() || element == "." || element == "..") return false;
        start = slash + 1;
    }
    // The bytes are read as unsigned, or UTF-8 bytes from 0x80 up could turn negative and be
    // refused as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
    return true;
}

std::optional<std::string> ReservedName(std::string_view name, bool served) {
    if (name == "manifest") return std::string("\"manifest\" is the build's own built-in resource");
    // The rules below concern URLs and the data folder, so they do not apply to files that are not
    // served.
    if (!served) return std::nullopt;
    for (std::string_view own : {"manifest.tmp", "preferences"})
        if (name == own) return "\"" + std::string(own) + "\" is a file the game writes in its data folder";
    for (std::string_view folder : {"bundle/", "act_cache/"})
        if (name.starts_with(folder)) return "the data folder's \"" + std::string(folder) + "\" belongs to the game";
    if (name.ends_with(".temp")) return std::string("names ending in \".temp\" are the game's partial downloads");
    if (name.find_first_of(" ?#%\"<>|*") != std::string_view::npos)
        return std::string("the name holds a character a URL or a file system cannot carry (space ? # % \" < > | *)");
    return std::nullopt;
}

std::string_view FastIndexKey(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // "ui/bg.png" gives "ui/bg", while "v1.2/readme" stays whole because its dot belongs to a
    // folder. The result is a view into path and must not outlive it.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::optional<std::string> LuaModuleOf(std::string_view relativePath) {
    constexpr std::string_view kSuffix = ".lua";
    // The size test refuses a bare ".lua", which would leave an empty module name.
    if (relativePath.size() <= kSuffix.size() || !relativePath.ends_with(kSuffix)) return std::nullopt;
    std::string module(relativePath.substr(0, relativePath.size() - kSuffix.size()));
    for (char& c : module)
        if (c == '/') c = '.';
    return module;
}

std::string LuaAssetName(std::string_view module) {
    std::string hashed(module);
    for (char& c : hashed)
        if (c == '.' || c == '/') c = '+';
    return "files/" + GHelper::Md5Sum(hashed);
}

bool IsManifestBundleName(std::string_view name) {
    if (name.size() != 32) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string BundleNameFromList(const std::string& listed) {
    // Upper-case hex digits do not count as a manifest name, so such an entry is hashed like a
    // base name.
    return IsManifestBundleName(listed) ? listed : GHelper::Md5Sum(listed);
}

std::optional<int32_t> ParseVersionCode(std::string_view text) {
    std::array<int64_t, 3> parts{};
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t end = i + 1 < parts.size() ? text.find('.', start) : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view digits = text.substr(start, end - start);
        // Nine digits at most keep each part, and the sum below, well inside 64 bits.
        if (digits.empty() || digits.size() > 9) return std::nullopt;
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        std::from_chars(digits.data(), digits.data() + digits.size(), parts[i]);
        start = end + 1;
    }
    // These limits keep the parts from running into each other, so a higher version always has a
    // higher code. "1.0.1010" becomes (1 * 100 + 0) * 10000 + 1010 = 1001010, and the largest
    // version accepted is "2147.48.3647", which is exactly INT32_MAX.
    if (parts[1] >= 100 || parts[2] >= 10000) return std::nullopt;
    const int64_t code = (parts[0] * 100 + parts[1]) * 10000 + parts[2];
    if (code > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(code);
}

bool IsKnownPlatform(std::string_view platform) { return engine::PlatformNamed(platform).has_value(); }

}  // namespace pack
