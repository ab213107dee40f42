// Work areas, the shared openers and their orders.
#include "datasets/workareas.h"

#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/files.h"
#include "workareas_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace tavo {
namespace {

TEST(WorkAreas, OpenReplacesAndSharesOneInstance) {
    SampleState s;
    auto a = s.wa.open(3, input_table(s.st, "param"));
    auto b = s.wa.open(4, input_table(s.st, "param"));
    EXPECT_EQ(a.get(), b.get());
    s.wa.setOrder(4, std::make_shared<Order>(b, keys::upper({"location"})));
    s.wa.open(4, input_table(s.st, "labor"));
    EXPECT_EQ(s.name_in(4), "labor");
    EXPECT_EQ(s.wa.order(4), nullptr); // a new table starts in physical order
    s.wa.close(3);
    EXPECT_EQ(s.wa.at(3), nullptr);
    s.wa.closeAll();
    EXPECT_EQ(s.wa.at(4), nullptr);
    EXPECT_THROW(s.wa.at(area::count), std::out_of_range);
    EXPECT_THROW(s.wa.at(-1), std::out_of_range);
}

TEST(Openers, OpenAllAreasOrdersAndCurrent) {
    SampleState s;
    open_all(s.st, s.wa);
    // clang-format off
    const std::map<int, std::string> want = {
        {1, "abud"},      {2, "bbud"},      {3, "param"},     {4, "products"},
        {5, "tractors"},  {6, "selfpros"},  {7, "implmnts"},  {8, "durinv"},
        {9, "opincats"},  {10, "opinputs"}, {11, "labor"},    {12, "residual"},
        {13, "cbud"},     {14, "dbud"},     {15, "whichwftab"}, {16, "ebud"},
        {17, "opnames"},  {22, "whichtab"}};
    // clang-format on
    for (const auto& [area, name] : want)
        EXPECT_EQ(s.name_in(area), name) << area;
    EXPECT_EQ(s.wa.current, 22);
    // labor by name in open_all; record 2 is marked deleted and hidden.
    EXPECT_EQ(s.order_of(area::labor), (std::vector<int>{3, 1}));
    // Implements: CHISEL, GRAIN, PLANTER.
    EXPECT_EQ(s.order_of(area::implmnts), (std::vector<int>{1, 3, 2}));
    // Inputs by trimmed category then name.
    EXPECT_EQ(s.order_of(area::opinputs), (std::vector<int>{3, 1, 6, 4, 5, 2}));
    EXPECT_EQ(s.order_of(area::opincats), (std::vector<int>{3, 2, 4, 1}));
    EXPECT_EQ(s.order_of(area::param), std::vector<int>{});
    // Child tables: order 1 (budget key) in force.
    EXPECT_EQ(s.order_of(area::bbud), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.wa.order(area::abud)->seekExact(*budkey(std::string_view("07"))), 0);
    EXPECT_EQ(s.wa.order(area::abud)->seekExact(*budkey(std::string_view(" 2"))), 2);
}

TEST(Openers, InputOpenersKeepLaborInEntryOrder) {
    for (int which = 0; which < 2; ++which) {
        SampleState s;
        if (which == 0)
            open_inp(s.st, s.wa);
        else
            open_appx(s.st, s.wa);
        EXPECT_EQ(s.wa.order(area::labor), nullptr);
        EXPECT_EQ(s.name_in(16), which == 0 ? "whichinptab" : "whichappx");
        EXPECT_EQ(s.wa.current, 16);
        EXPECT_EQ(s.wa.at(area::abud), nullptr);
        EXPECT_EQ(s.order_of(area::products), (std::vector<int>{1, 2}));
    }
}

// run_opens puts each table in its area with its order, shows deleted rows
// in a browse order only, and leaves the area it is given selected.
TEST(RunOpens, AreasOrdersAndCurrentAsListed) {
    SampleState s;
    s.wa.current = 1;
    run_opens(s.st, s.wa,
              {{area::labor, TableKind::Input, "labor", TableOpen::Name, true},
               {area::opnames, TableKind::Input, "labor", TableOpen::Name},
               {area::abud, TableKind::Budget, "abud"},
               {area::options, TableKind::Work, "options"}},
              area::opnames);
    // Labor by name: Family 3, Hired 2 (marked deleted), Operator 1.
    EXPECT_EQ(s.order_of(area::labor), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(s.order_of(area::opnames), (std::vector<int>{3, 1}));
    EXPECT_EQ(s.wa.at(area::labor), s.wa.at(area::opnames)); // one file, one table
    EXPECT_EQ(s.name_in(area::abud), "abud");
    EXPECT_EQ(s.wa.order(area::abud), nullptr); // physical order
    EXPECT_EQ(s.name_in(area::options), "options");
    EXPECT_EQ(s.wa.current, area::opnames);
}

// Every data-set file is checked before the first is opened; a missing
// work table is shipped again instead.
TEST(RunOpens, AMissingSetTableStopsTheListBeforeAnyOpens) {
    SampleState s;
    fs::remove(fs::path(s.st.budget_set_name) / "ebud.dbf");
    fs::remove(s.st.work_path / "options.dbf");
    const std::vector<TableOpen> list = {{area::options, TableKind::Work, "options"},
                                         {area::labor, TableKind::Input, "labor"},
                                         {area::ebud, TableKind::Budget, "ebud"}};
    try {
        run_opens(s.st, s.wa, list, area::labor);
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), "ebud.dbf");
    }
    for (int a : {area::options, area::labor, area::ebud})
        EXPECT_EQ(s.wa.at(a), nullptr) << a;
    EXPECT_EQ(s.wa.current, 1);

