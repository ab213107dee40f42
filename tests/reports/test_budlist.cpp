// The budget lists: the blocks of the sample budgets against the lines worked
// out from the block layout, the budget numbering of Ops_table, and the rows
// that print differently (operations without machines, second implements,
// references past their tables, applications without names, unnamed links).
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/budlist_printer.h"
#include "reports/devicefile.h"
#include "reports/reportlines.h"
#include "test_report_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using reptest::at;

// The 76-character line that frames the column headings and ends each budget.
const std::string rule(76, '_');

// Compares want with the lines of got that start at from; with from 68, want[0] is held against
// got[68]. It stops at the first difference, since one missing line would shift all the later ones
// and report each of them. Surplus lines at the end of got go unnoticed, so callers check the size
// as well.
void expect_lines(const std::vector<std::string>& want, const std::vector<ReportLine>& got,
                  std::size_t from = 0) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Checked before got is indexed, so a short report gives a failure that names the missing
        // line.
        if (from + i >= got.size()) {
            ADD_FAILURE() << "report ends before line " << from + i << "; want: [" << want[i] << "]";
            return;
        }
        if (want[i] != got[from + i].text) {
            ADD_FAILURE() << "first difference at line " << from + i << "\n  want: [" << want[i]
                          << "]\n  got:  [" << got[from + i].text << "]";
            return;
        }
    }
}

// Builds the ten lines that open each budget: seven fields, a rule, the column headings and
// another rule. The key is passed with its leading blanks, as "   1", and its line is not trimmed.
std::vector<std::string> header(const char* key, const char* t1, const char* t2, const char* unit,
                                const char* bcfm, const char* eim, const char* ulm) {
    // Drops trailing blanks only. An empty multiplier gives "Unallocated Labor Multiplier:"
    // without the blank after the colon, while leading blanks inside a title stay.
    auto r = [](std::string t) {
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    };
    return {std::string("Budget #:") + key,
            r(std::string("Title Line 1: ") + t1),
            r(std::string("Title Line 2: ") + t2),
            r(std::string("Budget unit :") + unit),
            r(std::string("Beginning Cash Flow Month: ") + bcfm),
            r(std::string("Ending Interest Month: ") + eim),
            r(std::string("Unallocated Labor Multiplier: ") + ulm),
            rule,
            "OP# REC#  ITEM NAME            SIZE/UNIT    RATE    TIMES OVER      DATE",
            rule};
}

// In the expected reports a blank line comes before this heading, whereas the two blocks below
// open with a rule.
const char* ops_head = "-----------------------------------Operations--------------------------------";
// Six lines, expected only for a budget that has durable rows.
const std::vector<std::string> durable_head = {
    rule,
    "REC# APP# ITEM NAME            SIZE/UNIT    RATE    TIMES OVER      DATE",
    "                                             or          or",
    "                                            UNITS   % APPLIED",
    rule,
    "------------------------------Single Durables ------------------------------"};
// Five lines, expected only for a budget that has links to other budgets.
const std::vector<std::string> link_head = {
    rule, "REC#      ITEM NAME             BUD ID  CALC   REC  UNITS      PCT    DATE",
    "                                        METHOD YRS  COVERED    APPD", rule,
    "------------------------------ Complex Durables ------------------------------"};

// Joins the blocks in the order given, so an expected report can be written block by block, in
// print order.
std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Tests change the sample tables through bud() first and then call list(), which opens the tables,
// builds the report and reads it back.
class BudgetLists : public reptest::SampleTest {
protected:
    void SetUp() override { useSample(true); }
    // Marks the budgets (by record number), builds and returns Ops_table.
    std::vector<ReportLine> list(const std::vector<int>& budgets) {
        // The tables must be open before the marks are set, because the marks are written into the
        // abud area that ptbudop then works from.
        open_all(st, wa);
        set_budget_marks(*wa.at(area::abud), budgets);
        // The return value is the number of budgets printed, so each record number passed in has
        // to be an existing budget.
        EXPECT_EQ(ptbudop(st, wa), static_cast<int>(budgets.size()));
        auto rpt = wa.at(area::reportlines);
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded by hand and an empty report returned.
        if (!rpt) {
            ADD_FAILURE() << "Ops_table was not loaded";
            return {};
        }
        // Both paths go through resolve, so two spellings of the same file compare equal.
        EXPECT_EQ(Table::resolve(rpt->file()), Table::resolve(st.work_path / "Ops_table.dbf"));
        return read_report_lines(*rpt);
    }
};

