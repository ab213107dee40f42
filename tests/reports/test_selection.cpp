// Report selection tables and the family readers.
#include "reports/selection.h"

#include "datasets/worktables.h"
#include "fixture/tempdir.h"

#include "datasets/numtext.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo;

// Rows start unmarked with taborder equal to their record number, so a test that only writes "Y"
// expects the row's own number back.
std::shared_ptr<Table> make_sel(const fixture::TempDir& dir, const std::string& name, int rows) {
    auto t = Table::create(dir / (name + ".dbf"),
                           {{"title", 'C', 40, 0}, {"yorn", 'C', 1, 0}, {"taborder", 'N', 3, 0}});
    for (int i = 1; i <= rows; ++i) {
        int r = t->appendBlank();
        t->setStr(r, "title", "Report " + std::to_string(i));
        t->setStr(r, "yorn", "N");
        t->setNum(r, "taborder", i);
    }
    return t;
}

TEST(Selection, ChosenRowSetsItsVariableToItsOrderNumber) {
    fixture::TempDir dir;
    auto t = make_sel(dir, "whichtab", 15);
    // Order number 1 on row 4 differs from the row's position, so tabincost can be 1 only if the
    // reader takes taborder and not the record number.
    t->setNum(4, "taborder", 1);
    t->setStr(4, "yorn", "Y");
    BudgetTabs tabs;
    tabs.tabmicro = 7; // left over from an earlier run: zeroed by the reader
    prnttabs(*t, tabs);
    EXPECT_EQ(tabs.tabincost, 1);
    EXPECT_EQ(tabs.tabmicro, 0);
    // A sum of 1 also shows that no other variable was set.
    EXPECT_EQ(tabs.sum(), 1);
    EXPECT_EQ(last_chosen_row(*t, 15), 4);
}

TEST(Selection, EveryBudgetRowMapsToItsVariable) {
    fixture::TempDir dir;
    auto t = make_sel(dir, "whichtab", 15);
    for (int r = 1; r <= 15; ++r) {
        // Adding 100 ties each value to its row, so a variable wired to the wrong row shows at
        // once: 110 can only come from row 10.
        t->setNum(r, "taborder", 100 + r);
        t->setStr(r, "yorn", "y"); // compared without regard to case
    }
    BudgetTabs tabs;
    prnttabs(*t, tabs);
    EXPECT_EQ(tabs.tabmicro, 101);
    EXPECT_EQ(tabs.tabprcyld, 110);
    EXPECT_EQ(tabs.tabincostcd, 113);
    EXPECT_EQ(tabs.tab_sum_cd, 115);
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(tabs.row(r), 100 + r);
}

TEST(Selection, OrderNumberZeroIsNotChosen) {
    fixture::TempDir dir;
    auto t = make_sel(dir, "whichwftab", 4);
    // The row is marked, so it is the zero order number alone that keeps it out.
    t->setNum(3, "taborder", 0);
    t->setStr(3, "yorn", "Y");
    WfTabs w;
    prntwftabs(*t, w);
    EXPECT_EQ(w.sum(), 0);
    EXPECT_EQ(w.tabwfcf, 0);
}

TEST(Selection, InputFamiliesReadRowsInRecordOrder) {
    fixture::TempDir dir;
    auto t = make_sel(dir, "whichappx", 11);
    t->setStr(6, "yorn", "Y");
    t->setStr(11, "yorn", "Y");
    AppxTabs a;
    prntappx(*t, a);
    EXPECT_EQ(a.tabodur, 6);
    EXPECT_EQ(a.tabprod, 11);
    EXPECT_EQ(a.sum(), 17);
    // The same two marks read by the other family: row 6 lands in tabdur here and in tabodur
    // above.
    InputListTabs l;
    prntinputs(*t, l);
    EXPECT_EQ(l.tabdur, 6);
    EXPECT_EQ(l.tablabor, 0);
    EXPECT_EQ(last_chosen_row(*t, 11), 11);
}

TEST(Selection, ShortTableIsReportedNotReadPastItsEnd) {
    fixture::TempDir dir;
    // One row short of the 15 the budget reader asks for, with the mark on the last row that does
    // exist.
    auto t = make_sel(dir, "whichtab", 14);
    t->setStr(14, "yorn", "Y");
    BudgetTabs tabs;
    try {
        prnttabs(*t, tabs);
        FAIL() << "no error";
    } catch (const SelectionTableError& e) {
        EXPECT_EQ(e.rows(), 14);
        EXPECT_EQ(e.needed(), 15);
        EXPECT_NE(std::string(e.what()).find("whichtab"), std::string::npos) << e.what();
    }
    auto w = make_sel(dir, "whichwftab", 3);
    WfTabs wf;
    // EXPECT_THROW also accepts a type derived from DbfError, so this checks what a caller
    // catching the base type would see.
    EXPECT_THROW(prntwftabs(*w, wf), DbfError);
    EXPECT_THROW(last_chosen_row(*w, 4), DbfError);
}

TEST(Selection, ShippedBudgetOrderMakesTheLettersMatch) {
    // Row 1 (the J printer) ships with 10, rows 2..10 with 1..9, rows 11..15
    // with 11..15: read through the reader, each row gives its number.
    fixture::TempDir dir;
    auto t = create_work_table(dir.path(), "whichtab");
    ASSERT_EQ(t->recCount(), 15);
    const int want[15] = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
    for (int r = 1; r <= 15; ++r) {
        // One row is marked at a time. If the mark of row 1 stayed on, the sum at row 2 would be
        // 10 + 1 = 11 instead of 1.
        t->setStr(r, "yorn", "Y");
        BudgetTabs tabs;
        prnttabs(*t, tabs);
        EXPECT_EQ(tabs.row(r), want[r - 1]) << "row " << r;
        EXPECT_EQ(tabs.sum(), want[r - 1]);
        EXPECT_FALSE(trim(t->str(r, "title")).empty());
        t->setStr(r, "yorn", "N");
    }
    for (const char* name : {"whichwftab", "whichinptab", "whichappx"}) {
        auto s = create_work_table(dir.path(), name);
        for (int r = 1; r <= s->recCount(); ++r)
            EXPECT_DOUBLE_EQ(s->num(r, "taborder"), r) << name;
    }
}

TEST(Selection, ClearMarksWritesN) {
    fixture::TempDir dir;
    auto t = make_sel(dir, "whichinptab", 11);
    t->setStr(2, "yorn", "Y");
    clear_marks(*t);
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(t->str(r, "yorn"), "N");
}

TEST(Selection, BudgetRowsLoadTheirTables) {
    EXPECT_EQ(budget_table_of_row(1), "table1");
    EXPECT_EQ(budget_table_of_row(10), "table10");
    // The delimited rows have no table of their own: 11 and 12 share table10 with row 10, 13 goes
    // to table4 and 14 to table6.
    EXPECT_EQ(budget_table_of_row(11), "table10");
    EXPECT_EQ(budget_table_of_row(12), "table10");
    EXPECT_EQ(budget_table_of_row(13), "table4");
    EXPECT_EQ(budget_table_of_row(14), "table6");
    EXPECT_EQ(budget_table_of_row(15), "");
    BudgetTabs t;
    // Rows count from 1 to 15, so the numbers just outside both ends throw instead of giving 0.
    EXPECT_THROW(t.row(16), std::out_of_range);
    EXPECT_THROW(t.row(0), std::out_of_range);
}

} // namespace
