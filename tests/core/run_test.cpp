// One run of the game: its states go when it ends while the process's stay,
// a service's run part is emptied with it, and a fresh root brings a fresh run.
#include "core/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services.h"

namespace {

struct OfRun {
    int value = 0;
};
struct OfProcess {
    int value = 0;
};

// A service the process keeps whose entries belong to a run.
struct Pool {
    std::vector<std::string> entries;
    int emptied = 0;
    void Empty() {
        entries.clear();
        ++emptied;
    }
};
Pool& ThePool() { return core::ClaimedForRun<Pool, &Pool::Empty>(); }

TEST(Run, EndingItDropsTheRunsStatesAndKeepsTheProcesss) {
    engine::Services root;
    core::Run().Get<OfRun>().value = 3;
    root.Get<OfProcess>().value = 4;
    EXPECT_EQ(&engine::Services::Current(), &root);  // the run's root is not put in force

    core::EndRun();
    EXPECT_EQ(core::Run().Find<OfRun>(), nullptr);
    EXPECT_EQ(core::Run().Get<OfRun>().value, 0);
    EXPECT_EQ(root.Get<OfProcess>().value, 4);
}

TEST(Run, AClaimedServiceIsEmptiedAtTheEndOfEachRunItWasUsedIn) {
    engine::Services root;
    ThePool().entries = {"a", "b"};
    core::EndRun();
    Pool* pool = root.Find<Pool>();
    ASSERT_NE(pool, nullptr);            // the service stays...
    EXPECT_TRUE(pool->entries.empty());  // ...its run part goes
    EXPECT_EQ(pool->emptied, 1);

    core::EndRun();  // a run that did not use it leaves it alone
    EXPECT_EQ(pool->emptied, 1);
    ThePool().entries = {"c"};
    core::EndRun();
    EXPECT_EQ(pool->emptied, 2);
}

TEST(Run, AFreshRootBringsAFreshRunAndTheOldOneComesBack) {
    engine::Services outer;
    core::Run().Get<OfRun>().value = 5;
    ThePool().entries = {"kept"};
    {
        engine::Services inner;
        EXPECT_EQ(core::Run().Get<OfRun>().value, 0);
        EXPECT_TRUE(ThePool().entries.empty());
    }
    EXPECT_EQ(core::Run().Get<OfRun>().value, 5);
    EXPECT_EQ(ThePool().entries, std::vector<std::string>{"kept"});
}

}  // namespace
