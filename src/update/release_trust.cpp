#include "update/release_trust.h"

#include <rapidjson/document.h>

#include "core/app_settings.h"
#include "engine/json_document.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"
#include "util/release_signature.h"

namespace release_trust {
namespace {

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool IsKey(const std::string& key) {
    const auto raw = GHelper::DecodeBase64(key);
    return raw && raw->size() == 32;
}

std::vector<std::string> Listed(const std::string& value) {
    const std::string text = Trimmed(value);
    if (!text.starts_with("[")) return {text};
    std::vector<std::string> listed;
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, text) || !doc.IsArray()) {
        util::LogError("[Updater] setting {0} is not a list of keys", kPublicKeysSetting);
        return listed;
    }
    for (const auto& item : doc.GetArray()) {
        if (item.IsString()) listed.emplace_back(Trimmed(std::string_view(item.GetString(), item.GetStringLength())));
        else
            util::LogError("[Updater] setting {0}: a key that is not a string is ignored", kPublicKeysSetting);
    }
    return listed;
}

}  // namespace

std::optional<std::vector<std::string>> TrustedKeys() {
    const std::optional<std::string> value = AppSettings::Find(kPublicKeysSetting);
    if (!value) return std::nullopt;
    std::vector<std::string> keys;
    for (std::string& key : Listed(*value)) {
        if (IsKey(key)) keys.push_back(std::move(key));
        else
            util::LogError("[Updater] setting {0}: '{1}' is not an Ed25519 public key; ignored", kPublicKeysSetting,
                           key);
    }
    return keys;
}

util::Status CheckManifest(const std::vector<std::string>& keys, std::string_view bytes,
                           const std::optional<std::string>& signature, const std::string& url) {
    const std::string given = signature ? Trimmed(*signature) : "";
    if (given.empty())
        return util::Failure{Format("UpdaterResource: manifest signature missing; release refused. {0}", url)};
    if (!release_signature::VerifyAny(keys, bytes, given))
        return util::Failure{Format("UpdaterResource: manifest signature wrong; release refused. {0}", url)};
    return util::Status();
}

}  // namespace release_trust