// Covers every block in one budget. In the operation rows, column 0 holds the number of the
// operation within the budget and column 4 the record number of the item in its own table; thus
// "2", "6", "Phosphate" is input 6 used by operation 2. Times over and date stand on the first
// line of an operation only, and a blank line with a short dash line ends each operation.
TEST_F(BudgetLists, SampleBudgetOne) {
    // clang-format off
    const auto want = cat(
        {header("   1", "Corn after soybeans", "Irrigated, conventional tillage", "acre", "1", "12", "0.1"),
         {"", "--------------------------------Residual Items------------------------------",
          at({{0, "1"}, {4, "1"}, {11, "Land charge"}}), at({{0, "2"}, {4, "2"}, {11, "Management fee"}}),
          at({{0, "3"}, {4, "3"}, {11, "Overhead"}}), at({{0, "4"}, {4, "4"}, {11, "General farm"}})},
         {"", "----------------------------------Products----------------------------------",
          at({{0, "1"}, {4, "1"}, {11, "Corn"}, {32, "bu"}, {44, "150"}, {68, "10/15/24"}}),
          at({{0, "2"}, {4, "1"}, {11, "Corn"}, {32, "bu"}, {44, "30"}, {68, "03/15/25"}})},
         {"", ops_head,
          // The undated row comes first in date order: special labor only.
          at({{0, "1"}, {4, "3"}, {11, "Family labor"}, {32, "hour"}, {44, "0.5"}, {57, "1"}, {68, "  /  /"}}), // an empty date
          "", "-------",
          at({{0, "2"}, {4, "1"}, {11, "Plow"}, {57, "1"}, {68, "04/10/24"}}),
          at({{0, "2"}, {4, "1"}, {11, "Chisel plow"}, {32, "24 ft"}}),
          at({{0, "2"}, {4, "1"}, {11, "Tractor 130 HP"}, {32, "130"}}),
          at({{0, "2"}, {4, "1"}, {11, "Nitrogen"}, {32, "lb"}, {44, "150"}}),
          at({{0, "2"}, {4, "6"}, {11, "Phosphate"}, {32, "lb"}, {44, "40"}}), "", "-------",
          at({{0, "3"}, {4, "2"}, {11, "Plant"}, {57, "1"}, {68, "05/01/24"}}),
          at({{0, "3"}, {4, "2"}, {11, "Planter 12 row"}, {32, "30 ft"}}),
          at({{0, "3"}, {4, "1"}, {11, "Tractor 130 HP"}, {32, "130"}}),
          at({{0, "3"}, {4, "2"}, {11, "Seed corn"}, {32, "bag"}, {44, "0.4"}}), "", "-------",
          at({{0, "4"}, {4, "3"}, {11, "Spray"}, {57, "2"}, {68, "06/01/24"}}),
          at({{0, "4"}, {4, "1"}, {11, "SP Sprayer"}, {32, "90 ft"}}),
          at({{0, "4"}, {4, "3"}, {11, "Herbicide"}, {32, "pt"}, {44, "1.5"}}), "", "-------",
          at({{0, "5"}, {4, "4"}, {11, "Harvest"}, {57, "1"}, {68, "10/10/24"}}),
          at({{0, "5"}, {4, "3"}, {11, "Grain header"}, {32, "30 ft"}}),
          at({{0, "5"}, {4, "3"}, {11, "Combine"}, {32, "300"}}),
          at({{0, "5"}, {4, "5"}, {11, "Hauling"}, {32, "bu"}, {44, "180"}}),
          at({{0, "5"}, {4, "4"}, {11, "Crop insurance"}, {32, "acre"}, {44, "1"}}), "", "-------"},
         durable_head,
         {at({{0, "1"}, {7, "Irrigation pump"}, {32, "acin"}, {44, "130"}, {56, "100"}, {76, "06/01/24"}}),
          at({{0, "1"}, {4, "1"}, {10, "Irrigate"}, {44, "2"}, {68, "07/01/24"}}),
          at({{0, "1"}, {4, "2"}, {10, "Irrigate"}, {44, "2"}, {68, "07/20/24"}}),
          at({{0, "1"}, {4, "3"}, {10, "Irrigate"}, {44, "1.5"}, {68, "08/10/24"}})},
         link_head,
         {at({{0, "1"}, {7, "Grain storage"}, {32, "   2"}, {40, " 1"}, {47, "10"}, {52, "100"}, {63, "100"}, {68, "01/01/24"}}),
          at({{0, "2"}, {7, "Pivot system"}, {32, "   3"}, {40, " 2"}, {47, "0"}, {52, "130"}, {63, "100"}, {68, "01/01/24"}}),
          rule}});
    // clang-format on
    const auto got = list({1});
    expect_lines(want, got);
    // The expected report has 68 lines: 10 for the header, 6 residual, 4 products, 30 operations,
    // 6 and 4 for the durables, 5 and 3 for the links with the closing rule. The size check
    // catches anything printed after them.
    EXPECT_EQ(got.size(), want.size());
    for (const auto& l : got)
        EXPECT_EQ(l.tn, "1");
}

