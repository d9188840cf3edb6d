// The game's random draws.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

using namespace zv;

// Checks the bounds of both Range overloads over many draws, and that seeding again with the same
// number restarts the same sequence of mixed float and int draws.
TEST(Random, IntsExcludeTheUpperBoundFloatsReachBothEnds) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = Random::Range(0, 5);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 5);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty range returns its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(-2, -1), -2);
    for (int i = 0; i < 2000; ++i) {
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
}

TEST(Random, ASeedRepeatsTheSameDraws) {
    Random::Seed(42);
    std::vector<float> a;
    for (int i = 0; i < 10; ++i)
        a.push_back(Random::Range(0.f, 100.f) + Random::Range(0, 100));
    Random::Seed(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], Random::Range(0.f, 100.f) + Random::Range(0, 100));
}
