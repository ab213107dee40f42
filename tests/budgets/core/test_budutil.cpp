/*
 * Runs the budget utilities on small sets of budget tables built afresh in each test and reads the
 * result back through the same open tables. A command finds its budgets by the "Y" in abud's
 * budnum, and the child tables bbud, cbud, dbud and ebud hang on a budget by the right-aligned
 * four-character key in budid. Most tests therefore build the set, mark records, run one command
 * and compare keys, tags, dates and marks. Refusals and failures are judged by byte snapshots of
 * the set taken before the command. The last tests call lookup and arithmetic helpers directly,
 * without marks.
 */
#include "budgets/core/budutil.h"

#include "budgets/core/budcore.h"
#include "budgets/core/budpack.h"
#include "budgets/core/budset_fixture.h"
#include "fixture/replacedtables.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tavo;
using tavo::fixture::BudSet;

namespace {

// Takes record numbers of abud, not budget numbers; the two agree only where budgets were added as
// 1, 2, 3 in turn. Marks set earlier on other records stay.
void mark(BudSet& s, std::initializer_list<int> recs) {
    for (int r : recs)
        s.abud().setStr(r, "budnum", "Y");
}

// A budget that was never marked reads as "", one whose mark a command has cleared as "N", so the
// result also tells whether a command went over the marks at all.
std::vector<std::string> marks(BudSet& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= s.abud().recCount(); ++r)
        out.push_back(s.abud().str(r, "budnum"));
    return out;
}

// Keys and tags of a child table's rows in record order.
std::vector<std::string> keyed(BudSet& s, const std::string& t) {
    // The key is read raw because its leading blanks count: budget 2 is "   2". Rows marked
    // deleted are listed too, so index i is always record i + 1.
    std::vector<std::string> out;
    Table& tb = s.child(t);
    for (int r = 1; r <= tb.recCount(); ++r)
        out.push_back(tb.raw(r, "budid") + ":" + s.tag(t, r));
    return out;
}

} // namespace

// ---- Apply To More Budgets ---------------------------------------------------------

TEST(ApplyToMoreBudgets, CopiesTheRowToMarkedBudgetsButNotTheOneEdited) {
    struct Case {
        const char* tab;
        const char* table;
    };
    for (Case c : {Case{"operations", "bbud"}, Case{"singledur", "dbud"}, Case{"budgetdur", "ebud"}}) {
        BudSet s;
        for (int i = 1; i <= 4; ++i)
            s.budget(i, "B" + std::to_string(i), i == 3 ? 2 : 1);
        // A row of another budget comes first, so the row to copy is record 2 and a copy of the
        // wrong record would show in the tags.
        s.row(c.table, 1, "20240101", "other");
        int row = s.row(c.table, 2, "20240415", "75");
        Table& t = s.child(c.table);
        // dbud keeps its reference in a column of its own name; the other two tables of this loop
        // share bdopname.
        const char* ref = std::string(c.table) == "dbud" ? "bdopodi" : "bdopname";
        t.setStr(row, ref, "3");
        if (std::string(c.table) == "ebud") {
            t.setStr(row, "bdodbudid", "   3");
            t.setNum(row, "calcmethod", 1, 0);
        }
        if (std::string(c.table) == "dbud")
            t.setDate(row, "bdopdate8", Date{2024, 12, 1});
        // Budget 2 is the one edited: selected, it still gets no copy. The
        // durable input budget 3 is a target like any other.
        mark(s, {1, 2, 3});
        BudgetTables bt = BudgetTables::from(s.wa);
        // Three budgets are marked and the edited one, "   2", is passed over, which leaves two
        // copies.
        EXPECT_EQ(apply_by_tab(bt, c.tab, row, "   2"), 2) << c.tab;
        ASSERT_EQ(t.recCount(), 4) << c.tab;
        // Copies are appended in the order of the budgets: record 3 for budget 1, record 4 for
        // budget 3. The original stays record 2.
        EXPECT_EQ(keyed(s, c.table),
                  (std::vector<std::string>{"   1:other", "   2:75", "   1:75", "   3:75"}))
            << c.tab;
        for (int r : {3, 4}) {
            EXPECT_EQ(t.date(r, "bdopdate"), (Date{2024, 4, 15}));
            EXPECT_EQ(t.str(r, ref), "3");
            EXPECT_FALSE(t.deleted(r));
        }
        if (std::string(c.table) == "ebud") {
            // The link is carried over as it stands, even into the row that now belongs to budget
            // 3.
            EXPECT_EQ(t.raw(4, "bdodbudid"), "   3");
            EXPECT_EQ(t.num(4, "calcmethod"), 1);
        }
        if (std::string(c.table) == "dbud") {
            EXPECT_EQ(t.date(3, "bdopdate8"), (Date{2024, 12, 1}));
        }
        // The edited budget loses its mark as well, and budget 4, never marked, goes from blank to
        // "N".
        EXPECT_EQ(marks(s), (std::vector<std::string>{"N", "N", "N", "N"})) << c.tab;
    }
}

