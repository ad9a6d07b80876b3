#pragma once
// A copy of the sample project in a temporary folder, built with salvo-pack,
// and the helpers the builder tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "pack/salvo_pack.h"
#include "pack/source_tree.h"
#include "support/test_env.h"

namespace pack_test {

namespace fs = std::filesystem;

inline fs::path SampleProject() { return fs::path(SALVO_SOURCE_DIR) / "sample" / "project"; }

// Every file below root: relative path -> content.
inline std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            tree[fs::relative(e.path(), root).generic_string()] = testing_support::ReadFile(e.path());
    return tree;
}

class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(SampleProject(), project(), fs::copy_options::recursive);
    }

    fs::path project() const { return dir / "project"; }
    fs::path out() const { return dir / "out"; }

    pack::PackOptions Options() const {
        pack::PackOptions o;
        o.project = project().string();
        o.out = out().string();
        return o;
    }
    util::Result<pack::PackSummary> Build() { return pack::SalvoPack::Build(Options()); }

    // Whatever OUT holds besides what was there before the build.
    std::vector<std::string> OutEntries() const {
        std::vector<std::string> names;
        std::error_code ec;
        if (!fs::exists(out(), ec)) return names;
        for (const auto& e : fs::directory_iterator(out())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir dir;
    testing_support::LogCapture log;
};

}  // namespace pack_test
