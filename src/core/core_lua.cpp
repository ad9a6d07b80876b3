// Script view of the boot services: GLog, PrefsHelper, Defines, GameVersion, GameConfig,
// frame tasks (CoroutineHelper, AsyncHandle), CallbackHelp and SingletonMng.
#include <lua.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "core/callback_help.h"
#include "core/coroutine_helper.h"
#include "core/defines.h"
#include "core/game_config.h"
#include "core/ghelper_config.h"
#include "core/ghelper_system.h"
#include "core/ghelper_ui.h"
#include "core/glog.h"
#include "core/lua/async_handle.h"
#include "core/lua/lua_frame_task.h"
#include "core/prefs_helper.h"
#include "core/singleton_mng.h"
#include "core/singleton_types.h"
#include "engine/async_operation.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace {

// GLog.Info("x {0}", 5): composite formatting over the Lua values as they are. A text
// without arguments is written as it stands, so braces in it stay literal.
std::string FormatFromLua(lua_State* L) {
    // Raises a Lua error when the first argument is neither a string nor a number. The length is
    // kept so that a zero byte inside the format does not cut it short.
    std::size_t length = 0;
    const char* format = luaL_checklstring(L, 1, &length);
    int top = lua_gettop(L);
    if (top == 1) return std::string(format, length);
    std::vector<FormatArg> args;
    args.reserve(static_cast<std::size_t>(top - 1));
    // Lua argument 2 becomes {0}, argument 3 becomes {1}, and so on, which is why each pass has to
    // add exactly one entry.
    for (int i = 2; i <= top; ++i) {
        switch (lua_type(L, i)) {
            // nil becomes an empty text instead of being skipped; skipping it would shift every
            // later placeholder by one.
            case LUA_TNIL: args.emplace_back(""); break;
            case LUA_TBOOLEAN: args.emplace_back(lua_toboolean(L, i) != 0); break;
            case LUA_TNUMBER:
                // Keeps Lua's two number kinds apart: 3 is passed as a 64-bit integer and 3.0 as a
                // double. Sending everything through double would lose digits in integers above
                // 2^53.
                if (lua_isinteger(L, i)) args.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
                else args.emplace_back(static_cast<double>(lua_tonumber(L, i)));
                break;
            // Strings arrive here too, along with tables, functions and userdata. luaL_tolstring
            // pushes its result onto the stack, so the pop below restores the height before the
            // next argument.
            default: {
                std::size_t n = 0;
                const char* text = luaL_tolstring(L, i, &n);  // __tostring for handles
                args.emplace_back(std::string_view(text, n));
                lua_pop(L, 1);
            }
        }
    }
    return FormatList(std::string_view(format, length), args);
}

int LuaLog(lua_State* L) {
    // The switch is tested before formatting, so while verbose logging is off no argument is
    // converted, no __tostring runs and a wrong first argument raises no error.
    if (util::VerboseLogOn()) util::LogInfo("{0}", FormatFromLua(L));
    return 0;
}
int LuaInfo(lua_State* L) {
    // The finished text goes in as an argument of "{0}", not as the format, so braces that came
    // from the script are not read as placeholders a second time.
    util::LogInfo("{0}", FormatFromLua(L));
    return 0;
}
int LuaLogError(lua_State* L) {
    util::LogError("{0}", FormatFromLua(L));
    return 0;
}

AsyncHandlePtr RunLuaTask(const lua::LuaRef& task) {
    // A value that cannot be run is logged and gives a null handle instead of a Lua error, so the
    // calling script carries on. StopCoroutine accepts that null handle.
    if (!lua_task::IsLuaTask(task)) {
        util::LogError("[CoroutineHelper] Run wants a Lua function or coroutine");
        return nullptr;
    }
    return lua_task::Start(task);
}

const SingletonTypes::Entry* SingletonOf(const lua::TypeRef& type) {
    // cls is null when the script passed something that is not a bound class; the log line then
    // says "value" in place of a class name. Both that case and a class missing from
    // SingletonTypes return null, so every caller has to test the entry before using it.
    const SingletonTypes::Entry* e = type.cls ? SingletonTypes::Find(type.cls->type) : nullptr;
    if (!e) util::LogError("[SingletonMng] {0} is no singleton type", type.cls ? type.cls->name : "value");
    return e;
}

