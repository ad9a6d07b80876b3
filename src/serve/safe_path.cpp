/*
 * Vets the request path twice: first as plain text, so a malformed path never reaches the disk,
 * then as a real location, where root and target are both canonicalised before they are compared.
 * Every failure on either side ends in nullopt.
 */
#include "serve/safe_path.h"

#include <system_error>

namespace fs = std::filesystem;

namespace serve {
namespace {

bool SafeSegments(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    // The loop also runs when start equals the size: "a/" leaves start at 2, the last segment is
    // empty and the path is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

std::optional<fs::path> ResolveInside(const fs::path& root, std::string_view urlPath) {
    if (!SafeSegments(urlPath)) return std::nullopt;
    std::error_code ec;
    fs::path realRoot = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path real = fs::canonical(realRoot / fs::path(std::string(urlPath)), ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    // A symbolic link inside the release may point anywhere: judge where it lands.
    auto rel = real.lexically_relative(realRoot);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return real;
}

}  // namespace serve
