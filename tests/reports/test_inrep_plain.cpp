// The input reports without calculated costs, against texts worked out by
// hand for a small data set.
#include "test_inrep_fixture.h"

namespace tavo::inreptest {
namespace {

TEST(InrepValues, FromParamRecordOne) {
    InrepSet s;
    add_param(s);
    const AppxValues v = appx_values(*s.tables.at("param"));
    EXPECT_DOUBLE_EQ(v.prdi, 2.5);
    EXPECT_DOUBLE_EQ(v.prel, 0.1);
    EXPECT_DOUBLE_EQ(v.prgas, 3.0);
    EXPECT_DOUBLE_EQ(v.prlpg, 1.5);
    EXPECT_DOUBLE_EQ(v.prnat, 0.0);  // "abc" reads as 0
    EXPECT_DOUBLE_EQ(v.intint, 8.0); // a percent, not a fraction
    EXPECT_EQ(v.locat, ", Lake County");
    EXPECT_DOUBLE_EQ(v.fuelPrice(3), 1.5);
    EXPECT_DOUBLE_EQ(v.fuelPrice(-1), 0.0);
}

TEST(InrepValues, EmptyParamGivesZerosAndNoExtension) {
    InrepSet s;
    const AppxValues v = appx_values(*s.tables.at("param"));
    // Zeros add up exactly, so the sum can be compared without a tolerance.
    EXPECT_EQ(v.prdi + v.prel + v.prgas + v.prlpg + v.prnat + v.intint, 0.0);
    EXPECT_EQ(v.locat, "");
}

TEST(InrepPlain, FuelPricesAndInterestRates) {
    InrepSet s;
    add_param(s);
    const AppxData d = s.open();
    const Lines want = {
        "Table 1.  Estimated fuel prices",
        "          and interest rates, Lake County",
        underscores(59),
        "ITEM NAME                     UNIT            PRICE",
        underscores(59),
        "                                             dollars",
        "FUEL TYPES",
        cols({{2, "Diesel Fuel"}, {30, "gal"}, {40, "       2.50"}}),
        cols({{2, "Electricity"}, {30, "kWh"}, {40, "       0.10"}}),
        cols({{2, "Gasoline"}, {30, "gal"}, {40, "       3.00"}}),
        cols({{2, "LP Gas"}, {30, "gal"}, {40, "       1.50"}}),
        cols({{2, "Natural Gas"}, {30, "Mcf"}, {40, "       0.00"}}), // "abc"
        "INTEREST RATES",
        cols({{2, "Short-term"}, {30, "%"}, {40, "       6.00"}}),
        cols({{2, "Intermediate-term"}, {30, "%"}, {40, "       8.00"}}),
        underscores(59),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(1, d, 1)), want));
}

TEST(InrepPlain, TwoDigitNumberMovesTheSecondTitleLine) {
    InrepSet s;
    add_param(s);
    const AppxData d = s.open();
    const Lines got = lines_of(print_row(1, d, 12));
    // Stops the test before the two index accesses below could run past a short result.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "Table 12.  Estimated fuel prices");
    // The second title line starts under the word "Estimated". "Table 1.  " is 10 characters long
    // and "Table 12.  " is 11, so the indent grows from 10 to 8 + 3 = 11 blanks.
    EXPECT_EQ(got[1], std::string(8, ' ') + "   and interest rates, Lake County");
}

TEST(InrepPlain, LaborListsEveryTypeInRecordOrderWhateverItsFlag) {
    InrepSet s;
    add_param(s);
    add_labor(s);
    s.add("labor", {{"name", "Family"}, {"unit", "hour"}, {"price", "10"}, {"displab", ""}});
    const AppxData d = s.open();
    const Lines want = {
        "Table 2.  Labor names, units and wage rates.",
        underscores(70),
        "Item name             Unit        Wage Rate",
        underscores(50),
        "",
        cols({{0, "Operator"}, {22, "hour"}, {30, "     15.00"}}),
        cols({{0, "Hired"}, {22, "hour"}, {30, "     12.50"}}),  // flag N, still listed
        cols({{0, "Family"}, {22, "hour"}, {30, "     10.00"}}), // after Hired: record order
        underscores(50),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(2, d, 2)), want));
}