void BindTasks() {
    // Stop and Cancel are two script names for the same member function, so a change to
    // AsyncHandle::Stop changes both. The properties are given getters only.
    lua::Class<AsyncHandle>("AsyncHandle")
        .Property("done", &AsyncHandle::done)
        .Property("progress", &AsyncHandle::progress)
        .Property("result", [](const AsyncHandle& h) { return h.result(); })
        .Property("stopped", &AsyncHandle::stopped)
        .Method("Stop", &AsyncHandle::Stop)
        .Method("Cancel", &AsyncHandle::Stop);
    // allowSceneActivation is the one property here with a setter, and it goes through
    // SetAllowSceneActivation rather than straight to a member. progress and isDone are given
    // getters only.
    lua::Class<engine::AsyncOperation>("AsyncOperation")
        .Property("progress", &engine::AsyncOperation::progress)
        .Property("isDone", &engine::AsyncOperation::isDone)
        .Property("allowSceneActivation", &engine::AsyncOperation::allowSceneActivation,
                  &engine::AsyncOperation::SetAllowSceneActivation)
        .Field("priority", &engine::AsyncOperation::priority);

    // Run goes through RunLuaTask, so a script's task is checked before it starts. StopAll and
    // Destroy are bound straight to the C++ functions.
    lua::Class<CoroutineHelper>("CoroutineHelper")
        .Static("Run", &RunLuaTask, "task")
        .Static(
            "StopCoroutine",
            [](AsyncHandle* h) {
                // A script may pass nil, for example the result of a Run that was refused; without
                // the test that would be a call through a null pointer.
                if (h) h->Stop();
            },
            "handle")
        .Static("StopAll", &CoroutineHelper::StopAll)
        .Static("Destroy", &CoroutineHelper::Destroy);

    // A function given to CallOnMainThread is queued even when the script is already on the main
    // thread: it runs in a later DoAction, not inside the call. Code that needs its effect at once
    // should call the function directly.
    lua::Class<CallbackHelp>("CallbackHelp")
        .Static("CallOnMainThread", &CallbackHelp::CallOnMainThread, "callback")
        .Static("DoAction", &CallbackHelp::DoAction);

    // A script names a singleton type by value at run time, so these functions find the type's
    // entry through SingletonOf and call the function stored there. A type without an entry is
    // logged once per call and gives a harmless result: null, false or the instance passed in.
    lua::Class<SingletonMng>("SingletonMng")
        .Base<engine::Component>()
        .Static(
            "GetMono",
            [](const lua::TypeRef& t) -> engine::Component* {
                const auto* e = SingletonOf(t);
                // A null result can mean an unregistered type, which has also been logged, or
                // whatever getMono itself returned.
                return e ? e->getMono() : nullptr;
            },
            "type")
        .Static(
            "GetMonoDontDestroy",
            [](const lua::TypeRef& t) -> engine::Component* {
                const auto* e = SingletonOf(t);
                // Looks the type up in the same way as GetMono, but calls the entry's
                // getMonoDontDestroy function instead.
                return e ? e->getMonoDontDestroy() : nullptr;
            },
            "type")
        .Static(
            "PushMono",
            [](const lua::TypeRef& t, engine::Component* instance) -> engine::Component* {
                const auto* e = SingletonOf(t);
                // For an unregistered type the instance is handed back unchanged, so a script that
                // goes on with the return value still has its component, though nothing was
                // registered.
                return e ? e->pushMono(instance) : instance;
            },
            "type, instance")
        .Static(
            "Contains",
            [](const lua::TypeRef& t) {
                const auto* e = SingletonOf(t);
                // An unregistered type answers false and also writes an error line, so this is not
                // a silent way to probe arbitrary classes.
                return e && e->contains();
            },
            "type")
        .Static("Destroy", &SingletonMng::Destroy)
        .Method("SingletonInit", &SingletonMng::SingletonInit);
}

}  // namespace