TEST(ApplyToMoreBudgets, WithoutARowOrWithAnUnknownPageAddsNothing) {
    BudSet s;
    s.budget(1, "A");
    s.budget(2, "B");
    int row = s.row("bbud", 1, "", "x");
    mark(s, {2});
    BudgetTables bt = BudgetTables::from(s.wa);
    // An unknown page gives -1 and returns before the marks are touched, so the selection
    // survives. Record 0, meaning no row, gives 0 further down but does clear the marks.
    EXPECT_EQ(apply_by_tab(bt, "products", row, "   1"), -1);
    EXPECT_EQ(s.bbud().recCount(), 1);
    EXPECT_EQ(marks(s), (std::vector<std::string>{"", "Y"}));
    EXPECT_EQ(apply_across(bt, 0, "   1"), 0);
    EXPECT_EQ(s.bbud().recCount(), 1);
    EXPECT_EQ(marks(s), (std::vector<std::string>{"N", "N"}));
    // A mark other than "Y" is no selection.
    s.abud().setStr(2, "budnum", "1");
    // The row is a valid one here, so the 0 can come only from the mark.
    EXPECT_EQ(apply_across(bt, row, "   1"), 0);
}

// ---- Copy Budgets ----------------------------------------------------------------------

namespace {
// Record i belongs to budget i in each child table up to record 5. Budget 2 then gets a sixth row
// in bbud and in ebud, the latter linked to budget 4, which is the one durable input budget. Tests
// below rely on these positions.
void five_budgets(BudSet& s) {
    for (int i = 1; i <= 5; ++i) {
        s.budget(i, "Budget " + std::to_string(i), i == 4 ? 2 : 1);
        s.abud().setStr(i, "budnum", "N");
    }
    for (int i = 1; i <= 5; ++i)
        for (const char* t : {"bbud", "cbud", "dbud", "ebud"})
            s.row(t, i, "20240301", "b" + std::to_string(i));
    s.row("bbud", 2, "20240501", "b2-2nd");
    int link = s.row("ebud", 2, "20240601", "link");
    s.ebud().setStr(link, "bdodbudid", "   4");
}
} // namespace

