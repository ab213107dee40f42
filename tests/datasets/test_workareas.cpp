// Work areas, the per-command openers and their orders.
#include "datasets/workareas.h"

#include "core/appstate.h"
#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/schema.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace tavo {
namespace {

struct SampleState {
    fixture::TempDir tmp;
    fs::path tavo60 = tmp / "tavo60";
    AppState st;
    WorkAreas wa;
    SampleState() {
        fixture::install_sample(tavo60);
        st.base_path = tavo60;
        st.work_path = tavo60 / "work_data";
        st.input_set_name = (tavo60 / "input_data" / "sample").string() + "/";
        st.budget_set_name = (tavo60 / "bud_data" / "sample").string() + "/";
        st.input_sub_dir = "sample";
        st.budget_sub_dir = "sample";
    }
    std::string name_in(int area) const {
        auto t = wa.at(area);
        return t ? t->file().stem().string() : std::string();
    }
    std::vector<int> order_of(int area) const {
        auto o = wa.order(area);
        return o ? o->recs() : std::vector<int>{};
    }
};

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

TEST(Openers, ACrashedReplacementOfTheSetIsUndoneBeforeItsTablesAreRead) {
    SampleState s;
    const fs::path set = fs::path(s.st.input_set_name);
    const int labor_rows = Table::open(set / "labor.dbf")->recCount();
    ASSERT_GT(labor_rows, 0);
    // Empty copies staged for two tables; the process dies at the second
    // rename, leaving labor replaced and param not.
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const char* name : {"labor", "param"}) {
        fs::path staged = set / (std::string(name) + ".staged");
        fs::copy_file(s.tavo60 / "base_files" / (std::string("blank_") + name + ".dbf"), staged);
        pairs.emplace_back(staged, set / (std::string(name) + ".dbf"));
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int n = 0;
        replace_rename_hook() = [&n](const fs::path&, const fs::path&) {
            if (++n == 2) ::_exit(7);
            return 0;
        };
        replace_together(pairs);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);

    open_for_command(s.st, s.wa, "Labor");
    EXPECT_EQ(s.wa.at(area::labor)->recCount(), labor_rows);
}

TEST(Openers, OpenAllAreasOrdersAndCurrent) {
    SampleState s;
    open_all(s.st, s.wa);
    const std::map<int, std::string> want = {
        {1, "abud"},      {2, "bbud"},      {3, "param"},     {4, "products"},
        {5, "tractors"},  {6, "selfpros"},  {7, "implmnts"},  {8, "durinv"},
        {9, "opincats"},  {10, "opinputs"}, {11, "labor"},    {12, "residual"},
        {13, "cbud"},     {14, "dbud"},     {15, "whichwftab"}, {16, "ebud"},
        {17, "opnames"},  {22, "whichtab"}};
    for (const auto& [area, name] : want) EXPECT_EQ(s.name_in(area), name) << area;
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
        if (which == 0) open_inp(s.st, s.wa); else open_appx(s.st, s.wa);
        EXPECT_EQ(s.wa.order(area::labor), nullptr);
        EXPECT_EQ(s.name_in(16), which == 0 ? "whichinptab" : "whichappx");
        EXPECT_EQ(s.wa.current, 16);
        EXPECT_EQ(s.wa.at(area::abud), nullptr);
        EXPECT_EQ(s.order_of(area::products), (std::vector<int>{1, 2}));
    }
}

struct CommandCase {
    const char* command;
    std::vector<std::pair<int, const char*>> areas;
    int current;
};

