#include "scripting/lua_file_picker.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "boot/glog.h"
#include "engine/application.h"
#include "util/ghelper.h"

namespace {

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        GLog::LogError("[LuaFilePicker] cannot open {0}", path.string());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        GLog::LogError("[LuaFilePicker] cannot read {0}", path.string());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::string LuaFilePicker::AssetPath(std::string_view fn) {
    std::string m(fn);
    for (char& c : m)
        if (c == '.' || c == '/') c = '+';
    return "files/" + GHelper::Md5Sum(m);
}

std::optional<std::vector<std::uint8_t>> LuaFilePicker::Load(std::string_view fn) {
    GLog::Log("LuasLoader {0}", fn);
    const std::string asset = AssetPath(fn);
    for (const std::string* root : {&engine::Application::PersistentDataPath(),
                                    &engine::Application::StreamingAssetsPath()}) {
        if (root->empty()) continue;
        if (auto bytes = ReadWhole(std::filesystem::path(*root) / asset)) return bytes;
    }
    return std::nullopt;
}