TEST(CopyBudgets, AppendsTheHighestNumberPlusOneWithEveryChildRow) {
    BudSet s;
    five_budgets(s);
    s.abud().setStr(2, "title2", "second line");
    s.abud().setStr(2, "acrebud", "40");
    s.dbud().setDate(2, "bdopdate3", Date{2024, 7, 4});
    mark(s, {2});
    CopyOutcome out = copy_bud(s.st, s.wa);
    ASSERT_EQ(out.status, CopyStatus::Copied);
    // The highest number is 5, so the copy becomes 6.
    EXPECT_EQ(out.number, 6);
    EXPECT_EQ(out.source, 2);
    Table& a = s.abud();
    ASSERT_EQ(a.recCount(), 6);
    EXPECT_EQ(a.raw(6, "budid"), "   6");
    EXPECT_EQ(a.str(6, "title1"), "Budget 2");
    EXPECT_EQ(a.str(6, "title2"), "second line");
    EXPECT_EQ(a.str(6, "acrebud"), "40");
    EXPECT_EQ(a.num(6, "entordur"), 1);
    EXPECT_EQ(a.str(6, "budnum"), "N");
    EXPECT_EQ(a.str(2, "budnum"), "N");
    EXPECT_EQ(keyed(s, "bbud").back(), "   6:b2-2nd");
    // bbud had six rows, so the two copies are records 7 and 8, in the order of their originals;
    // index 6 is record 7.
    EXPECT_EQ(keyed(s, "bbud")[6], "   6:b2");
    EXPECT_EQ(keyed(s, "cbud").back(), "   6:b2");
    EXPECT_EQ(keyed(s, "dbud").back(), "   6:b2");
    // dbud had five rows, so record 6 is the copy of record 2 and must bring along the further
    // date columns, not just the main one.
    EXPECT_EQ(s.dbud().date(6, "bdopdate3"), (Date{2024, 7, 4}));
    // The copy is charged with the same durable input budget 4.
    Table& e = s.ebud();
    ASSERT_EQ(e.recCount(), 8);
    EXPECT_EQ(e.raw(8, "budid"), "   6");
    EXPECT_EQ(e.raw(8, "bdodbudid"), "   4");
    EXPECT_EQ(e.raw(7, "budid"), "   6");
    // The originals are untouched; nothing is left beside the tables.
    EXPECT_EQ(keyed(s, "cbud")[1], "   2:b2");
    EXPECT_EQ(s.strayFiles(), 0);
    ASSERT_TRUE(s.wa.order(area::abud));
    // The open order of abud must take in the new record too, otherwise the copy would be in the
    // table but missing from the order.
    EXPECT_EQ(s.wa.order(area::abud)->recs().back(), 6);

    // A second copy of the same budget is budget 7.
    mark(s, {2});
    // The first copy cleared the mark, hence the new one. The number follows the highest in the
    // table, now 6, not the source.
    out = copy_bud(s.st, s.wa);
    ASSERT_EQ(out.status, CopyStatus::Copied);
    EXPECT_EQ(out.number, 7);
    EXPECT_EQ(s.abud().raw(7, "budid"), "   7");
    EXPECT_EQ(s.abud().str(7, "title1"), "Budget 2");
    EXPECT_EQ(keyed(s, "bbud").back(), "   7:b2-2nd");
}

TEST(CopyBudgets, CopiesOnlyTheFirstMarkedBudgetAndSkipsDeletedRows) {
    BudSet s;
    five_budgets(s);
    s.bbud().setDeleted(6, true); // b2-2nd
    mark(s, {3, 5});
    CopyOutcome out = copy_bud(s.st, s.wa);
    ASSERT_EQ(out.status, CopyStatus::Copied);
    EXPECT_EQ(out.source, 3);
    EXPECT_EQ(s.abud().str(6, "title1"), "Budget 3");
    EXPECT_EQ(s.abud().str(3, "budnum"), "N");
    // Budget 5 was marked but not copied, so it keeps its mark for a next run; only the source's
    // mark is cleared.
    EXPECT_EQ(s.abud().str(5, "budnum"), "Y");
    mark(s, {2});
    s.abud().setStr(5, "budnum", "N");
    copy_bud(s.st, s.wa);
    for (int r = 1; r <= s.bbud().recCount(); ++r)
        if (s.bbud().raw(r, "budid") == "   7") {
            // The second copy is budget 7, as the first took 6. The deleted row of budget 2 must
            // not come back under the new key.
            EXPECT_NE(s.tag("bbud", r), "b2-2nd");
        }
}

TEST(CopyBudgets, RefusalsChangeNoFile) {
    {
        BudSet s;
        five_budgets(s);
        const auto before = s.bytes();
        EXPECT_EQ(copy_bud(s.st, s.wa).status, CopyStatus::NoneSelected);
        EXPECT_EQ(s.bytes(), before);
    }
    {
        BudSet s;
        // The key has four characters, so no number follows 9999. The budget is record 1, which is
        // what the mark below names.
        s.budget(9999, "last");
        mark(s, {1});
        const auto before = s.bytes();
        EXPECT_EQ(copy_bud(s.st, s.wa).status, CopyStatus::Full);
        EXPECT_EQ(s.bytes(), before);
    }
}

TEST(CopyBudgets, AFailureBetweenReplacementsLeavesTheSetAsItWas) {
    BudSet s;
    five_budgets(s);
    mark(s, {2});
    const auto before = s.bytes();
    // Throws when cbud is reported replaced, so the command breaks off partway through the set and
    // has to restore what it already changed. The snapshot was taken after marking, so the mark
    // must survive too.
    fixture::on_table_replaced([](const std::string& t) {
        if (t == "cbud")
            throw DbfError("cbud.dbf", "disk full");
    });
    EXPECT_THROW(copy_bud(s.st, s.wa), DbfError);
    // The hook stays in force until reset, and would fail later commands that replace cbud.
    fixture::on_table_replaced(nullptr);
    EXPECT_EQ(s.bytes(), before);
    // Checks the table as it is open in the work area, beyond the files compared above.
    EXPECT_EQ(s.abud().recCount(), 5);
    EXPECT_EQ(s.strayFiles(), 0);
}