TEST(InrepPlain, OperationNamesInNameOrderWithoutExtension) {
    InrepSet s;
    add_param(s);
    s.add("opnames", {{"name", "Plow"}});
    // The lower case name tests the sort: by character code "Plow" would precede "disk", since
    // capitals have the lower codes. The expected order therefore ignores case.
    s.add("opnames", {{"name", "disk"}});
    // The last argument marks the record as deleted, and a deleted name is not listed.
    s.add("opnames", {{"name", "Harvest"}}, true);
    const AppxData d = s.open();
    // This title stays without the location, unlike that of the categories report, even though
    // both tests load the same param record.
    const Lines want = {
        "Table 7.  Operation Names",
        underscores(37),
        "ITEM NAME",
        underscores(37),
        "",
        "disk",
        "Plow",
        underscores(37),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(7, d, 7)), want));
}

TEST(InrepPlain, CategoriesWithExtension) {
    InrepSet s;
    add_param(s);
    s.add("opincats", {{"name", "Seed"}});
    // Added after Seed but expected before it: this list goes by name, not by record.
    s.add("opincats", {{"name", "Fertilizer"}});
    // Deleted, so it is missing from this list. The operating inputs report can still print such a
    // name as a group line.
    s.add("opincats", {{"name", "Old"}}, true);
    const AppxData d = s.open();
    const Lines want = {
        "Table 8.  Operating input categories, Lake County",
        underscores(35),
        "ITEM NAME",
        underscores(35),
        "",
        "Fertilizer",
        "Seed",
        underscores(35),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(8, d, 8)), want));
}

// Inputs grouped by category in category-copy and name order; inputs
// without a category before any group line get none, a reference 0 or past
// the last category after a group is "NON-SPECIFIED", a deleted category
// still gives its name, an input flagged "N" is left out.
TEST(InrepPlain, OperatingInputsGroupedByCategory) {
    InrepSet s;
    add_param(s);
    s.add("opincats", {{"name", "Seed"}});
    s.add("opincats", {{"name", "Fertilizer"}});
    s.add("opincats", {{"name", "Old"}}, true);
    auto in = [&](const char* name, const char* unit, const char* price, const char* cat, const char* copy,
                  const char* flag) {
        // clang-format off
        s.add("opinputs", {{"name", name}, {"unit", unit}, {"price", price}, {"catnum", cat},
                           {"category", copy}, {"costyld", "N"}, {"dispopin", flag}});
        // clang-format on
    };
    in("Urea", "lb", "0.50", "2", "Fertilizer", "Y");
    in("Corn seed", "bag", "250", "1", "Seed", "Y");
    in("Adjuvant", "ea", "1", "0", "", "Y");
    in("Potash", "lb", "0.40", "2", "Fertilizer", "N");
    in("Old stuff", "gal", "2.25", "3", "Old", "Y");
    in("Lime", "ton", "30", "9", "", "Y");
    in("Zinc", "lb", "1.10", "0", "Seed", "Y"); // copy says Seed, reference 0
    const AppxData d = s.open();
    const Lines want = {
        "Table 9.  Operating inputs: estimated prices, Lake County",
        underscores(75),
        "ITEM NAME              UNIT      PRICE",
        underscores(75),
        "                                dollars",
        // The first input has no category (0, like the remembered
        // reference at the start): no group line above it.
        cols({{2, "Adjuvant"}, {23, "ea"}, {29, "     1.00"}}),
        "Fertilizer",
        cols({{2, "Urea"}, {23, "lb"}, {29, "     0.50"}}),
        "NON-SPECIFIED", // reference 9, past the last category
        cols({{2, "Lime"}, {23, "ton"}, {29, "    30.00"}}),
        "Old", // a deleted category is still reached by its number
        cols({{2, "Old stuff"}, {23, "gal"}, {29, "     2.25"}}),
        "Seed",
        cols({{2, "Corn seed"}, {23, "bag"}, {29, "   250.00"}}),
        "NON-SPECIFIED", // reference 0 after a group
        cols({{2, "Zinc"}, {23, "lb"}, {29, "     1.10"}}),
        underscores(75),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(9, d, 9)), want));
}

