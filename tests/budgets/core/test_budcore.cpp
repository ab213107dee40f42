/*
 * Checks the rules behind the budget pages directly on tables in a temporary folder, without any
 * window. Rows are known by their record numbers, which start at 1, with 0 for no row; budgets are
 * known by four-character right-justified keys such as "   3". A page view is a list of record
 * numbers that does not follow the table, so it is rebuilt after a row is added or dated. The
 * Operations page rules edit fields of a bbud row, and what is enabled is then worked out from
 * that row. Deleting a budget only marks rows here; packing and renumbering wait for the close.
 */
#include "budgets/core/budcore.h"

#include "budgets/core/budset_fixture.h"

#include <gtest/gtest.h>

using namespace tavo;
using tavo::fixture::BudSet;

// ---- page views ----------------------------------------------------------------

TEST(PageView, UndatedRowFirstThenDateOrderTiesInRecordOrder) {
    BudSet s;
    s.budget(1, "A");
    s.budget(2, "B");
    int r1 = s.row("bbud", 1, "20240501", "may");
    int r2 = s.row("bbud", 2, "20240101", "other budget");
    int r3 = s.row("bbud", 1, "20240301", "march-a");
    int r4 = s.row("bbud", 1, "", "undated");
    int r5 = s.row("bbud", 1, "20240301", "march-b");
    int r6 = s.row("bbud", 1, "20231231", "deleted");
    s.bbud().setDeleted(r6, true);
    (void)r2;
    // r3 and r5 share a date and keep their record order. r6 has the earliest date of all, so if
    // its deleted mark were overlooked it would stand right after the undated r4.
    EXPECT_EQ(page_view(s.bbud(), "bdopdate", "   1"), (std::vector<int>{r4, r3, r5, r1}));
    EXPECT_EQ(page_view(s.bbud(), "bdopdate", "   2"), (std::vector<int>{r2}));
    EXPECT_TRUE(page_view(s.bbud(), "bdopdate", "   3").empty());
    // A blank key gives an empty view; it must not act as a prefix that matches every row.
    EXPECT_TRUE(page_view(s.bbud(), "bdopdate", "    ").empty());
}

TEST(PageView, LeftJustifiedKeyBelongsToNoBudget) {
    BudSet s;
    s.budget(7, "A");
    int good = s.row("cbud", 7, "20240101", "x");
    int bad = s.cbud().appendBlank();
    // Keys are compared as text, not as numbers. This "7" is stored at the left of the field and
    // so differs from "   7", though both read as 7.
    s.cbud().setStr(bad, "budid", "7");
    EXPECT_EQ(page_view(s.cbud(), "bdpddate", "   7"), (std::vector<int>{good}));
}

TEST(PageView, AddedRowComesFirstAndMovesWhenDated) {
    BudSet s;
    s.budget(1, "A");
    int a = s.row("cbud", 1, "20240201", "feb");
    int b = s.row("cbud", 1, "20240601", "jun");
    PageView v;
    // Without a record to stay on, the view starts at its first row.
    v.rebuild(s.cbud(), "bdpddate", "   1");
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.pos, 1);
    int n = add_child_row(s.cbud(), BudPage::Products, "   1");
    // The last argument names the record to stay on. rebuild() looks up where that record now
    // stands, so the position follows the row and not the other way round.
    v.rebuild(s.cbud(), "bdpddate", "   1", n);
    EXPECT_EQ(v.count(), 3);
    EXPECT_EQ(v.pos, 1); // undated: first
    EXPECT_EQ(v.current(), n);
    s.cbud().setDate(n, "bdpddate", Date::fromYmd("20240401"));
    // With its date of 1 April the row now falls between February and June. The position goes from
    // 1 to 2 while current() is still the same record.
    v.rebuild(s.cbud(), "bdpddate", "   1", n);
    EXPECT_EQ(v.rows, (std::vector<int>{a, n, b}));
    EXPECT_EQ(v.pos, 2);
    EXPECT_EQ(v.current(), n);
}

