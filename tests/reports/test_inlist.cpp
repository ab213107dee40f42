// The input lists: every list of the sample input set against the lines
// worked out from its column tables, the frame of an empty table, the group
// lines of the operating inputs, and the build of one OK.
#include "core/appstate.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/inlist_printers.h"
#include "reports/reportlines.h"
#include "reports/selection.h"
#include "test_report_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using reptest::at;

// Builds the underscore line that frames a list; callers pass the width of the list under test.
// The cast is there because std::string takes an unsigned count, so w must not be negative: it
// would turn into a huge length.
std::string rule(int w) { return std::string(static_cast<std::size_t>(w), '_'); }

// Compares line by line and names the first line that differs.
void expect_lines(const std::vector<std::string>& want, const std::vector<ReportLine>& got) {
    // Only the common part is compared here, so the index stays valid in both vectors even when
    // one list is shorter.
    const std::size_t n = std::min(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (want[i] != got[i].text) {
            ADD_FAILURE() << "first difference at line " << i << "\n  want: [" << want[i] << "]\n  got:  ["
                          << got[i].text << "]";
            // Stops at the first difference. One missing or extra line shifts all that follow, and
            // reporting each of those would bury the line that matters.
            return;
        }
    }
    // The streamed message is evaluated only when the sizes differ, and then the longer vector
    // does have an element n. With equal sizes, index n would be past the end of both, so this
    // text must not be moved out of the assertion.
    EXPECT_EQ(want.size(), got.size()) << "line count differs; first extra line: ["
                                       << (want.size() < got.size() ? got[n].text : want[n]) << "]";
}

// Most list tests follow one path: change an input table through inputFile if needed, call
// build_row, then compare the returned lines with expect_lines or by index. Tests of the build
// itself set marks and inspect work areas by hand instead. The members base, st and wa are
// inherited from SampleTest.
class InputLists : public reptest::SampleTest {
protected:
    void SetUp() override { useSample(false); }
    // Takes the table name without its extension, so "labor" gives input_data/sample/labor.dbf
    // below the base folder. Tests use it to alter or replace an input table before build_row
    // runs.
    fs::path inputFile(const char* t) const {
        return base / "input_data" / "sample" / (std::string(t) + ".dbf");
    }

    // Marks one row of whichinptab, runs the build of OK and returns the
    // lines of the loaded report-line table.
    std::vector<ReportLine> build_row(int row) {
        // Some tests have already called open_inp, or call build_row twice, so this must work on
        // areas that are open. Changes made earlier to the selection table, such as a new
        // taborder, still count afterwards.
        open_inp(st, wa);
        auto sel = wa.at(area::whichinptab);
        // Old marks have to go first. With several rows marked, the returned layout is that of the
        // last list built, which need not be the row asked for.
        clear_marks(*sel);
        sel->setStr(row, "yorn", "Y");
        const std::string layout = build_input_lists(st, wa);
        // Rows count from 1 like records, while the array counts from 0: row 5 is checked against
        // input_list_tables[4].
        EXPECT_EQ(layout, input_list_tables[static_cast<std::size_t>(row - 1)]);
        auto rpt = wa.at(area::reportlines);
        // Without a table there is nothing to read, so the failure is recorded and an empty vector
        // goes back. Callers that index into the result therefore assert its size first.
        if (!rpt) {
            ADD_FAILURE() << "nothing loaded in area 25";
            return {};
        }
        // Both paths go through Table::resolve so that they are compared in the same form. This
        // ties the returned layout name to the table that is really loaded.
        EXPECT_EQ(Table::resolve(rpt->file()), Table::resolve(st.work_path / (layout + ".dbf")));
        return read_report_lines(*rpt);
    }
};

const std::string head_rec = "RECORD";

