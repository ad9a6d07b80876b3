#include "engine/net/ca_bundle.h"

#include <curl/curl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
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

// Writes text to an anonymous in-memory file that only this process can open
// (through /proc/self/fd) and that goes away with it, even when it is killed.
int WriteMemoryFile(const std::string& text) {
    const int fd = memfd_create("salvo-ca", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    if (written != text.size()) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::shared_ptr<const CaBundle> CaBundle::Build(const std::filesystem::path& extraFile) {
    std::string extra;
    if (!ReadAll(extraFile, extra) || extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return nullptr;
    std::string bundle;
    std::filesystem::path system = SystemBundlePath();
    if (!system.empty()) ReadAll(system, bundle);  // no system bundle: the extra CAs alone
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    bundle += extra;
    // curl keys its parsed store and its connection reuse on the path, so a
    // path must never come to name other content: each distinct bundle keeps
    // its file (and so its descriptor number) for the life of the process.
    static std::mutex mutex;
    static std::map<std::string, int> files;  // content -> descriptor
    std::lock_guard lock(mutex);
    auto it = files.find(bundle);
    if (it == files.end()) {
        const int fd = WriteMemoryFile(bundle);
        if (fd < 0) return nullptr;
        it = files.emplace(std::move(bundle), fd).first;
    }
    return std::shared_ptr<const CaBundle>(new CaBundle("/proc/self/fd/" + std::to_string(it->second)));
}

}  // namespace engine::net