    run_opens(s.st, s.wa, {list[0], list[1]}, area::labor);
    EXPECT_EQ(s.name_in(area::options), "options");
    EXPECT_GT(s.wa.at(area::options)->recCount(), 0);
    EXPECT_EQ(s.wa.current, area::labor);
}

// A replacement of the budget set that a crash interrupted (its journal
// names abud, whose original is kept) is undone by the first open of one of
// its tables, before that table is read.
TEST(WorkAreas, AnOpenFirstUndoesAnInterruptedReplacementOfTheFolder) {
    SampleState s;
    const fs::path abud = budget_table(s.st, "abud");
    const std::string original = fixture::read_file(abud);
    const int rows = Table::open(abud)->recCount();
    fixture::write_file(abud.parent_path() / ".abud.dbf.old", original);
    Table::open(abud)->appendBlank(); // the half-replaced table
    fixture::write_file(abud.parent_path() / ".replace.journal",
                        "tavo replace journal 2\nE\t.abud.dbf.part\tabud.dbf\t" +
                            std::to_string(original.size()) + "\n");
    auto t = s.wa.open(area::abud, abud);
    EXPECT_EQ(t->recCount(), rows);
    EXPECT_EQ(fixture::read_file(abud), original);
    EXPECT_FALSE(fs::exists(abud.parent_path() / ".replace.journal"));
}

// The earlier rewrite of the budget tables may have left a table only as
// its whole "<table>.old.dbf": the openers put it back before they look for
// the tables, so the set opens as it was.
TEST(RunOpens, ATableLeftOnlyAsItsOldCopyIsPutBackBeforeTheTablesAreLookedFor) {
    SampleState s;
    const fs::path abud = budget_table(s.st, "abud");
    const std::string original = fixture::read_file(abud);
    fs::rename(abud, abud.parent_path() / "abud.old.dbf");
    run_opens(s.st, s.wa, {{area::abud, TableKind::Budget, "abud"}}, area::abud);
    EXPECT_EQ(s.name_in(area::abud), "abud");
    EXPECT_EQ(fixture::read_file(abud), original);
    EXPECT_FALSE(fs::exists(abud.parent_path() / "abud.old.dbf"));
}

// Order 2 of the child tables: budget key, then the date; an empty date
// first; ties by record number.
TEST(OpenerOrders, ChildDateOrderEmptyDateFirstTiesByRecord) {
    fixture::TempDir tmp;
    auto t = Table::create(tmp / "bbud.dbf", schema_of("bbud").fields);
    auto add = [&](const char* bud, const char* ymd) {
        const int r = t->appendBlank();
        t->setStr(r, "budid", bud);
        t->setDate(r, "bdopdate", Date::fromYmd(ymd));
        return r;
    };
    add("   2", "20240301"); // 1
    add("   1", "20240501"); // 2
    add("   1", "");         // 3
    add("   1", "20240301"); // 4
    add("   1", "20240501"); // 5 tie with 2
    add("  10", "20230101"); // 6
    add("   1", "");         // 7 tie with 3
    Order o2(t, keys::budidDate("bdopdate"));
    EXPECT_EQ(o2.recs(), (std::vector<int>{3, 7, 4, 2, 5, 1, 6}));
    Order o1(t, keys::budid());
    EXPECT_EQ(o1.recs(), (std::vector<int>{2, 3, 4, 5, 7, 1, 6}));
    EXPECT_EQ(o1.seek(*budkey(2)), 1);
    EXPECT_EQ(o1.seek(*budkey(std::string_view("10"))), 6);
}

TEST(OpenerOrders, SampleBudgetUndatedRowComesFirst) {
    SampleState s;
    open_all(s.st, s.wa);
    Order o2(s.wa.at(area::bbud), keys::budidDate("bdopdate"));
    EXPECT_EQ(o2.recs(), (std::vector<int>{5, 1, 2, 3, 4, 6, 7}));
    Order c2(s.wa.at(area::cbud), keys::budidDate("bdpddate"));
    EXPECT_EQ(c2.recs(), (std::vector<int>{1, 2}));
}

} // namespace
} // namespace tavo