// Binds the boot services to Lua, one lua::Class chain for each C++ type. The quoted names are
// what scripts look up, so renaming a C++ member leaves scripts working while changing a string
// breaks them. The last string of a function binding lists its parameters and has to be kept in
// step with the signature.
SALVO_LUA_MODULE(core) {
    // Enable is a pair of functions because the switch is held in util, where LuaLog reads it too.
    // The three log functions are bound raw since they take any number of arguments and read the
    // Lua stack themselves.
    lua::Class<GLog>("GLog")
        .StaticProperty(
            "Enable", [] { return util::VerboseLogOn(); }, [](bool on) { util::SetVerboseLog(on); })
        .RawStatic("Log", &LuaLog, "format: string, ...: any")
        .RawStatic("Info", &LuaInfo, "format: string, ...: any")
        .RawStatic("LogError", &LuaLogError, "format: string, ...: any");
    // The accessors of the game configuration, the UI hit test and the device
    // facts join the GHelper table of util/.
    lua::Class<GHelper>("GHelper")
        .Static("RayCastUI", &GHelperUI::RayCastUI, "x, y")
        .Static("IsLowMemoryDevice", &GHelperSystem::IsLowMemoryDevice)
        .Static("GetPersistentDataPath", &GHelperSystem::GetPersistentDataPath)
        .Static("GameVersion", &GHelperConfig::GameVersion)
        .Static("GameVersionCode", &GHelperConfig::GameVersionCode)
        .Static("GameVersionJson", &GHelperConfig::GameVersionJson)
        .Static("GameEnv", &GHelperConfig::GameEnv)
        .Static("GameChannel", &GHelperConfig::GameChannel)
        .Static("GameIndentify", &GHelperConfig::GameIdentify)
        .Static("Locale", &GHelperConfig::Locale);
    // Called as part of this module, so the task and singleton classes are registered along with
    // the others.
    BindTasks();

    // The functions are bound directly, with no check in between, so scripts get the same
    // behaviour as C++ callers. Load and Save are exposed as separate calls next to the getters
    // and setters.
    lua::Class<PrefsHelper>("PrefsHelper")
        .Static("GetInt", &PrefsHelper::GetInt, "key, defaultValue")
        .Static("SetInt", &PrefsHelper::SetInt, "key, value")
        .Static("GetString", &PrefsHelper::GetString, "key, defaultValue")
        .Static("SetString", &PrefsHelper::SetString, "key, value")
        .Static("Load", &PrefsHelper::Load)
        .Static("Save", &PrefsHelper::Save)
        .Static("FilePath", &PrefsHelper::FilePath);

    // Two kinds of binding are used. The first six names are accessor functions in C++, as
    // AppSettings::Apply shows by assigning through AppID() and AppKey(), so they go through
    // StateField with a getter and a setter. The others are bound by the address of a static
    // member. Moving a member from one kind to the other means changing its binding too. Some
    // script names, such as AssetBoundleSuffix and SpriteAltasPath, are spelled differently from
    // their C++ members, and scripts have to use the quoted spelling.
    lua::Class<Defines>("Defines")
        .StaticProperty("ProjectCodeName", StateField<&Defines::ProjectCodeName>::Get,
                        StateField<&Defines::ProjectCodeName>::Set)
        .StaticProperty("AppID", StateField<&Defines::AppID>::Get, StateField<&Defines::AppID>::Set)
        .StaticProperty("AppKey", StateField<&Defines::AppKey>::Get, StateField<&Defines::AppKey>::Set)
        .StaticProperty("BundleExtraInfoName", StateField<&Defines::BundleExtraInfoName>::Get,
                        StateField<&Defines::BundleExtraInfoName>::Set)
        .StaticProperty("BundleExtraCacheInfoPath", StateField<&Defines::BundleExtraCacheInfoPath>::Get,
                        StateField<&Defines::BundleExtraCacheInfoPath>::Set)
        .StaticProperty("BundleExtraPackageInfoPath", StateField<&Defines::BundleExtraPackageInfoPath>::Get,
                        StateField<&Defines::BundleExtraPackageInfoPath>::Set)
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

    // These are bound by the address of static members, unlike the GHelper entries GameVersion and
    // GameVersionCode, which call GHelperConfig functions.
    lua::Class<GameVersion>("GameVersion")
        .StaticField("code", &GameVersion::code)
        .StaticField("identifier", &GameVersion::identifier)
        .StaticField("channel", &GameVersion::channel)
        .StaticField("buildTime", &GameVersion::buildTime);

    using VersionInfo = GameConfig::VersionInfo;
    // The dotted name follows the C++ nesting and is the name the type is registered under; the
    // short C++ alias used for VersionInfo below has no effect on scripts.
    lua::Class<GameConfig::ManifestChecksumInfo>("GameConfig.ManifestChecksumInfo")
        .Constructor<>()
        .Field("android", &GameConfig::ManifestChecksumInfo::android)
        .Field("ios", &GameConfig::ManifestChecksumInfo::ios);
    // Scripts can build one from nothing, from a single 32-bit code, or from a main and sub pair,
    // so the number of arguments selects the constructor. The cast on FromJson selects the
    // signature that takes a string_view and returns an optional. That result can be empty, so a
    // script has to test it before reading fields.
    lua::Class<VersionInfo>("GameConfig.VersionInfo")
        .Constructor<>()
        .Constructor<std::int32_t>("code")
        .Constructor<std::int32_t, std::int32_t>("main, sub")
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
        .Method("SetVersionCode", &VersionInfo::SetVersionCode, "code")
        .Method("ToJson", &VersionInfo::ToJson)
        .Static("FromJson", static_cast<std::optional<VersionInfo> (*)(std::string_view)>(&VersionInfo::FromJson),
                "text");
    using RR = GameConfig::RequestResult;
    // The empty constructor lets a script create a record, fill in its fields and assign it to a
    // ResultData. The same holds for Platform and Client below.
    lua::Class<RR::Channel>("GameConfig.RequestResult.Channel")
        .Constructor<>()
        .Field("cid", &RR::Channel::cid)
        .Field("cname", &RR::Channel::cname)
        .Field("pid", &RR::Channel::pid)
        .Field("ext_info", &RR::Channel::ext_info)
        .Field("status", &RR::Channel::status);
    // pid is bound on both Channel and Platform as separate fields; setting one from a script does
    // not change the other.
    lua::Class<RR::Platform>("GameConfig.RequestResult.Platform")
        .Constructor<>()
        .Field("pid", &RR::Platform::pid)
        .Field("pname", &RR::Platform::pname)
        .Field("ext_info", &RR::Platform::ext_info)
        .Field("status", &RR::Platform::status);
    // A field added to the C++ struct stays invisible to scripts until it is given a Field line
    // here, as in the other record bindings.
    lua::Class<RR::Client>("GameConfig.RequestResult.Client")
        .Constructor<>()
        .Field("client_ver", &RR::Client::client_ver)
        .Field("update_url", &RR::Client::update_url)
        .Field("cdn_url", &RR::Client::cdn_url)
        .Field("down_url", &RR::Client::down_url)
        .Field("profile", &RR::Client::profile);
    // Optional records read as nil or a copy; scripts assign a record (or nil) to replace one.
    lua::Class<RR::ResultData>("GameConfig.RequestResult.ResultData")
        .Constructor<>()
        .Field("ver", &RR::ResultData::ver)
        .Field("channel", &RR::ResultData::channel)
        .Field("platform", &RR::ResultData::platform)
        .Field("client", &RR::ResultData::client)
        .Field("locale", &RR::ResultData::locale)
        .Field("json", &RR::ResultData::json);
    // Where a nested record is read as a copy, changing a field of that copy leaves the original
    // alone. A script has to read the record, change it and assign it back.
    lua::Class<RR>("GameConfig.RequestResult")
        .Constructor<>()
        .Field("code", &RR::code)
        .Field("message", &RR::message)
        .Field("data", &RR::data);
    // The settings that can change go through StateField getters and setters, while the two
    // constants are bound by address. AppSettings::Apply also writes versionRequestUrl, so
    // whichever of a script assignment and Apply comes last decides the URL. GatewayUrl is the
    // same function Apply uses to turn a host into that URL, but Apply checks the host first and a
    // direct script call does not pass through that check.
    lua::Class<GameConfig>("GameConfig")
        .StaticProperty("version", StateField<&GameConfig::version>::Get, StateField<&GameConfig::version>::Set)
        .StaticProperty("identify", StateField<&GameConfig::identify>::Get, StateField<&GameConfig::identify>::Set)
        .StaticProperty("channel", StateField<&GameConfig::channel>::Get, StateField<&GameConfig::channel>::Set)
        .StaticProperty("locale", StateField<&GameConfig::locale>::Get, StateField<&GameConfig::locale>::Set)
        .StaticProperty("versionData", StateField<&GameConfig::versionData>::Get,
                        StateField<&GameConfig::versionData>::Set)
        .StaticProperty("versionRequestUrl", StateField<&GameConfig::versionRequestUrl>::Get,
                        StateField<&GameConfig::versionRequestUrl>::Set)
        .StaticProperty("versionRequestForce", StateField<&GameConfig::versionRequestForce>::Get,
                        StateField<&GameConfig::versionRequestForce>::Set)
        .StaticField("kDefaultGatewayHost", &GameConfig::kDefaultGatewayHost)
        .StaticField("kVersionRequestPath", &GameConfig::kVersionRequestPath)
        .Static("GatewayUrl", &GameConfig::GatewayUrl, "host")
        .Static("MakeVersionRequestUrl", &GameConfig::MakeVersionRequestUrl)
        .Static("PlatformFolder", &GameConfig::PlatformFolder);
}
