#include "serve/release_catalog.h"
#include "engine/json_document.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace serve {
namespace {

// The name becomes one URL segment, so a slash or percent sign is refused, as are "." and "..",
// which would act as path steps. The cast matters because isalnum is undefined for negative char
// values.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

std::shared_ptr<Release> Load(const std::string& name, const fs::path& dir, std::string& error) {
    std::ifstream in(dir / "version.json", std::ios::binary);
    if (!in) {
        error = "no version.json in " + dir.string();
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // Every game reads the gateway's answer as UTF-8 and refuses it otherwise.
    if (!engine::json::Parse<rapidjson::kParseValidateEncodingFlag>(doc, text.str())) {
        error = "version.json of " + dir.string() + " is not UTF-8 JSON";
        return nullptr;
    }
    if (!doc.IsObject() || !doc.HasMember("MainVersion") || !doc["MainVersion"].IsInt() ||
        !doc.HasMember("SubVersion") || !doc["SubVersion"].IsInt()) {
        error = "version.json of " + dir.string() + " is not a version record";
        return nullptr;
    }
    auto release = std::make_shared<Release>();
    release->dir = dir;
    release->recordJson = text.str();
    release->mainVersion = doc["MainVersion"].GetInt();
    release->subVersion = doc["SubVersion"].GetInt();
    release->name = name.empty() ? std::to_string(release->mainVersion / 100) + "." +
                                       std::to_string(release->mainVersion % 100) + "." +
                                       std::to_string(release->subVersion)
                                 : name;
    return release;
}

// Sets or adds a string member; doc must already be an object. Key and value are copied into the
// document's allocator, so callers may pass temporaries.
void SetString(rapidjson::Document& doc, const char* key, const std::string& value) {
    auto& a = doc.GetAllocator();
    if (doc.HasMember(key)) doc[key].SetString(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), a);
    else doc.AddMember(rapidjson::Value(key, a), rapidjson::Value(value.c_str(), a), a);
}

std::string Write(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

}  // namespace

bool ReleaseCatalog::Add(const std::string& text, std::string& error) {
    // The first "=" separates, so "a=/x=y" names the folder "/x=y" as "a". A bare folder whose
    // path contains "=" must therefore be given with a name.
    size_t eq = text.find('=');
    std::string name = eq == std::string::npos ? "" : text.substr(0, eq);
    fs::path dir = eq == std::string::npos ? text : text.substr(eq + 1);
    if (eq != std::string::npos && !ValidName(name)) {
        error = "release name \"" + name + "\" may hold only letters, digits, '.', '-' and '_'";
        return false;
    }
    // Loading comes before the lock, so requests do not wait for the disk. The duplicate check has
    // to follow it, since the name may come from the record.
    auto release = Load(name, dir, error);
    if (!release) return false;
    std::lock_guard lock(mutex_);
    for (const auto& r : releases_)
        if (r->name == release->name) {
            error = "two releases named \"" + release->name + "\" (name them: --release NAME=DIR)";
            return false;
        }
    releases_.push_back(std::move(release));
    return true;
}

bool ReleaseCatalog::Select(const std::string& name, std::string& error) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < releases_.size(); ++i)
        if (releases_[i]->name == name) {
            current_ = i;
            return true;
        }
    error = "no release named \"" + name + "\"";
    return false;
}

std::string ReleaseCatalog::SelectNext() {
    std::lock_guard lock(mutex_);
    if (releases_.empty()) return "";
    // With three releases the index goes 0, 1, 2, 0. The check for an empty list above also
    // prevents a modulo by zero.
    current_ = (current_ + 1) % releases_.size();
    return releases_[current_]->name;
}

std::vector<std::string> ReleaseCatalog::Reload() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> failures;
    for (auto& release : releases_) {
        std::string error;
        // Passing the existing name keeps it even if the version numbers changed, so URLs and
        // channel settings that use it still match. Entries are replaced in place, which leaves
        // current_ on the same release. The lock is held while reading, so requests wait until the
        // reload is done.
        auto fresh = Load(release->name, release->dir, error);
        if (fresh) release = std::move(fresh);
        else failures.push_back(error);
    }
    return failures;
}

