// Table layouts of both data sets, the work tables and the blank templates.
#include "datasets/schema.h"
#include "datasets/install.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <set>

namespace tavo {
namespace {

// Fixes how many fields each of the sixteen tables has and how the tables are shared between the
// two sets. Each count goes through schema_of, so a table missing from the lookup throws here
// instead of giving a wrong number. The comparison runs after a cast because size() is unsigned
// and the expected count is an int.
TEST(Schema, TablesAndFieldCounts) {
    struct Case {
        const char* table;
        int fields;
    };
    // clang-format off
    const Case cases[] = {{"param", 9},     {"labor", 6},     {"tractors", 19},
                          {"selfpros", 26}, {"implmnts", 21}, {"durinv", 16},
                          {"opnames", 1},   {"opincats", 1},  {"opinputs", 9},
                          {"residual", 8},  {"products", 12}, {"abud", 14},
                          {"bbud", 22},     {"cbud", 4},      {"dbud", 30},
                          {"ebud", 9}};
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(schema_of(c.table).fields.size()), c.fields) << c.table;
    // Eleven input and five budget tables make the sixteen rows above, and the sixteen files that
    // the template test expects to be written.
    EXPECT_EQ(input_schemas().size(), 11u);
    EXPECT_EQ(budget_schemas().size(), 5u);
    // Only the two ends of the input list are pinned: a table added before param or after products
    // fails here, while one added in between shows up in the size alone.
    EXPECT_EQ(input_schemas().front().name, "param");
    EXPECT_EQ(input_schemas().back().name, "products");
    EXPECT_THROW(schema_of("nosuch"), std::out_of_range);
    // The lookup ignores case but gives back the schema under its lower-case name.
    EXPECT_EQ(schema_of("PARAM").name, "param");
}

// Finds one field of a table by its exact name. The result is a reference into the schema that
// schema_of returns, so it stays good only while that schema lives on after the call. An unknown
// field throws with its name, so a misspelt row in a test table ends the test instead of comparing
// against nothing.
const FieldDef& field(const char* table, const char* name) {
    for (const auto& f : schema_of(table).fields)
        if (f.name == name)
            return f;
    throw std::out_of_range(name);
}

TEST(Schema, WidthsThatTheProgramReliesOn) {
    struct Case {
        const char* table;
        const char* field;
        char type;
        int width;
        int dec;
    };
    // The width counts the whole field as stored, with the point and decimals in it: N 14,2 leaves
    // 14 - 3 = 11 places for the sign and whole digits.
    const Case cases[] = {
        {"tractors", "size", 'C', 10, 0},     {"selfpros", "size", 'C', 10, 0},
        {"implmnts", "size", 'C', 10, 0},     {"selfpros", "addltcod", 'C', 2, 0},
        {"residual", "usage", 'N', 10, 0},    {"labor", "usage", 'N', 14, 2},
        {"products", "usage", 'N', 14, 2},    {"opinputs", "usage", 'N', 14, 2},
        {"tractors", "usage", 'N', 14, 2},    {"durinv", "usage", 'N', 14, 2},
        {"abud", "budid", 'C', 4, 0},         {"ebud", "bdodbudid", 'C', 4, 0},
        {"abud", "entordur", 'N', 1, 0},      {"tractors", "oorl", 'N', 1, 0},
        {"dbud", "bdopbudvs", 'C', 10, 0},    {"durinv", "ftntrans", 'C', 10, 0},
        {"opinputs", "category", 'C', 20, 0}, {"param", "location", 'C', 30, 0},
        {"bbud", "bdopdate", 'D', 8, 0},      {"cbud", "bdpddate", 'D', 8, 0},
        {"dbud", "appl8", 'C', 4, 0},         {"selfpros", "width", 'N', 6, 1},
    };
    for (const auto& c : cases) {
        const FieldDef& f = field(c.table, c.field);
        EXPECT_EQ(f.type, c.type) << c.table << "." << c.field;
        EXPECT_EQ(f.width, c.width) << c.table << "." << c.field;
        EXPECT_EQ(f.decimals, c.dec) << c.table << "." << c.field;
    }
    // Usage up to 999,999.99 and beyond fits.
    EXPECT_GE(field("labor", "usage").width - 3, 7);
}

// Runs over the work tables as well as the two data sets, since all of them are written as DBF
// files and share the format's limits, such as ten characters for a field name.
TEST(Schema, NoMemoFieldsAndUniqueNames) {
    for (const auto* set : {&input_schemas(), &budget_schemas(), &work_schemas()})
        for (const auto& s : *set) {
            // A new set for each table: names must be unique within a table, but may recur between
            // tables, as usage does in labor and products.
            std::set<std::string> names;
            for (const auto& f : s.fields) {
                EXPECT_NE(f.type, 'M') << s.name;
                EXPECT_TRUE(std::string("CNDL").find(f.type) != std::string::npos) << s.name;
                EXPECT_LE(f.name.size(), 10u) << s.name << "." << f.name;
                // insert gives false in second when the name was already there, which is how a
                // repeated field is caught.
                EXPECT_TRUE(names.insert(f.name).second) << s.name << "." << f.name;
            }
        }
}

// The index is a subscript into fuel_price_fields, so the order of the codes and of that array
// must change together. A blank or unknown code gives -1, which a caller has to test for before
// using it as a subscript.
TEST(Schema, FuelCodes) {
    EXPECT_EQ(fuel_index("DI"), 0);
    EXPECT_EQ(fuel_index("EL"), 1);
    EXPECT_EQ(fuel_index("GA"), 2);
    EXPECT_EQ(fuel_index("LP"), 3);
    EXPECT_EQ(fuel_index("NG"), 4);
    EXPECT_EQ(fuel_index("  "), -1);
    EXPECT_EQ(fuel_index("XX"), -1);
    EXPECT_STREQ(fuel_price_fields[fuel_index("LP")], "lpgas");
}

// What each field takes from the user. Every character field of the budget
// tables that the generator reads as a number takes only a number: the
// quantities and rates as numbers, the references and keys as whole
// numbers. Only the titles, the budget unit, the two month fields (read by
// their own check) and the selection mark take text. The input tables'
// character fields take text; their N fields numbers.
TEST(Schema, WhatEachFieldTakes) {
    const std::set<std::string> text = {"title1", "title2", "budunit", "bcfm", "eim", "budnum"};
    std::set<std::string> number = {"ulm",      "acrebud",   "bdoptimes", "bdsplabiq",
                                    "bdpdquan", "bdopbudus", "bdopbudvs", "bdodbudyr"};
    std::set<std::string> whole = {"budid",     "r1num",     "r2num",     "r3num",    "r4num",
                                   "bdopname",  "bdopimpl1", "bdopimpl2", "bdoptrac", "bdopself",
                                   "bdsplabor", "bdpdnum",   "bdopodi",   "bdodbudid"};
    // Adds the numbered pairs: k = 1 puts bdop1oiq among the numbers and bdop1oi among the whole
    // numbers.
    for (int k = 1; k <= 6; ++k) {
        number.insert("bdop" + std::to_string(k) + "oiq");
        whole.insert("bdop" + std::to_string(k) + "oi");
    }
    for (int k = 1; k <= 8; ++k) {
        number.insert("bdopodiq" + std::to_string(k));
        whole.insert("appl" + std::to_string(k));
    }
    int counted = 0;
    for (const auto& s : budget_schemas())
        for (const auto& f : s.fields) {
            SCOPED_TRACE(s.name + "." + f.name);
            // Dates and N fields are settled by their type alone; the name lists are consulted
            // only for the remaining fields.
            const FieldUse u = field_use(s.name, f);
            if (f.type == 'D')
                EXPECT_EQ(u, FieldUse::Date);
            else if (f.type == 'N')
                EXPECT_EQ(u, FieldUse::Number);
            else if (text.count(f.name))
                EXPECT_EQ(u, FieldUse::Text);
            else if (number.count(f.name))
                EXPECT_EQ(u, FieldUse::Number);
            else {
                // A new character field in a budget table lands here until it is put in one of the
                // three lists, so its use has to be decided and not merely defaulted.
                EXPECT_TRUE(whole.count(f.name)) << "a field the list does not know";
                EXPECT_EQ(u, FieldUse::WholeNumber);
            }
            ++counted;
        }
    // The sum is 79, from the same five counts as in TablesAndFieldCounts. It keeps the loop from
    // passing on a short or empty list.
    EXPECT_EQ(counted, 14 + 22 + 4 + 30 + 9);
    for (const auto& s : input_schemas())
        for (const auto& f : s.fields)
            EXPECT_EQ(field_use(s.name, f), f.type == 'C' ? FieldUse::Text : FieldUse::Number)
                << s.name << "." << f.name;
    // An open table is known by its file's name, in any case.
    fixture::TempDir dir;
    auto t = Table::create(dir / "CBUD.DBF", schema_of("cbud").fields);
    EXPECT_EQ(field_use(*t, t->field("bdpdquan")), FieldUse::Number);
    // The same field name and type as in cbud, but in a table outside the budget set, is plain
    // text: the use depends on the table and field together.
    auto other = Table::create(dir / "plots.dbf", {{"bdpdquan", 'C', 10, 0}});
    EXPECT_EQ(field_use(*other, other->field("bdpdquan")), FieldUse::Text);
}

// Writes the blank templates to an empty folder and holds each one against its schema, then runs
// the upgrade steps on them. Each step must return false, as the templates are already in the
// layout it would bring about.
TEST(Templates, CurrentLayoutSoNoUpgradeApplies) {
    fixture::TempDir tmp;
    const auto written = write_blank_templates(tmp.path());
    EXPECT_EQ(written.size(), 16u);
    for (const auto* set : {&input_schemas(), &budget_schemas()})
        for (const auto& s : *set) {
            const fs::path f = tmp / ("blank_" + s.name + ".dbf");
            ASSERT_TRUE(fs::exists(f)) << f;
            auto t = Table::open(f);
            EXPECT_EQ(t->recCount(), 0) << s.name;
            // Stops the test on a mismatch, because the loop below uses the schema's index on the
            // opened table's fields.
            ASSERT_EQ(t->fieldCount(), static_cast<int>(s.fields.size())) << s.name;
            for (size_t i = 0; i < s.fields.size(); ++i) {
                EXPECT_EQ(t->fields()[i].name, s.fields[i].name);
                EXPECT_EQ(t->fields()[i].width, s.fields[i].width);
                EXPECT_EQ(t->fields()[i].type, s.fields[i].type);
            }
        }
    auto dbud = Table::open(tmp / "blank_dbud.dbf");
    EXPECT_FALSE(upgrade_dbud_u1(*dbud));
    auto opinputs = Table::open(tmp / "blank_opinputs.dbf");
    auto opincats = Table::open(tmp / "blank_opincats.dbf");
    EXPECT_FALSE(upgrade_opinputs_u4(*opinputs, *opincats, false));
    for (const char* m : {"blank_tractors.dbf", "blank_selfpros.dbf", "blank_implmnts.dbf"}) {
        auto t = Table::open(tmp / m);
        EXPECT_FALSE(upgrade_size_u5(*t)) << m;
    }
    EXPECT_TRUE(Table::open(tmp / "blank_abud.dbf")->hasField("entordur"));
    // A second call writes nothing.
    EXPECT_TRUE(write_blank_templates(tmp.path()).empty());
}

// Creates each selection table and checks its shipped rows, then opens three of them again from
// disk to check the print order.
TEST(WorkTables, SelectionTablesShippedRows) {
    fixture::TempDir tmp;
    struct Case {
        const char* name;
        int rows;
    };
    for (const Case c :
         {Case{"whichtab", 15}, Case{"whichwftab", 4}, Case{"whichinptab", 11}, Case{"whichappx", 11}}) {
        auto t = create_work_table(tmp.path(), c.name);
        ASSERT_EQ(t->recCount(), c.rows) << c.name;
        for (int r = 1; r <= c.rows; ++r) {
            // Every row starts unselected.
            EXPECT_EQ(t->str(r, "yorn"), "N");
            EXPECT_FALSE(t->str(r, "title").empty());
        }
    }
    // Budget tables: row 1 prints as J (10), rows 2..10 as A..I, 11..15 as 11..15.
    auto w = Table::open(tmp / "whichtab.dbf");
    // Indexed by row less one: row 1 expects 10, row 2 expects 1, row 10 expects 9, and from row
    // 11 on the order equals the row number.
    const int expect[15] = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(w->num(r, "taborder"), expect[r - 1]) << r;
    auto wf = Table::open(tmp / "whichwftab.dbf");
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(wf->num(r, "taborder"), r);
    auto inp = Table::open(tmp / "whichinptab.dbf");
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(inp->num(r, "taborder"), r);
    EXPECT_EQ(inp->str(3, "title"), "Tractors/Harvesters");
}

TEST(WorkTables, ReportLineAndCostTables) {
    fixture::TempDir tmp;
    EXPECT_EQ(report_line_table_names().size(), 37u);
    auto t1 = create_work_table(tmp.path(), "table1");
    EXPECT_EQ(t1->field("rptline").width, 254);
    EXPECT_TRUE(t1->hasField("tn"));
    EXPECT_TRUE(t1->hasField("pgstart"));
    EXPECT_EQ(t1->recCount(), 0);
    // The name is accepted in mixed case. The tables differ in whether they have tn, so code that
    // handles several of them cannot take the field for granted.
    EXPECT_TRUE(create_work_table(tmp.path(), "Ops_table")->hasField("tn"));
    EXPECT_FALSE(create_work_table(tmp.path(), "apxprod")->hasField("tn"));
    EXPECT_FALSE(create_work_table(tmp.path(), "wftable2")->hasField("tn"));

    auto ic = create_work_table(tmp.path(), "implcost");
    // Must hold before rows 1 and 7 are read below.
    ASSERT_EQ(ic->recCount(), 7);
    EXPECT_EQ(ic->str(1, "item"), "Labor");
    EXPECT_EQ(ic->str(7, "item"), "Total Cost");
    for (const char* f : {"tracchr", "traccac", "implchr", "implcac", "totchr", "totcac"})
        EXPECT_TRUE(ic->hasField(f)) << f;
    auto sc = create_work_table(tmp.path(), "selfcost");
    EXPECT_TRUE(sc->hasField("selfpchr") && sc->hasField("selfpcac"));
    auto tc = create_work_table(tmp.path(), "traccost");
    EXPECT_EQ(tc->recCount(), 7);
    EXPECT_EQ(tc->num(5, "tracchr"), 0.0);

    // The options table ships with its single row already in place, so row 1 can be read without
    // appending first; print_files starts with none.
    auto opt = create_work_table(tmp.path(), "options");
    ASSERT_EQ(opt->recCount(), 1);
    EXPECT_EQ(opt->num(1, "drv_but"), 1.0);
    EXPECT_EQ(create_work_table(tmp.path(), "print_files")->recCount(), 0);
}

} // namespace
} // namespace tavo