TEST(InrepPlain, AllocatedCostItemsPrintOnlyValuesAboveZero) {
    InrepSet s;
    add_param(s);
    // The letters a, b, c and e fill the four printed columns from left to right: dollars per
    // acre, percent of income, of direct expenses and of total expenses. An empty string leaves
    // the field blank.
    auto r = [&](const char* name, const char* cal, const char* a, const char* b, const char* c,
                 const char* e) {
        // clang-format off
        s.add("residual", {{"name", name}, {"calnum", cal}, {"costacre", a}, {"pincome", b},
                           {"pdirexp", c}, {"ptotexp", e}});
        // clang-format on
    };
    // The calnum values do not follow the printed order: by name the items come out with 1, 2, 1,
    // 1, 3. Sorting by calnum would put Mgmt behind Nothing.
    r("Overhead", "3", "", "", "2.5", "1");
    r("Land rent", "1", "100", "", "", "");
    r("Nothing", "1", "0", "0", "0", "0");
    r("Mgmt", "2", "", "5", "", "");
    // A value below zero is left blank just like a zero. The item itself stays in the list, so its
    // line consists of the name alone.
    r("Negative", "1", "-5", "", "", "");
    const AppxData d = s.open();
    const Lines want = {
        "Table 10.  Allocated cost items: estimated costs, Lake County",
        underscores(78),
        "                                                 % OF      % OF",
        "                            DOLLARS    % OF     DIRECT     TOTAL",
        "ITEM NAME                  PER ACRE   INCOME   EXPENSES  EXPENSES",
        underscores(78),
        "",
        cols({{0, "Land rent"}, {25, "   100.00"}}),
        cols({{0, "Mgmt"}, {35, "     5.00"}}),
        "Negative",
        "Nothing",
        cols({{0, "Overhead"}, {45, "     2.50"}, {55, "     1.00"}}),
        underscores(78),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(10, d, 10)), want));
}

TEST(InrepPlain, ProductsFlaggedYInNameOrder) {
    InrepSet s;
    add_param(s);
    s.add("products", {{"name", "Wheat"}, {"unit", "bu"}, {"budprice", "5.25"}, {"dispprod", "Y"}});
    s.add("products", {{"name", "corn"}, {"unit", "bu"}, {"budprice", "4.1"}, {"dispprod", "Y"}});
    s.add("products", {{"name", "Hidden"}, {"unit", "bu"}, {"budprice", "1"}, {"dispprod", "N"}});
    s.add("products", {{"name", "Blank flag"}, {"unit", "bu"}, {"budprice", "1"}});
    s.add("products", {{"name", "Deleted"}, {"unit", "bu"}, {"budprice", "1"}, {"dispprod", "Y"}}, true);
    const AppxData d = s.open();
    const Lines want = {
        "Table 11.  Products: estimated prices, Lake County",
        underscores(67),
        "ITEM NAME            UNIT        PRICE",
        underscores(67),
        "                                dollars",
        "",
        cols({{0, "corn"}, {21, "bu"}, {27, "       4.10"}}),
        cols({{0, "Wheat"}, {21, "bu"}, {27, "       5.25"}}),
        underscores(67),
    };
    EXPECT_TRUE(same_lines(lines_of(print_row(11, d, 11)), want));
}

// A report with nothing to list: its heading, the blank row where the
// heading has one, and the closing rule on the first body row.
TEST(InrepPlain, EmptyReportsCloseOnTheFirstBodyRow) {
    InrepSet s;
    add_param(s);
    const AppxData d = s.open();
    struct Case {
        int row;
        size_t rule_line;
        int width;
    };
    for (const Case c :
         {Case{2, 5, 50}, Case{7, 5, 37}, Case{8, 5, 35}, Case{9, 5, 75}, Case{10, 7, 78}, Case{11, 6, 67}}) {
        const Lines got = lines_of(print_row(c.row, d, 1));
        ASSERT_EQ(got.size(), c.rule_line + 1) << "row " << c.row;
        EXPECT_EQ(got.back(), underscores(c.width)) << "row " << c.row;
    }
}

TEST(InrepPlain, NothingPrintedWithoutANumber) {
    InrepSet s;
    add_param(s);
    const AppxData d = s.open();
    // A table number of 0 means the report was not selected, and then not even a heading may
    // appear.
    for (int row = 1; row <= 11; ++row)
        EXPECT_TRUE(print_row(row, d, 0).empty()) << "row " << row;
    DeviceFile dev;
    // Report 12 is refused even with a valid table number, so an unknown row cannot pass as a
    // report that prints nothing.
    EXPECT_THROW(print_appx_row(12, dev, d, 1), std::out_of_range);
}

