#include "core/glog.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

TEST(GLog, LogIsSilentWhileDisabledButInfoAndErrorsAlwaysWrite) {
    testing_support::LogCapture log;
    GLog::Enable = false;
    GLog::Log("hidden {0}", 1);
    GLog::Info("info {0}", 2);
    GLog::LogError("error {0}", 3);
    GLog::Enable = true;
    GLog::Log("shown {0}", 4);
    EXPECT_EQ((std::vector<std::string>{"I: info 2", "E: error 3", "I: shown 4"}), log.All());
}