// This list has label and value lines instead of columns, so there is no heading block and no
// second rule below the title. Values are right-aligned to end in one column, and the footnote is
// indented by two blanks.
TEST_F(InputLists, Parameters) {
    expect_lines({"Table 1.  Parameters", rule(78), "",
                  "Diesel Fuel (DI) Price . . . . . .($/gal):        3.00",
                  "Electricity (EL) Price . . . . . .($/kWh):        0.10",
                  "Gasoline (GA) Price. . . . . . . .($/gal):        3.50",
                  "LP Gas (LP) Price. . . . . . . . .($/gal):        1.80",
                  "Natural Gas (NG) Price . . . . . .($/Mcf):        0.90",
                  "Short-term Interest Rate . . . . . . .(%):        8.00",
                  "Intermediate-term Interest Rate. . . .(%):        8.00",
                  "Comment at End of Table Titles . . . . . : , Sample County",
                  "Comment at End of Tables:", "  Sample budgets for testing only.", rule(78)},
                 build_row(1));
}

TEST_F(InputLists, ParametersNonNumericTextAndLongFootnote) {
    {
        // The block drops this handle before build_row opens the input tables.
        auto p = Table::open(inputFile("param"));
        p->setStr(1, "diefuel", "abc");
        p->setStr(1, "gas", " 12.345x");
        // Two lines typed in the footnote box, the second wider than the list.
        p->setStr(1, "comment",
                  "First line\r\n" + std::string(70, 'a') + " " + std::string(10, 'b') + " end");
    }
    // "abc" holds no number and prints as 0.00. In " 12.345x" the leading blank is skipped,
    // reading ends at the x, and 12.345 is rounded to 12.35. The second footnote line has 70 + 1 +
    // 10 characters before " end", too many for a list 78 wide, so it breaks at the blank.
    const auto got = build_row(1);
    // The lines below are read by index up to 15, so a shorter result has to end the test here.
    // Sixteen is twelve lines up to the footnote label, three footnote lines and the closing rule.
    ASSERT_GE(got.size(), 16u);
    EXPECT_EQ(got[3].text, "Diesel Fuel (DI) Price . . . . . .($/gal):        0.00");
    EXPECT_EQ(got[5].text, "Gasoline (GA) Price. . . . . . . .($/gal):       12.35");
    EXPECT_EQ(got[12].text, "  First line");
    EXPECT_EQ(got[13].text, "  " + std::string(70, 'a'));
    EXPECT_EQ(got[14].text, "  " + std::string(10, 'b') + " end");
    EXPECT_EQ(got[15].text, rule(78));
    EXPECT_EQ(got.size(), 16u);
}

// In name order Family labor would come before Operator labor, so the expected sequence also
// proves that this list keeps record order. Prices are right-aligned in nine columns.
TEST_F(InputLists, LaborInRecordOrderWithPhysicalNumbers) {
    // Record 2 is marked deleted: the list shows records 1 and 3 as 1 and 3.
    // clang-format off
    expect_lines({"Table 2.  Labor Inputs", rule(70), head_rec,
                  " NUM  ITEM NAME             UNIT        PRICE     COMMENT", rule(70), "",
                  at({{0, "   1"}, {6, "Operator labor"}, {28, "hour"}, {35, "     15.00"},
                      {50, "Machine operators"}}),
                  at({{0, "   3"}, {6, "Family labor"}, {28, "hour"}, {35, "     10.00"}}), rule(70)},
                 build_row(2));
    // clang-format on
}