// ---- Increase Dates One Year -----------------------------------------------------------

TEST(AddYear, OneYearOnWithTheTwentyNinthOfFebruaryKeptValid) {
    // Only a 29 February changes its day: 2024-02-29 becomes 2025-02-28. 2023-02-28 stays on the
    // 28th although 2024 has a 29th, and an empty date stays empty.
    struct Case {
        Date in, out;
    };
    // clang-format off
    const Case cases[] = {
        {{2008, 4, 15}, {2009, 4, 15}},  {{1999, 12, 31}, {2000, 12, 31}},
        {{2024, 2, 29}, {2025, 2, 28}},  {{2023, 2, 28}, {2024, 2, 28}},
        {{2023, 3, 1}, {2024, 3, 1}},    {{}, {}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(add_one_year(c.in), c.out) << c.in.yyyymmdd();
}

TEST(AddYear, MovesEveryDateOfTheMarkedBudgetsOnly) {
    BudSet s;
    s.budget(1, "A");
    s.budget(2, "B");
    s.budget(3, "C");
    for (int b : {1, 2})
        for (const char* t : {"bbud", "cbud", "dbud", "ebud"})
            s.row(t, b, "20080415", "r");
    // Belongs to a marked budget but has no date, so it must stay empty and add nothing to the
    // count.
    s.row("bbud", 1, "", "undated");
    Table& d = s.dbud();
    d.setDate(1, "bdopdate1", Date{2008, 5, 1});
    d.setDate(1, "bdopdate8", Date{2008, 2, 29});
    d.setDate(2, "bdopdate1", Date{2008, 5, 1});
    // Budget 3 has no child rows; marking it must do no harm and add nothing to the count.
    mark(s, {1, 3});
    s.abud().setStr(2, "budnum", "N");
    // 1 date of bbud, cbud and ebud each, 3 of dbud.
    EXPECT_EQ(add_year(s.st, s.wa), 6);
    EXPECT_EQ(s.bbud().date(1, "bdopdate"), (Date{2009, 4, 15}));
    // The date column of cbud is bdpddate, unlike bdopdate in the other child tables.
    EXPECT_EQ(s.cbud().date(1, "bdpddate"), (Date{2009, 4, 15}));
    EXPECT_EQ(s.ebud().date(1, "bdopdate"), (Date{2009, 4, 15}));
    EXPECT_EQ(d.date(1, "bdopdate"), (Date{2009, 4, 15}));
    EXPECT_EQ(d.date(1, "bdopdate1"), (Date{2009, 5, 1}));
    EXPECT_EQ(d.date(1, "bdopdate8"), (Date{2009, 2, 28}));
    EXPECT_TRUE(d.date(1, "bdopdate2").empty());
    EXPECT_TRUE(s.bbud().date(3, "bdopdate").empty());
    // Budget 2 was not marked.
    EXPECT_EQ(s.bbud().date(2, "bdopdate"), (Date{2008, 4, 15}));
    EXPECT_EQ(d.date(2, "bdopdate1"), (Date{2008, 5, 1}));
    // The marks stay, so a second run moves the same budgets again.
    EXPECT_EQ(s.abud().str(1, "budnum"), "Y");
    EXPECT_EQ(add_year(s.st, s.wa), 6);
    EXPECT_EQ(s.cbud().date(1, "bdpddate"), (Date{2010, 4, 15}));
    EXPECT_EQ(s.strayFiles(), 0);
}

TEST(AddYear, NothingMarkedChangesNothingAndAFailureLeavesTheSet) {
    BudSet s;
    s.budget(1, "A");
    s.row("bbud", 1, "20080415", "r");
    s.row("cbud", 1, "20080415", "r");
    const auto before = s.bytes();
    EXPECT_EQ(add_year(s.st, s.wa), 0);
    EXPECT_EQ(s.bytes(), before);
    mark(s, {1});
    // A new snapshot, because the comparison after the failure has to include the mark just set.
    const auto marked = s.bytes();
    fixture::on_table_replaced([](const std::string& t) {
        if (t == "cbud")
            throw DbfError("cbud.dbf", "disk full");
    });
    EXPECT_THROW(add_year(s.st, s.wa), DbfError);
    fixture::on_table_replaced(nullptr);
    EXPECT_EQ(s.bytes(), marked);
    EXPECT_EQ(s.bbud().date(1, "bdopdate"), (Date{2008, 4, 15}));
}

// ---- Durable Budgets page ---------------------------------------------------------------

TEST(DurableBudgetList, HoldsTheOtherBudgetsThatAreNotEnterprises) {
    BudSet s;
    s.budget(1, "  Corn  ", 1);
    s.budget(2, "  Machine shed ", 2);
    s.budget(3, "Beans", 1);
    s.budget(4, "Old barn", 2);
    s.budget(5, "Retyped", 0);
    s.abud().setStr(2, "budunit", "shed");
    s.abud().setDeleted(4, true);
    auto l = durable_budget_list(s.abud(), "   1");
    // Left are budget 2 and budget 5. Type 1 and deleted budgets drop out, while type 0 stays in,
    // so the list is not limited to type 2.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].text, "2 Machine shed");
    EXPECT_EQ(l[0].key, "   2");
    EXPECT_EQ(l[0].unit, "shed");
    EXPECT_EQ(l[1].key, "   5");
    // Budget 3 is of type 1 and would be left out anyway, so both entries remain.
    EXPECT_EQ(durable_budget_list(s.abud(), "   3").size(), 2u);
    // The current budget is left out even when it is a durable input budget.
    l = durable_budget_list(s.abud(), "   2");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].key, "   5");
    BudSet only;
    only.budget(1, "Corn", 1);
    EXPECT_TRUE(durable_budget_list(only.abud(), "   1").empty());
}