// Budget 2 has no residual, product or link rows, and the expected text leaves out those blocks
// together with their headings.
TEST_F(BudgetLists, TwoBudgetsEachOnItsOwnPageAndNumbered) {
    // clang-format off
    const auto want2 = cat({header("   2", "Grain bin", "20,000 bushels", "bin", "1", "12", "0"),
                            {"", ops_head,
                             at({{0, "1"}, {4, "6"}, {11, "Grain storage"}, {57, "1"}, {68, "10/01/24"}}),
                             at({{0, "1"}, {4, "1"}, {11, "Operator labor"}, {32, "hour"}, {44, "10"}}),
                             "", "-------"},
                            durable_head,
                            {at({{0, "1"}, {7, "Grain bin"}, {32, "bu"}, {44, "1"}, {56, "100"}, {76, "09/01/24"}}),
                             at({{0, "1"}, {4, "1"}, {10, "Grain storage"}, {44, "15000"}, {68, "10/01/24"}}),
                             rule}});
    // clang-format on
    const auto got = list({2, 1});
    // 68 is the length of budget 1 as worked out in SampleBudgetOne. A change to the sample or the
    // layout that alters it must be carried over to the three uses here. This has to be an ASSERT,
    // since got is indexed below.
    ASSERT_EQ(got.size(), 68u + want2.size());
    // Budget-key order: budget 1 first, whatever order the marks were set in.
    EXPECT_EQ(got[0].text, "Budget #:   1");
    expect_lines(want2, got, 68);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tn, i < 68 ? "1" : "2") << "line " << i;
        // Only the first line of each budget starts a page.
        EXPECT_EQ(got[i].pageStart, i == 0 || i == 68) << "line " << i;
    }
}

// The new budget has no child rows, so nothing but the header and the closing rule is expected.
// Fields left unset print as a label without a value.
TEST_F(BudgetLists, BudgetWithoutRowsPrintsHeaderAndClosingRuleOnRowTen) {
    auto a = bud("abud");
    const int r = a->appendBlank();
    // Keys are four characters wide and right-justified, so the blanks are part of the key.
    a->setStr(r, "budid", "   4");
    // The blanks on both sides show that the leading ones are printed and the trailing ones are
    // not.
    a->setStr(r, "title1", "  Empty  ");
    a->setStr(r, "budunit", "head");
    const auto got = list({4});
    auto want = header("   4", "  Empty", "", "head", "", "", "");
    // The header fills rows 0 to 9, so this rule is on row 10 and the report has 11 lines.
    want.push_back(rule);
    expect_lines(want, got);
    EXPECT_EQ(got.size(), 11u);
}

