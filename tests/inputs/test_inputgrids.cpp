// The record-grid columns of the input tables.
#include "datasets/inputtables.h"
#include "datasets/schema.h"
#include "inputs/inputgrids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavo {
namespace {

// Walks input_tables and checks the grid columns of every table against its schema: a table
// without a browseBar must give no columns, while the others must begin with name, use fields of
// the table, repeat none of them and give each one a heading.
TEST(InputGrids, EveryColumnIsAFieldOfItsTableOnce) {
    for (const auto& t : input_tables) {
        const auto& cols = input_grid_columns(t.table);
        if (!t.browseBar) {
            EXPECT_TRUE(cols.empty()) << t.table; // no grid of its own
            continue;
        }
        ASSERT_FALSE(cols.empty()) << t.table;
        EXPECT_EQ(cols.front().field, "name") << t.table;
        std::set<std::string> fields;
        for (const auto& f : schema_of(t.table).fields)
            fields.insert(f.name);
        std::set<std::string> seen;
        for (const auto& c : cols) {
            EXPECT_TRUE(fields.count(c.field)) << t.table << "." << c.field;
            // insert reports false in second for a field already in the set, which is how a
            // repeated column shows.
            EXPECT_TRUE(seen.insert(c.field).second) << t.table << "." << c.field;
            EXPECT_FALSE(c.heading.isEmpty()) << t.table << "." << c.field;
        }
    }
    EXPECT_TRUE(input_grid_columns("nosuch").empty());
}

} // namespace
} // namespace tavo