std::shared_ptr<const Release> ReleaseCatalog::Current() const {
    std::lock_guard lock(mutex_);
    // The index is in range whenever the list is not empty, because releases are added or replaced
    // but not removed.
    return releases_.empty() ? nullptr : releases_[current_];
}

std::shared_ptr<const Release> ReleaseCatalog::Find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : releases_)
        if (r->name == name) return r;
    return nullptr;
}

std::vector<std::string> ReleaseCatalog::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& r : releases_) names.push_back(r->name);
    return names;
}

std::optional<std::pair<int, int>> ParseClaimedVersion(const std::string& text) {
    int major = 0, minor = 0, sub = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d%c", &major, &minor, &sub, &end) != 3) return std::nullopt;
    if (major < 0 || major > 20000 || minor < 0 || minor > 99 || sub < 0 || sub > 9999) return std::nullopt;
    return std::pair{major * 100 + minor, sub};
}

std::string RecordForGateway(const Release& release, const GatewaySettings& settings) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, release.recordJson) || !doc.IsObject()) return release.recordJson;
    SetString(doc, "ResRoot", settings.publicBase + "/res/" + release.name + "/");
    if (!settings.apkUrl.empty()) SetString(doc, "ApkUrl", settings.apkUrl);
    if (!settings.ipaUrl.empty()) SetString(doc, "IpaUrl", settings.ipaUrl);
    if (settings.claimVersion) {
        doc["MainVersion"].SetInt(settings.claimVersion->first);
        doc["SubVersion"].SetInt(settings.claimVersion->second);
    }
    if (settings.forceUpgrade) {
        auto& a = doc.GetAllocator();
        if (doc.HasMember("ForceUpgrade")) doc["ForceUpgrade"].SetBool(true);
        else doc.AddMember("ForceUpgrade", true, a);
    }
    return Write(doc);
}

std::string ReleaseCatalog::GatewayAnswer(const GatewaySettings& settings) const {
    // Fetched once and held, so the "default" record and the code and message below agree even if
    // an operator switches releases meanwhile.
    auto current = Current();
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    auto str = [&](const std::string& s) { return rapidjson::Value(s.c_str(), a); };
    rapidjson::Value ver(rapidjson::kObjectType);
    if (current) ver.AddMember("default", str(RecordForGateway(*current, settings)), a);
    // A channel that names an unknown release is left out of the answer and raises no error.
    for (const auto& [channel, releaseName] : settings.channels)
        if (auto release = Find(releaseName)) ver.AddMember(str(channel), str(RecordForGateway(*release, settings)), a);
    auto group = [&](std::initializer_list<const char*> keys) {
        rapidjson::Value v(rapidjson::kObjectType);
        // StringRef stores the pointer without copying, so the keys must be literals or otherwise
        // outlive doc.
        for (const char* k : keys) v.AddMember(rapidjson::StringRef(k), "", a);
        return v;
    };
    rapidjson::Value channel = group({"cid", "cname", "pid", "ext_info"});
    channel.AddMember("status", 1, a);
    rapidjson::Value platform = group({"pid", "pname", "ext_info"});
    platform.AddMember("status", 1, a);
    rapidjson::Value client = group({"client_ver", "update_url", "cdn_url", "down_url", "profile"});
    rapidjson::Value data(rapidjson::kObjectType);
    // AddMember moves its value and leaves the source null, so each group must be complete before
    // it is added here.
    data.AddMember("ver", ver, a);
    data.AddMember("channel", channel, a);
    data.AddMember("platform", platform, a);
    data.AddMember("client", client, a);
    data.AddMember("locale", str(settings.locale), a);
    // With no release the answer is still well-formed, with code 1 and the same groups under
    // "data", but no "default" record.
    doc.AddMember("code", current ? 0 : 1, a);
    doc.AddMember("message", rapidjson::StringRef(current ? "success" : "no release"), a);
    doc.AddMember("data", data, a);
    return Write(doc);
}

}  // namespace serve