// Adds rows with gaps or bad references to budget 3. The sample already holds one operation for
// it, dated 04/15/24, which prints last as number 5.
TEST_F(BudgetLists, OperationDurableAndLinkCases) {
    {
        auto b = bud("bbud");
        auto row = [&](const char* date, std::initializer_list<std::pair<const char*, const char*>> f) {
            const int r = b->appendBlank();
            b->setStr(r, "budid", "   3");
            b->setStr(r, "bdopdate", date);
            for (auto [k, v] : f)
                b->setStr(r, k, v);
        };
        // Stored out of date order: the list follows the dates.
        row("20240104", {{"bdoptimes", "1"}, {"bdop1oi", "9"}, {"bdop1oiq", "5"}}); // past opinputs
        // Prints as operation 1. With neither name nor implement, a line with just the number,
        // times over and date comes first, and the tractor line repeats the times and the date.
        row("20240101", {{"bdoptimes", "3"}, {"bdoptrac", "2"}});                   // tractor only
        // Prints as operation 3. The first implement's line carries the times and the date; the
        // second implement and the tractor follow without them.
        row("20240103", {{"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdopimpl2", "2"}, {"bdoptrac", "1"}});
        // Prints as operation 2, after a line with just the number, times over and date.
        row("20240102", {{"bdoptimes", "1"}, {"bdopname", "5"}}); // name only
    }
    {
        auto d = bud("dbud");
        const int r = d->appendBlank();
        d->setStr(r, "budid", "   3");
        d->setStr(r, "bdopdate", "20240201");
        // The item name and unit stay blank, but the line still prints its units (2), percentage
        // (50) and date.
        d->setStr(r, "bdopodi", "7"); // past the last durable
        d->setStr(r, "bdoptimes", "50");
        d->setStr(r, "bdopbudus", "2");
        d->setStr(r, "bdopodiq1", "2");
        d->setStr(r, "bdopdate1", "20240215");
        // No operation name has this number, so the line reads "Application 1", from the position
        // of the application in the row.
        d->setStr(r, "appl1", "99");
        // A quantity of zero leaves the application out although its name reference is valid. The
        // next one keeps its own number, so the list goes from 1 to 3.
        d->setStr(r, "bdopodiq2", "0");
        d->setStr(r, "appl2", "1");
        d->setStr(r, "bdopodiq3", "1");
        d->setStr(r, "bdopdate3", "20240301");
        // A zero reference is treated like one past the table and gives "Application 3".
        d->setStr(r, "appl3", "0");
    }
    {
        auto e = bud("ebud");
        // Appends one link from budget 3 to budget 2. name is a record number in the operation
        // names, so "1" prints as Plow, and date is given as year, month, day.
        auto link = [&](const char* name, const char* method, const char* yr, const char* us, const char* pct,
                        const char* date) {
            const int r = e->appendBlank();
            e->setStr(r, "budid", "   3");
            e->setStr(r, "bdopname", name);
            e->setStr(r, "bdodbudid", "   2");
            e->setNum(r, "calcmethod", std::stod(method));
            e->setStr(r, "bdodbudyr", yr);
            e->setStr(r, "bdopbudus", us);
            e->setStr(r, "bdoptimes", pct);
            e->setStr(r, "bdopdate", date);
        };
        link("1", "1", "5", "1", "100", "20240301");
        // This link prints no line but still uses up number 2, so the next one is listed as 3.
        link("", "1", "5", "1", "100", "20240301"); // no operation name
        link("2", "2", "0", "4", "25", "20240401");
    }
    // clang-format off
    const auto want = cat(
        {header("   3", "Pivot establishment", "130 acre center pivot", "system", "1", "12", "0"),
         {"", ops_head,
          at({{0, "1"}, {57, "3"}, {68, "01/01/24"}}),
          at({{0, "1"}, {4, "2"}, {11, "Leased tractor"}, {32, "200"}, {57, "3"}, {68, "01/01/24"}}),
          "", "-------",
          at({{0, "2"}, {57, "1"}, {68, "01/02/24"}}),
          at({{0, "2"}, {4, "5"}, {11, "Irrigate"}, {57, "1"}, {68, "01/02/24"}}), "", "-------",
          at({{0, "3"}, {4, "1"}, {11, "Chisel plow"}, {32, "24 ft"}, {57, "1"}, {68, "01/03/24"}}),
          at({{0, "3"}, {4, "2"}, {11, "Planter 12 row"}, {32, "30 ft"}}),
          at({{0, "3"}, {4, "1"}, {11, "Tractor 130 HP"}, {32, "130"}}), "", "-------",
          at({{0, "4"}, {4, "9"}, {44, "5"}, {57, "1"}, {68, "01/04/24"}}), "", "-------",
          at({{0, "5"}, {4, "7"}, {11, "Pivot system"}, {57, "1"}, {68, "04/15/24"}}),
          at({{0, "5"}, {4, "3"}, {11, "Family labor"}, {32, "hour"}, {44, "20"}}),
          at({{0, "5"}, {4, "6"}, {11, "Phosphate"}, {32, "lb"}, {44, "100"}}), "", "-------"},
         durable_head,
         {at({{0, "1"}, {44, "2"}, {56, "50"}, {76, "02/01/24"}}),
          at({{0, "1"}, {4, "1"}, {10, "Application 1"}, {44, "2"}, {68, "02/15/24"}}),
          at({{0, "1"}, {4, "3"}, {10, "Application 3"}, {44, "1"}, {68, "03/01/24"}})},
         link_head,
         {at({{0, "1"}, {7, "Plow"}, {32, "   2"}, {40, " 1"}, {47, "5"}, {52, "1"}, {63, "100"}, {68, "03/01/24"}}),
          at({{0, "3"}, {7, "Plant"}, {32, "   2"}, {40, " 2"}, {47, "0"}, {52, "4"}, {63, "25"}, {68, "04/01/24"}}),
          rule}});
    // clang-format on
    const auto got = list({3});
    expect_lines(want, got);
    EXPECT_EQ(got.size(), want.size());
}

