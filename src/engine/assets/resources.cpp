/*
 * Finds built-in resources by name under the resources folder and turns their files into assets.
 * Load and LoadAsync share one path: Candidates lists the possible files, ReadAll fetches the
 * bytes, and Materialize reuses or decodes the asset, until one has the wanted type. The index of
 * live assets belongs to the main thread, so the loader thread only lists and reads files and
 * posts the rest back. LoadText stands apart: it returns raw file content and caches nothing.
 */
#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/application.h"
#include "engine/assets/asset_decode.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/assets_state.h"
#include "engine/assets/loader_thread.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace engine {

namespace fs = std::filesystem;

namespace assets {
// Resources taken from files, by file path, while they live.
std::unordered_map<std::string, std::weak_ptr<Object>>& ResourceIndex() { return Layer().resources; }
}  // namespace assets

namespace {
// The files that can hold resource `name`: the file itself, then every file of its
// folder whose name without extension matches, in name order.
// Names stay inside the built-in folder (like scene names inside the Scenes folder).
bool IsPlainName(const std::string& name) {
    fs::path p(name);
    if (name.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // The check is per path element: "a..b" passes, "ui/../x" does not.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::vector<fs::path> Candidates(const std::string& root, const std::string& name) {
    std::vector<fs::path> found;
    if (root.empty() || !IsPlainName(name)) return found;
    fs::path wanted = fs::path(root) / name;
    std::error_code ec;
    if (fs::is_regular_file(wanted, ec)) found.push_back(wanted);
    const std::string stem = wanted.filename().string();
    std::vector<fs::path> siblings;
    // A folder that cannot be opened sets ec, which ends the loop before its first step and leaves
    // no siblings.
    for (fs::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        if (file != stem && assets::AssetNameOf(file) == stem) siblings.push_back(it->path());
    }
    // Directory order is unspecified; sorting settles that icon.json is tried before icon.prefab.
    std::sort(siblings.begin(), siblings.end());
    found.insert(found.end(), siblings.begin(), siblings.end());
    return found;
}

// An empty file gives an empty vector; nullopt means that the file could not be opened.
std::optional<std::vector<uint8_t>> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A live asset already taken from this file wins and bytes is ignored, so nullopt is enough in
// that case alone. A failed decode is not indexed, and the next load tries again.
std::shared_ptr<Object> Materialize(const fs::path& file, std::optional<std::vector<uint8_t>> bytes) {
    auto& index = assets::ResourceIndex();
    const std::string key = file.string();
    if (auto it = index.find(key); it != index.end())
        if (auto alive = it->second.lock()) return alive;
    if (!bytes) return nullptr;
    std::shared_ptr<Object> asset = assets::DecodeAsset(file.filename().string(), std::move(*bytes));
    if (!asset) return nullptr;
    // The index holds the asset weakly; the store's hold keeps it alive until unused assets are
    // freed. The expired entry is then overwritten by the next load.
    index[key] = asset;
    assets::AssetStore::Keep(asset);
    return asset;
}

bool InMemory(const fs::path& file) {
    auto& index = assets::ResourceIndex();
    auto it = index.find(file.string());
    return it != index.end() && !it->second.expired();
}
}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& name) {
    if (Application::BuiltinResourcesPath().empty() || name.empty()) return std::nullopt;
    // The exact name comes first, so "notes" is preferred to "notes.txt".
    for (const char* ext : {"", ".txt", ".json", ".bytes"}) {
        fs::path p = fs::path(Application::BuiltinResourcesPath()) / (name + ext);
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

std::shared_ptr<Object> Resources::Load(const std::string& name, const AssetType& type) {
    for (const auto& file : Candidates(Application::BuiltinResourcesPath(), name)) {
        // A file whose asset is still alive is not read again; Materialize answers from the index.
        auto asset = Materialize(file, InMemory(file) ? std::nullopt : ReadAll(file));
        if (type.Accepts(asset.get())) return asset;
    }
    return nullptr;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& name, const AssetType& type) {
    auto request = std::make_shared<ResourceRequest>();
    // Only the address goes into the job, so the AssetType must stay alive until the request
    // completes.
    const AssetType* wanted = &type;
    assets::LoaderThread::Enqueue([request, root = Application::BuiltinResourcesPath(), name, wanted]() mutable {
        std::vector<std::pair<fs::path, std::optional<std::vector<uint8_t>>>> files;
        // InMemory cannot be asked on this thread, so each candidate is read, even one whose asset
        // is alive.
        for (auto& file : Candidates(root, name)) {
            auto bytes = ReadAll(file);
            files.emplace_back(std::move(file), std::move(bytes));
        }
        MainThread::Post([request = std::move(request), files = std::move(files), wanted]() mutable {
            for (auto& [file, bytes] : files) {
                auto asset = Materialize(file, std::move(bytes));
                if (wanted->Accepts(asset.get())) {
                    request->SetAsset(std::move(asset));
                    break;
                }
            }
            // Reached without a match too: the request then completes with no asset set, so nobody
            // waits forever.
            request->SetProgress(1);
            request->Complete();
        });
    });
    return request;
}

}  // namespace engine
