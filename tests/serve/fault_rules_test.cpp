/*
 * Checks how fault specifications are parsed and printed back, and which rule a request path gets.
 * The parsing tests call Fault::Parse directly, while the last one gives FaultRules whole rules, a
 * path pattern and a fault joined by a colon, and takes them request by request.
 */
#include "serve/fault_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(FaultRulesTest, ParsesEveryFaultAndRefusesNonsense) {
    std::string error;
    auto f = serve::Fault::Parse("delay=250,status=503,ignore-range,wrong-bytes,drop=10,stall=5,stall-for=100,times=2", error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->delay.count(), 250);
    EXPECT_EQ(f->status, 503);
    EXPECT_TRUE(f->ignoreRange);
    EXPECT_TRUE(f->wrongBytes);
    EXPECT_EQ(f->dropAfter, 10);
    EXPECT_EQ(f->stallAfter, 5);
    EXPECT_EQ(f->stallFor.count(), 100);
    EXPECT_EQ(f->times, 2);
    // Refused are an empty text, a missing or out-of-range number, an unknown word and a flag that
    // is given a value.
    for (const char* bad : {"", "drop", "drop=-1", "status=99", "status=abc", "times=0", "explode", "ignore-range=1",
                            "endless=1", "trickle", "trickle=0", "redirect-http=1"})
        EXPECT_FALSE(serve::Fault::Parse(bad, error)) << bad;
}

// The attacks on a client's limits, as salvo-serve's --fault takes and shows them.
TEST(FaultRulesTest, ParsesTheAttacksOnTheClientsLimits) {
    std::string error;
    auto f = serve::Fault::Parse("endless,trickle=40,redirect-http", error);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->endless);
    EXPECT_EQ(f->trickle.count(), 40);
    EXPECT_TRUE(f->redirectHttp);
    EXPECT_EQ(f->Describe(), "endless,trickle=40,redirect-http");
}

TEST(FaultRulesTest, FirstMatchingRuleWinsAndCountedRulesRunOut) {
    serve::FaultRules rules;
    std::string error;
    // Both patterns match the bundle path, so the narrower rule has to be added first. Its first
    // star covers "a/android", slash included.
    ASSERT_TRUE(rules.Add("/res/*/bundle/*:status=404,times=2", error)) << error;
    ASSERT_TRUE(rules.Add("/res/*:drop=3", error)) << error;
    EXPECT_FALSE(rules.Add("no-rules", error));

    EXPECT_EQ(rules.Take("/res/a/android/bundle/x.1")->status, 404);
    EXPECT_EQ(rules.Take("/res/a/android/bundle/x.1")->status, 404);
    auto third = rules.Take("/res/a/android/bundle/x.1");  // the counted rule is used up
    ASSERT_TRUE(third);
    // Status 0 means no status was set, so this fault came from the second rule.
    EXPECT_EQ(third->status, 0);
    EXPECT_EQ(third->dropAfter, 3);
    EXPECT_FALSE(rules.Take("/api/ver/get2"));
    rules.Clear();
    EXPECT_FALSE(rules.Take("/res/a/android/manifest.1"));
}

}  // namespace