// Names are sorted but the numbers stay those of the records, hence 3, 2, 1. A stored zero prints
// as 0, as in the purchase columns of the leased tractor, while the lease columns of owned
// machines stay blank.
TEST_F(InputLists, TractorsInNameOrderTrimmed) {
    // clang-format off
    expect_lines(
        {"Table 3.  Tractors/Harvesters", rule(103),
         "RECORD                                FUEL FUEL    LAB  LAB  PUR    R&M  ANN  SALV USE  LEASE  R&M  ANN",
         " NUM  ITEM NAME            SIZE       TYPE USE     TYPE MULT PRICE  RATE USE  RATE LIFE AMOUNT RATE USE",
         rule(103), "",
         at({{0, "   3"}, {6, "Combine"}, {27, "300"}, {38, "DI"}, {43, "12"}, {51, "1"}, {56, "1.2"},
             {61, "250000"}, {68, "40"}, {73, "300"}, {78, "20"}, {83, "10"}}),
         at({{0, "   2"}, {6, "Leased tractor"}, {27, "200"}, {38, "DI"}, {43, "9.0"}, {51, "1"},
             {56, "1.1"}, {61, "0"}, {68, "0"}, {73, "0"}, {78, "0"}, {83, "0"}, {88, "3000"},
             {95, "10"}, {100, "100"}}),
         at({{0, "   1"}, {6, "Tractor 130 HP"}, {27, "130"}, {38, "DI"}, {43, "6.5"}, {51, "1"},
             {56, "1.2"}, {61, "90000"}, {68, "100"}, {73, "400"}, {78, "10"}, {83, "12"}}),
         rule(103)},
        build_row(3));
    // clang-format on
}

// Width, speed and efficiency are formatted as numbers, so the swather shows 0.0, 0.0 and 0 there.
// The other columns show trimmed text starting at a fixed column. Speed has one decimal here,
// against two in the implements list.
TEST_F(InputLists, SelfPropelledWithPictures) {
    // clang-format off
    expect_lines(
        {"Table 4.  Self-Propelled Machines", rule(146),
         "RECORD                                HR/     AC/                      FUEL FUEL    LAB  LAB  ALAB ALAB PUR    R&M  ANN  SALV USE  LEASE  R&M  ANN",
         " NUM  ITEM NAME            SIZE       AC      HR       WIDTH SPEED EFF TYPE USE     TYPE MULT TYPE QUAN PRICE  RATE USE  RATE LIFE AMOUNT RATE USE",
         rule(146), "",
         at({{0, "   2"}, {6, "Leased swather"}, {27, "16 ft"}, {38, "0.25"}, {46, "4"},
             {55, "  0.0"}, {61, "  0.0"}, {67, "  0"}, {71, "GA"}, {76, "4"}, {84, "1"},
             {89, "1"}, {99, "0"}, {104, "0"}, {111, "0"}, {116, "0"}, {121, "0"}, {126, "0"},
             {131, "5000"}, {138, "5"}, {143, "200"}}),
         at({{0, "   1"}, {6, "SP Sprayer"}, {27, "90 ft"}, {38, "0.05"}, {46, "20"},
             {55, " 90.0"}, {61, " 10.0"}, {67, " 70"}, {71, "DI"}, {76, "5"}, {84, "1"},
             {89, "1.1"}, {94, "3"}, {99, "1"}, {104, "120000"}, {111, "60"}, {116, "300"},
             {121, "20"}, {126, "10"}}),
         rule(146)},
        build_row(4));
    // clang-format on
}

