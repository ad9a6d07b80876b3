#pragma once
// Build constants: project identity and the asset layout of the project. The
// first six fields are writable at run time (scripts read and write them);
// AppID and AppKey are deployment settings applied by AppSettings.
#include <cstdint>
#include <string>

class Defines final {
public:
    // Build values of the two settings, kept for tests.
    static constexpr const char* kDefaultAppID = "5e1f3a9c7b2d4086";
    static constexpr const char* kDefaultAppKey = "9b4e2f7a1c6d3e8f0a5b7c9d2e4f6a81";

    // The six writable fields, held by the root in force.
    static std::string& ProjectCodeName();
    static std::string& AppID();
    static std::string& AppKey();
    static std::string& BundleExtraInfoName();
    static std::string& BundleExtraCacheInfoPath();
    static std::string& BundleExtraPackageInfoPath();

    static constexpr char ABNameSeparatorChar = '_';
    static inline const std::string AssetBundleSuffix = "";
    static inline const std::string AssetBundleSourcePath = "Assets/Linked/BundledRes";
    static inline const std::string AssetBundleSceneSourcePath = "Assets/Linked/Scenes";
    static inline const std::string SpriteAtlasSourceImagePath = "Assets/Linked/Images";
    static inline const std::string SpriteAtlasPath = "Assets/Linked/BundledRes/spriteatlas";
    static inline const std::string ExternResourcePath = "Assets/Linked/Resources";
    static inline const std::string SpritePackerSourceImagePath = "Assets/Linked/BundledRes/image";
    static inline const std::string SpritePrefabPath = "Assets/Linked/BundledRes/ui/sprite";
    static inline const std::string SpriteBackgroundSourcePath = "Assets/Linked/BundledRes/image/background";
    static inline const std::string EffectTexturePath = "Assets/Linked/Effect/texture";
    static inline const std::string LuaEntryFileName = "main";
    static inline const std::string LuaSourcePath = "Assets/Code/Lua";
    static inline const std::string LuaConfigPath = "Assets/Config";
    static inline const std::string LuaByteCodePath = "Assets/Linked/Luas";
    static inline const std::string MapVehicleRootName = "vehicleRoot";
};

// The version built into the app.
class GameVersion final {
public:
    static constexpr int32_t code = 1001009;  // main 100, sub 1009: shown as 1.0.1009
    static inline const std::string identifier = "version";
    static inline const std::string channel = "";
    static constexpr int32_t buildTime = 1696862426;
};
