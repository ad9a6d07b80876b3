#pragma once
// Effect and bullet configurations in a bundle, an "Effects" container and a
// fresh effect manager for each test.
#include <gtest/gtest.h>

#include <string>

#include "../loading/loading_fixture.h"
#include "audio/audio_mgr.h"
#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "support/json_writer.h"

namespace effects_test {

// An effect configuration with its template written in place; `extra` adds
// fields (JSON text that starts with a comma).
inline std::string EffectAsset(const std::string& templateName, const std::string& extra = "") {
    using testing_support::Json;
    return Json()
               .Object()
               .Field("class", "EffectConfig")
               .Key("fields")
               .Object()
               .Key("prefab")
               .Object()
               .Field("name", templateName)
               .End()
               .str() +
           extra + "}}";
}

// A particle system that plays for `seconds` once and lives no longer.
inline std::string Burst(float seconds) {
    return R"({"type": "ParticleSystem", "fields": {"duration": )" + std::to_string(seconds) +
           R"(, "loop": false, "startLifetime": 0.01, "rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]}})";
}

inline std::string BulletAsset(bool withHit, float hitSeconds = 0.5f) {
    std::string fields = R"("fireEffectPrefab": {"name": "fire"}, "flyEffectPrefab": {"name": "fly"},
        "hitDecalPrefab": {"name": "decal"}, "bulletMass": 2, "bulletHitForce": 7)";
    if (withHit) fields += R"(, "hitEffectPrefab": {"name": "hit", "components": [)" + Burst(hitSeconds) + "]}";
    return R"({"class": "BulletConfig", "fields": {)" + fields + "}}";
}

class EffectsTest : public loading_test::LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        host = engine::GameObject::Create("Game");
        container = engine::GameObject::Create("Effects", &host->transform());
        EffectMgr::Instance().objectContainer = &container->transform();
    }

    // Configurations of one bundle, loaded by path.
    void AddConfigs(const loading_test::Files& files, const std::string& pack = "fx") {
        AddPack(pack, loading_test::CacheType::AllTime, {}, files);
        Cache().Initialize();
    }

    static EffectMgr& Mgr() { return EffectMgr::Instance(); }

    // Generates at the origin and waits for the answer; null when none came.
    Effect* Spawn(const std::string& path, float time = 5) {
        Effect* got = nullptr;
        bool answered = false;
        EffectMgr::Generate(nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0), path, time, [&](Effect* e) {
            got = e;
            answered = true;
        });
        StepUntil([&] { return answered; });
        EXPECT_TRUE(answered) << path;
        return got;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames of 1/60 s until `seconds` of game time passed.
    void Seconds(float seconds) {
        const float end = engine::Time::time() + seconds;
        while (engine::Time::time() < end) Frame();
    }

    std::shared_ptr<engine::GameObject> host;
    std::shared_ptr<engine::GameObject> container;
};

}  // namespace effects_test