TEST(LinkedBudget, ResolvedByPositionAndBlankWithoutABudget) {
    BudSet s;
    s.budget(1, "Corn", 1);
    s.budget(7, " Shed ", 2); // position 2 holds key 7
    s.budget(3, "Gone", 2);
    s.abud().setStr(2, "budunit", "shed");
    s.abud().setDeleted(3, true);
    LinkedBudget b = linked_budget(s.abud(), "   2");
    // The link "   2" is read as record 2, not as a key; the title then shows that record's own
    // number, 7, and its trimmed name.
    EXPECT_EQ(b.title, "7 Shed");
    EXPECT_EQ(b.unit, "shed");
    // In turn: zero, blank, a position past the three records, a deleted budget and text that is
    // no number.
    for (const char* link : {"   0", "    ", "   4", "   3", "abc"}) {
        LinkedBudget none = linked_budget(s.abud(), link);
        EXPECT_EQ(none.title, "") << link;
        EXPECT_EQ(none.unit, "") << link;
    }
}

TEST(Reciprocal, FiveDecimalsInAtMostTenCharacters) {
    // Decimals give way when the result is too wide: 1 / 0.00001 with five decimals takes 12
    // characters, so it is cut to 100000.000. 1 / 0.0000000001 has 11 digits before the point and
    // gives nothing, as do zero, negative, blank and non-numeric input.
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // clang-format off
    const Case cases[] = {
        {"4", "0.25000"},     {"0.25", "4.00000"},       {"3", "0.33333"},
        {"0.3", "3.33333"},   {"  8 ", "0.12500"},       {"1", "1.00000"},
        {"0.00001", "100000.000"}, {"0.0000000001", std::nullopt},
        {"0", std::nullopt},  {"-2", std::nullopt},      {"", std::nullopt},
        {"abc", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto r = reciprocal(c.in);
        EXPECT_EQ(r, c.out) << c.in;
        if (r) {
            EXPECT_LE(r->size(), 10u);
        }
    }
}

TEST(DurableWithoutApplicationCost, OnlyForADurableWhoseOperationTimeIsZero) {
    fixture::TempDir dir;
    auto durinv = Table::create(dir / "durinv.dbf", schema_of("durinv").fields);
    // These become records 1 to 3, and the references below are record numbers. A blank time
    // counts as zero, so 1 and 2 warn; 3 has a time, and blank, 0 and 4 name no record.
    for (const char* t : {"0", "", "1.5"}) {
        int r = durinv->appendBlank();
        durinv->setStr(r, "transftn", t);
    }
    struct Case {
        const char* ref;
        bool warn;
    };
    for (Case c : {Case{"1", true}, Case{"2", true}, Case{"3", false}, Case{"", false}, Case{"0", false},
                   Case{"4", false}})
        EXPECT_EQ(durable_without_application_cost(*durinv, c.ref), c.warn) << c.ref;
}
