#include "core/glog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"
#include "util/log.h"

TEST(GLog, LogIsSilentWhileDisabledButInfoAndErrorsAlwaysWrite) {
    testing_support::LogCapture log;
    util::SetVerboseLog(false);
    util::LogVerbose("hidden {0}", 1);
    util::LogInfo("info {0}", 2);
    util::LogError("error {0}", 3);
    util::SetVerboseLog(true);
    util::LogVerbose("shown {0}", 4);
    EXPECT_EQ((std::vector<std::string>{"I: info 2", "E: error 3", "I: shown 4"}), log.All());
}

// SDK worker threads log while scripts switch Log on and off: every line is
// whole and the switch is a plain read on the workers (a race ThreadSanitizer
// builds, -DSALVO_TSAN=ON, would report).
TEST(GLog, WorkersLogWhileTheMainThreadSwitchesLogging) {
    testing_support::LogCapture log;
    constexpr int kLines = 2000;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w] {
            for (int i = 0; i < kLines; ++i) util::LogVerbose("worker {0} line {1}", w, i);
        });
    for (int i = 0; i < kLines; ++i) util::SetVerboseLog(i % 2 == 0);
    for (std::thread& t : workers) t.join();
    util::SetVerboseLog(true);
    for (const std::string& line : log.All()) EXPECT_EQ(line.rfind("I: worker ", 0), 0u) << line;
}
