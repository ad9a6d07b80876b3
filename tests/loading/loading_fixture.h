#pragma once
// A manifest, bundles on disk and a fresh engine for loader and bundle-cache
// tests. Bundles hold their assets under "Assets/Linked/BundledRes/<path>".
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "loading/asset_bundle_manager.h"
#include "loading/xloader.h"
#include "manifest/xmanifest.h"
#include "support/bundle_builder.h"
#include "support/test_env.h"
#include "util/log.h"

namespace loading_test {

using CacheType = XManifest::CacheType;
using Location = XManifest::Location;
using Files = std::map<std::string, std::string>;  // asset path below the bundle root -> content

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first and the folders are set after it, so each test works inside its
        // own temporary directory.
        ResetAll();
        engine::Application::SetPersistentDataPath((dir / "data").string());
        engine::Application::SetStreamingAssetsPath((dir / "stream").string());
        engine::Application::SetBuiltinResourcesPath((dir / "res").string());
    }
    // Runs before the members are destroyed, so bundles are closed while the temporary folder
    // still exists.
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        XLoader::Clear();
        AssetBundleManager::Instance().Reset();
        engine::Assets::Reset();
        engine::Engine::Reset();
        XManifest::Instance().Reset();
        util::SetVerboseLog(true);
    }

    // A pack in the manifest and, unless it lives in the built-in resources, its bundle file.
    std::shared_ptr<XManifest::Pack> AddPack(const std::string& name, CacheType cacheType,
                                             std::vector<std::string> dependencies = {}, Files files = {},
                                             Location location = Location::Data) {
        auto pack = std::make_shared<XManifest::Pack>();
        pack->name = name;
        pack->cacheType = cacheType;
        pack->location = location;
        pack->dependencies = std::move(dependencies);
        testing_support::BundleFiles entries;
        for (const auto& [path, content] : files) {
            // The manifest keeps the short path and the bundle the long one: p/P.txt is stored as
            // Assets/Linked/BundledRes/p/P.txt.
            pack->files.push_back(path);
            entries.emplace_back("Assets/Linked/BundledRes/" + path, content);
        }
        if (location == Location::Data) testing_support::WriteBundle(dir / "data" / "bundle" / name, entries);
        if (location == Location::Streaming) testing_support::WriteBundle(dir / "stream" / "bundle" / name, entries);
        XManifest::Instance().Add(pack);
        return pack;
    }

    static AssetBundleManager& Cache() { return AssetBundleManager::Instance(); }
    static bool IsOpen(const std::string& name) {
        // A name without a record counts as closed, so tests may ask about it freely.
        auto r = Cache().GetAssetBundleInfo(name);
        return r && r->isDone;
    }
    // Fills the asset info by hand instead of looking it up in the manifest, which lets a test
    // name a bundle that doesn't exist.
    static XManifest::AssetInfo InfoOf(const std::string& bundle, const std::string& fullName) {
        XManifest::AssetInfo info;
        info.location = Location::Bundle;
        info.bundle = bundle;
        info.fullName = fullName;
        return info;
    }

    static void Frame() {
        // Waiting for the loader first means a frame finds the background work finished, so
        // results don't depend on how fast the threads run.
        engine::Assets::WaitForLoaderIdle();
        engine::Engine::Step(1.0f / 60);
    }
    // Checks before each frame, so it returns 0 when the condition already holds. It gives up
    // after maxFrames, 120 frames or 2 s of game time, without failing the test; callers check the
    // condition again afterwards.
    static int StepUntil(const std::function<bool()>& done, int maxFrames = 120) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            Frame();
            ++frames;
        }
        return frames;
    }

    testing_support::TempDir dir;
    testing_support::LogCapture log;
    engine::Services services_;  // no coroutine runner yet
};

}  // namespace loading_test
