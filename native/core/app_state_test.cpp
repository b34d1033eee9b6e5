/*
 * Checks that MarkedLock compares exception counts between taking and releasing a guard: an
 * exception that starts while the guard is held marks the lock, one already in flight does not.
 */
#include "core/app_state.h"

#include <gtest/gtest.h>

namespace tallyrook {
namespace {

TEST(MarkedLock, an_exception_through_a_held_guard_marks_the_lock_for_good) {
    MarkedLock<int> lock(1);
    {
        auto guard = lock.lock();
        ASSERT_TRUE(guard.ok());
        **guard = 2;
    }  // released normally: no mark
    EXPECT_FALSE(lock.marked());
    try {
        auto guard = lock.lock();
        throw std::runtime_error("fault inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.marked());
    for (int i = 0; i < 2; ++i) {
        auto again = lock.lock();
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error(), kPoisonedLockText);
    }
}

TEST(MarkedLock, a_guard_taken_during_unwinding_and_released_normally_leaves_no_mark) {
    MarkedLock<int> lock;
    struct Cleanup {
        MarkedLock<int>& l;
        ~Cleanup() { auto g = l.lock(); }
    };
    try {
        // c is destroyed while the exception unwinds, so its guard counts one exception at entry
        // and one at release, and 1 > 1 is false.
        Cleanup c{lock};
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(lock.marked());
}

}  // namespace
}  // namespace tallyrook
