// The remote manifest against the installed one: the differences the resource
// update downloads, installed the way it installs them, then the merge.
// Input: LOCAL \0 REMOTE (two manifest texts). Afterwards nothing differs any
// more, and the merged manifest (what the install journal carries) reads back.
#include <set>
#include <utility>

#include "fuzz_support.h"
#include "manifest/xmanifest.h"

namespace {

using M = XManifest;

template <class T>
void Load(M& manifest, std::vector<std::shared_ptr<T>>& entries) {
    for (auto& entry : entries) manifest.Add(std::move(entry));
}

std::shared_ptr<M::Entry> LocalOf(const M& manifest, M::EntryType type, const std::string& name) {
    switch (type) {
        case M::EntryType::Pack: return manifest.GetPack(name);
        case M::EntryType::File: return manifest.GetFile(name);
        case M::EntryType::Scene: return manifest.GetScene(name);
        case M::EntryType::SpritePack: return manifest.GetSpritePack(name);
        default: return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    const size_t split = text.find('\0');
    if (split == std::string::npos) return 0;
    auto local = M::XManifestInfo::Parse(text.substr(0, split));
    auto remote = M::XManifestInfo::Parse(text.substr(split + 1));
    if (!local || !remote) return 0;
    // The remote entries as published, before the install changes them.
    const std::string published = remote->ToJson();

    M& manifest = M::Instance();
    manifest.Reset();
    Load(manifest, local->files);
    Load(manifest, local->packs);
    Load(manifest, local->scenes);
    Load(manifest, local->spritePacks);
    if (local->bundleRules)
        for (auto& rule : *local->bundleRules) manifest.AddBundleRule(std::move(rule));

    const auto diff = manifest.GenerateManifestDiff(*remote);
    std::set<std::pair<M::EntryType, std::string>> queued;
    for (const auto& d : diff) {
        if (!d.remote || d.remote->Type() != d.type) fuzz::Fail();
        if (d.local && (d.local->Type() != d.type || d.local->name != d.remote->name)) fuzz::Fail();
        if (d.local != LocalOf(manifest, d.type, d.remote->name)) fuzz::Fail();
        // One download per name: a second would land on the first's file.
        if (!queued.emplace(d.type, d.remote->name).second) fuzz::Fail();
    }
    // Installed as the resource update does.
    for (const auto& d : diff) {
        if (d.local) manifest.Remove(*d.local);
        d.remote->location = M::Location::Data;
        d.remote->packageType = M::PackageType::None;
        manifest.Add(d.remote);
    }
    manifest.MergeWith(*remote);
    if (!manifest.GenerateManifestDiff(*remote).empty()) fuzz::Fail();

    const std::string merged = manifest.ToInfo().ToJson();
    auto back = M::XManifestInfo::Parse(merged);
    if (!back || back->ToJson() != merged) fuzz::Fail();
    if (!M::XManifestInfo::Parse(published)) fuzz::Fail();
    manifest.Reset();
    return 0;
}
