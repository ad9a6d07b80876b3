#pragma once
// The releases a content server offers (folders written by salvo-pack, each
// with version.json), which one is current, and the gateway answer built
// from it. Thread-safe: requests read while an operator switches.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace serve {

struct Release {
    std::string name;                 // URL segment: the tree is served below /res/<name>/
    std::filesystem::path dir;        // the release folder (holds version.json)
    std::string recordJson;           // version.json as read
    int mainVersion = 0;
    int subVersion = 0;
};

// What the gateway answer carries beside the record.
struct GatewaySettings {
    std::string publicBase;                      // "https://127.0.0.1:8443": ResRoot = base + "/res/<name>/"
    std::string locale = "en";                   // "data"/"locale"
    std::map<std::string, std::string> channels;  // channel name -> release name, beside "default"
    std::string apkUrl, ipaUrl;                  // written into every record when not empty
    bool forceUpgrade = false;
    // Attack mode (tests): every record claims this version, MainVersion and
    // SubVersion rewritten, everything else (files, signatures, statement) as
    // built: an older release replayed under a newer version.
    std::optional<std::pair<int, int>> claimVersion;
};

// "1.0.1012" as (MainVersion 100, SubVersion 1012); nothing for other text.
std::optional<std::pair<int, int>> ParseClaimedVersion(const std::string& text);

class ReleaseCatalog {
public:
    // "NAME=DIR" or "DIR" (named after the version in its version.json,
    // "1.0.1010"). false with error text for an unreadable record, a bad name
    // or a name given twice. The first release added is current.
    bool Add(const std::string& text, std::string& error);
    bool Select(const std::string& name, std::string& error);
    std::string SelectNext();  // cycles; returns the new current name
    // Reads every version.json again (after salvo-pack rewrote a release);
    // a release that fails keeps its old record. Returns the failures.
    std::vector<std::string> Reload();

    std::shared_ptr<const Release> Current() const;
    std::shared_ptr<const Release> Find(const std::string& name) const;
    std::vector<std::string> Names() const;

    // The body of "/api/ver/get2".
    std::string GatewayAnswer(const GatewaySettings& settings) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const Release>> releases_;
    size_t current_ = 0;
};

// The record of a release with ResRoot (and the settings' overrides) filled in.
std::string RecordForGateway(const Release& release, const GatewaySettings& settings);

}  // namespace serve
