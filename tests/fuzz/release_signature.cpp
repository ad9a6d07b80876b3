// A signed release as the game reads it: the package's key setting, the remote
// manifest's bytes and the signature beside them (the record's
// "ManifestSignature" or "manifest.<crc>.sig"). Input: SETTING \0 MANIFEST \0 SIGNATURE.
// Only the one key's own signature of exactly these bytes is accepted.
#include <algorithm>
#include <vector>

#include "core/app_settings.h"
#include "fuzz_support.h"
#include "update/release_trust.h"
#include "util/ghelper.h"
#include "util/release_signature.h"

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
    const auto parts = Split(fuzz::Text(data, size), 3);
    if (parts.size() != 3) return 0;
    const std::string& setting = parts[0];
    const std::string& manifest = parts[1];
    const std::string& signature = parts[2];

    AppSettings::Override(release_trust::kPublicKeysSetting, setting);
    const auto keys = release_trust::TrustedKeys();
    if (!keys) fuzz::Fail();  // the setting is there: never "no check"
    for (const std::string& key : *keys)
        if (!GHelper::DecodeBase64(key) || GHelper::DecodeBase64(key)->size() != 32) fuzz::Fail();

    const bool accepted = release_trust::CheckManifest(*keys, manifest, signature, "fuzz").ok();
    if (!accepted) return 0;
    // Accepted: our key is trusted and the signature is its signature of these bytes.
    if (std::find(keys->begin(), keys->end(), kPublicKey) == keys->end()) fuzz::Fail();
    const auto expected = release_signature::Sign(kPrivatePem, manifest);
    if (!expected) fuzz::Fail();
    std::string given = signature;
    while (!given.empty() && std::string_view(" \t\r\n").find(given.back()) != std::string_view::npos) given.pop_back();
    while (!given.empty() && std::string_view(" \t\r\n").find(given.front()) != std::string_view::npos)
        given.erase(given.begin());
    if (GHelper::DecodeBase64(given) != GHelper::DecodeBase64(*expected)) fuzz::Fail();
    return 0;
}
