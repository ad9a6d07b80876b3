// Fixed steps run as fast as possible, except while a transfer is in flight:
// then a step waits for its length of wall time, so a wait counted in game
// time (the version gateway's limit) still gives a slow server time to answer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/net/http_client.h"
#include "engine/time.h"
#include "engine/engine_fixture.h"
#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"

namespace {

using namespace engine::net;
using Clock = std::chrono::steady_clock;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::TempDir;

// Waits for a request for at most `limit` seconds of game time, as the gateway exchange does.
class AnswerWait : public engine::Component {
public:
    HttpRequestPtr request;
    float limit = 5.0f;
    float waited = 0;
    bool answered = false, gaveUp = false;
    void Update() override {
        if (!request || answered || gaveUp) return;
        if (request->isDone()) {
            answered = true;
            return;
        }
        waited += engine::Time::deltaTime();
        if (waited >= limit) {
            gaveUp = true;
            request->Cancel();
        }
    }
};

class FixedStepPacingTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        site.Write("answer.txt", "ok");
        server = std::make_unique<HttpsServer>(site.path());
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.reset();
        HttpClient::Reset();
    }
    static double SecondsSince(Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    TempDir site;
    std::unique_ptr<HttpsServer> server;
};

TEST_F(FixedStepPacingTest, ASlowAnswerArrivesWithinAGameTimeLimitAndGameTimeStaysExact) {
    server->SetFault("answer.txt", HttpsFault::Delay(std::chrono::milliseconds(800)));
    auto* wait = engine::GameObject::Create("Wait")->AddComponent<AnswerWait>();
    wait->request = HttpClient::Get(server->Url("answer.txt"));
    const auto start = Clock::now();
    EXPECT_EQ(engine::Engine::RunFixed(0.1f, 80), 80);  // 8 s of game time; the limit is 5
    EXPECT_TRUE(wait->answered);
    EXPECT_FALSE(wait->gaveUp);
    EXPECT_EQ(wait->request->error(), HttpError::None) << wait->request->errorText();
    EXPECT_GE(SecondsSince(start), 0.8);  // paced while the answer was out
    EXPECT_NEAR(engine::Time::unscaledTimeAsDouble(), 8.0, 1e-4);
    EXPECT_EQ(engine::Time::frameCount(), 80);
    EXPECT_TRUE(net_test::WaitFor([] { return HttpClient::TransfersInFlight() == 0; }));
}

TEST_F(FixedStepPacingTest, WithoutTransfersStepsDoNotWaitForTheWallClock) {
    const auto start = Clock::now();
    EXPECT_EQ(engine::Engine::RunFixed(1.0f, 30), 30);  // 30 s of game time
    EXPECT_LT(SecondsSince(start), 15.0);
    EXPECT_EQ(HttpClient::TransfersInFlight(), 0);
}

TEST_F(FixedStepPacingTest, EveryEndingCountsOff) {
    server->SetFault("gone.txt", HttpsFault::Status(404));
    server->SetFault("held.txt", HttpsFault::Delay(std::chrono::seconds(20)));
    TempDir out;
    auto ok = HttpClient::Get(server->Url("answer.txt"));
    auto failed = HttpClient::Download(server->Url("gone.txt"), out / "gone.txt");
    auto held = HttpClient::Get(server->Url("held.txt"));
    auto unreachable = HttpClient::Get("https://127.0.0.1:1/nothing");
    EXPECT_GE(HttpClient::TransfersInFlight(), 1);
    ASSERT_TRUE(net_test::WaitDone(ok));
    ASSERT_TRUE(net_test::WaitDone(failed));
    ASSERT_TRUE(net_test::WaitDone(unreachable));
    held->Cancel();
    EXPECT_TRUE(net_test::WaitFor([] { return HttpClient::TransfersInFlight() == 0; }));
    auto late = HttpClient::Get(server->Url("answer.txt"));
    HttpClient::Shutdown();  // cancels what still runs
    EXPECT_TRUE(late->isDone());
    EXPECT_EQ(HttpClient::TransfersInFlight(), 0);
}

}  // namespace
