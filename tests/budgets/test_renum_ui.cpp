/*
 * Runs renum_with_messages over a fresh budget set per table row, checking the returned status,
 * the err flag and the message the hook caught.
 */
#include "budgets/renum_ui.h"

#include "app/common/msgbox.h"
#include "budgets/core/budset_fixture.h"
#include "support/msg_hook_guard.h"

#include <gtest/gtest.h>

using namespace tavo;

TEST(RenumWithMessages, EachRefusalSaysWhy) {
    struct Case {
        std::vector<const char*> nums;
        RenumStatus want;
        // Null marks the row that must succeed: err stays 0 and no message is shown.
        const char* text;
    };
    const Case cases[] = {
        {{}, RenumStatus::NoBudgets, "No Budgets"},
        {{"2", "2"}, RenumStatus::UsedTwice, "Budget Number Used Twice"},
        {{"1", "3"}, RenumStatus::NotOneToN, "New budget numbers must be 1 to n, each used once."},
        {{"2", "1"}, RenumStatus::Renumbered, nullptr},
    };
    for (const Case& c : cases) {
        fixture::BudSet s;
        for (size_t i = 0; i < c.nums.size(); ++i) {
            s.budget(static_cast<int>(i) + 1, "B");
            // Rows count from 1, so {"2", "1"} puts "2" in row 1 and "1" in row 2.
            s.abud().setStr(static_cast<int>(i) + 1, "budnum", c.nums[i]);
        }
        testsupport::MsgHookGuard msgs;
        const MsgHook& hook = msgs.hook;
        int err = 0;
        EXPECT_EQ(renum_with_messages(nullptr, s.st, s.wa, err), c.want);
        if (c.text) {
            EXPECT_EQ(err, 1);
            // Must be an ASSERT: shown[0] below would read past the end of an empty list.
            ASSERT_EQ(hook.shown.size(), 1u);
            EXPECT_EQ(hook.shown[0].text, c.text);
            EXPECT_EQ(hook.shown[0].title, "ERROR");
            EXPECT_EQ(hook.shown[0].icon, MsgIcon::Stop);
        } else {
            EXPECT_EQ(err, 0);
            EXPECT_TRUE(hook.shown.empty());
        }
    }
}
