// The flag raised for the life of a scope.
#include "core/scopedflag.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavo {
namespace {

TEST(ScopedFlag, RaisedInItsScopeAndClearedAfter) {
    bool flag = false;
    {
        ScopedFlag f(flag);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

// Cleared however the scope ends: an early return, an exception, and also
// when the code inside cleared it already and raised it again.
TEST(ScopedFlag, ClearedOnEveryWayOut) {
    bool flag = false;
    auto early = [&](bool leaveEarly) {
        ScopedFlag f(flag);
        if (leaveEarly)
            return 1;
        flag = false;
        flag = true;
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(early(false), 2);
    EXPECT_FALSE(flag);
    try {
        ScopedFlag f(flag);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
        EXPECT_FALSE(flag);
    }
    EXPECT_FALSE(flag);
}

// Nested on one flag, the inner guard's end clears it for the outer scope
// too: a guard marks "inside", not a count. The forms check the flag before
// they raise it, so they never nest.
TEST(ScopedFlag, TheInnerEndClearsTheFlag) {
    bool flag = false;
    ScopedFlag outer(flag);
    {
        ScopedFlag inner(flag);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

} // namespace
} // namespace tavo