TEST_F(InputLists, ImplementsWithPowerUnitAndTwoDecimalSpeed) {
    {
        // Power unit references of 0 and past the last tractor show blank.
        auto t = Table::open(inputFile("implmnts"));
        // appendBlank returns the number of the new record, which the following writes need. The
        // names begin with Zz so that both rows sort behind the sample rows and leave their order
        // alone.
        int r = t->appendBlank();
        t->setStr(r, "name", "Zz none");
        t->setStr(r, "tracnum", "0");
        r = t->appendBlank();
        t->setStr(r, "name", "Zz past");
        // The sample has three tractor records, so 9 refers to none of them.
        t->setStr(r, "tracnum", "9");
        t->setNum(r, "speed", 4.5); // the field holds one decimal
    }
    const std::string h1 =
        "RECORD                                           HR/       AC/                       ALAB ALAB PUR    R&M  ANN  SALV USE";
    const std::string h2 =
        " NUM  ITEM NAME            SIZE       Trac/Harv  AC        HR        WIDTH SPEED EFF TYPE QUAN PRICE  RATE USE  RATE LIFE";
    // Expected row for a record with only a name: the three formatted number columns print zeros,
    // and the text columns, Trac/Harv among them, stay blank. In filled rows Trac/Harv shows the
    // size of the power unit, for example 300 for the Combine.
    auto zero = [](const char* rec, const char* name) {
        return at({{0, rec}, {6, name}, {69, "  0.0"}, {75, "  0.00"}, {81, "  0"}});
    };
    // clang-format off
    expect_lines(
        {"Table 5.  Implements", rule(121), h1, h2, rule(121), "",
         at({{0, "   1"}, {6, "Chisel plow"}, {27, "24 ft"}, {38, "130"}, {49, "0.10"}, {59, "10"},
             {69, " 24.0"}, {75, "  5.00"}, {81, " 85"}, {85, "0"}, {90, "0"}, {95, "30000"},
             {102, "90"}, {108, "150"}, {112, "15"}, {117, "12"}}),
         at({{0, "   3"}, {6, "Grain header"}, {27, "30 ft"}, {38, "300"}, {49, "0.15"},
             {59, "6.666667"}, {69, "  0.0"}, {75, "  0.00"}, {81, "  0"}, {90, "0"},
             {95, "40000"}, {102, "50"}, {108, "200"}, {112, "20"}, {117, "10"}}),
         at({{0, "   2"}, {6, "Planter 12 row"}, {27, "30 ft"}, {38, "130"}, {49, "0.25"},
             {59, "4"}, {69, "  0.0"}, {75, "  0.00"}, {81, "  0"}, {85, "3"}, {90, "1"},
             {95, "60000"}, {102, "75"}, {108, "200"}, {112, "20"}, {117, "10"}}),
         zero("   4", "Zz none"),
         at({{0, "   5"}, {6, "Zz past"}, {69, "  0.0"}, {75, "  4.50"}, {81, "  0"}}), rule(121)},
        build_row(5));
    // clang-format on
}

// Both rows leave columns blank where the input has no text: the grain bin has no fuel or labor
// entries, so its line jumps from column 34 to the price at column 80.
TEST_F(InputLists, SingleDurables) {
    // clang-format off
    expect_lines(
        {"Table 6.  Single Durable Inputs", rule(120),
         "RECORD                            FULL    TRAN         FUEL  FUEL  LABOR LABOR  PUR      SALV R&M  USE",
         " NUM  ITEM NAME            UNIT   UTIL    FTN          TYPE  USE   TYPE  RATE   PRICE    RATE RATE LIFE COMMENT",
         rule(120), "",
         at({{0, "   2"}, {6, "Grain bin"}, {27, "bu"}, {34, "20000"}, {80, "15000"}, {89, "5"},
             {94, "20"}, {99, "20"}}),
         at({{0, "   1"}, {6, "Irrigation pump"}, {27, "acin"}, {34, "1000"}, {42, "0.5"}, {56, "EL"},
             {62, "40"}, {68, "3"}, {74, "0.1"}, {80, "25000"}, {89, "10"}, {94, "50"}, {99, "15"}}),
         rule(120)},
        build_row(6));
    // clang-format on
}

TEST_F(InputLists, NamesAndCategoriesInNameOrder) {
    expect_lines({"Table 7.  Operation Names", rule(37), "RECORD", " NUM  ITEM NAME", rule(37), "",
                  "   6  Grain storage", "   4  Harvest", "   5  Irrigate", "   7  Pivot system",
                  "   2  Plant", "   1  Plow", "   3  Spray", rule(37)},
                 build_row(7));
    // The second build depends on build_row clearing the first mark. Row 7 is built after row 8,
    // so a mark left on row 7 would make its list the returned layout.
    expect_lines({"Table 8.  Operating Input Categories", rule(37), "RECORD", " NUM  ITEM NAME", rule(37), "",
                  "   3  Chemicals", "   2  Fertilizer", "   4  Other", "   1  Seed", rule(37)},
                 build_row(8));
}

