#pragma once
// Social sign-in for scripts. Only the games-services sign-in does work on this
// platform; results go back through "on_google_login_callback" of the Lua
// table the scripts registered. Main thread only.
#include <cstdint>

#include "lua/lua_ref.h"

class SDKAccount final {
public:
    enum class SocialType : int32_t { Varnel = 0, Facebook = 1, Google = 2, Apple = 3 };

    // The table scripts registered (nil before Init, after Clear and in a new run).
    static const lua::LuaTable& Table();

    static void Init(const lua::LuaTable& tbl);
    // Forgets the table here and in GooglePlayAccount (restart).
    static void Clear();
    static void SocialLogin(SocialType type, bool force);
    static void Logout(SocialType) {}
    static void SwitchAccount();
    static void VisitAccountBind();
    static void RealNameVerified();
    static void GetDeviceRealNameVerifiedInfo();
    static bool IsVisitor() { return false; }
};

class GooglePlayAccount final {
public:
    static constexpr const char* kLoginCallback = "on_google_login_callback";

    static const lua::LuaTable& Table();
    // The games-services SDK in use was set up (once per run of the app; Clear keeps it).
    static bool IsActive();

    static void Init(const lua::LuaTable& tbl);
    static void Clear();
    static void Login();
};

class AppleAccount final {
public:
    AppleAccount() = default;
};

class VarnelAccount final {
public:
    VarnelAccount() = default;
};
