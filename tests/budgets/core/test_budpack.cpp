/*
 * Checks what happens to the five tables of a budget set when it is closed, renumbered or
 * recovered after an interrupted rewrite. Closing packs deleted rows away; if a budget was
 * deleted, those left are also numbered 1 to n, and child keys and links between budgets follow.
 * renum() does the same from the new numbers in budnum. A rewrite works through <table>.new.dbf
 * and <table>.old.dbf beside the tables, and which of them are left tells recover_replaced() how
 * far it got. The set must come out entirely rewritten or byte for byte as before, which is why
 * many tests compare bytes and count stray files.
 */
#include "budgets/core/budpack.h"

#include "budgets/core/budcore.h"
#include "budgets/core/budset_fixture.h"
#include "datasets/replaceset.h"
#include "fixture/replacedtables.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavo;
using tavo::fixture::BudSet;

namespace {

// Five budgets, each with one row in every child table tagged "b<n>"; budget
// 1 links to budgets 2 and 5, budget 4 to budget 3.
void five_budgets(BudSet& s) {
    for (int i = 1; i <= 5; ++i) {
        // Budget 3 is of type 2 and the others of type 1, so the set holds both kinds.
        s.budget(i, "Budget " + std::to_string(i), i == 3 ? 2 : 1);
        for (const char* t : {"bbud", "cbud", "dbud", "ebud"})
            s.row(t, i, "20240301", "b" + std::to_string(i));
    }
    auto link = [&](int from, int to) {
        int r = s.row("ebud", from, "20240401", "link");
        s.ebud().setStr(r, "bdodbudid", *budkey(to));
    };
    // The links are added after the five ordinary rows, so they are ebud records 6, 7 and 8 in
    // this order. A test further down deletes record 6 by its number.
    link(1, 2);
    link(1, 5);
    link(4, 3);
}

// The keys of a child table's rows in record order, with their tags.
std::vector<std::string> keyed(BudSet& s, const std::string& t) {
    // All records are listed, with a "*" after those marked deleted. Rows that were only marked
    // can thus be told from rows that were packed away.
    std::vector<std::string> out;
    Table& tb = s.child(t);
    for (int r = 1; r <= tb.recCount(); ++r)
        out.push_back(tb.raw(r, "budid") + ":" + s.tag(t, r) + (tb.deleted(r) ? "*" : ""));
    return out;
}

// Reads in record order and not through the key order, so it shows whether the budgets themselves
// were moved in the file.
std::vector<std::string> titles(BudSet& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= s.abud().recCount(); ++r)
        out.push_back(s.abud().raw(r, "budid") + ":" + s.abud().str(r, "title1"));
    return out;
}

// Only rows tagged "link" count. Each one reads "from>to" with both keys at full width, as in "
// 1>   5".
std::vector<std::string> links(BudSet& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= s.ebud().recCount(); ++r)
        if (s.tag("ebud", r) == "link")
            out.push_back(s.ebud().raw(r, "budid") + ">" + s.ebud().raw(r, "bdodbudid"));
    return out;
}

} // namespace