// A category name stands alone at the left edge above its items. Categories come in name order,
// and so do the items within one, which is why records 1 and 6 both follow Fertilizer.
TEST_F(InputLists, OperatingInputsUnderCategoryLines) {
    auto in = [](const char* rec, const char* name, const char* unit, const char* price, const char* y) {
        return at({{0, rec}, {6, name}, {28, unit}, {35, price}, {54, y}});
    };
    // clang-format off
    expect_lines({"Table 9.  Operating Inputs", rule(100),
                  "RECORD                                               COST",
                  " NUM  ITEM NAME             UNIT        PRICE       YIELD?  COMMENT", rule(100), "",
                  "Chemicals", in("   3", "Herbicide", "pt", "      8.50", "N"),
                  "Fertilizer", in("   1", "Nitrogen", "lb", "      0.45", "N"),
                  in("   6", "Phosphate", "lb", "      0.55", "N"),
                  "Other", in("   4", "Crop insurance", "acre", "     20.00", "Y"),
                  in("   5", "Hauling", "bu", "      0.15", "Y"),
                  "Seed", in("   2", "Seed corn", "bag", "    250.00", "N"), rule(100)},
                 build_row(9));
    // clang-format on
}

// The rows use two category fields that can disagree: the text in category decides the order,
// while catnum decides which group line is printed.
TEST_F(InputLists, OperatingInputGroupLineCases) {
    {
        // Replaces the sample table with an empty one of the same fields, so only the rows below
        // are listed.
        auto t = Table::create(inputFile("opinputs"), schema_of("opinputs").fields);
        struct R {
            const char *name, *cat, *copy;
        };
        // Name order: blank copies first (Aaa..Add), then FERTILIZER, HERBICIDE, MICRO.
        // clang-format off
        const R rows[] = {{"Aaa", "", ""},           {"Abb", "1", ""},
                          {"Acc", "9", ""},          {"Add", "9", ""},
                          {"Corn", "2", "Fertilizer"}, {"Spray", "3", "Herbicide"},
                          {"Zinc", "2", "Micro"}};
        // clang-format on
        for (const R& r : rows) {
            // Rows are appended in the order in which they are expected to print, so the record
            // numbers in the list run from 1 to 7.
            const int n = t->appendBlank();
            t->setStr(n, "name", r.name);
            t->setStr(n, "unit", "lb");
            t->setStr(n, "price", "1");
            t->setStr(n, "catnum", r.cat);
            t->setStr(n, "category", r.copy);
            t->setStr(n, "costyld", "N");
        }
    }
    auto in = [](const char* rec, const char* name) {
        return at({{0, rec}, {6, name}, {28, "lb"}, {35, "      1.00"}, {54, "N"}});
    };
    // A group line appears when catnum differs from the row before. Aaa has no number and gets
    // none; Acc and Add share one NON-SPECIFIED line because category 9 is unknown. Spray is
    // headed Chemicals, the name of category 3, not its own text Herbicide. Fertilizer appears
    // twice, since Micro sorts behind Herbicide and category 2 starts again.
    const auto got = build_row(9);
    // clang-format off
    std::vector<std::string> want = {in("   1", "Aaa"), "Seed",       in("   2", "Abb"),
                                     "NON-SPECIFIED", in("   3", "Acc"), in("   4", "Add"),
                                     "Fertilizer",    in("   5", "Corn"), "Chemicals",
                                     in("   6", "Spray"), "Fertilizer", in("   7", "Zinc"),
                                     rule(100)};
    // clang-format on
    ASSERT_GE(got.size(), 6u);
    // Skips the title, the rule, two heading lines, the second rule and the blank line. The size
    // check just before keeps begin() + 6 within the vector.
    expect_lines(want, std::vector<ReportLine>(got.begin() + 6, got.end()));
}

