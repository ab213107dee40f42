// One Continue of the Budget Reports without the dialog, over the sample
// data set: prnttabs, GENERATE with the table printers, the load into the
// chosen table's report-line table, table group numbers, the Data Error
// Report, and the properties of every statement table printed from a real
// generator run.
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "generator/errcheck.h"
#include "reports/reportlines.h"
#include "reports/stmt_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Each test gets a new fixture object, so a new temporary directory with its own installed sample.
// Tests may therefore change the tables freely, and no edit reaches another test. Tables are
// edited through bud() and work() on disk, and the run is then started over the same directory.
class StmtRun : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppState st;
    WorkAreas wa;
    fs::path base;

    void SetUp() override {
        base = dir / "tavo60";
        fixture::install_sample(base);
        fixture::use_sample(st, base);
        // Budgets 4 to 9: copies of budget 1's title without rows.
        auto a = bud("abud");
        // mark() and choose() address rows by record number, so the new rows must land on records
        // 4 to 9 for budget number and record number to agree. This relies on the installed abud
        // holding exactly three records.
        for (int k = 4; k <= 9; ++k) {
            const int rec = a->appendBlank();
            a->setStr(rec, "budid", std::string(3, ' ') + std::to_string(k));
            a->setStr(rec, "title1", "Copy " + std::to_string(k));
            a->setStr(rec, "title2", "empty");
            a->setStr(rec, "budunit", "acre");
            a->setStr(rec, "bcfm", "1");
            a->setStr(rec, "eim", "12");
            a->setStr(rec, "entordur", "1");
        }
        for (int rec = 1; rec <= a->recCount(); ++rec)
            a->setStr(rec, "budnum", "0");
    }
    std::shared_ptr<Table> bud(const char* t) {
        return Table::open(base / "bud_data" / "sample" / (std::string(t) + ".dbf"));
    }
    std::shared_ptr<Table> work(const std::string& t) {
        return Table::open(base / "work_data" / (t + ".dbf"));
    }
    // Clears the earlier marks first, so a second call replaces the selection. The choice is
    // stored as a flag per record, so the order of the list is lost: {9, 2, 5} and {2, 5, 9} leave
    // the same table.
    void mark(std::initializer_list<int> budgets) {
        auto a = bud("abud");
        for (int rec = 1; rec <= a->recCount(); ++rec)
            a->setStr(rec, "budnum", "0");
        for (int b : budgets)
            a->setStr(b, "budnum", "1");
    }
    // Marks one row of whichtab with order number n (-1000: as shipped).
    void choose(int row, int n = -1000) {
        auto t = work("whichtab");
        for (int rec = 1; rec <= t->recCount(); ++rec)
            t->setStr(rec, "yorn", rec == row ? "Y" : "N");
        if (n != -1000)
            t->setNum(row, "taborder", n);
    }
    // Opens the work areas again on each call, so a test can edit tables between two runs. No name
    // callback is passed here.
    BudBuild build() {
        open_all(st, wa);
        return bud_build(st, wa);
    }
    std::vector<ReportLine> lines(const std::string& table) { return read_report_lines(*work(table)); }
};

TEST_F(StmtRun, NothingChosenStartsNoRun) {
    mark({1});
    // Row 4 is marked Y in both passes; the order number of 0 or -2 alone must keep the run from
    // starting.
    for (int n : {0, -2}) {
        choose(4, n);
        const BudBuild b = build();
        EXPECT_FALSE(b.ran) << n;
        EXPECT_FALSE(b.needsOutput()) << n;
        EXPECT_EQ(work("table4")->recCount(), 0) << n;
        EXPECT_EQ(work("table2")->recCount(), 0) << n; // no data error check either
    }
    choose(0);
    EXPECT_FALSE(build().ran);
}

