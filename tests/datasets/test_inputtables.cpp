// The catalogue of the input tables that the menu, the editors, the
// browse/undelete utilities and the selection tables read.
#include "datasets/inputtables.h"
#include "datasets/schema.h"
#include "datasets/worktables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace tavo {
namespace {

// Holds the input_tables catalogue against what has to agree with it: the schemas, the shipped
// selection rows, the work tables and the lookups by form and by browse bar. The tests walk the
// catalogue by reference, so a lookup's result can be compared by address with the entry it came
// from. Repeated names show up through the bool that a set's insert returns. The helper drops
// every '&' from a menu text, leaving what the user reads.
std::string without_access_key(const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != '&')
            s += *p;
    return s;
}

TEST(InputTables, EveryTableOfTheInputSetOnceInItsOrder) {
    ASSERT_EQ(input_tables.size(), input_schemas().size());
    std::set<std::string> forms, tables;
    for (const auto& t : input_tables) {
        // A table of the input set, with its layout.
        EXPECT_NO_THROW(schema_of(t.table)) << t.table;
        EXPECT_TRUE(tables.insert(t.table).second) << t.table;
        EXPECT_TRUE(forms.insert(t.form).second) << t.form;
        EXPECT_EQ(input_table_of_form(t.form), &t) << t.form;
        EXPECT_GT(t.area, 0) << t.table;
        // With the check above, an area must lie in 1 to area::count - 1; 0 is refused.
        EXPECT_LT(t.area, area::count) << t.table;
    }
    EXPECT_EQ(input_table_of_form("nosuch"), nullptr);
    EXPECT_EQ(input_table_of_form("durinv"), nullptr); // the table, not its form
    EXPECT_STREQ(input_table_of_form("durableinv")->table, "durinv");
}

TEST(InputTables, MenuTextsCarryOneAccessKeyEachNoLetterTwice) {
    std::set<char> keys;
    for (const auto& t : input_tables) {
        const std::string text = t.menuText;
        const auto amp = text.find('&');
        ASSERT_NE(amp, std::string::npos) << text;
        EXPECT_EQ(text.find('&', amp + 1), std::string::npos) << text;
        // Stops the test when '&' is the last character, as no letter would follow to serve as the
        // key.
        ASSERT_LT(amp + 1, text.size()) << text;
        // Keys are compared in lower case, so "&P" and "&p" clash. The unsigned char cast is
        // needed because tolower is undefined for negative char values.
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
        EXPECT_TRUE(keys.insert(key).second) << text;
        // The command is the bar's text as it reads.
        EXPECT_EQ(without_access_key(t.menuText), t.title);
    }
    // A set iterates in sorted order, so the eleven keys join alphabetically. A new table or a
    // moved '&' changes this string.
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "cdilnoprstu");
}

TEST(InputTables, SelectionRowsAndReportLineTablesFollowTheCatalogue) {
    for (const char* sel : {"whichinptab", "whichappx"}) {
        const auto& rows = shipped_selection_rows(sel);
        ASSERT_EQ(rows.size(), input_tables.size()) << sel;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_STREQ(rows[i].title, input_tables[i].title) << sel << " row " << i + 1;
            // taborder counts from 1 while the index counts from 0: rows[0] carries 1.
            EXPECT_EQ(rows[i].taborder, static_cast<int>(i) + 1);
        }
    }
    EXPECT_STREQ(shipped_selection_rows("whichinptab")[0].title, "Universal Parameters");
    EXPECT_STREQ(shipped_selection_rows("whichappx")[10].title, "Products");
    for (const auto& t : input_tables) {
        EXPECT_TRUE(is_work_table(t.listTable)) << t.listTable;
        EXPECT_TRUE(is_work_table(t.reportTable)) << t.reportTable;
        EXPECT_FALSE(report_line_numbered(t.listTable)) << t.listTable;
    }
    const auto lists = input_table_column(&InputTableDef::listTable);
    EXPECT_STREQ(lists.front(), "paramtab");
    EXPECT_STREQ(lists.back(), "prodtab");
}

TEST(InputTables, EveryTableButTheParametersHasABrowseUtility) {
    std::set<std::string> bars, browseForms;
    for (const auto& t : input_tables) {
        // Wrapped in std::string so that the characters are compared and not two pointers.
        if (std::string(t.table) == "param") {
            EXPECT_EQ(t.browseBar, nullptr);
            continue;
        }
        ASSERT_NE(t.browseBar, nullptr) << t.table;
        EXPECT_TRUE(bars.insert(t.browseBar).second) << t.browseBar;
        EXPECT_TRUE(browseForms.insert(t.browseForm).second) << t.browseForm;
        EXPECT_EQ(input_table_of_browse_bar(t.browseBar), &t);
        EXPECT_NE(std::string(t.browseCaption), "") << t.table;
        EXPECT_NE(std::string(t.gridTitle), "") << t.table;
        // The bar's menu text is the bar with one access key marked.
        ASSERT_NE(t.browseMenuText, nullptr) << t.table;
        // Only the first '&' is erased from the copy, so a second one would stay and fail the
        // comparison.
        std::string shown = t.browseMenuText;
        const auto amp = shown.find('&');
        ASSERT_NE(amp, std::string::npos) << shown;
        shown.erase(amp, 1);
        EXPECT_EQ(shown, t.browseBar);
    }
    // Eleven catalogue entries less param.
    EXPECT_EQ(bars.size(), 10u);
    // The operation names open in an area of their own for the utility.
    EXPECT_EQ(input_table_of_browse_bar("Operation/Activity Names")->browseArea, area::opnames_browse);
    EXPECT_EQ(input_table_of_browse_bar("Universal Parameters"), nullptr);
}

} // namespace
} // namespace tavo