TEST(Openers, EveryCommandOpensItsAreas) {
    const std::vector<CommandCase> cases = {
        {"Budgets", {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"},
                     {12, "residual"}, {4, "products"}, {7, "implmnts"}, {5, "tractors"},
                     {6, "selfpros"}, {8, "durinv"}, {9, "opincats"}, {10, "opinputs"},
                     {17, "opnames"}, {11, "labor"}}, 1},
        {"Whole Farm", {{1, "abud"}}, 1},
        {"Options", {{20, "options"}}, 20},
        {"Universal Parameters", {{3, "param"}}, 3},
        {"Labor", {{11, "labor"}}, 11},
        {"Tractors/Harvesters", {{3, "param"}, {11, "labor"}, {5, "tractors"}, {25, "traccost"}}, 5},
        {"Self-Propelled Machines", {{11, "labor"}, {25, "selfcost"}, {3, "param"}, {6, "selfpros"}}, 6},
        {"Implements", {{11, "labor"}, {3, "param"}, {7, "implmnts"}, {5, "tractors"}, {25, "implcost"}}, 7},
        {"Single Durable Inputs", {{11, "labor"}, {8, "durinv"}}, 8},
        {"Operation/Activity Names", {{17, "opnames"}}, 17},
        {"Operating Input Categories", {{9, "opincats"}}, 9},
        {"Operating Inputs", {{9, "opincats"}, {10, "opinputs"}}, 10},
        {"Residuals", {{12, "residual"}}, 12},
        {"Products", {{4, "products"}}, 4},
        {"Budget Reports", {{1, "abud"}, {22, "whichtab"}}, 22},
        {"Whole Farm Reports", {{1, "abud"}, {15, "whichwftab"}, {22, "whichtab"}}, 22},
        {"Input  Reports", {{3, "param"}, {16, "whichappx"}}, 16},
        {"Input Lists", {{3, "param"}, {16, "whichinptab"}}, 16},
        {"Budget Lists", {{1, "abud"}, {11, "labor"}, {22, "whichtab"}}, 22},
        {"Budget Report Order", {{20, "whichtab"}}, 20},
        {"Whole Farm Report Order", {{21, "whichwftab"}}, 21},
        {"Input Report Order", {{22, "whichappx"}}, 22},
        {"Copy Budgets", {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"}}, 16},
        {"Increase Dates One Year", {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"}}, 16},
        {"Renumber Budgets", {{1, "abud"}}, 1},
        {"Browse:Labor", {{11, "labor"}}, 11},
        {"Browse:Tractors/Harvesters", {{5, "tractors"}}, 5},
        {"Browse:Self Propelled", {{6, "selfpros"}}, 6},
        {"Browse:Implements", {{7, "implmnts"}, {5, "tractors"}}, 7},
        {"Browse:Single Durable Inputs", {{8, "durinv"}}, 8},
        {"Browse:Operation/Activity Names", {{15, "opnames"}}, 15},
        {"Browse:Input Categories", {{9, "opincats"}}, 9},
        {"Browse:Operating Inputs", {{10, "opinputs"}, {9, "opincats"}}, 10},
        {"Browse:Residuals", {{12, "residual"}}, 12},
        {"Browse:Products", {{4, "products"}}, 4},
    };
    for (const auto& c : cases) {
        SampleState s;
        ASSERT_NO_THROW(open_for_command(s.st, s.wa, c.command)) << c.command;
        for (const auto& [area, name] : c.areas) EXPECT_EQ(s.name_in(area), name) << c.command;
        EXPECT_EQ(s.wa.current, c.current) << c.command;
    }
}

TEST(Openers, OrdersByCommand) {
    SampleState s;
    open_for_command(s.st, s.wa, "Budgets");
    EXPECT_EQ(s.wa.order(area::labor), nullptr);   // labor in physical order
    EXPECT_EQ(s.wa.order(area::bbud), nullptr);    // children in physical order
    EXPECT_NE(s.wa.order(area::abud), nullptr);
    EXPECT_EQ(s.order_of(area::implmnts), (std::vector<int>{1, 3, 2}));

    // Browse: physical order with deleted rows shown; opnames by name in 15.
    open_for_command(s.st, s.wa, "Browse:Labor");
    EXPECT_EQ(s.wa.order(area::labor), nullptr);
    open_for_command(s.st, s.wa, "Browse:Operation/Activity Names");
    ASSERT_NE(s.wa.order(15), nullptr);
    // GRAIN STORAGE 6, HARVEST 4, IRRIGATE 5, PIVOT SYSTEM 7, PLANT 2, PLOW 1, SPRAY 3
    EXPECT_EQ(s.order_of(15), (std::vector<int>{6, 4, 5, 7, 2, 1, 3}));
    auto names = s.wa.at(15);
    names->setDeleted(3, true);
    EXPECT_EQ(s.order_of(15).size(), 7u); // deleted rows stay in the browse order
}

TEST(Openers, NoTableCommandsAndUnknownCommand) {
    SampleState s;
    open_all(s.st, s.wa);
    open_for_command(s.st, s.wa, "Open");
    EXPECT_NE(s.wa.at(1), nullptr);
    open_for_command(s.st, s.wa, "Save as...");
    EXPECT_EQ(s.wa.at(1), nullptr);
    EXPECT_EQ(s.wa.at(22), nullptr);
    EXPECT_THROW(open_for_command(s.st, s.wa, "Make Coffee"), std::invalid_argument);
}

TEST(Openers, MissingTableFileNamesItAndOpensNothing) {
    SampleState s;
    fs::remove(s.tavo60 / "input_data" / "sample" / "products.dbf");
    try {
        open_all(s.st, s.wa);
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file().filename(), "products.dbf");
        EXPECT_NE(std::string(e.what()).find("products.dbf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.wa.at(area::abud), nullptr);
    EXPECT_THROW(open_for_command(s.st, s.wa, "Products"), DbfError);
    EXPECT_NO_THROW(open_for_command(s.st, s.wa, "Labor"));
}

TEST(Openers, NoSetOpenIsAnError) {
    SampleState s;
    s.st.budget_set_name.clear();
    EXPECT_THROW(open_for_command(s.st, s.wa, "Whole Farm"), DbfError);
    s.st.work_path.clear(); // never the current folder
    EXPECT_THROW(open_for_command(s.st, s.wa, "Options"), DbfError);
}

TEST(Openers, MissingSelectionTableIsShippedAgain) {
    SampleState s;
    fs::remove(s.tavo60 / "work_data" / "whichtab.dbf");
    open_for_command(s.st, s.wa, "Budget Reports");
    ASSERT_NE(s.wa.at(22), nullptr);
    EXPECT_EQ(s.wa.at(22)->recCount(), 15);
}

TEST(Openers, FileNamesResolveWhateverTheirCase) {
    SampleState s;
    const fs::path folder = s.tavo60 / "input_data" / "sample";
    fs::rename(folder / "param.dbf", folder / "PARAM.DBF");
    open_for_command(s.st, s.wa, "Universal Parameters");
    ASSERT_NE(s.wa.at(3), nullptr);
    EXPECT_EQ(s.wa.at(3)->str(1, "diefuel"), "3.00");
}

// The opinputs order joins the trimmed category and the name, so a category
// SEE interleaves with SEED.
TEST(OpenerOrders, CategoryOrderInterleavesLikeCategories) {
    SampleState s;
    const fs::path folder = s.tavo60 / "input_data" / "sample";
    auto t = Table::create(folder / "opinputs.dbf", schema_of("opinputs").fields);
    auto add = [&](const char* cat, const char* name) {
        const int r = t->appendBlank();
        t->setStr(r, "category", cat);
        t->setStr(r, "name", name);
    };
    add("SEE", "DOT");        // key SEEDOT
    add("Seed", "Corn");      // key SEEDCORN
    add("seed", "zinc");      // key SEEDZINC
    add("  Chem  ", "atrazine");
    open_for_command(s.st, s.wa, "Operating Inputs");
    EXPECT_EQ(s.order_of(area::opinputs), (std::vector<int>{4, 2, 1, 3}));
    // The budget editor finds the first input of a category by its name alone.
    EXPECT_EQ(s.wa.order(area::opinputs)->seek("SEED"), 2);
    // Editing a key field keeps the order current.
    t->setStr(4, "category", "ZZZ");
    EXPECT_EQ(s.order_of(area::opinputs).back(), 4);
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

// open_all builds order 2 beside order 1 for the four child tables; order 1
// stays in force. Other openers keep the children in physical order.
TEST(OpenerOrders, OpenAllBuildsTheDateOrderToo) {
    SampleState s;
    open_all(s.st, s.wa);
    ASSERT_NE(s.wa.dateOrder(area::bbud), nullptr);
    // The undated special-labor row (record 5) comes first in budget 1.
    EXPECT_EQ(s.wa.dateOrder(area::bbud)->recs(), (std::vector<int>{5, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(s.order_of(area::bbud), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // cbud is dated by bdpddate: 10/15/24 before 03/15/25.
    EXPECT_EQ(s.wa.dateOrder(area::cbud)->recs(), (std::vector<int>{1, 2}));
    for (int a : {area::dbud, area::ebud}) EXPECT_NE(s.wa.dateOrder(a), nullptr) << a;
    EXPECT_EQ(s.wa.dateOrder(area::abud), nullptr);

    open_for_command(s.st, s.wa, "Copy Budgets");
    for (int a : {area::bbud, area::cbud, area::dbud, area::ebud}) {
        EXPECT_EQ(s.wa.dateOrder(a), nullptr) << a;
        EXPECT_EQ(s.wa.order(a), nullptr) << a;
    }
    open_all(s.st, s.wa);
    s.wa.close(area::bbud);
    EXPECT_EQ(s.wa.dateOrder(area::bbud), nullptr);
}

// A lookup converts the number it has to the right-justified key and
// searches the budget-key order; a key stored in another form matches none.
TEST(OpenerOrders, BudgetLookupByAnyTextOfItsNumber) {
    SampleState s;
    const fs::path abud = s.tavo60 / "bud_data" / "sample" / "abud.dbf";
    {
        auto t = Table::create(abud, schema_of("abud").fields);
        for (const char* key : {"   1", "8   ", "   7", "  12", "9999"})
            t->setStr(t->appendBlank(), "budid", key);
    }
    open_for_command(s.st, s.wa, "Whole Farm");
    const auto order = s.wa.order(area::abud);
    ASSERT_NE(order, nullptr);
    struct Case { const char* text; int rec; };
    const Case cases[] = {
        {"7", 3}, {"07", 3}, {" 7", 3}, {"7   ", 3}, {"12", 4}, {"1", 1},
        {"9999", 5},
        {"8", 0},  // stored left-justified: found by no search
    };
    for (const auto& c : cases) {
        const auto key = budkey(std::string_view(c.text));
        ASSERT_TRUE(key.has_value()) << c.text;
        EXPECT_EQ(order->seekExact(*key), c.rec) << c.text;
        EXPECT_EQ(order->seek(*key), c.rec) << c.text;
    }
    // Numbers outside 1 to 9999 give no key, so nothing is searched.
    for (const char* t : {"0", "-1", "10000", "", "abc"})
        EXPECT_FALSE(budkey(std::string_view(t)).has_value()) << t;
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
