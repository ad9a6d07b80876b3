// Script view of the boot services: GLog, PrefsHelper, Defines, GameVersion, GameConfig.
#include <optional>
#include <string_view>

#include "core/defines.h"
#include "core/game_config.h"
#include "core/glog.h"
#include "core/prefs_helper.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(core) {
    // Scripts format their messages themselves: the text is an argument, so braces stay literal.
    lua::Class<GLog>("GLog")
        .StaticProperty("Enable", [] { return GLog::Enable.load(); }, [](bool on) { GLog::Enable = on; })
        .Static("Log", [](std::string_view message) { GLog::Log("{0}", message); })
        .Static("Info", [](std::string_view message) { GLog::Info("{0}", message); })
        .Static("LogError", [](std::string_view message) { GLog::LogError("{0}", message); });

    lua::Class<PrefsHelper>("PrefsHelper")
        .Static("GetInt", &PrefsHelper::GetInt)
        .Static("SetInt", &PrefsHelper::SetInt)
        .Static("GetString", &PrefsHelper::GetString)
        .Static("SetString", &PrefsHelper::SetString)
        .Static("Load", &PrefsHelper::Load)
        .Static("Save", &PrefsHelper::Save)
        .Static("FilePath", &PrefsHelper::FilePath);

    lua::Class<Defines>("Defines")
        .StaticField("ProjectCodeName", &Defines::ProjectCodeName)
        .StaticField("AppID", &Defines::AppID)
        .StaticField("AppKey", &Defines::AppKey)
        .StaticField("BundleExtraInfoName", &Defines::BundleExtraInfoName)
        .StaticField("BundleExtraCacheInfoPath", &Defines::BundleExtraCacheInfoPath)
        .StaticField("BundleExtraPackageInfoPath", &Defines::BundleExtraPackageInfoPath)
        .StaticField("ABNameSeparatorChar", &Defines::ABNameSeparatorChar)
        .StaticField("AssetBoundleSuffix", &Defines::AssetBundleSuffix)
        .StaticField("AssetBundleSourcePath", &Defines::AssetBundleSourcePath)
        .StaticField("AssetBundleSceneSourcePath", &Defines::AssetBundleSceneSourcePath)
        .StaticField("SpriteAltasSourceImagePath", &Defines::SpriteAtlasSourceImagePath)
        .StaticField("SpriteAltasPath", &Defines::SpriteAtlasPath)
        .StaticField("ExternResourcePath", &Defines::ExternResourcePath)
        .StaticField("SpritePackerSourceImagePath", &Defines::SpritePackerSourceImagePath)
        .StaticField("SpritePrefabPath", &Defines::SpritePrefabPath)
        .StaticField("SpriteBackgroundSourcePath", &Defines::SpriteBackgroundSourcePath)
        .StaticField("EffectTexturePath", &Defines::EffectTexturePath)
        .StaticField("LuaEntryFileName", &Defines::LuaEntryFileName)
        .StaticField("LuaSourcePath", &Defines::LuaSourcePath)
        .StaticField("LuaConfigPath", &Defines::LuaConfigPath)
        .StaticField("LuaByteCodePath", &Defines::LuaByteCodePath)
        .StaticField("MapVehicleRootName", &Defines::MapVehicleRootName);

    lua::Class<GameVersion>("GameVersion")
        .StaticField("code", &GameVersion::code)
        .StaticField("identifier", &GameVersion::identifier)
        .StaticField("channel", &GameVersion::channel)
        .StaticField("buildTime", &GameVersion::buildTime);

    using VersionInfo = GameConfig::VersionInfo;
    lua::Class<GameConfig::ManifestChecksumInfo>("GameConfig.ManifestChecksumInfo")
        .Constructor<>()
        .Field("android", &GameConfig::ManifestChecksumInfo::android)
        .Field("ios", &GameConfig::ManifestChecksumInfo::ios);
    lua::Class<VersionInfo>("GameConfig.VersionInfo")
        .Constructor<>()
        .Constructor<std::int32_t>()
        .Constructor<std::int32_t, std::int32_t>()
        .Field("MainVersion", &VersionInfo::MainVersion)
        .Field("SubVersion", &VersionInfo::SubVersion)
        .Field("ManifestChecksumGroup", &VersionInfo::ManifestChecksumGroup)
        .Field("ResRoot", &VersionInfo::ResRoot)
        .Field("ApkUrl", &VersionInfo::ApkUrl)
        .Field("IpaUrl", &VersionInfo::IpaUrl)
        .Field("Env", &VersionInfo::Env)
        .Field("VersionJson", &VersionInfo::VersionJson)
        .Field("ForceUpgrade", &VersionInfo::ForceUpgrade)
        .Field("BootSpecial", &VersionInfo::BootSpecial)
        .Method("Init", &VersionInfo::Init)
        .Method("GetVersion", &VersionInfo::GetVersion)
        .Method("GetVersionCode", &VersionInfo::GetVersionCode)
        .Method("SetVersionCode", &VersionInfo::SetVersionCode)
        .Method("ToJson", &VersionInfo::ToJson)
        .Static("FromJson", static_cast<std::optional<VersionInfo> (*)(std::string_view)>(&VersionInfo::FromJson));
    lua::Class<GameConfig::RequestResult::ResultData>("GameConfig.RequestResult.ResultData")
        .Constructor<>()
        .Field("json", &GameConfig::RequestResult::ResultData::json);
    lua::Class<GameConfig>("GameConfig")
        .StaticField("version", &GameConfig::version)
        .StaticField("identify", &GameConfig::identify)
        .StaticField("channel", &GameConfig::channel)
        .StaticField("locale", &GameConfig::locale)
        .StaticField("versionData", &GameConfig::versionData)
        .StaticField("versionRequestUrl", &GameConfig::versionRequestUrl)
        .StaticField("versionRequestForce", &GameConfig::versionRequestForce)
        .StaticField("kDefaultGatewayHost", &GameConfig::kDefaultGatewayHost)
        .StaticField("kVersionRequestPath", &GameConfig::kVersionRequestPath)
        .Static("GatewayUrl", &GameConfig::GatewayUrl)
        .Static("MakeVersionRequestUrl", &GameConfig::MakeVersionRequestUrl)
        .Static("PlatformFolder", &GameConfig::PlatformFolder);
}
