// The gateway's answer comes from the network: a hostile one is refused, never a crash.
#include <gtest/gtest.h>

#include "core/game_config.h"
#include "support/test_env.h"

namespace {

TEST(GatewayAnswer, DeeplyNestedAnswerIsRefused) {
    using testing_support::NestedJson;
    ASSERT_TRUE(GameConfig::RequestResult::Parse(R"({"code":0,"message":"ok"})"));
    EXPECT_FALSE(GameConfig::RequestResult::Parse(NestedJson(testing_support::kDeepNesting, R"({"code":0,"data":)", "}")));
    EXPECT_FALSE(GameConfig::RequestResult::Parse(NestedJson(testing_support::kDeepNesting)));
}

}  // namespace
