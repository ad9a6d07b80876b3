// The root of the process's state: states built on first use, destroyed newest
// first, a fresh root for each new run, and the root in force while it lives.
#include "engine/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

struct Beneath {
    int value = 0;
    ~Beneath() { Journal().push_back("beneath"); }
};

// Reaches the state beneath it while it is built and while it goes.
struct Above {
    Above() { engine::Services::Current().Get<Beneath>().value = 7; }
    ~Above() {
        Journal().push_back("above saw " + std::to_string(engine::Services::Current().Get<Beneath>().value));
    }
};

// Built for the first time by a destructor that runs inside Clear.
struct Late {
    ~Late() { Journal().push_back("late"); }
};
struct ReachesLate {
    ~ReachesLate() { engine::Services::Current().Get<Late>(); }
};

TEST(Services, StatesGoNewestFirstAndWhatTheyReachOnTheWayOutGoToo) {
    Journal().clear();
    {
        engine::Services root;
        root.Get<Above>();
        EXPECT_EQ(root.Get<Beneath>().value, 7);
        root.Get<ReachesLate>();
        EXPECT_EQ(root.size(), 3u);
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"late", "above saw 7", "beneath"}));
}

TEST(Services, AFreshRootStartsFromNothingAndTheOldOneComesBackAfter) {
    engine::Services outer;
    outer.Get<Beneath>().value = 3;
    {
        engine::Services inner;
        EXPECT_EQ(&engine::Services::Current(), &inner);
        EXPECT_EQ(inner.Find<Beneath>(), nullptr);
        EXPECT_EQ(inner.Get<Beneath>().value, 0);
    }
    EXPECT_EQ(&engine::Services::Current(), &outer);
    EXPECT_EQ(outer.Get<Beneath>().value, 3);
    outer.Clear();
    EXPECT_EQ(outer.size(), 0u);
    EXPECT_EQ(outer.Get<Beneath>().value, 0);
}

// Holds what the others serve: it goes before them whenever it was built.
struct Top {
    static constexpr bool kGoesFirst = true;
    ~Top() { Journal().push_back("top saw " + std::to_string(engine::Services::Current().Get<Beneath>().value)); }
};

TEST(Services, AStateThatGoesFirstGoesBeforeThoseBuiltAfterIt) {
    Journal().clear();
    {
        engine::Services root;
        root.Get<Top>();
        root.Get<Beneath>().value = 4;  // built after Top, still there while Top goes
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"top saw 4", "beneath"}));
}

TEST(Services, ResetDestroysOneStateAndTheNextUseBuildsItAfresh) {
    Journal().clear();
    engine::Services root;
    root.Get<Beneath>().value = 5;
    root.Get<Late>();
    root.Reset<Beneath>();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"beneath"}));
    EXPECT_EQ(root.Find<Beneath>(), nullptr);
    EXPECT_NE(root.Find<Late>(), nullptr);
    EXPECT_EQ(root.Get<Beneath>().value, 0);
    root.Reset<Above>();  // never built: nothing happens
    EXPECT_EQ(root.size(), 2u);
}

}  // namespace