// In the sample, the calculation number matches the one value column that is filled: 1 is dollars
// per acre, 2 percent of income, 3 percent of direct and 4 percent of total expenses. The other
// three print 0.00 instead of staying blank.
TEST_F(InputLists, ResidualItemsHaveThreeHeadingLines) {
    auto r = [](const char* rec, const char* name, const char* calc, const char* a, const char* b,
                const char* c, const char* d) {
        return at({{0, rec}, {6, name}, {34, calc}, {38, a}, {48, b}, {58, c}, {68, d}});
    };
    const char* z = "     0.00";
    // clang-format off
    expect_lines({"Table 10.  Residual Items", rule(78),
                  "                                                              % OF      % OF",
                  "RECORD                          CALC     DOLLARS    % OF     DIRECT     TOTAL",
                  " NUM  ITEM NAME                  NUM    PER ACRE   INCOME   EXPENSES  EXPENSES",
                  rule(78), "", r("   4", "General farm", "4", z, z, z, "     2.00"),
                  r("   1", "Land charge", "1", "   150.00", z, z, z),
                  r("   2", "Management fee", "2", z, "     5.00", z, z),
                  r("   3", "Overhead", "3", z, z, "     3.00", z), rule(78)},
                 build_row(10));
    // clang-format on
}

// Prices are text that starts at a fixed column, so 4.50 and 11.00 both begin at column 35, unlike
// the right-aligned prices of the labor list.
TEST_F(InputLists, Products) {
    const std::string h1 =
        "RECORD                             -------------------------PRICES---------------------------";
    const std::string h2 =
        " NUM  ITEM NAME             UNIT   BUDGET  HIGH    CONTRACT  FUTURES  AVERAGE  LOAN    LOW     COMMENT";
    // clang-format off
    expect_lines({"Table 11.  Products", rule(130), h1, h2, rule(130), "",
                  at({{0, "   1"}, {6, "Corn"}, {28, "bu"}, {35, "4.50"}, {43, "5.50"}, {51, "4.75"},
                      {61, "4.80"}, {70, "4.40"}, {79, "3.10"}, {87, "3.50"}}),
                  at({{0, "   2"}, {6, "Soybeans"}, {28, "bu"}, {35, "11.00"}, {43, "13.00"},
                      {51, "11.50"}, {61, "11.80"}, {70, "10.90"}, {79, "6.20"}, {87, "9.00"}}),
                  rule(130)},
                 build_row(11));
    // clang-format on
}

// Creating the tables anew leaves them without records. The frame, its blank line and the closing
// rule must still appear, with nothing between the last two.
TEST_F(InputLists, EmptyTablesGiveTheFrameAndClosingRule) {
    Table::create(inputFile("labor"), schema_of("labor").fields);
    Table::create(inputFile("residual"), schema_of("residual").fields);
    expect_lines({"Table 2.  Labor Inputs", rule(70), head_rec,
                  " NUM  ITEM NAME             UNIT        PRICE     COMMENT", rule(70), "", rule(70)},
                 build_row(2));
    const auto r = build_row(10);
    // One line more than the seven of the labor list, because this list has three heading lines:
    // the second rule is at index 5, the blank line at 6 and the closing rule at 7.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[5].text, rule(78));
    EXPECT_EQ(r[6].text, "");
    EXPECT_EQ(r[7].text, rule(78));
}

// The number in the title is taborder, not the row: row 7 still selects the operation names but is
// titled Table 42. The value is set before build_row, which resets the marks and leaves taborder
// alone.
TEST_F(InputLists, OrderNumberComesFromTheSelectionTable) {
    open_inp(st, wa);
    auto sel = wa.at(area::whichinptab);
    sel->setNum(7, "taborder", 42);
    const auto got = build_row(7);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].text, "Table 42.  Operation Names");
    EXPECT_TRUE(got[0].pageStart);
    EXPECT_EQ(got[0].tn, ""); // the input-list tables carry no group number
}

// --- the build of OK ---------------------------------------------------------

