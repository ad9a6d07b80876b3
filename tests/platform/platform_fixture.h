#pragma once
// A writable data folder of its own, the build's settings and fresh SDK stand-ins
// for each test; SDK event log lines read back as JSON.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/app_settings.h"
#include "core/callback_help.h"
#include "core/coroutine_helper.h"
#include "core/prefs_helper.h"
#include "core/singleton_mng.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/services.h"
#include "platform/game_sdk.h"
#include "platform/platform_services.h"
#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"
#include "platform/sdk_services.h"
#include "platform/ump_sdk.h"
#include "support/test_env.h"

namespace platform_test {

struct SdkCall {
    std::string sdk;
    std::string call;
    std::string args;  // the args object as JSON text
};

inline std::vector<SdkCall> ReadSdkEvents() {
    std::vector<SdkCall> calls;
    std::istringstream lines(testing_support::ReadFile(SdkEventLog::Path()));
    for (std::string line; std::getline(lines, line);) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        EXPECT_TRUE(doc.IsObject() && doc.HasMember("time") && doc.HasMember("sdk") && doc.HasMember("call") &&
                    doc.HasMember("args"))
            << line;
        if (!doc.IsObject()) continue;
        auto args = line.substr(line.find("\"args\":") + 7);
        args.pop_back();  // the record's closing brace
        calls.push_back({doc["sdk"].GetString(), doc["call"].GetString(), args});
    }
    return calls;
}

// The calls of one SDK as "call args" texts, in order.
inline std::vector<std::string> SdkCalls(const std::string& sdk) {
    std::vector<std::string> out;
    for (auto& c : ReadSdkEvents())
        if (c.sdk == sdk) out.push_back(c.call + " " + c.args);
    return out;
}

// One frame of the host: the main-thread queue first, then the engine.
inline void Frame() {
    CallbackHelp::DoAction();
    engine::Engine::Step(1.0f / 60);
}

// Runs `step` until `done` holds; false after a generous bound (a hang, not a speed check).
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step = [] {}) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousData_ = engine::Application::PersistentDataPath();
        engine::Application::SetPersistentDataPath(data_.str());
        CleanUp();
    }
    void TearDown() override {
        CleanUp();
        engine::Application::SetPersistentDataPath(previousData_);
    }

    // SDKs first (their threads end), then the scene (ads unsubscribe), then the queues.
    static void CleanUp() {
        PlatformServices::Reset();
        engine::Engine::Reset();
        CallbackHelp::Clear();
        PrefsHelper::Clear();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }

    testing_support::TempDir data_;
    testing_support::LogCapture log_;
    std::string previousData_;
    engine::Services services_;  // singletons, settings and the run from nothing
};

}  // namespace platform_test
