/*
 * Signs the player in through games services on behalf of Lua scripts. Init stores the script's
 * table in the current run and activates the SDK if Play services are available; SocialLogin
 * starts the sign-in for Google, and ReportLogin passes the outcome to the table's callback. The
 * active flag lives in the platform state, apart from the tables, so Clear drops the tables and
 * leaves the SDK active.
 */
#include "platform/sdk_account.h"

#include "core/glog.h"
#include "core/run.h"
#include "platform/games_services.h"
#include "platform/phone_helper.h"
#include "platform/platform_services.h"
#include "platform/sdk_services.h"
#include "util/log.h"

namespace {

// The scripts' sign-in tables. The run holds them: a restart forgets them
// with the environment they belong to.
struct Tables {
    lua::LuaTable social;
    lua::LuaTable googlePlay;
};

Tables& ScriptTables() { return core::Run().Get<Tables>(); }

// Calls the table's login callback with the table first; nothing when it has none.
template <class... Args>
void ReportLogin(const Args&... args) {
    // Looked up when the result arrives, not when the login starts: after Clear the result is
    // dropped, and after another Init it goes to the new table.
    const lua::LuaTable tbl = GooglePlayAccount::Table();  // a copy: the callback may Clear
    if (!tbl.IsTable() || !tbl.HasFunction(GooglePlayAccount::kLoginCallback)) return;
    tbl.CallMethod(GooglePlayAccount::kLoginCallback, args...);
}

}  // namespace

const lua::LuaTable& SDKAccount::Table() { return ScriptTables().social; }

void SDKAccount::Init(const lua::LuaTable& tbl) {
    ScriptTables().social = tbl;
    // Hands the same table to the Google account, which also sets up the SDK.
    GooglePlayAccount::Init(tbl);
}

void SDKAccount::Clear() {
    ScriptTables().social.Reset();
    GooglePlayAccount::Clear();
}

void SDKAccount::SocialLogin(SocialType type, bool force) {
    util::LogInfo("SDKAccount.SocialLogin {0} {1}", type, force);
    // Other types end here with only the log line, and no login callback follows.
    if (type == SocialType::Google) GooglePlayAccount::Login();
}

void SDKAccount::SwitchAccount() { util::LogVerbose("SDKAccount.SwitchAccount"); }
void SDKAccount::VisitAccountBind() { util::LogVerbose("SDKAccount.VisitAccountBind"); }
void SDKAccount::RealNameVerified() { util::LogVerbose("SDKAccount.RealNameVerified"); }
void SDKAccount::GetDeviceRealNameVerifiedInfo() { util::LogVerbose("SDKAccount.GetDeviceRealNameVerifiedInfo"); }

const lua::LuaTable& GooglePlayAccount::Table() { return ScriptTables().googlePlay; }
bool GooglePlayAccount::IsActive() { return PlatformServices::State().accounts.googlePlayActive; }

void GooglePlayAccount::Init(const lua::LuaTable& tbl) {
    // Stored before the early return, so a repeated Init replaces the table even though the SDK is
    // set up only once.
    ScriptTables().googlePlay = tbl;
    if (IsActive() || !PhoneHelper::IsGooglePlayServicesAvailable()) return;
    auto& games = SdkServices::GamesServices();
    games.InitializeInstance(GamesServicesSdk::Configuration{true});
    games.SetDebugLogEnabled(true);
    games.Activate();
    // Set last, so Login cannot see an active SDK before Activate has returned.
    PlatformServices::State().accounts.googlePlayActive = true;
}

void GooglePlayAccount::Clear() { ScriptTables().googlePlay.Reset(); }

void GooglePlayAccount::Login() {
    util::LogVerbose("GooglePlay login begin.");
    if (!IsActive()) {
        util::LogVerbose("GooglePlay login end. Play Services Unavailable");
        // Unavailable services are reported as a failed login, so the script gets an answer here
        // too.
        ReportLogin(false);
        return;
    }
    using Status = GamesServicesSdk::SignInStatus;
    // The lambda captures nothing and fetches the services and the table again, so it does not
    // depend on this call's locals if it runs later.
    SdkServices::GamesServices().Authenticate(GamesServicesSdk::SignInInteractivity::CanPromptOnce, [](Status status) {
        util::LogVerbose("GooglePlay login end. {0}", GamesServicesSdk::Name(status));
        if (status != Status::Success) {
            ReportLogin(false);
            return;
        }
        auto& games = SdkServices::GamesServices();
        // Success passes true, the user id and the id token; the failure paths pass only false, so
        // scripts must test the flag first.
        ReportLogin(true, games.GetUserId(), games.GetIdToken());
    });
}