// Positions start at 1, and 0 is kept for the empty view, where current() gives 0 as well. None of
// the four moves may leave that state while there are no rows.
TEST(PageView, NavigationStaysInsideAndEmptyViewShowsZeroOfZero) {
    PageView v;
    EXPECT_EQ(v.pos, 0);
    EXPECT_EQ(v.count(), 0);
    v.next();
    v.previous();
    v.top();
    v.bottom();
    EXPECT_EQ(v.pos, 0);
    EXPECT_EQ(v.current(), 0);
    // Filling `rows` by hand does not move the position, which is still 0, so top() is needed
    // before the first move.
    v.rows = {5, 9, 2};
    v.top();
    v.previous();
    EXPECT_EQ(v.current(), 5);
    v.bottom();
    v.next();
    EXPECT_EQ(v.current(), 2);
    // One step back from the end of three rows gives position 2, so the next() before it did not
    // run past 3.
    v.previous();
    EXPECT_EQ(v.pos, 2);
}

// The preset goes into bdoptimes of dbud and ebud rows. bbud has a field of the same name, but a
// new Operations row must leave it blank.
TEST(AddChildRow, DurablePagesPresetOneHundredPercent) {
    BudSet s;
    s.budget(3, "A");
    int d = add_child_row(s.dbud(), BudPage::Durables, "   3");
    int e = add_child_row(s.ebud(), BudPage::DurBudgets, "   3");
    int b = add_child_row(s.bbud(), BudPage::Operations, "   3");
    EXPECT_EQ(s.dbud().str(d, "bdoptimes"), "100");
    EXPECT_EQ(s.ebud().str(e, "bdoptimes"), "100");
    EXPECT_EQ(s.bbud().str(b, "bdoptimes"), "");
    EXPECT_EQ(s.bbud().raw(b, "budid"), "   3");
}

// ---- Add and Delete of budgets ------------------------------------------------------