TEST_F(InputLists, NothingChosenBuildsNothing) {
    open_inp(st, wa);
    // Old lines of an earlier run stay where they are.
    {
        // Plays the part of an earlier run by loading one line into paramtab. Closing the area
        // afterwards matters: the null check below can then only fail if the build itself loads
        // something.
        DeviceFile dev;
        dev.say(0, 0, "old line");
        load_device_file(dev, st, wa, "paramtab");
        wa.close(area::reportlines);
    }
    clear_marks(*wa.at(area::whichinptab));
    EXPECT_EQ(build_input_lists(st, wa), "");
    EXPECT_EQ(wa.at(area::reportlines), nullptr);
    auto old = Table::open(st.work_path / "paramtab.dbf");
    ASSERT_EQ(old->recCount(), 1);
    EXPECT_EQ(old->str(1, "rptline"), "old line");
}

// A mark alone does not select a list. The row also needs a taborder other than zero, otherwise
// the result is the empty layout name, as with no mark at all.
TEST_F(InputLists, ChosenRowWithOrderZeroBuildsNothing) {
    open_inp(st, wa);
    auto sel = wa.at(area::whichinptab);
    clear_marks(*sel);
    sel->setStr(3, "yorn", "Y");
    sel->setNum(3, "taborder", 0);
    EXPECT_EQ(build_input_lists(st, wa), "");
}

TEST_F(InputLists, SeveralMarksBuildEachListAndTheLayoutIsTheLastInBuildOrder) {
    open_inp(st, wa);
    auto sel = wa.at(area::whichinptab);
    clear_marks(*sel);
    // Labor (row 2) and Self-Propelled Machines (row 4): built as
    // self-propelled, then labor; labor is last.
    sel->setStr(2, "yorn", "Y");
    sel->setStr(4, "yorn", "Y");
    EXPECT_EQ(build_input_lists(st, wa), "labortab");
    // Only the list built last stays in the report-line area. The earlier one has to be checked
    // through its own file in the work folder.
    EXPECT_EQ(Table::resolve(wa.at(area::reportlines)->file()),
              Table::resolve(st.work_path / "labortab.dbf"));
    auto self = Table::open(st.work_path / "selftab.dbf");
    ASSERT_GT(self->recCount(), 0);
    EXPECT_EQ(self->str(1, "rptline"), "Table 4.  Self-Propelled Machines");
}

TEST_F(InputLists, BuildOrderAndLayouts) {
    // Selection rows in the order they are built, with each of the eleven rows present once. The
    // position of a row decides which layout wins when several are marked.
    const int rows[] = {1, 4, 3, 5, 9, 6, 8, 11, 2, 7, 10};
    const auto& order = input_list_build_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].row, rows[i]);
        // Checks that each entry pairs its row with the right table; the names are C strings, so
        // EXPECT_STREQ compares their text and not their addresses.
        EXPECT_STREQ(order[i].table, input_list_tables[static_cast<std::size_t>(rows[i] - 1)]);
    }
    // The width agrees with the rules of 120 underscores expected for the single durables. Row 12
    // is the first one past the end and must throw.
    EXPECT_EQ(input_list_of_row(6).width, 120);
    EXPECT_THROW(input_list_of_row(12), std::out_of_range);
}

TEST_F(InputLists, ShortSelectionTableIsReported) {
    open_inp(st, wa);
    auto sel = wa.at(area::whichinptab);
    // Marking the record deleted would leave it in the file; pack removes it, so the table really
    // has ten records and row 11 cannot be read.
    sel->setDeleted(11, true);
    sel->pack();
    EXPECT_THROW(build_input_lists(st, wa), SelectionTableError);
}

// Text that is empty or blank gives no lines at all. A line may fill the width exactly ("one two"
// is 7), and the blank at the break is dropped. A word longer than the width is cut: 4, 4 and 2
// characters. LF, CR and CRLF each count as one break, so two CRLFs in a row keep an empty line.
TEST(WrapText, Cases) {
    EXPECT_TRUE(wrap_text("", 10).empty());
    EXPECT_TRUE(wrap_text("   \r\n  ", 10).empty());
    EXPECT_EQ(wrap_text("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(wrap_text("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrap_text("a\nb\rc\r\n\r\nd", 5), (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

} // namespace
