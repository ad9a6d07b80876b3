/*
 * Shared by the manifest tests. The make functions return a new record on each call, so a test can
 * hold a local and a newer version of one entry without the two sharing state. Test classes that
 * extend the fixture must call its SetUp before their own and its TearDown after, since the paths
 * and the manifest instance are global.
 */
#pragma once
// Builders for manifest records and a fixture that points the app folders at a
// temporary layout and leaves the one manifest instance empty afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "support/test_env.h"
#include "manifest/xmanifest.h"

namespace manifest_test {

using M = XManifest;

// The defaults describe an unchanged foreground pack in the streaming folder, so a test names only
// the values it is about.
inline std::shared_ptr<M::Pack> MakePack(const std::string& name, uint32_t checksum = 1,
                                         std::vector<std::string> files = {},
                                         M::PackageType packageType = M::PackageType::None,
                                         M::Location location = M::Location::Streaming) {
    auto p = std::make_shared<M::Pack>();
    p->name = name;
    p->checksum = checksum;
    p->files = std::move(files);
    p->packageType = packageType;
    p->location = location;
    return p;
}

inline std::shared_ptr<M::File> MakeFile(const std::string& name, uint32_t checksum = 1,
                                         M::Location location = M::Location::Streaming) {
    auto f = std::make_shared<M::File>();
    f->name = name;
    f->checksum = checksum;
    f->location = location;
    return f;
}

inline std::shared_ptr<M::Scene> MakeScene(const std::string& name, const std::string& bundle,
                                           M::PackageType packageType = M::PackageType::None) {
    auto s = std::make_shared<M::Scene>();
    s->name = name;
    s->bundle = bundle;
    s->packageType = packageType;
    return s;
}

// packable stays unset unless given, which is distinct from an empty list.
inline std::shared_ptr<M::SpritePack> MakeSpritePack(const std::string& name, const std::string& realName,
                                                     std::optional<std::vector<std::string>> packable = {}) {
    auto s = std::make_shared<M::SpritePack>();
    s->name = name;
    s->realName = realName;
    s->packable = std::move(packable);
    return s;
}

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: TearDown restores these by index, 0 for data, 1 for streaming and 2
        // for built-in.
        saved_ = {engine::Application::PersistentDataPath(), engine::Application::StreamingAssetsPath(),
                  engine::Application::BuiltinResourcesPath()};
        engine::Application::SetPersistentDataPath((dir_ / "data").string());
        engine::Application::SetStreamingAssetsPath((dir_ / "streaming").string());
        engine::Application::SetBuiltinResourcesPath((dir_ / "builtin").string());
        // Only the data folder is created, as manifests are saved there. The other two stay
        // missing until a test writes into them.
        std::filesystem::create_directories(dir_ / "data");
        // The instance is shared by all tests in the process, so entries left from earlier use are
        // dropped before the test adds its own.
        M::Instance().Reset();
    }
    void TearDown() override {
        M::Instance().Reset();
        engine::Application::SetPersistentDataPath(saved_[0]);
        engine::Application::SetStreamingAssetsPath(saved_[1]);
        engine::Application::SetBuiltinResourcesPath(saved_[2]);
    }

    M& manifest() { return M::Instance(); }
    std::string DataFile(const std::string& name) const { return (dir_ / "data" / name).string(); }

    testing_support::TempDir dir_;

private:
    std::vector<std::string> saved_;
};

}  // namespace manifest_test
