// What salvo-serve stores of a release and writes back out: the version record
// of a release folder, read when the release is added, as the gateway answer
// carries it. Input: NAME \0 FOLDER \0 VERSION_JSON (an empty NAME: named after
// the version). A release the catalogue takes is one every game reads: the
// answer is UTF-8 JSON, and its record reads back with this release's ResRoot.
#include <rapidjson/document.h>

#include <fstream>

#include "core/game_config.h"
#include "engine/json_document.h"
#include "fuzz_support.h"
#include "serve/release_catalog.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    const size_t first = text.find('\0');
    const size_t second = first == std::string::npos ? first : text.find('\0', first + 1);
    if (second == std::string::npos) return 0;
    const std::string name = text.substr(0, first);
    const std::string folder = text.substr(first + 1, second - first - 1);
    if (folder.empty() || folder.find('/') != std::string::npos || folder == "." || folder == "..") return 0;
    const fs::path dir = fuzz::FreshDir("serve_records") / folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return 0;
    std::ofstream(dir / "version.json", std::ios::binary) << text.substr(second + 1);

    serve::ReleaseCatalog catalog;
    std::string error;
    if (!catalog.Add(name.empty() ? dir.string() : name + "=" + dir.string(), error)) return 0;
    serve::GatewaySettings settings;
    settings.publicBase = "https://127.0.0.1:8443";
    const std::string answer = catalog.GatewayAnswer(settings);

    rapidjson::Document doc;
    if (!engine::json::Parse<rapidjson::kParseValidateEncodingFlag>(doc, answer)) fuzz::Fail();
    auto result = GameConfig::RequestResult::Parse(answer);
    if (!result || result->code != 0 || !result->data || !result->data->ver) fuzz::Fail();
    const auto record = result->data->ver->find("default");
    if (record == result->data->ver->end()) fuzz::Fail();
    auto version = GameConfig::VersionInfo::FromJson(record->second);
    if (!version) fuzz::Fail();
    if (version->ResRoot != settings.publicBase + "/res/" + catalog.Current()->name + "/") fuzz::Fail();
    return 0;
}
