// A signed release as the game reads it: the release statement of a version
// record and its signature. Input: STATEMENT \0 SIGNATURE. Only the one
// fuzzing key's signature of exactly these bytes, of a well-formed statement,
// is accepted; what is accepted reads back to the same text.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "util/ghelper.h"
#include "util/release_signature.h"
#include "util/release_statement.h"

namespace {

// The fuzzing key; tests/fuzz/make_seeds.py signs the seeds with it.
constexpr const char* kPrivatePem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIMFVBTTVN/wMlzNJnSLTrgx1OVoIEOKnjuDMtkC3/q1D\n"
    "-----END PRIVATE KEY-----\n";
constexpr const char* kPublicKey = "GRbeBJQVp0su9LDJdLYIS/A5+ceIvD5fyg2RXq47fpU=";

std::vector<std::string> Split(const std::string& text, size_t parts) {
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() + 1 < parts) {
        const size_t end = text.find('\0', start);
        if (end == std::string::npos) break;
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(text.substr(std::min(start, text.size())));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto parts = Split(fuzz::Text(data, size), 2);
    if (parts.size() != 2) return 0;
    const std::string& statement = parts[0];
    const std::string& signature = parts[1];

    const auto accepted = release_statement::Verify({kPublicKey}, statement, signature);
    if (!accepted) return 0;
    // Accepted: the signature is our key's signature of these bytes, and the text is canonical.
    const auto expected = release_signature::Sign(kPrivatePem, statement);
    if (!expected) fuzz::Fail();
    std::string given = signature;
    while (!given.empty() && std::string_view(" \t\r\n").find(given.back()) != std::string_view::npos) given.pop_back();
    while (!given.empty() && std::string_view(" \t\r\n").find(given.front()) != std::string_view::npos)
        given.erase(given.begin());
    if (GHelper::DecodeBase64(given) != GHelper::DecodeBase64(*expected)) fuzz::Fail();
    if (accepted->ToText() != statement) fuzz::Fail();
    return 0;
}