TEST(CloseBudgetSet, DeleteTwoAddSixThenCloseRenumbersOneToFive) {
    BudSet s;
    five_budgets(s);
    BudgetTables t = BudgetTables::from(s.wa);
    delete_budget(t, 2);
    // Budget 2 is only marked, so the new one gets record and key 6. For a while the keys have a
    // gap, which the close has to remove.
    int r6 = add_budget(s.abud());
    ASSERT_EQ(s.abud().raw(r6, "budid"), "   6");
    s.abud().setStr(r6, "title1", "Budget 6");
    s.row("bbud", 6, "", "b6");
    s.row("cbud", 6, "20240101", "b6");

    // The last argument tells the close that a budget was deleted, so it renumbers and does not
    // merely pack. Here 1 stays, 3 becomes 2, 4 becomes 3, 5 becomes 4 and 6 becomes 5.
    CloseOutcome out = close_budget_set(s.st, s.wa, true);
    ASSERT_EQ(out.status, CloseStatus::Renumbered) << out.error;

    EXPECT_EQ(titles(s), (std::vector<std::string>{"   1:Budget 1", "   2:Budget 3", "   3:Budget 4",
                                                   "   4:Budget 5", "   5:Budget 6"}));
    // budnum, where new numbers are entered for renum(), has to agree with the new key, or the
    // next renumbering would start from old numbers.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(s.abud().raw(r, "budnum"), s.abud().raw(r, "budid"));
    EXPECT_EQ(keyed(s, "bbud"),
              (std::vector<std::string>{"   1:b1", "   2:b3", "   3:b4", "   4:b5", "   5:b6"}));
    EXPECT_EQ(keyed(s, "cbud"),
              (std::vector<std::string>{"   1:b1", "   2:b3", "   3:b4", "   4:b5", "   5:b6"}));
    EXPECT_EQ(keyed(s, "dbud"), (std::vector<std::string>{"   1:b1", "   2:b3", "   3:b4", "   4:b5"}));
    // The link to the deleted budget 2 is dead; 5 became 4 and 3 became 2.
    EXPECT_EQ(links(s), (std::vector<std::string>{"   1>   0", "   1>   4", "   3>   2"}));
    EXPECT_EQ(s.strayFiles(), 0);
    // Area 1 is in key order over the rewritten table.
    ASSERT_TRUE(s.wa.order(area::abud));
    // The order held records 1, 3, 4, 5 and 6 before. Packing moved the records, so an order kept
    // from then would point to wrong rows or past the end.
    EXPECT_EQ(s.wa.order(area::abud)->recs(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(CloseBudgetSet, WithoutDeletedBudgetOnlyPacksChildRows) {
    BudSet s;
    five_budgets(s);
    // Record 2 is the row of budget 2, while that budget itself stays.
    s.bbud().setDeleted(2, true);
    s.ebud().setDeleted(6, true); // the link 1 > 2
    const auto before = s.bytes();
    CloseOutcome out = close_budget_set(s.st, s.wa, false);
    ASSERT_EQ(out.status, CloseStatus::Packed) << out.error;
    // The keys are untouched: budget 2 still exists in abud, so the gap among the child rows is
    // right.
    EXPECT_EQ(keyed(s, "bbud"), (std::vector<std::string>{"   1:b1", "   3:b3", "   4:b4", "   5:b5"}));
    EXPECT_EQ(links(s), (std::vector<std::string>{"   1>   5", "   4>   3"}));
    const auto after = s.bytes();
    // No row of abud or cbud was deleted, so their files must come out identical.
    EXPECT_EQ(after.at("abud"), before.at("abud"));
    EXPECT_EQ(after.at("cbud"), before.at("cbud"));
    EXPECT_EQ(s.strayFiles(), 0);
}

// Budgets 1 to 4 keep their numbers here, yet the rewrite cannot be skipped: the link from 1 to 5
// would point at nothing and has to become "   0".
TEST(CloseBudgetSet, DeletingTheLastBudgetCutsLinksToIt) {
    BudSet s;
    five_budgets(s);
    BudgetTables t = BudgetTables::from(s.wa);
    delete_budget(t, 5);
    CloseOutcome out = close_budget_set(s.st, s.wa, true);
    ASSERT_EQ(out.status, CloseStatus::Renumbered) << out.error;
    EXPECT_EQ(s.abud().recCount(), 4);
    EXPECT_EQ(links(s), (std::vector<std::string>{"   1>   2", "   1>   0", "   4>   3"}));
}

// With no budget left there is no numbering from 1 to n, and renum() on such a set answers
// NoBudgets. The close must not take that for a failure but empty the tables all the same.
TEST(CloseBudgetSet, NoBudgetLeftPacksWithoutRenumbering) {
    BudSet s;
    s.budget(1, "only");
    s.row("bbud", 1, "", "b1");
    s.row("ebud", 1, "", "b1");
    BudgetTables t = BudgetTables::from(s.wa);
    delete_budget(t, 1);
    CloseOutcome out = close_budget_set(s.st, s.wa, true);
    EXPECT_NE(out.status, CloseStatus::Failed) << out.error;
    EXPECT_EQ(s.abud().recCount(), 0);
    EXPECT_EQ(s.bbud().recCount(), 0);
    EXPECT_EQ(s.ebud().recCount(), 0);
    EXPECT_EQ(s.strayFiles(), 0);
}

TEST(CloseBudgetSet, FailureBetweenTwoReplacementsLeavesAllFiveAsTheyWere) {
    BudSet s;
    five_budgets(s);
    BudgetTables t = BudgetTables::from(s.wa);
    delete_budget(t, 2);
    // Taken after delete_budget(), so the state to go back to includes the deleted marks, not the
    // set as first built.
    const auto before = s.bytes();
    const auto bbudBefore = keyed(s, "bbud");
    int replaced = 0;
    // Throwing at the second replacement means that one table is already in place with new rows.
    // Undoing that takes more than dropping the files not yet used.
    fixture::on_table_replaced([&](const std::string&) {
        if (++replaced == 2)
            throw DbfError("bbud.dbf", "disk full");
    });
    CloseOutcome out = close_budget_set(s.st, s.wa, true);
    // The hook is shared and refers to variables of this test. Left in place, it would be called
    // again by the second close and, after the test, with variables that no longer exist.
    fixture::on_table_replaced(nullptr);
    // Two calls show that the failure did happen midway and that no further table was replaced
    // after it.
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(out.status, CloseStatus::Failed);
    EXPECT_NE(out.error.find("disk full"), std::string::npos);
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.strayFiles(), 0);
    // The open tables still show the set as it was, deleted marks included.
    EXPECT_EQ(keyed(s, "bbud"), bbudBefore);
    // The mark has to survive in the open table, since the second close needs it to know which
    // budget to drop.
    EXPECT_TRUE(s.abud().deleted(2));
    // A second close (the failure gone) completes.
    out = close_budget_set(s.st, s.wa, true);
    EXPECT_EQ(out.status, CloseStatus::Renumbered) << out.error;
    EXPECT_EQ(s.abud().recCount(), 4);
}

// ---- renum ----------------------------------------------------------------------

TEST(Renum, TwoOneSwapsKeysRowsAndLinks) {
    BudSet s;
    s.budget(1, "first");
    s.budget(2, "second");
    s.row("bbud", 1, "", "b1");
    s.row("bbud", 2, "", "b2");
    s.row("dbud", 2, "", "b2");
    int l = s.row("ebud", 1, "", "link");
    s.ebud().setStr(l, "bdodbudid", "   2");
    int l2 = s.row("ebud", 2, "", "link");
    s.ebud().setStr(l2, "bdodbudid", "   7"); // a dead link
    // budid holds the present number and budnum the wanted one. In a swap each old key must be
    // mapped just once: changing 1 to 2 and then every 2 to 1 would leave both budgets at 1.
    s.abud().setStr(1, "budnum", "2");
    s.abud().setStr(2, "budnum", "1");
    int err = 0;
    EXPECT_EQ(renum(s.st, s.wa, err), RenumStatus::Renumbered);
    EXPECT_EQ(err, 0);
    // The budgets are rewritten in the order of their new keys, so "second" is now record 1. The
    // child rows below keep their places and only change keys.
    EXPECT_EQ(titles(s), (std::vector<std::string>{"   1:second", "   2:first"}));
    EXPECT_EQ(s.abud().raw(1, "budnum"), "   1");
    EXPECT_EQ(keyed(s, "bbud"), (std::vector<std::string>{"   2:b1", "   1:b2"}));
    EXPECT_EQ(keyed(s, "dbud"), (std::vector<std::string>{"   1:b2"}));
    // The link to 2 follows that budget to its new number 1. There is no budget 7, so the dead
    // link becomes "   0" on the way.
    EXPECT_EQ(links(s), (std::vector<std::string>{"   2>   1", "   1>   0"}));
    EXPECT_EQ(s.strayFiles(), 0);
}

TEST(Renum, RefusalsChangeNoByte) {
    struct Case {
        // One budget is made for each entry, with the entry as its budnum; an empty list means a
        // set without budgets. "2.5" must not be cut to 2, since 1, 2, 2.5 would then count as a
        // number used twice.
        std::vector<const char*> nums;
        RenumStatus want;
    };
    // clang-format off
    const Case cases[] = {
        {{"1", "1"}, RenumStatus::UsedTwice},
        {{"1", "2", "5"}, RenumStatus::NotOneToN},
        {{"0", "1", "2"}, RenumStatus::NotOneToN},
        {{"1", "2", "2.5"}, RenumStatus::NotOneToN},
        {{"", "1"}, RenumStatus::NotOneToN},
        {{}, RenumStatus::NoBudgets},
    };
    // clang-format on
    for (const Case& c : cases) {
        BudSet s;
        for (size_t i = 0; i < c.nums.size(); ++i) {
            int n = static_cast<int>(i) + 1;
            s.budget(n, "B");
            s.abud().setStr(n, "budnum", c.nums[i]);
            s.row("bbud", n, "", "x");
            int l = s.row("ebud", n, "", "link");
            // The child rows and links give renum() something to rewrite, so a refusal that came
            // too late would show in the bytes.
            s.ebud().setStr(l, "bdodbudid", "   1");
        }
        const auto before = s.bytes();
        int err = 0;
        EXPECT_EQ(renum(s.st, s.wa, err), c.want) << c.nums.size();
        // Every refusal sets the error value to 1, whatever its reason; the status tells them
        // apart. A successful or unneeded renumbering leaves it at 0.
        EXPECT_EQ(err, 1);
        EXPECT_EQ(s.bytes(), before);
        EXPECT_EQ(s.strayFiles(), 0);
    }
}

TEST(Renum, SameNumbersAndValidLinksChangeNothing) {
    BudSet s;
    s.budget(1, "a");
    s.budget(2, "b");
    s.abud().setStr(1, "budnum", "1");
    // "0002" counts as 2, so numbers are compared by value. The equal bytes also show that the
    // text is not tidied up on the way.
    s.abud().setStr(2, "budnum", "0002");
    int l = s.row("ebud", 1, "", "link");
    s.ebud().setStr(l, "bdodbudid", "   2");
    int l2 = s.row("ebud", 2, "", "link");
    // "   0" means no link, so it is valid and needs no repair. A link to a missing budget would
    // call for a rewrite even with unchanged numbers.
    s.ebud().setStr(l2, "bdodbudid", "   0");
    const auto before = s.bytes();
    int err = 0;
    EXPECT_EQ(renum(s.st, s.wa, err), RenumStatus::Unchanged);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(s.bytes(), before);
}

TEST(Renum, OrphanChildRowGetsKeyZero) {
    BudSet s;
    s.budget(1, "a");
    s.budget(2, "b");
    // There is no budget 9, so its row has no new number to take. It is kept under key 0, where no
    // budget shows it, and is not deleted.
    s.row("cbud", 9, "", "orphan");
    s.row("cbud", 1, "", "c1");
    s.abud().setStr(1, "budnum", "2");
    s.abud().setStr(2, "budnum", "1");
    EXPECT_EQ(renum(s.st, s.wa), RenumStatus::Renumbered);
    EXPECT_EQ(keyed(s, "cbud"), (std::vector<std::string>{"   0:orphan", "   2:c1"}));
}

// ---- recovery after a crash ------------------------------------------------------------

TEST(RecoverBudgetSet, LeftoverNewFilesMeanTheOriginalsGoBack) {
    BudSet s;
    five_budgets(s);
    const auto before = s.bytes();
    // A crash after abud was replaced, before bbud: abud.dbf holds the new
    // text, its original is kept as abud.old.dbf, bbud.new.dbf is waiting.
    fs::copy_file(s.folder / "abud.dbf", s.folder / "abud.old.dbf");
    // bbud also has its kept copy though it was not yet replaced, so a copy alone does not prove
    // that its table was changed.
    fs::copy_file(s.folder / "bbud.dbf", s.folder / "bbud.old.dbf");
    fs::copy_file(s.folder / "bbud.dbf", s.folder / "bbud.new.dbf");
    { std::ofstream(s.folder / "abud.dbf", std::ios::binary | std::ios::trunc) << "half"; }
    // The waiting bbud.new.dbf shows that the rewrite did not finish, so the kept copy of abud
    // goes back over the broken file. True means leftovers were found and dealt with.
    EXPECT_TRUE(recover_replaced(s.folder));
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.strayFiles(), 0);
    // The first call cleared everything away, so a repeated one finds nothing to do.
    EXPECT_FALSE(recover_replaced(s.folder));
}

// Without any .new.dbf the tables in place are the finished ones. The kept copy is dropped, here
// one that is not even a table, and cbud.dbf must not be overwritten with it.
TEST(RecoverBudgetSet, OnlyKeptCopiesLeftMeanTheRewriteCompleted) {
    BudSet s;
    five_budgets(s);
    const auto before = s.bytes();
    { std::ofstream(s.folder / "cbud.old.dbf", std::ios::binary) << "old"; }
    EXPECT_TRUE(recover_replaced(s.folder));
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.strayFiles(), 0);
}

