#include "util/release_statement.h"

#include <charconv>

#include "util/release_signature.h"

namespace release_statement {
namespace {

constexpr std::string_view kHeader = "salvo-release 1";

// The next line without its "\n"; false at the end or on a line that is not ended.
bool NextLine(std::string_view& text, std::string_view& line) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

template <typename T>
bool ReadNumber(std::string_view line, std::string_view key, T& out) {
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
    const std::string_view digits = line.substr(key.size() + 1);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc() && end == digits.data() + digits.size() && out >= 0;
}

bool IsDigest(std::string_view hex) {
    if (hex.size() != 64) return false;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (c < 'a' || c > 'z') return false;
    return true;
}

}  // namespace

std::string Statement::ToText() const {
    std::string text = std::string(kHeader) + "\n";
    text += "version " + std::to_string(version) + "\n";
    text += "platform " + platform + "\n";
    text += "manifest-size " + std::to_string(manifestSize) + "\n";
    text += "manifest-sha256 " + manifestSha256 + "\n";
    if (expires) text += "expires " + std::to_string(*expires) + "\n";
    return text;
}

util::Result<Statement> Statement::Parse(std::string_view text) {
    Statement statement;
    std::string_view line;
    if (!NextLine(text, line) || line != kHeader) return util::Failure{"not a release statement"};
    if (!NextLine(text, line) || !ReadNumber(line, "version", statement.version))
        return util::Failure{"release statement without a version"};
    constexpr std::string_view kPlatform = "platform ";
    if (!NextLine(text, line) || !line.starts_with(kPlatform) || !IsName(line.substr(kPlatform.size())))
        return util::Failure{"release statement without a platform"};
    statement.platform = std::string(line.substr(kPlatform.size()));
    if (!NextLine(text, line) || !ReadNumber(line, "manifest-size", statement.manifestSize))
        return util::Failure{"release statement without the manifest's size"};
    constexpr std::string_view kDigest = "manifest-sha256 ";
    if (!NextLine(text, line) || !line.starts_with(kDigest) || !IsDigest(line.substr(kDigest.size())))
        return util::Failure{"release statement without the manifest's SHA-256"};
    statement.manifestSha256 = std::string(line.substr(kDigest.size()));
    if (!text.empty()) {
        int64_t expires = 0;
        if (!NextLine(text, line) || !ReadNumber(line, "expires", expires) || !text.empty())
            return util::Failure{"release statement with unknown lines"};
        statement.expires = expires;
    }
    return statement;
}

util::Result<Statement> Verify(const std::vector<std::string>& keys, std::string_view text,
                               std::string_view signature) {
    if (text.empty()) return util::Failure{"no release statement"};
    if (signature.empty()) return util::Failure{"release statement not signed"};
    if (!release_signature::VerifyAny(keys, text, signature)) return util::Failure{"release statement signature wrong"};
    return Statement::Parse(text);
}

}  // namespace release_statement