// 54 products on a page (rows 6 to 59); the 55th starts a new page with the
// heading repeated.
TEST(InrepPaging, ProductsHoldFiftyFourOnAPage) {
    InrepSet s;
    add_param(s);
    for (int k = 1; k <= 55; ++k) {
        // The number is padded to two digits so that name order equals counting order. Without the
        // padding P10 would sort before P2 and the rows checked below would hold other products.
        const std::string name = two_digits("P", k);
        s.add("products", {{"name", name}, {"unit", "bu"}, {"budprice", "1"}, {"dispprod", "Y"}});
    }
    const AppxData d = s.open();
    const DeviceFile dev = print_row(11, d, 3);
    const Lines got = lines_of(dev);
    // Page 1: rows 0..59; page 2: heading rows 0..5, P55 on row 6, the rule.
    ASSERT_EQ(got.size(), 60u + 8u);
    EXPECT_EQ(got[6].substr(0, 3), "P01");
    EXPECT_EQ(got[59].substr(0, 3), "P54");
    // The repeated heading keeps the table number 3; a new page does not count as a new table.
    EXPECT_EQ(got[60], "Table 3.  Products: estimated prices, Lake County");
    EXPECT_EQ(got[65], "");
    EXPECT_EQ(got[66].substr(0, 3), "P55");
    EXPECT_EQ(got[67], underscores(67));
    EXPECT_EQ(dev.pageStarts(), (std::vector<int>{0, 60}));
}

// A group line on row 56 with its input on row 57 makes the next input
// start a new page; the group line is not repeated there.
TEST(InrepPaging, OperatingInputsGroupLineAtTheLimit) {
    InrepSet s;
    add_param(s);
    s.add("opincats", {{"name", "A"}});
    s.add("opincats", {{"name", "B"}});
    auto in = [&](const std::string& name, const char* cat, const char* copy) {
        // clang-format off
        s.add("opinputs", {{"name", name}, {"unit", "lb"}, {"price", "1"}, {"catnum", cat},
                           {"category", copy}, {"dispopin", "Y"}});
        // clang-format on
    };
    // Group A on row 5, its 50 inputs on rows 6..55; group B on 56, B01 on 57.
    for (int k = 1; k <= 50; ++k) {
        const std::string name = two_digits("A", k);
        in(name, "1", "A");
    }
    in("B01", "2", "B");
    in("B02", "2", "B");
    const AppxData d = s.open();
    const DeviceFile dev = print_row(9, d, 9);
    const Lines got = lines_of(dev);
    ASSERT_EQ(got.size(), 58u + 7u);
    EXPECT_EQ(got[5], "A");
    EXPECT_EQ(got[56], "B");
    EXPECT_EQ(got[57].substr(0, 5), "  B01");
    EXPECT_EQ(got[58], "Table 9.  Operating inputs: estimated prices, Lake County");
    EXPECT_EQ(got[63].substr(0, 5), "  B02"); // row 5 of page 2, no group line
    EXPECT_EQ(got[64], underscores(75));
    EXPECT_EQ(dev.pageStarts(), (std::vector<int>{0, 58}));
}

TEST(InrepPaging, CategoriesHoldFiftyOneOnAPage) {
    InrepSet s;
    add_param(s);
    for (int k = 1; k <= 52; ++k) {
        const std::string name = two_digits("C", k);
        s.add("opincats", {{"name", name}});
    }
    const AppxData d = s.open();
    const DeviceFile dev = print_row(8, d, 8);
    const Lines got = lines_of(dev);
    // The heading takes rows 0 to 4, so 51 names fill rows 5 to 55. Page 2 adds five heading
    // lines, C52 and the rule.
    ASSERT_EQ(got.size(), 56u + 7u);
    EXPECT_EQ(got[55], "C51");
    EXPECT_EQ(got[56].substr(0, 8), "Table 8.");
    EXPECT_EQ(got[61], "C52");
    EXPECT_EQ(dev.pageStarts(), (std::vector<int>{0, 56}));
}

} // namespace
} // namespace tavo::inreptest