TEST(AddBudget, KeyCountsDeletedRows) {
    BudSet s;
    EXPECT_EQ(next_budget_key(s.abud()), std::optional<std::string>("   1"));
    for (int i = 1; i <= 5; ++i)
        s.budget(i, "B" + std::to_string(i));
    BudgetTables t = BudgetTables::from(s.wa);
    // The record is only marked, so abud still has five records. The next key is the record count
    // plus one, 6; counting only the live budgets would give 5, a key already in use.
    delete_budget(t, 2);
    int r = add_budget(s.abud());
    EXPECT_EQ(r, 6);
    EXPECT_EQ(s.abud().raw(r, "budid"), "   6");
    EXPECT_EQ(s.abud().num(r, "entordur"), 1);
    EXPECT_EQ(s.abud().str(r, "title1"), "");
    EXPECT_EQ(budgets_in_key_order(s.abud()), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST(AddBudget, RefusedPastBudget9999) {
    BudSet s;
    Table& a = s.abud();
    // Blank records are enough here, since the next key comes from the number of records and not
    // from the keys in them. After 9998 of them one more budget fits.
    for (int i = 0; i < 9998; ++i)
        a.appendBlank();
    EXPECT_EQ(next_budget_key(a), std::optional<std::string>("9999"));
    EXPECT_EQ(add_budget(a), 9999);
    EXPECT_EQ(next_budget_key(a), std::nullopt);
    // Refusal returns 0 and appends nothing, which the unchanged count confirms. A five-digit
    // number would not fit the four-character key.
    EXPECT_EQ(add_budget(a), 0);
    EXPECT_EQ(a.recCount(), 9999);
}

TEST(DeleteBudget, MarksEveryChildRowOfThatBudgetOnly) {
    BudSet s;
    s.budget(1, "A");
    s.budget(2, "B");
    int keep = s.row("bbud", 1, "20240101", "keep");
    int b2 = s.row("bbud", 2, "20240101", "b2");
    int c2 = s.row("cbud", 2, "", "c2");
    int d2 = s.row("dbud", 2, "20240101", "d2");
    int e2 = s.row("ebud", 2, "20240101", "e2");
    int e1 = s.row("ebud", 1, "20240101", "link to 2");
    // This row belongs to budget 1 and only links to budget 2. Deletion goes by budid, so the row
    // must survive with its link still in place.
    s.ebud().setStr(e1, "bdodbudid", "   2");
    BudgetTables t = BudgetTables::from(s.wa);
    // The result counts the child rows marked, one in each of the four tables. The budget's own
    // record is marked too but not counted.
    EXPECT_EQ(delete_budget(t, 2), 4);
    EXPECT_TRUE(s.abud().deleted(2));
    EXPECT_FALSE(s.abud().deleted(1));
    EXPECT_TRUE(s.bbud().deleted(b2));
    EXPECT_TRUE(s.cbud().deleted(c2));
    EXPECT_TRUE(s.dbud().deleted(d2));
    EXPECT_TRUE(s.ebud().deleted(e2));
    EXPECT_FALSE(s.bbud().deleted(keep));
    EXPECT_FALSE(s.ebud().deleted(e1));
    EXPECT_EQ(s.ebud().str(e1, "bdodbudid"), "   2"); // cut only at the close
}

// ---- Title page rules --------------------------------------------------------------

TEST(MonthCheck, Table) {
    // The leading number of the text counts, so "12abc" passes as 12, while texts without a number
    // fail like 0. The value is held to 1 to 12 without rounding: "1.5" lies inside, "12.5"
    // outside.
    struct Case {
        const char* text;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {{"13", false}, {"0", false}, {"-1", false}, {"", false},
                          {"  ", false}, {"abc", false}, {"12.5", false}, {"7", true},
                          {"1", true},  {"12", true},  {"1.5", true},  {"12abc", true},
                          {" 3", true}};
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(valid_month(c.text), c.ok) << "\"" << c.text << "\"";
}

TEST(TypeRule, EnterpriseDurableAndOther) {
    // The second argument says whether the rule is asked for while the budget is being opened. It
    // makes a difference for type 2, whose products page is off at opening and on later.
    auto e = type_rule(1, true);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->products && e->others && e->durbudgets && e->residuals);
    auto open2 = type_rule(2, true);
    ASSERT_TRUE(open2);
    EXPECT_FALSE(open2->products); // the opening exception
    EXPECT_TRUE(open2->others);
    EXPECT_FALSE(open2->durbudgets);
    EXPECT_FALSE(open2->residuals);
    auto later2 = type_rule(2, false);
    ASSERT_TRUE(later2);
    EXPECT_TRUE(later2->products);
    EXPECT_FALSE(later2->durbudgets);
    EXPECT_FALSE(later2->residuals);
    // Types other than 1 and 2 have no rule, so the result is empty and the caller must test it
    // before use.
    EXPECT_FALSE(type_rule(0, true));
    EXPECT_FALSE(type_rule(3, false));
}

// ---- references and the Operations page ---------------------------------------------

namespace {
// implmnts and tractors with the fields the page reads.
struct Machines {
    fixture::TempDir dir;
    std::shared_ptr<Table> impl, trac;
    Machines() {
        impl = Table::create(dir / "implmnts.dbf", schema_of("implmnts").fields);
        trac = Table::create(dir / "tractors.dbf", schema_of("tractors").fields);
        for (const char* n : {"T1", "T2"}) {
            int r = trac->appendBlank();
            trac->setStr(r, "name", n);
        }
        // Implement 1 names tractor 2 and implement 5 names tractor 1. Numbers 2, 3 and 4 hold a
        // blank, a zero and a 9 where there are only two tractors.
        for (const char* tn : {"2", "", "0", "9", "1"}) {
            int r = impl->appendBlank();
            impl->setStr(r, "name", std::string("I") + tn);
            impl->setStr(r, "tracnum", tn);
        }
    }
};
} // namespace

TEST(PickImplement, CopiesTractorAndReportsBadNumbers) {
    BudSet s;
    Machines m;
    Table& b = s.bbud();
    int row = b.appendBlank();
    struct Case {
        int impl;
        const char* trac;
        bool ok;
    };
    // The false cases are still written to the row. pick_implement() reports a bad tractor number
    // but does not hold back the choice.
    const Case cases[] = {{1, "2", true}, {2, "", false}, {3, "0", false}, {4, "9", false}, {5, "1", true}};
    for (const Case& c : cases) {
        // The old value makes a missing write visible: for implement 2 the field must end up
        // blank, not keep its 77.
        b.setStr(row, "bdoptrac", "77");
        EXPECT_EQ(pick_implement(b, row, 1, c.impl, *m.impl, *m.trac), c.ok) << c.impl;
        EXPECT_EQ(b.str(row, "bdopimpl1"), std::to_string(c.impl));
        EXPECT_EQ(b.str(row, "bdoptrac"), c.trac) << "tractor copied unchanged";
    }
    // The last case picked implement 5, so the row now holds tractor 1. Numbers without a record
    // give an empty name.
    EXPECT_EQ(refname(*m.trac, b.str(row, "bdoptrac")), "T1");
    EXPECT_EQ(refname(*m.trac, "9"), "");
    EXPECT_EQ(refname(*m.trac, "0"), "");
}

TEST(PickImplement, ImplementTwoReplacesTheTractor) {
    BudSet s;
    Machines m;
    Table& b = s.bbud();
    int row = b.appendBlank();
    EXPECT_TRUE(pick_implement(b, row, 1, 5, *m.impl, *m.trac)); // tractor 1
    // Implement 1 goes into the second slot and brings tractor 2 along. The row has a single
    // tractor field, so the last pick wins, while the first implement stays.
    EXPECT_TRUE(pick_implement(b, row, 2, 1, *m.impl, *m.trac)); // tractor 2
    EXPECT_EQ(b.str(row, "bdopimpl1"), "5");
    EXPECT_EQ(b.str(row, "bdopimpl2"), "1");
    EXPECT_EQ(b.str(row, "bdoptrac"), "2");
}

TEST(OpEnabling, FollowsTheRowAfterEveryClear) {
    BudSet s;
    Table& b = s.bbud();
    int row = b.appendBlank();
    // The flags are a snapshot worked out from the row and do not change with it, so op_enabling()
    // has to be called again after every edit.
    OpEnabling e = op_enabling(b, row);
    EXPECT_FALSE(e.tractor);
    EXPECT_FALSE(e.impl2);
    // Implement 2 alone is enough to keep both controls on. Otherwise a value already in the row
    // could no longer be reached.
    b.setStr(row, "bdopimpl2", "3");
    e = op_enabling(b, row);
    EXPECT_TRUE(e.tractor);
    EXPECT_TRUE(e.impl2);
    b.setStr(row, "bdopimpl1", "1");
    b.setStr(row, "bdoptrac", "1");
    // Clearing implement 1 takes the tractor with it, even though implement 2 is still set and
    // might have supplied it.
    op_clear(b, row, "bdopimpl1");
    EXPECT_EQ(b.str(row, "bdopimpl1"), "");
    EXPECT_EQ(b.str(row, "bdoptrac"), "");
    EXPECT_EQ(b.str(row, "bdopimpl2"), "3");
    e = op_enabling(b, row); // implement 2 is still set
    EXPECT_TRUE(e.tractor);
    EXPECT_TRUE(e.impl2);
    op_clear(b, row, "bdopimpl2");
    e = op_enabling(b, row);
    EXPECT_FALSE(e.tractor);
    EXPECT_FALSE(e.impl2);
    // A tractor without any implement enables its own control only; the second implement needs an
    // implement in the row.
    b.setStr(row, "bdoptrac", "2");
    e = op_enabling(b, row);
    EXPECT_TRUE(e.tractor);
    EXPECT_FALSE(e.impl2);
}

TEST(OpClear, QuantitiesGoWithTheirReferences) {
    BudSet s;
    Table& b = s.bbud();
    int row = b.appendBlank();
    b.setStr(row, "bdsplabor", "2");
    b.setStr(row, "bdsplabiq", "1.5");
    b.setStr(row, "bdop3oi", "4");
    b.setStr(row, "bdop3oiq", "120");
    b.setStr(row, "bdop4oi", "5");
    b.setStr(row, "bdop4oiq", "7");
    b.setStr(row, "bdopself", "1");
    b.setStr(row, "bdopname", "2");
    // Labor and input 3 each lose their quantity too, since a quantity without its reference would
    // mean nothing. The neighbouring pair for input 4 and bdopname stay as they are, so a clear
    // must not spill over to fields with similar names.
    op_clear(b, row, "bdsplabor");
    op_clear(b, row, "bdop3oi");
    op_clear(b, row, "bdopself");
    EXPECT_EQ(b.str(row, "bdsplabor"), "");
    EXPECT_EQ(b.str(row, "bdsplabiq"), "");
    EXPECT_EQ(b.str(row, "bdop3oi"), "");
    EXPECT_EQ(b.str(row, "bdop3oiq"), "");
    EXPECT_EQ(b.str(row, "bdop4oi"), "5");
    EXPECT_EQ(b.str(row, "bdop4oiq"), "7");
    EXPECT_EQ(b.str(row, "bdopself"), "");
    EXPECT_EQ(b.str(row, "bdopname"), "2");
}

TEST(CategoryJump, FindsFirstInputOfThePickedCategoryNotANamePrefix) {
    fixture::TempDir dir;
    auto cats = Table::create(dir / "opincats.dbf", schema_of("opincats").fields);
    auto in = Table::create(dir / "opinputs.dbf", schema_of("opinputs").fields);
    for (const char* n : {"SEED", "SEED TREATMENT", "EMPTY"}) {
        int r = cats->appendBlank();
        cats->setStr(r, "name", n);
    }
    auto input = [&](const char* name, int cat, const char* catname) {
        int r = in->appendBlank();
        in->setStr(r, "name", name);
        // An input carries its category twice, as a number and as a name. The name only serves the
        // sorting below; the jump has to compare the number, or "SEED" would also match "SEED
        // TREATMENT".
        in->setStr(r, "catnum", std::to_string(cat));
        in->setStr(r, "category", catname);
        return r;
    };
    int soy = input("SOYBEAN", 1, "SEED");
    int treat = input("A-TREAT", 2, "SEED TREATMENT");
    int corn = input("CORN", 1, "SEED");
    int gone = input("ALFALFA", 1, "SEED");
    // Were it not deleted, ALFALFA would come before CORN and be the first input of category 1.
    in->setDeleted(gone, true);
    // The editor's order: trimmed category name, then name: SEED TREATMENT's
    // key "SEED TREATMENTA-TREAT" sorts before "SEEDCORN".
    Order order(in, [](const Table& t, int r) {
        return upper(trim(t.str(r, "category"))) + upper(t.str(r, "name"));
    });
    ASSERT_EQ(order.recs(), (std::vector<int>{treat, corn, soy}));
    // The first row in the order is A-TREAT, whose category name begins with SEED. The jump must
    // pass over it and land on CORN.
    EXPECT_EQ(first_input_of_category(*in, order.recs(), 1), corn);
    EXPECT_EQ(first_input_of_category(*in, order.recs(), 2), treat);
    // Category 3 exists but has no inputs, and 0 is no category at all; both give 0, no row to
    // jump to.
    EXPECT_EQ(first_input_of_category(*in, order.recs(), 3), 0);
    EXPECT_EQ(first_input_of_category(*in, order.recs(), 0), 0);
}
