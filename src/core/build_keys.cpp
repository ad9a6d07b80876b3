/*
 * Reads the list of trusted public keys from a file in the package directory and keeps the result
 * until the path or the file's write time changes. Trusted compares those two with its cache and
 * calls Read only on a difference. Callers must tell no value from an empty list: the first means
 * no key file, the second a file that yields no usable key.
 */
#include "core/build_keys.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/services.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace build_keys {
namespace {

using Keys = std::optional<std::vector<std::string>>;

Keys Read(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link whose target is gone still counts as a
    // file. It then fails to open and gives an empty list rather than no value.
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    std::vector<std::string> keys;
    if (!in || !engine::json::Parse(doc, text) || !doc.IsObject() || !doc.HasMember("trustedKeys") ||
        !doc["trustedKeys"].IsArray()) {
        util::LogError("[Updater] {0}: not a list of trusted keys; no release is trusted", path.string());
        return keys;
    }
    for (const auto& item : doc["trustedKeys"].GetArray()) {
        std::string key = item.IsString() ? std::string(item.GetString(), item.GetStringLength()) : "";
        // A bad entry is dropped by itself and the rest still count. When every entry is bad the
        // result is an empty list, not nullopt.
        if (IsPublicKey(key)) keys.push_back(std::move(key));
        else
            util::LogError("[Updater] {0}: an entry of trustedKeys is not an Ed25519 public key; ignored",
                           path.string());
    }
    return keys;
}

// Read once per package and change of the file: the digest check asks for
// every entry. The process root holds it (main thread).
struct Cache {
    fs::path path;
    fs::file_time_type written{};
    Keys keys;
    // Separates a cache never filled from one holding nullopt, which is itself a valid result.
    bool filled = false;
};

}  // namespace

bool IsPublicKey(const std::string& key) {
    const auto raw = GHelper::DecodeBase64(key);
    // The length is taken after decoding: 32 bytes are 44 Base64 characters with padding. It tests
    // the size only, not whether the bytes form a valid curve point.
    return raw && raw->size() == 32;
}

Keys Trusted() {
    Cache& cache = engine::Services::Current().Get<Cache>();
    const fs::path path = fs::path(engine::Application::DataPath()) / kFile;
    std::error_code ec;
    // On failure, as for an absent file, this overload throws nothing and returns a fixed minimum
    // time, so the "no file" answer is cached as well. Creating the file changes the time and
    // causes a new read.
    const fs::file_time_type written = fs::last_write_time(path, ec);
    if (!cache.filled || cache.path != path || cache.written != written) {
        cache.keys = Read(path);
        cache.path = path;
        cache.written = written;
        cache.filled = true;
    }
    return cache.keys;
}

std::string ToJson(const std::vector<std::string>& keys) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("trustedKeys");
    w.StartArray();
    for (const std::string& key : keys) w.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace build_keys