// An earlier report is stored first, to show that a run without marks leaves the file on disk as
// it was.
TEST_F(BudgetLists, NothingMarkedBuildsNothing) {
    open_all(st, wa);
    {
        DeviceFile dev;
        dev.say(0, 0, "Budget #:   9 from before");
        load_device_file(dev, st, wa, "Ops_table");
        // Closed so that a table found in this area after ptbudop could only have been opened by
        // that call.
        wa.close(area::reportlines);
    }
    clear_budget_marks(*wa.at(area::abud));
    EXPECT_EQ(ptbudop(st, wa), 0);
    EXPECT_EQ(wa.at(area::reportlines), nullptr);
    // Opened straight from disk, because the area is expected to stay empty.
    auto old = Table::open(st.work_path / "Ops_table.dbf");
    ASSERT_EQ(old->recCount(), 1);
    EXPECT_EQ(old->str(1, "rptline"), "Budget #:   9 from before");
}

// Keys are compared with their leading blanks: "2" is not "   2". Budget 2 has no products in the
// sample, so any Products heading would have to come from the row added here.
TEST_F(BudgetLists, ChildRowsWithAnotherKeyFormAreNotTheBudgets) {
    // A key stored left-justified matches no budget.
    auto c = bud("cbud");
    const int r = c->appendBlank();
    c->setStr(r, "budid", "2");
    c->setStr(r, "bdpdnum", "2");
    c->setStr(r, "bdpddate", "20240101");
    const auto got = list({2});
    for (const auto& l : got)
        EXPECT_EQ(l.text.find("Products"), std::string::npos) << l.text;
}

TEST_F(BudgetLists, RowsMarkedDeletedAreLeftOut) {
    bud("bbud")->setDeleted(6, true); // budget 2's only operation
    // Budget 2 has durables but now no live operation, so the operations heading must go along
    // with the row.
    const auto got = list({2});
    for (const auto& l : got)
        EXPECT_EQ(l.text.find("Operations"), std::string::npos) << l.text;
    // Keeps the index below within the report.
    ASSERT_GT(got.size(), 10u);
    EXPECT_EQ(got[10].text, rule); // the durables follow the header at once
}

// The marks live in the budnum field of the budget table as "Y" or "N", and a list line joins the
// key and both titles with a comma between the titles.
TEST_F(BudgetLists, Marks) {
    auto a = bud("abud");
    EXPECT_EQ(budget_list_line(*a, 1), "   1 Corn after soybeans, Irrigated, conventional tillage");
    // Sets the marks as a whole: the listed records get "Y" and record 2, which is not listed,
    // gets "N". Record 99 does not exist and is passed over without an error.
    set_budget_marks(*a, {1, 3, 99});
    EXPECT_EQ(a->str(1, "budnum"), "Y");
    EXPECT_EQ(a->str(2, "budnum"), "N");
    EXPECT_EQ(a->str(3, "budnum"), "Y");
    EXPECT_TRUE(budget_marked(*a, 3));
    EXPECT_FALSE(budget_marked(*a, 2));
    clear_budget_marks(*a);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(a->str(i, "budnum"), "N");
}

// Calls print_budget_lists directly, so the exception can be caught here with nothing in between.
TEST_F(BudgetLists, MissingTableIsNamed) {
    open_all(st, wa);
    set_budget_marks(*wa.at(area::abud), {1});
    // Closed only after open_all, which would otherwise open it again.
    wa.close(area::durinv);
    DeviceFile dev;
    try {
        print_budget_lists(dev, wa);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const DbfError& e) {
        // The error carries the bare file name, without the directory of the budget or input set.
        EXPECT_EQ(e.file(), fs::path("durinv.dbf"));
    }
}

} // namespace