// Leftovers of the former rewrite, which copied each original straight to
// "<table>.old.dbf" (not always whole) and built "<table>.new.dbf": a copy
// is put back only when it is a whole table and its table was replaced by
// the unfinished rewrite or is damaged; the table in place stays otherwise.
TEST(RecoverBudgetSet, FormerLeftoversPutBackOnlyWholeCopiesOfReplacedOrDamagedTables) {
    // The state of <table>.old.dbf before recovery; Half is a copy that broke off in the middle.
    enum Old { None, Whole, Half };
    struct Table_ {
        const char* name;
        Old old;
        bool newLeft;  // its <table>.new.dbf is still there
        bool replaced; // the table in place holds the unfinished rewrite's rows
        bool damaged;  // the table in place is cut short
    };
    // A replaced table goes back only while some .new.dbf is left in the set. In the second case
    // the one of cbud brings back abud and bbud; in the third there is none, so both keep their
    // new rows.
    struct Case {
        const char* what;
        std::vector<Table_> tables;
        // In the last case dbud is listed because neither the cut table nor its half copy is
        // whole, so there is nothing good to put back.
        std::vector<const char*> expectChanged; // tables whose bytes end up other than before
    };
    // clang-format off
    const Case cases[] = {
        {"the copy of bbud broken off, nothing renamed yet",
         {{"abud", Whole, true, false, false}, {"bbud", Half, true, false, false}},
         {}},
        {"abud and bbud replaced, cbud waiting",
         {{"abud", Whole, false, true, false}, {"bbud", Whole, false, true, false}, {"cbud", Whole, true, false, false}},
         {}},
        {"every table replaced, the copies not yet removed",
         {{"abud", Whole, false, true, false}, {"ebud", Whole, false, true, false}},
         {"abud", "ebud"}},
        {"the rewrite done, dbud damaged since, its copy whole",
         {{"dbud", Whole, false, false, true}},
         {}},
        {"the copy of dbud broken off and dbud damaged",
         {{"dbud", Half, true, false, true}},
         {"dbud"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BudSet s;
        five_budgets(s);
        const auto before = s.bytes();
        for (const Table_& t : c.tables) {
            const fs::path table = s.folder / (std::string(t.name) + ".dbf");
            const fs::path old = s.folder / (std::string(t.name) + ".old.dbf");
            // The contents are read and the copies made before the table is altered below, so a
            // whole copy holds the original rows.
            const std::string bytes = BudSet::bytes_of(table);
            if (t.old == Whole)
                fs::copy_file(table, old);
            else if (t.old == Half)
                std::ofstream(old, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
            if (t.newLeft)
                fs::copy_file(table, s.folder / (std::string(t.name) + ".new.dbf"));
            if (t.replaced) {
                // abud needs its own branch, since child() would hand back ebud for that name.
                Table& live = t.name == std::string("abud") ? s.abud() : s.child(t.name);
                // Flipping the deleted mark of record 1 gives a table that is still whole but
                // differs in its bytes, as the rows of a rewrite would.
                live.setDeleted(1, !live.deleted(1));
            }
            if (t.damaged)
                std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes.substr(0, 40);
        }
        // Recovery exchanges the files themselves, so the open tables must let go of them first.
        s.wa.closeAll();
        EXPECT_TRUE(recover_replaced(s.folder));
        const auto after = s.bytes();
        for (const char* t : {"abud", "bbud", "cbud", "dbud", "ebud"}) {
            const bool changed = std::find_if(c.expectChanged.begin(), c.expectChanged.end(),
                                              [&](const char* x) { return std::string(x) == t; }) !=
                                 c.expectChanged.end();
            // Compared in both directions: a table that should have come back but did not fails,
            // and so does one that was restored although its new rows should stay.
            EXPECT_EQ(after.at(t) != before.at(t), changed) << t;
        }
        EXPECT_EQ(s.strayFiles(), 0);
        EXPECT_FALSE(recover_replaced(s.folder));
    }
}
