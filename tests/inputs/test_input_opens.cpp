// Each input form's command opens its table where the form reads it.
#include "app/core/command_opens.h"
#include "datasets/inputtables.h"
#include "inputs/input_opens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavo {
namespace {

// The entry of `name` in the tables `id` opens; nullptr when it opens none.
const TableOpen* opened(CommandId id, const std::string& name) {
    for (const auto& t : command_opens(id).tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

TEST(InputOpens, EveryEditorsCommandOpensItsTableInItsArea) {
    for (const auto& t : input_tables) {
        const TableOpen* o = opened(editor_opens(t.form), t.table);
        ASSERT_NE(o, nullptr) << t.form;
        EXPECT_EQ(o->area, t.area) << t.form;
        EXPECT_FALSE(o->browse) << t.form;
    }
}

TEST(InputOpens, EveryBrowseCommandOpensItsTableWithItsDeletedRows) {
    for (const auto& t : input_tables) {
        if (!t.browseBar)
            continue;
        const TableOpen* o = opened(browse_opens(t.browseBar), t.table);
        ASSERT_NE(o, nullptr) << t.browseBar;
        EXPECT_EQ(o->area, t.browseArea) << t.browseBar;
        EXPECT_TRUE(o->browse) << t.browseBar;
    }
}

TEST(InputOpens, AnUnknownFormOrBarIsAFaultOfTheProgram) {
    EXPECT_THROW(editor_opens("durinv"), std::logic_error); // a table, not a form
    EXPECT_THROW(browse_opens("Universal Parameters"), std::logic_error);
    EXPECT_THROW(browse_opens("Self-Propelled Machines"), std::logic_error); // the Inputs bar's text
}

} // namespace
} // namespace tavo
