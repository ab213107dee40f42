// What each command opens: its tables in their areas, their orders, the
// area left selected and the errors of a set or table that is missing.
#include "app/core/command_opens.h"

#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "datasets/schema.h"
#include "datasets/workareas_fixture.h"
#include "fixture/killpoints.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace tavo {
namespace {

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
        fixture::exit_at_rename(2, 7);
        replace_together(pairs);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);

    open_for_command(s.st, s.wa, CommandId::Labor);
    EXPECT_EQ(s.wa.at(area::labor)->recCount(), labor_rows);
}

struct CommandCase {
    CommandId command;
    std::vector<std::pair<int, const char*>> areas;
    int current;
};

TEST(Openers, EveryCommandOpensItsAreas) {
    // clang-format off
    const std::vector<CommandCase> cases = {
        {CommandId::Budgets, {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"},
                     {12, "residual"}, {4, "products"}, {7, "implmnts"}, {5, "tractors"},
                     {6, "selfpros"}, {8, "durinv"}, {9, "opincats"}, {10, "opinputs"},
                     {17, "opnames"}, {11, "labor"}}, 1},
        {CommandId::WholeFarm, {{1, "abud"}}, 1},
        {CommandId::Options, {{20, "options"}}, 20},
        {CommandId::UniversalParameters, {{3, "param"}}, 3},
        {CommandId::Labor, {{11, "labor"}}, 11},
        {CommandId::TractorsHarvesters, {{3, "param"}, {11, "labor"}, {5, "tractors"}, {25, "traccost"}}, 5},
        {CommandId::SelfPropelledMachines, {{11, "labor"}, {25, "selfcost"}, {3, "param"}, {6, "selfpros"}}, 6},
        {CommandId::Implements, {{11, "labor"}, {3, "param"}, {7, "implmnts"}, {5, "tractors"}, {25, "implcost"}}, 7},
        {CommandId::SingleDurableInputs, {{11, "labor"}, {8, "durinv"}}, 8},
        {CommandId::OperationActivityNames, {{17, "opnames"}}, 17},
        {CommandId::OperatingInputCategories, {{9, "opincats"}}, 9},
        {CommandId::OperatingInputs, {{9, "opincats"}, {10, "opinputs"}}, 10},
        {CommandId::Residuals, {{12, "residual"}}, 12},
        {CommandId::Products, {{4, "products"}}, 4},
        {CommandId::BudgetReports, {{1, "abud"}, {22, "whichtab"}}, 22},
        {CommandId::WholeFarmReports, {{1, "abud"}, {15, "whichwftab"}, {22, "whichtab"}}, 22},
        {CommandId::InputReports, {{3, "param"}, {16, "whichappx"}}, 16},
        {CommandId::InputLists, {{3, "param"}, {16, "whichinptab"}}, 16},
        {CommandId::BudgetLists, {{1, "abud"}, {11, "labor"}, {22, "whichtab"}}, 22},
        {CommandId::BudgetReportOrder, {{20, "whichtab"}}, 20},
        {CommandId::WholeFarmReportOrder, {{21, "whichwftab"}}, 21},
        {CommandId::InputReportOrder, {{22, "whichappx"}}, 22},
        {CommandId::CopyBudgets, {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"}}, 16},
        {CommandId::IncreaseDatesOneYear, {{1, "abud"}, {2, "bbud"}, {13, "cbud"}, {14, "dbud"}, {16, "ebud"}}, 16},
        {CommandId::RenumberBudgets, {{1, "abud"}}, 1},
        {CommandId::BrowseLabor, {{11, "labor"}}, 11},
        {CommandId::BrowseTractors, {{5, "tractors"}}, 5},
        {CommandId::BrowseSelfPropelled, {{6, "selfpros"}}, 6},
        {CommandId::BrowseImplements, {{7, "implmnts"}, {5, "tractors"}}, 7},
        {CommandId::BrowseDurableInputs, {{8, "durinv"}}, 8},
        {CommandId::BrowseOperationNames, {{15, "opnames"}}, 15},
        {CommandId::BrowseInputCategories, {{9, "opincats"}}, 9},
        {CommandId::BrowseOperatingInputs, {{10, "opinputs"}, {9, "opincats"}}, 10},
        {CommandId::BrowseResiduals, {{12, "residual"}}, 12},
        {CommandId::BrowseProducts, {{4, "products"}}, 4},
    };
    // clang-format on
    for (const auto& c : cases) {
        SampleState s;
        ASSERT_NO_THROW(open_for_command(s.st, s.wa, c.command)) << static_cast<int>(c.command);
        for (const auto& [area, name] : c.areas)
            EXPECT_EQ(s.name_in(area), name) << static_cast<int>(c.command);
        EXPECT_EQ(s.wa.current, c.current) << static_cast<int>(c.command);
    }
}

TEST(Openers, OrdersByCommand) {
    SampleState s;
    open_for_command(s.st, s.wa, CommandId::Budgets);
    EXPECT_EQ(s.wa.order(area::labor), nullptr); // labor in physical order
    EXPECT_EQ(s.wa.order(area::bbud), nullptr);  // children in physical order
    EXPECT_NE(s.wa.order(area::abud), nullptr);
    EXPECT_EQ(s.order_of(area::implmnts), (std::vector<int>{1, 3, 2}));

    // Browse: physical order with deleted rows shown; opnames by name in 15.
    open_for_command(s.st, s.wa, CommandId::BrowseLabor);
    EXPECT_EQ(s.wa.order(area::labor), nullptr);
    open_for_command(s.st, s.wa, CommandId::BrowseOperationNames);
    ASSERT_NE(s.wa.order(15), nullptr);
    // GRAIN STORAGE 6, HARVEST 4, IRRIGATE 5, PIVOT SYSTEM 7, PLANT 2, PLOW 1, SPRAY 3
    EXPECT_EQ(s.order_of(15), (std::vector<int>{6, 4, 5, 7, 2, 1, 3}));
    auto names = s.wa.at(15);
    names->setDeleted(3, true);
    EXPECT_EQ(s.order_of(15).size(), 7u); // deleted rows stay in the browse order
}

TEST(Openers, NoTableCommands) {
    SampleState s;
    open_all(s.st, s.wa);
    open_for_command(s.st, s.wa, CommandId::Open);
    EXPECT_NE(s.wa.at(1), nullptr);
    open_for_command(s.st, s.wa, CommandId::SaveAs);
    EXPECT_EQ(s.wa.at(1), nullptr);
    EXPECT_EQ(s.wa.at(22), nullptr);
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
    EXPECT_THROW(open_for_command(s.st, s.wa, CommandId::Products), DbfError);
    EXPECT_NO_THROW(open_for_command(s.st, s.wa, CommandId::Labor));
}

TEST(Openers, NoSetOpenIsAnError) {
    SampleState s;
    s.st.budget_set_name.clear();
    EXPECT_THROW(open_for_command(s.st, s.wa, CommandId::WholeFarm), DbfError);
    s.st.work_path.clear(); // never the current folder
    EXPECT_THROW(open_for_command(s.st, s.wa, CommandId::Options), DbfError);
}

TEST(Openers, MissingSelectionTableIsShippedAgain) {
    SampleState s;
    fs::remove(s.tavo60 / "work_data" / "whichtab.dbf");
    open_for_command(s.st, s.wa, CommandId::BudgetReports);
    ASSERT_NE(s.wa.at(22), nullptr);
    EXPECT_EQ(s.wa.at(22)->recCount(), 15);
}

TEST(Openers, FileNamesResolveWhateverTheirCase) {
    SampleState s;
    const fs::path folder = s.tavo60 / "input_data" / "sample";
    fs::rename(folder / "param.dbf", folder / "PARAM.DBF");
    open_for_command(s.st, s.wa, CommandId::UniversalParameters);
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
    add("SEE", "DOT");   // key SEEDOT
    add("Seed", "Corn"); // key SEEDCORN
    add("seed", "zinc"); // key SEEDZINC
    add("  Chem  ", "atrazine");
    open_for_command(s.st, s.wa, CommandId::OperatingInputs);
    EXPECT_EQ(s.order_of(area::opinputs), (std::vector<int>{4, 2, 1, 3}));
    // The budget editor finds the first input of a category by its name alone.
    EXPECT_EQ(s.wa.order(area::opinputs)->seek("SEED"), 2);
    // Editing a key field keeps the order current.
    t->setStr(4, "category", "ZZZ");
    EXPECT_EQ(s.order_of(area::opinputs).back(), 4);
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
    for (int a : {area::dbud, area::ebud})
        EXPECT_NE(s.wa.dateOrder(a), nullptr) << a;
    EXPECT_EQ(s.wa.dateOrder(area::abud), nullptr);

    open_for_command(s.st, s.wa, CommandId::CopyBudgets);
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
    open_for_command(s.st, s.wa, CommandId::WholeFarm);
    const auto order = s.wa.order(area::abud);
    ASSERT_NE(order, nullptr);
    struct Case {
        const char* text;
        int rec;
    };
    // clang-format off
    const Case cases[] = {
        {"7", 3}, {"07", 3}, {" 7", 3}, {"7   ", 3}, {"12", 4}, {"1", 1},
        {"9999", 5},
        {"8", 0},  // stored left-justified: found by no search
    };
    // clang-format on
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

// Every id has its own entry, and each entry does one thing: opens its
// tables (each in an area of its own, the selected one among them), runs a
// shared opener, closes every area, or leaves the areas as they are. On the
// sample set each command's tables open where the entry says.
TEST(CommandOpens, EveryIdHasItsEntry) {
    const std::set<CommandId> closing = {CommandId::SaveAs, CommandId::Delete, CommandId::ImportV5};
    SampleState s; // the commands only open tables, so one sample serves them all
    for (int n = 0; n < command_id_count; ++n) {
        const auto id = static_cast<CommandId>(n);
        const CommandOpens* e = nullptr;
        ASSERT_NO_THROW(e = &command_opens(id)) << n;
        EXPECT_EQ(e->id, id) << n;
        EXPECT_LE(int(!e->tables.empty()) + int(e->opener != nullptr) + int(e->closeAll), 1) << n;
        EXPECT_EQ(e->closeAll, closing.count(id) == 1) << n;
        std::set<int> areas;
        for (const auto& t : e->tables)
            EXPECT_TRUE(areas.insert(t.area).second) << n << " area " << t.area;
        if (!e->tables.empty()) {
            EXPECT_EQ(areas.count(e->current), 1u) << n;
        }

        // Every area the shared opener fills in use, so what a command leaves shows.
        s.wa.closeAll();
        open_all(s.st, s.wa);
        std::vector<std::shared_ptr<Table>> before;
        for (int a = 0; a < area::count; ++a)
            before.push_back(s.wa.at(a));
        ASSERT_NO_THROW(open_for_command(s.st, s.wa, id)) << n;
        for (const auto& t : e->tables)
            EXPECT_EQ(s.name_in(t.area), t.name) << n;
        if (!e->tables.empty()) {
            EXPECT_EQ(s.wa.current, e->current) << n;
        }
        if (e->closeAll) {
            for (int a = 0; a < area::count; ++a)
                EXPECT_EQ(s.wa.at(a), nullptr) << n << " area " << a;
        }
        if (e->tables.empty() && !e->opener && !e->closeAll) {
            for (int a = 0; a < area::count; ++a)
                EXPECT_EQ(s.wa.at(a), before[static_cast<size_t>(a)]) << n;
            EXPECT_EQ(s.wa.current, area::whichtab) << n;
        }
    }
    EXPECT_THROW(command_opens(CommandId::count), std::logic_error);
}

} // namespace
} // namespace tavo