TEST_F(StmtRun, ThreeBudgetsGetTableGroupsInBudgetOrder) {
    mark({9, 2, 5});
    // Order number 3 differs from row 4 on purpose: the result must report the row and its layout,
    // table4, not a table derived from the order number.
    choose(4, 3);
    const BudBuild b = build();
    ASSERT_TRUE(b.ran);
    EXPECT_EQ(b.errorcheck, 0);
    EXPECT_EQ(b.row, 4);
    EXPECT_EQ(b.layout, "table4");
    const auto v = lines("table4");
    ASSERT_FALSE(v.empty());
    std::vector<std::string> titles;
    std::vector<std::string> groupOfTitle;
    for (const auto& l : v) {
        EXPECT_NE(l.tn, "0") << l.text;
        if (l.text.rfind("Table ", 0) == 0) {
            // Eleven characters cover "Table 2.C" and the two spaces after it, enough to tell the
            // budgets apart without the rest of the title.
            titles.push_back(l.text.substr(0, 11));
            groupOfTitle.push_back(l.tn);
            EXPECT_TRUE(l.pageStart) << l.text;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Table 2.C  ", "Table 5.C  ", "Table 9.C  "}));
    EXPECT_EQ(groupOfTitle, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(v.front().text,
              "Table 2.C  Estimated costs and returns per " + trim(bud("abud")->str(2, "budunit")));
}

TEST_F(StmtRun, DelimitedRowsLoadTheirTwinsTables) {
    mark({1});
    // The layout keeps the chosen row's own name, table13, while the lines are read from table4.
    // Row 14 below pairs table14 with table6 in the same way.
    choose(13, 13);
    BudBuild b = build();
    EXPECT_EQ(b.layout, "table13");
    auto v = lines("table4");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().text.rfind("Table 1.M Estimated costs and returns per acre;;;;;", 0), 0u);
    choose(14, 5);
    b = build();
    EXPECT_EQ(b.layout, "table14");
    v = lines("table6");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().text, "Table 1.E Estimated costs per acre;;;;;");
    for (const auto& l : v)
        if (!l.text.empty()) {
            // Five semicolons make six fields on every line that has text, so the columns stay
            // aligned; blank lines are exempt.
            EXPECT_EQ(std::count(l.text.begin(), l.text.end(), ';'), 5) << l.text;
        }
}

// Every statement table of a real run: widths, rules, and the direct and
// fixed totals equal to the sums of their printed item amounts.
TEST_F(StmtRun, StatementTablesOfTheSampleAddUp) {
    mark({1});
    for (int row : {4, 5, 6, 7}) {
        choose(row, row);
        const BudBuild b = build();
        ASSERT_EQ(b.row, row);
        const auto v = lines(budget_table_of_row(row));
        ASSERT_GT(v.size(), 10u);
        double items = 0;
        bool sumRule = false;
        int checked = 0;
        for (const auto& l : v) {
            const std::string& t = l.text;
            SCOPED_TRACE("row " + std::to_string(row) + ": " + t);
            EXPECT_LE(t.size(), 71u);
            if (!t.empty() && t.find_first_not_of('_') == std::string::npos) {
                EXPECT_EQ(t.size(), 71u);
            }
            // A section heading restarts the sum, so amounts of one section never count towards
            // the total of the next.
            if (t == "INCOME" || t == "DIRECT EXPENSES" || t == "FIXED EXPENSES") {
                items = 0;
                continue;
            }
            // The dashes fill positions 51 to 59, the end of the amount field read below as
            // substr(50, 10). The continue keeps sumRule set for just the next line.
            if (t == std::string(51, ' ') + "---------") {
                sumRule = true;
                continue;
            }
            // The size test must come first, since compare() throws when its start position lies
            // beyond the end of a short line. 62 plus 9 gives the full width of 71.
            const bool money = t.size() == 71 && t.compare(62, 9, "_________") == 0;
            // Two leading spaces tell an item from a total, which starts at the left edge.
            if (money && t.rfind("  ", 0) == 0)
                items += numval(trim(t.substr(50, 10)));
            if (money && sumRule &&
                (t.rfind("TOTAL INCOME", 0) == 0 || t.rfind("TOTAL DIRECT", 0) == 0 ||
                 t.rfind("TOTAL FIXED", 0) == 0)) {
                // Items of 10.25 and 4.50 need a printed total of 14.75. The tolerance absorbs
                // floating-point noise, but a total one cent off fails.
                EXPECT_NEAR(numval(trim(t.substr(50, 10))), items, 0.005);
                ++checked;
            }
            sumRule = false;
        }
        // Without this, a table in which no total line was recognised would pass with nothing
        // compared.
        EXPECT_GE(checked, 1);
    }
}

TEST_F(StmtRun, DataErrorsGiveTheDataErrorReport) {
    mark({1});
    choose(4, 4);
    // This single changed field turns the run from table4 to the error report in table2; ran stays
    // true, because the run did take place.
    bud("bbud")->setStr(1, "bdoptrac", "99");
    const BudBuild b = build();
    EXPECT_TRUE(b.ran);
    EXPECT_EQ(b.errorcheck, 1);
    EXPECT_EQ(st.errorcheck, 1);
    EXPECT_EQ(b.layout, "table2");
    const auto err = lines("table2");
    ASSERT_FALSE(err.empty());
    EXPECT_TRUE(
        std::any_of(err.begin(), err.end(), [](const ReportLine& l) { return l.text == errcheck_title; }));
}

TEST_F(StmtRun, SummaryWithDataErrorsShowsTheDataErrorReport) {
    mark({1});
    choose(15, 15);
    BudBuild b = build();
    EXPECT_TRUE(b.ran);
    EXPECT_TRUE(b.summary);
    EXPECT_FALSE(b.needsOutput()); // no output choice for the summary
    bud("bbud")->setStr(1, "bdoptrac", "99");
    // The summary is still the choice, but the error report replaces it as the layout, and that
    // report does need an output choice.
    b = build();
    EXPECT_TRUE(b.summary);
    EXPECT_EQ(b.layout, "table2");
    EXPECT_TRUE(b.needsOutput());
}

TEST_F(StmtRun, SummaryIsWrittenThroughTheNameCallback) {
    mark({1, 3});
    choose(15, 15);
    open_all(st, wa);
    int asked = 0;
    // Called directly because build() passes no callback, which is why the test opens the work
    // areas itself. Two budgets are marked, yet the name is asked for once, and the .xls extension
    // is added to the returned "costs".
    const BudBuild b = bud_build(st, wa, [&]() -> std::optional<std::string> {
        ++asked;
        return std::string("costs");
    });
    EXPECT_EQ(asked, 1);
    // ASSERT ends the test here when no path was returned, so the empty optional is not
    // dereferenced below.
    ASSERT_TRUE(b.xls.has_value());
    EXPECT_TRUE(fs::exists(*b.xls));
    EXPECT_EQ(b.xls->filename(), "costs.xls");
}

} // namespace
