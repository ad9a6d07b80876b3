/*
 * Appends records through SdkEventLog, reads them back with ReadSdkEvents and compares the result
 * as exact text or by count. The tests cover the JSON form of nested arguments, four threads
 * appending at the same time, and an empty data path, which turns the log off without an error.
 */
#include "platform/sdk_event_log.h"

#include <thread>

#include "core/app_settings.h"
#include "platform_fixture.h"

using namespace platform_test;

class SdkEventLogTest : public PlatformTest {};

TEST_F(SdkEventLogTest, EachCallIsOneJsonLineWithItsArguments) {
    SdkEventLog::Append("analytics", "LogEvent",
                        {{"name", "level_up"},
                         {"parameters", SdkObject{{"score", 5.0}, {"mode", "hard \"x\"\n"}}},
                         {"ok", true},
                         {"count", int64_t{3}}});
    SdkEventLog::Append("crash", "EnableExceptionHandler");
    auto calls = ReadSdkEvents();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("LogEvent", calls[0].call);
    // The raw string holds the escapes as they must stand in the log. The double 5.0 keeps its
    // decimal, the int64_t 3 has none, and keys stay in the order given.
    EXPECT_EQ(R"({"name":"level_up","parameters":{"score":5.0,"mode":"hard \"x\"\n"},"ok":true,"count":3})",
              calls[0].args);
    EXPECT_EQ("crash", calls[1].sdk);
    EXPECT_EQ("{}", calls[1].args);
}

TEST_F(SdkEventLogTest, LinesFromManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                SdkEventLog::Append("ads", "Event", {{"thread", int64_t{t}}, {"text", std::string(200, 'a' + t)}});
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(200u, ReadSdkEvents().size());  // each line parses as a whole record
}

TEST_F(SdkEventLogTest, WithoutADataFolderNothingIsWritten) {
    engine::Application::SetPersistentDataPath("");
    SdkEventLog::Append("ads", "Event");
    EXPECT_EQ("", SdkEventLog::Path());
    EXPECT_TRUE(log_.Errors().empty());
}
