// Every bar and pad of the menu that runs a command through the registry has
// a command behind it in the program as built: none says "not available yet".
#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tavo::shelltest {

TEST_F(ShellTest, EveryMenuCommandIsRegisteredByTheAreas) {
    register_input_commands(reg);
    register_budget_commands(reg);
    register_report_commands(reg);
    register_dataset_commands(reg);
    MainForm& mf = mainForm();
    const auto& names = mf.commandNames();
    // Ten Inputs bars, ten Browse bars, five Reports and six Utilities bars,
    // Combine, Import (2), Delete (2), Budgets and Whole Farm.
    EXPECT_GE(names.size(), 38u);
    std::set<std::string> missing;
    for (const auto& n : names)
        if (!reg.has(n))
            missing.insert(n);
    std::string list;
    for (const auto& n : missing)
        list += "\n  " + n;
    EXPECT_TRUE(missing.empty()) << "bars without a command:" << list;
}

} // namespace tavo::shelltest
