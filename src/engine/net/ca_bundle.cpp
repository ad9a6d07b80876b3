#include "engine/net/ca_bundle.h"

#include <curl/curl.h>

#include <fstream>
#include <sstream>

#include "engine/net/net_worker.h"

namespace engine::net {
namespace {

bool ReadAll(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// The bundle libcurl was built to use.
std::filesystem::path SystemBundlePath() {
    InitCurlOnce();
    std::filesystem::path path;
    if (CURL* easy = curl_easy_init()) {
        char* cainfo = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &cainfo) == CURLE_OK && cainfo) path = cainfo;
        curl_easy_cleanup(easy);
    }
    return path;
}

}  // namespace

std::shared_ptr<const std::string> BuildCaBundle(const std::filesystem::path& extraFile) {
    std::string extra;
    if (!ReadAll(extraFile, extra) || extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return nullptr;
    std::string bundle;
    std::filesystem::path system = SystemBundlePath();
    if (!system.empty()) ReadAll(system, bundle);  // no system bundle: the extra CAs alone
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    bundle += extra;
    return std::make_shared<const std::string>(std::move(bundle));
}

}  // namespace engine::net
