// The menu's enable rules, worked out from the application state alone.
#include "app/core/menurules.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Rows fill this struct by position, and the ten flags at the end are all bool, so a swapped field
// or column still compiles and only shifts which expectation is checked. Keep the order here and
// in kCases the same.
struct RuleCase {
    const char* what;
    // The set names decide which sets count as open. For budform the rows expect "open" to count
    // even with trailing blanks, while "closed" and all blanks do not.
    std::string input_sub_dir, budget_sub_dir, budform;
    // files inputs budgets wholefarm reports utilities | close saveas si sb
    bool files, inputs, budgets, wholefarm, reports, utilities, close, saveas, si, sb;
};

// Blank-filled names must act like empty ones. Both strings stand above kCases because its rows
// copy them during initialization, which runs in order of definition.
const std::string b10(10, ' '), b15(15, ' ');

// clang-format off
const RuleCase kCases[] = {
    {"no set", b10, b10, b10, true, false, false, false, false, false, false, false, false, false},
    {"input only", "farm1", b10, b10, true, true, false, false, false, false, true, true, true, false},
    {"budget only", b10, "farm1", b10, true, false, false, true, false, false, true, true, false, true},
    {"both", "farm1", "crops", b10, true, true, true, true, true, true, true, true, true, true},
    {"both, editor open", "farm1", "crops", "open", false, true, false, false, false, false, true, true, true, true},
    {"both, editor closed again", "farm1", "crops", "closed", true, true, true, true, true, true, true, true, true, true},
    {"input only, editor open", "farm1", b10, "open      ", false, true, false, false, false, false, true, true, true, false},
    {"names of 15 blanks", b15, b15, b10, true, false, false, false, false, false, false, false, false, false},
    {"empty names", "", "", "", true, false, false, false, false, false, false, false, false, false},
};
// clang-format on

} // namespace

TEST(MenuRules, TableOfStates) {
    // Each row gets a fresh AppState, so no name or budform carries over from the row before.
    for (const auto& c : kCases) {
        AppState st;
        st.input_sub_dir = c.input_sub_dir;
        st.budget_sub_dir = c.budget_sub_dir;
        st.budform = c.budform;
        const MenuEnables e = menu_enables(st);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e.files, c.files);
        EXPECT_EQ(e.inputs, c.inputs);
        EXPECT_EQ(e.budgets, c.budgets);
        EXPECT_EQ(e.wholefarm, c.wholefarm);
        EXPECT_EQ(e.reports, c.reports);
        EXPECT_EQ(e.utilities, c.utilities);
        EXPECT_EQ(e.close, c.close);
        EXPECT_EQ(e.saveas, c.saveas);
        // These two follow their own set, while saveas needs either one: the "input only" row
        // expects saveas and saveas_input true but saveas_budget false.
        EXPECT_EQ(e.saveas_input, c.si);
        EXPECT_EQ(e.saveas_budget, c.sb);
        // Options, About, Help and Exit are always there.
        EXPECT_TRUE(e.options && e.about && e.help && e.exit);
    }
}

TEST(MenuRules, PathsAloneDoNotOpenASet) {
    // A folder path left over after the names were blanked opens nothing.
    AppState st;
    // Only the paths are filled in; input_sub_dir and budget_sub_dir keep their defaults, so a
    // rule that looked at the paths would fail here.
    st.input_set_name = "/home/u/tavo60/input_data/farm1/";
    st.budget_set_name = "/home/u/tavo60/bud_data/farm1/";
    const MenuEnables e = menu_enables(st);
    EXPECT_FALSE(e.inputs);
    EXPECT_FALSE(e.wholefarm);
    EXPECT_FALSE(e.close);
}
