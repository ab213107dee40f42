// The run driver: walk, usage protocol, data error check, column sums and
// the run context.
#include "gen_fixture.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "generator/errcheck.h"
#include "generator/lines.h"
#include "fixture/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

namespace tavo {
namespace {

using gentest::disk_usage;
using gentest::GenSet;
using gentest::RecPrinter;
using gentest::RecSink;

// Three budgets selling 10, 20 and 30 of product 1 and using 1, 2, 3 hours
// of special labour 1. Product 2 and labour 2 are marked deleted and carry
// old usage.
void three_budgets(GenSet& g, const char* b1, const char* b2, const char* b3) {
    g.param("0", "8");
    // The old usage of 4 must be replaced, not added to: budget 1 has to show 10 bushels, where a
    // run that kept the old value would show 14.
    g.add("products", {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "2"}, {"usage", "4"}});
    g.add("products", {{"name", "Old"}, {"unit", "bu"}, {"budprice", "2"}, {"usage", "99"}});
    // Row 2 is marked deleted after its usage of 99 is stored. The row is still in the file, so a
    // test can see whether the run zeroes it as well.
    g.t.products->setDeleted(2, true);
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "10"}, {"usage", "5"}});
    g.add("labor", {{"name", "Gone"}, {"unit", "hour"}, {"price", "10"}, {"usage", "7"}});
    g.t.labor->setDeleted(2, true);
    // The three arguments become budnum, which picks a budget for run kind 1. The array counts
    // from 0 and the budgets from 1, hence n - 1 below.
    const char* chosen[3] = {b1, b2, b3};
    for (int n = 1; n <= 3; ++n) {
        g.bud(n, {{"title1", "Budget " + std::to_string(n)}, {"budnum", chosen[n - 1]}});
        g.child("cbud", n, {{"bdpdnum", "1"}, {"bdpdquan", std::to_string(10 * n)}});
        g.child("bbud", n, {{"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", std::to_string(n)}});
    }
}

TEST(UsageProtocol, ChosenOneAndTwoOfThreeLeavesZero) {
    GenSet g;
    three_budgets(g, "1", "1", "0");
    // The context must be built after the rows are in place, because it holds what the tables read
    // at this moment.
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
    EXPECT_EQ(res.errorcheck, 0);
    EXPECT_EQ(res.bn, 2);
    ASSERT_EQ(pr.seen.size(), 2u);
    EXPECT_EQ(pr.seen[0].prtinitab, 1);
    // prtinitab is the budget's own row number. It matches the printing order here only because
    // budgets 1 and 2 are the ones chosen.
    EXPECT_EQ(pr.seen[1].prtinitab, 2);
    // While a budget prints, the tables hold exactly its quantities.
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["products"][1], 10);
    // 20 and not 30: budget 2's quantities replace those of budget 1 instead of adding up.
    EXPECT_DOUBLE_EQ(pr.seen[1].usage["products"][1], 20);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["labor"][1], 1);
    EXPECT_DOUBLE_EQ(pr.seen[1].usage["labor"][1], 2);
    // Deleted rows were zeroed too.
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["products"][2], 0);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["labor"][2], 0);
    // The closing call comes once for the run, not once for each budget printed.
    EXPECT_EQ(pr.ends, 1);
    // After the run: budget 3 was not chosen, so everything is 0.
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 0, 0}));
    // disk_usage puts row r at index r, so the first 0 is the unused slot 0 and the two rows
    // follow it.
    EXPECT_EQ(disk_usage(g.t.labor), (std::vector<double>{0, 0, 0}));
}

// Budget 3 is chosen here and is also the last one, so its 30 bushels and 3 hours stay in the
// tables when the run ends.
TEST(UsageProtocol, ChosenAllThreeLeavesTheLastBudgetsQuantities) {
    GenSet g;
    three_budgets(g, "1", "1", "1");
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    GENERATE(ctx, st, 1, pr, dev);
    ASSERT_EQ(pr.seen.size(), 3u);
    EXPECT_DOUBLE_EQ(pr.seen[2].usage["products"][1], 30);
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 30, 0}));
    EXPECT_EQ(disk_usage(g.t.labor), (std::vector<double>{0, 3, 0}));
    EXPECT_EQ(st.num_bud, 3);
}

// Run kind 2 goes by the units in acrebud and not by budnum, which is 0 in all three budgets.
// Budget 2 gets no units and drops out. Products: 2.5 x 10 + 10 x 30 = 325; labour: 2.5 x 1 + 10 x
// 3 = 32.5.
TEST(UsageProtocol, WholeFarmRunSumsTheFarmWithUnits) {
    GenSet g;
    three_budgets(g, "0", "0", "0");
    g.t.abud->setStr(1, "acrebud", "2.5");
    g.t.abud->setStr(3, "acrebud", "10");
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 2, pr, dev);
    // Budgets 1 and 3 have units, so two are counted.
    EXPECT_EQ(res.bn, 2);
    // A whole-farm run prints no single budget; it makes one closing call of its own instead.
    EXPECT_TRUE(pr.seen.empty());
    EXPECT_EQ(pr.wfends, 1);
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 25 + 300, 0}));
    EXPECT_EQ(disk_usage(g.t.labor), (std::vector<double>{0, 2.5 + 30, 0}));
}

// The usage of one flush goes to all eight tables or to none. Budgets 1 to
// 3 on 1000 units each: 60,000 bushels of product 1 fit products' usage,
// 6,000 hours of labour 1 do not fit a labour usage field of three digits.
struct UsageAllOrNone : ::testing::Test {
    GenSet g;
    std::map<std::string, std::string> before; // file bytes of the usage tables
    // Narrows labor's usage field before any row is added, so the rows go into the narrow table.
    // With N 3,0 the largest value is 999: 600 hours fit, and 1000 x (1 + 2 + 3) = 6000 do not.
    void SetUp() override {
        std::vector<FieldDef> f = g.t.labor->fields();
        for (FieldDef& d : f)
            if (d.name == "usage")
                d = {"usage", 'N', 3, 0};
        // The new table takes the place of the old one under the same file name, and the fixture's
        // pointer is replaced with it, so later adds and reads use the narrow field.
        g.t.labor = Table::create(g.t.labor->file(), f);
        three_budgets(g, "0", "0", "0");
        for (int r = 1; r <= 3; ++r)
            g.t.abud->setStr(r, "acrebud", "1000");
    }
    // Takes the file bytes that expect_unchanged compares with, so it must be called before run().
    // Four of the usage tables are kept: two with rows of their own in this fixture, and two that
    // it leaves without any.
    void keep() {
        for (const char* n : {"products", "labor", "tractors", "residual"})
            before[n] = fixture::read_file(g.table(n)->file());
    }
    // The byte comparison catches a change anywhere in a file, not just in the usage field. The
    // two value checks stand on their own: were keep() forgotten, the loop would compare nothing,
    // but a changed usage would still show up here.
    void expect_unchanged() {
        for (const auto& [n, bytes] : before)
            EXPECT_EQ(fixture::read_file(g.table(n)->file()), bytes) << n;
        EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 4, 99}));
        EXPECT_EQ(disk_usage(g.t.labor), (std::vector<double>{0, 5, 7}));
    }
    // Does one whole-farm run and returns the error text, or an empty string if the run went
    // through. Context and state are built anew on each call, so a second run starts from what the
    // tables hold then. Only DbfError is caught; any other exception fails the test.
    std::string run() {
        const RunContext ctx = g.ctx();
        RunState st;
        RecPrinter pr(g.t);
        RecSink dev;
        try {
            GENERATE(ctx, st, 2, pr, dev);
        } catch (const DbfError& e) {
            return e.what();
        }
        return {};
    }
};

// The overflow must be found before the first table is written. A check made table by table would
// already have stored 60,000 in products by the time labor was refused.
TEST_F(UsageAllOrNone, AValueThatDoesNotFitWritesNoTable) {
    keep();
    const std::string err = run();
    // Products come first in the flush and would have fitted.
    EXPECT_NE(err.find("labor.dbf"), std::string::npos) << err;
    // The message has to give the field and the refused value as well as the file, so that a user
    // can find the entry at fault.
    EXPECT_NE(err.find("field usage: 6000"), std::string::npos) << err;
    expect_unchanged();
}

TEST_F(UsageAllOrNone, AFailedWriteLeavesEveryTableAsItWas) {
    // 600 hours fit: the check passes, and the write to labor fails.
    for (int r = 1; r <= 3; ++r)
        g.t.abud->setStr(r, "acrebud", "100");
    // With 100 units the farm needs 100 x 60 = 6000 bushels and 100 x 6 = 600 hours.
    keep();
    std::vector<std::string> written;
    // Writes go to the copies that replace the tables: name each by its table.
    Table::writeFaultHook() = [&](const fs::path& f) {
        std::string n = f.filename().string();
        // Cuts a copy's name back to its table's name. For a name starting with .labor.dbf, find
        // gives 6, so substr(1, 9) takes the nine characters of labor.dbf and drops the leading
        // dot and whatever follows.
        if (n.size() > 1 && n[0] == '.')
            n = n.substr(1, n.find(".dbf") + 3);
        written.push_back(n);
        // A non-zero return is the errno the write is to fail with; 0 lets the write go ahead.
        // Only labor is refused, so the tables written before it get as far as their copies.
        return n == "labor.dbf" ? EROFS : 0;
    };
    const std::string err = run();
    // The hook is shared by all tables and its lambda refers to the local vector. It must be
    // cleared before the next run, and before the vector goes out of scope.
    Table::writeFaultHook() = nullptr;
    EXPECT_NE(err.find("labor.dbf"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    // products' copy was written before labor's failed; the original stays.
    EXPECT_GE(std::count(written.begin(), written.end(), "products.dbf"), 1) << written.size();
    // products was already copied with its new usage, so this holds only if no copy replaces its
    // table until the writes of all of them have succeeded.
    expect_unchanged();
    // The next run, with the fault gone, writes every table.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 6000, 0}));
    EXPECT_EQ(disk_usage(g.t.labor), (std::vector<double>{0, 600, 0}));
}

// Budget 2 is skipped, so the usage goes from 10 straight to 30 and from 1 hour to 3. Rows left
// unwritten because they seem unchanged must be judged by what the table holds now, or an old
// value would stay behind.
TEST(UsageProtocol, OnlyChangedRowsAreWrittenBetweenBudgets) {
    GenSet g;
    three_budgets(g, "1", "0", "1");
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    GENERATE(ctx, st, 1, pr, dev);
    ASSERT_EQ(pr.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["products"][1], 10);
    EXPECT_DOUBLE_EQ(pr.seen[1].usage["products"][1], 30);
    EXPECT_DOUBLE_EQ(pr.seen[1].usage["labor"][1], 3);
}

TEST(UsageProtocol, SecondRunOverTheSameContextWritesWhatItLeaves) {
    // Budget 1 is chosen for a budget run and has no whole-farm units: the
    // budget run leaves its 10 bushels, the whole-farm run over the same
    // context (loaded while the field still read 0) must leave 0.
    GenSet g;
    g.param("0", "8");
    g.add("products", {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "2"}});
    g.bud(1, {{"title1", "Corn"}, {"budnum", "1"}});
    g.child("cbud", 1, {{"bdpdnum", "1"}, {"bdpdquan", "10"}});
    // One context serves both runs below. Its copy of usage is out of date once the first run has
    // written 10.
    const RunContext ctx = g.ctx();
    RecPrinter pr(g.t);
    RecSink dev;
    RunState st;
    GENERATE(ctx, st, 1, pr, dev);
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 10}));
    // A fresh state, so that only the context and the files carry over from the first run.
    RunState st2;
    GENERATE(ctx, st2, 2, pr, dev);
    // The context still says 0 and the new value is 0 too. A run that compared those two would
    // skip the write and leave 10 in the file.
    EXPECT_EQ(disk_usage(g.t.products), (std::vector<double>{0, 0}));
}

// A budget with every kind of line.
void rich_budget(GenSet& g) {
    // clang-format off
    g.param("8", "8");
    g.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "13.37"}});
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "9.11"}});
    g.add("tractors", {{"name", "Tractor"}, {"size", "130"}, {"torpu", "1"}, {"purprice", "87000"},
                       {"ftcode", "DI"}, {"fcrate", "6.3"}, {"ltcode", "1"}, {"lmult", "1.15"},
                       {"svrate", "15"}, {"rmrate", "90"}, {"uselife", "12"}, {"annuse", "450"}, {"oorl", "1"}});
    // The only row with a lease amount. The check that totleasecst is above 0 depends on it and on
    // the operation that uses power unit 2.
    g.add("tractors", {{"name", "Leased"}, {"size", "200"}, {"torpu", "1"}, {"ftcode", "DI"}, {"fcrate", "9"},
                       {"ltcode", "2"}, {"lmult", "1.1"}, {"oorl", "2"}, {"leaseamt", "3000"},
                       {"lrmrate", "10"}, {"leasetime", "100"}});
    g.add("tractors", {{"name", "Combine"}, {"size", "300"}, {"torpu", "2"}, {"purprice", "250000"},
                       {"ftcode", "DI"}, {"fcrate", "12"}, {"ltcode", "1"}, {"lmult", "1"},
                       {"svrate", "20"}, {"rmrate", "60"}, {"uselife", "10"}, {"annuse", "300"}, {"oorl", "1"}});
    g.add("implmnts", {{"name", "Chisel"}, {"size", "20"}, {"purprice", "23000"}, {"perfrate", "0.137"},
                       {"tmult", "1"}, {"fmult", "1.1"}, {"ltcode", "2"}, {"addlab", "0.5"},
                       {"svrate", "10"}, {"rmrate", "75"}, {"uselife", "10"}, {"annuse", "200"}});
    g.add("implmnts", {{"name", "Harrow"}, {"size", "30"}, {"purprice", "9000"}, {"perfrate", "0.09"},
                       {"tmult", "1.3"}, {"fmult", "0.8"}, {"svrate", "5"}, {"rmrate", "40"},
                       {"uselife", "8"}, {"annuse", "150"}});
    g.add("selfpros", {{"name", "Sprayer"}, {"size", "90"}, {"purprice", "120000"}, {"perfrate", "0.033"},
                       {"ftcode", "GA"}, {"fcrate", "7"}, {"ltcode", "1"}, {"lmult", "1.2"},
                       {"addltcod", "2"}, {"addlab", "1"}, {"svrate", "20"}, {"rmrate", "50"},
                       {"uselife", "10"}, {"annuse", "300"}, {"oorl", "1"}});
    g.add("opincats", {{"name", "Seed"}});
    g.add("opincats", {{"name", "Chemicals"}});
    g.add("opinputs", {{"name", "Seed"}, {"unit", "bag"}, {"price", "287.33"}, {"catnum", "1"}, {"costyld", "N"}});
    g.add("opinputs", {{"name", "Herbicide"}, {"unit", "qt"}, {"price", "11.117"}, {"catnum", "2"}, {"costyld", "Y"}});
    g.add("opnames", {{"name", "Tillage"}});
    g.add("products", {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "4.337"}});
    g.add("durinv", {{"name", "Pump"}, {"unit", "ac-in"}, {"transftn", "0.37"}, {"fullut", "120"},
                     {"ftcode", "EL"}, {"fcrate", "17"}, {"ltcode", "2"}, {"labuse", "0.3"},
                     {"purprice", "33000"}, {"svrate", "5"}, {"rmrate", "40"}, {"uselife", "15"}});
    g.add("durinv", {{"name", "Bin"}, {"unit", "bu"}, {"purprice", "17000"}, {"svrate", "10"},
                     {"rmrate", "30"}, {"uselife", "20"}});
    g.bud(1, {{"title1", "Corn"}, {"bcfm", "4"}, {"eim", "11"}, {"ulm", "0.17"}, {"budnum", "1"}});
    g.child("bbud", 1, {{"bdopdate", "20240410"}, {"bdoptimes", "1.3"}, {"bdopname", "1"}, {"bdopimpl1", "1"},
                        {"bdopimpl2", "2"}, {"bdoptrac", "1"}, {"bdop1oi", "1"}, {"bdop1oiq", "0.37"}});
    g.child("bbud", 1, {{"bdopdate", "20240520"}, {"bdoptimes", "2"}, {"bdopimpl1", "2"}, {"bdoptrac", "2"},
                        {"bdop1oi", "2"}, {"bdop1oiq", "1.7"}, {"bdop2oi", "1"}, {"bdop2oiq", "0.03"}});
    g.child("bbud", 1, {{"bdopdate", "20240620"}, {"bdoptimes", "1"}, {"bdopself", "1"},
                        {"bdsplabor", "2"}, {"bdsplabiq", "0.77"}, {"bdop1oi", "2"}, {"bdop1oiq", "2.1"}});
    g.child("bbud", 1, {{"bdopdate", "20241015"}, {"bdoptimes", "1"}, {"bdopimpl1", "2"}, {"bdoptrac", "3"}});
    // An undated row with nothing but special labour, so the sums also cover a line without a date
    // or a machine.
    g.child("bbud", 1, {{"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "0.5"}});
    g.child("cbud", 1, {{"bdpddate", "20241020"}, {"bdpdnum", "1"}, {"bdpdquan", "173"}});
    // A second sale of the same product, without a date. The monthly incomes must still add up to
    // totincome, so its amount has to land in one of the twelve months.
    g.child("cbud", 1, {{"bdpdnum", "1"}, {"bdpdquan", "11"}});
    g.child("dbud", 1, {{"bdopdate", "20240501"}, {"bdopodi", "1"}, {"bdoptimes", "100"}, {"bdopbudus", "130"},
                        {"bdopdate1", "20240701"}, {"bdopodiq1", "1.3"}, {"bdopdate2", "20240801"},
                        {"bdopodiq2", "2.2"}});
    g.child("dbud", 1, {{"bdopdate", "20240901"}, {"bdopodi", "2"}, {"bdoptimes", "50"}, {"bdopbudus", "75"}});
    // clang-format on
}

// Adds up the lines independently and compares them with the totals kept by the calculation, then
// does the same for the breakdowns by month, category, labour kind, fuel and machine class. A cost
// added to a line but left out of one of these shows up as a difference.
TEST(ColumnSums, EveryTotalIsTheSumOfItsColumn) {
    GenSet g;
    rich_budget(g);
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    // The count agrees with one line for each machine, special labour, input and durable named in
    // the rows: 4 + 4 + 3 + 2 + 1 from bbud and 2 from dbud. The product rows of cbud are not
    // among them.
    ASSERT_EQ(st.a, 16);
    BudgetLine sum;
    // Lines count from 1 to st.a; slot 0 is not used.
    for (int i = 1; i <= st.a; ++i) {
        const BudgetLine& l = st.line[i];
        sum.aeqhr += l.aeqhr;
        sum.atrachr += l.atrachr;
        sum.atotlab += l.atotlab;
        sum.btotlabc += l.btotlabc;
        sum.aloclab += l.aloclab;
        sum.aloclabcst += l.aloclabcst;
        sum.bfuelcst += l.bfuelcst;
        sum.brmcst += l.brmcst;
        sum.btot_lease_cst += l.btot_lease_cst;
        sum.bintcst += l.bintcst;
        sum.bdircst += l.bdircst;
        sum.bfixcst += l.bfixcst;
        sum.btotcst += l.btotcst;
        sum.trdircst += l.trdircst;
        sum.trfixcst += l.trfixcst;
        sum.eqdircst += l.eqdircst;
        sum.eqfixcst += l.eqfixcst;
        sum.bcinp += l.bcinp;
        // each line's own arithmetic
        EXPECT_NEAR(l.btotcst, l.bdircst + l.bfixcst, 1e-9) << i;
    }
    // The comparisons allow 1e-9 because a plain sum of doubles drifts slightly, while the
    // calculation holds its totals at their exact cents.
    EXPECT_NEAR(st.toteqhrs, sum.aeqhr, 1e-9);
    EXPECT_NEAR(st.tottrhrs, sum.atrachr, 1e-9);
    EXPECT_NEAR(st.totlabhrs, sum.atotlab, 1e-9);
    EXPECT_NEAR(st.totlabcst, sum.btotlabc, 1e-9);
    EXPECT_NEAR(st.taloclab, sum.aloclab, 1e-9);
    EXPECT_NEAR(st.taloclabc, sum.aloclabcst, 1e-9);
    EXPECT_NEAR(st.totfuelcst, sum.bfuelcst, 1e-9);
    EXPECT_NEAR(st.totrmcst, sum.brmcst, 1e-9);
    EXPECT_NEAR(st.totleasecst, sum.btot_lease_cst, 1e-9);
    EXPECT_NEAR(st.totintcst, sum.bintcst, 1e-9);
    EXPECT_NEAR(st.totdircst, sum.bdircst, 1e-9);
    EXPECT_NEAR(st.totfixcst, sum.bfixcst, 1e-9);
    EXPECT_NEAR(st.tottotcst, sum.btotcst, 1e-9);
    EXPECT_NEAR(st.ttrdircst, sum.trdircst, 1e-9);
    EXPECT_NEAR(st.ttrfixcst, sum.trfixcst, 1e-9);
    EXPECT_NEAR(st.teqdircst, sum.eqdircst, 1e-9);
    EXPECT_NEAR(st.teqfixcst, sum.eqfixcst, 1e-9);
    EXPECT_NEAR(st.totopicst, sum.bcinp, 1e-9);
    // Without a lease cost and some unallocated labour in the budget, the sums that include them
    // would hold as 0 = 0 and prove nothing.
    EXPECT_GT(st.totleasecst, 0);
    EXPECT_GT(st.unallabcst, 0);

    // Flows and the per-kind families add up to the same totals.
    double dr = 0, lb = 0, fl = 0, rm = 0, in = 0, le = 0, inc = 0, cat = 0;
    for (int m = 1; m <= 12; ++m) {
        dr += st.drcst[m];
        lb += st.lbcst[m];
        fl += st.flcst[m];
        rm += st.rmcst[m];
        in += st.intop[m];
        le += st.leasecst[m];
        inc += st.income[m];
        // Categories run from 1 to st.ff, so adding them over twelve months must give the same
        // input total as the lines do.
        for (int c = 1; c <= st.ff; ++c)
            cat += st.catcst[m][c];
    }
    EXPECT_NEAR(dr, st.totdircst, 1e-9);
    EXPECT_NEAR(lb, st.totlabcst, 1e-9);
    EXPECT_NEAR(fl, st.totfuelcst, 1e-9);
    EXPECT_NEAR(rm, st.totrmcst, 1e-9);
    EXPECT_NEAR(in, st.totintcst, 1e-9);
    EXPECT_NEAR(le, st.totleasecst, 1e-9);
    EXPECT_NEAR(inc, st.totincome, 1e-9);
    EXPECT_NEAR(cat, st.totopicst, 1e-9);
    double cats = 0;
    for (int c = 1; c <= st.ff; ++c)
        cats += st.ditemamnt[c];
    EXPECT_NEAR(cats, st.totopicst, 1e-9);
    double lab = 0;
    for (int k = 1; k <= st.ll; ++k)
        lab += st.labor[k].labor_cst;
    // Labour that belongs to no kind is held apart in unallabcst. The kinds alone would fall short
    // of the total.
    EXPECT_NEAR(lab + st.unallabcst, st.totlabcst, 1e-9);
    double fuel = 0;
    // Fuels count from 0, unlike the months, categories and labour kinds above.
    for (int f = 0; f < 5; ++f)
        fuel += fuel_total_cst(st, f);
    EXPECT_NEAR(fuel, st.totfuelcst, 1e-9);
    // Repairs split by machine class, with one odur entry for each durinv row of rich_budget. A
    // third durable used there would need its own term here and in the fixed costs below.
    double classes = st.implrmc + st.tracrmc + st.harvrmc + st.selfrmc + st.odur[1].odurrmc +
                     st.odur[2].odurrmc;
    EXPECT_NEAR(classes, st.totrmcst, 1e-9);
    double fix = st.implfix + st.tracfix + st.harvfix + st.selffix + st.odur[1].odurfix + st.odur[2].odurfix;
    EXPECT_NEAR(fix, st.totfixcst, 1e-9);
}

// A budget with no child rows and empty lookup tables must still give usable arrays and plain
// zeros.
TEST(ColumnSums, BudgetWithoutRowsHasZeroTotalsAndOneElementFamilies) {
    GenSet g;
    g.bud(1, {{"budnum", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    EXPECT_EQ(st.a, 0);
    EXPECT_EQ(st.c, 0);
    EXPECT_DOUBLE_EQ(st.tottotcst, 0);
    EXPECT_EQ(st.ff, 1); // empty opincats still has one category element
    // One category plus the unused slot 0 makes two elements, so code that reads element 1 stays
    // inside the array.
    EXPECT_EQ(st.ditemamnt.size(), 2u);
    EXPECT_GE(st.prod.size(), 2u);
    // With no dated row to narrow it, the period is the whole year.
    EXPECT_EQ(st.begmth, 1);
    EXPECT_EQ(st.endmth, 12);
}

// Budget 2 is not chosen itself; it reaches budget 1 through the ebud row. Its sale may lower the
// cost charged there, but must not appear as budget 1's income or product usage.
TEST(DurableBudgetProducts, AddNothingToTheChargedBudgetsIncomeOrUsage) {
    GenSet g;
    g.param("0", "8");
    g.add("products", {{"name", "Hay"}, {"unit", "ton"}, {"budprice", "2"}});
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "10"}});
    g.bud(1, {{"title1", "Enterprise"}, {"budnum", "1"}});
    g.bud(2, {{"title1", "Durable"}, {"budnum", "0"}, {"entordur", "2"}});
    // clang-format off
    g.child("ebud", 1, {{"bdopdate", "20240301"}, {"bdoptimes", "100"}, {"bdodbudid", "2"}, {"calcmethod", "1"},
                        {"bdodbudyr", "10"}, {"bdopbudus", "1"}});
    // clang-format on
    g.child("cbud", 2, {{"bdpddate", "20240601"}, {"bdpdnum", "1"}, {"bdpdquan", "5"}});
    // 3 hours at 10 cost 30, and the 5 tons above at 2 bring in 10. The net 20 is spread over 10
    // years at 8 percent: 20 x 0.08 / (1 - 1.08^-10) = 2.9806, which is 2.98 in cents.
    g.child("bbud", 2,
            {{"bdopdate", "20240601"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "3"}});
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    GENERATE(ctx, st, 1, pr, dev);
    ASSERT_EQ(pr.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(pr.seen[0].totincome, 0);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["products"][1], 0);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["labor"][1], 0); // capital recovery: no labour usage
    // Checks the months one by one, since a sum could hide an amount added in one month and taken
    // out in another.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_DOUBLE_EQ(st.income[m], 0) << m;
        EXPECT_DOUBLE_EQ(st.wf_income[m], 0) << m;
    }
    // Net cost 30 - 10 = 20 over 10 years at 8 percent.
    EXPECT_DOUBLE_EQ(pr.seen[0].tottotcst, 2.98);
}

// --- data error check ---

void error_set(GenSet& g) {
    g.param();
    g.add("tractors", {{"name", "T1"}, {"torpu", "1"}});
    g.add("tractors", {{"name", "T2 (deleted)"}, {"torpu", "1"}});
    // A deleted tractor still counts as a valid number: the operation that uses tractor 2 is not
    // reported.
    g.t.tractors->setDeleted(2, true);
    // The implement names tractor 1 itself, yet this does not stand in for a missing power unit:
    // an operation with bdoptrac 0 is still an error.
    g.add("implmnts", {{"name", "Disk"}, {"tracnum", "1"}});
    g.add("opincats", {{"name", "Seed"}});
    g.add("opinputs", {{"name", "Good"}, {"catnum", "1"}});
    // Only one category exists, so 5 is past the end. The trailing blanks check that the report
    // trims the name before it adds the problem text.
    g.add("opinputs", {{"name", "Bad seed  "}, {"catnum", "5"}});
    // An empty category number is as wrong as one out of range.
    g.add("opinputs", {{"name", "Zero"}, {"catnum", ""}});
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "10"}, {"usage", "5"}});
    // Chosen for a budget run but with no units, so a whole-farm run passes it over. The blanks
    // around the title must be gone in the report.
    g.bud(1, {{"title1", "  Corn budget  "}, {"budnum", "1"}, {"acrebud", "0"}});
    g.child("bbud", 1, {{"bdopdate", "20240101"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdoptrac", "0"}});
    g.child("bbud", 1, {{"bdopdate", "20240201"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdoptrac", "2"}});
    // The good input sits between the two bad ones. The errors must follow the order of the input
    // slots, 2 and then 3, with nothing reported for slot 2's input 1.
    g.child(
        "bbud", 1,
        {{"bdopdate", "20240301"}, {"bdoptimes", "1"}, {"bdop1oi", "2"}, {"bdop2oi", "1"}, {"bdop3oi", "3"}});
    // Undated: number 1. No implement 1, so power unit 0 is no error.
    g.child("bbud", 1, {{"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "1"}});
    // The latest date, so operation 5 although one undated row was added before it. A negative
    // power unit is refused just as 0 is.
    g.child("bbud", 1,
            {{"bdopdate", "20240401"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdoptrac", "-1"}});
    // The reverse of budget 1: not chosen but with 4 units, so its bad tractor 9 is seen only by a
    // whole-farm run.
    g.bud(2, {{"title1", "Other"}, {"budnum", "0"}, {"acrebud", "4"}});
    g.child("bbud", 2, {{"bdopdate", "20240101"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdoptrac", "9"}});
}

// Builds one expected report line: the title from column 0, the number from column 40 and the
// problem from column 55. Corn budget has 11 characters, so 29 blanks follow it. resize would also
// cut a title longer than 40.
std::string row(const std::string& title, const std::string& num, const std::string& problem) {
    std::string s = title;
    s.resize(40, ' ');
    s += num;
    s.resize(55, ' ');
    return s + problem;
}

TEST(DataErrorCheck, LayoutOfTheReport) {
    GenSet g;
    error_set(g);
    const RunContext ctx = g.ctx();
    RecSink dev;
    // The result is a flag and not a count: four errors still give 1.
    EXPECT_EQ(errcheck(ctx, 1, dev), 1);
    const std::vector<std::string>& t = dev.loaded.at("table2");
    // clang-format off
    const std::vector<std::string> want = {
        "", "", "", "",
        "*************************************Data Error Report********************************",
        "Budget Title                       Budget Operation #      Problem",
        std::string(86, '-'),
        row("Corn budget", "2", " Tractor number not valid."),
        row("Corn budget", "4", "Bad seed bad input category #"),
        row("Corn budget", "4", "Zero bad input category #"),
        row("Corn budget", "5", " Tractor number not valid."),
        "",
        "*******************Correct data errors and print again.******************************"};
    // clang-format on
    EXPECT_EQ(t, want);
    EXPECT_EQ(t[4].size(), 86u);
    EXPECT_EQ(t[12].size(), 85u);
    // The headings start at columns 35 and 59 while the values below them start at 40 and 55. Both
    // are pinned as they are, so lining them up would break this test.
    EXPECT_EQ(t[5].find("Budget Operation #"), 35u);
    EXPECT_EQ(t[5].find("Problem"), 59u);
}

TEST(DataErrorCheck, InputPastTheEndOfOpinputsIsReportedAsABadCategory) {
    GenSet g;
    g.add("opincats", {{"name", "Seed"}});
    g.add("opinputs", {{"name", "Good"}, {"catnum", "1"}});
    g.add("opinputs", {{"name", "Minus"}, {"catnum", "-2"}});
    g.bud(1, {{"title1", "B"}, {"budnum", "1"}});
    // Slot 1 is good. Slot 4 points past the two rows and slot 6 to a row with category -2. The
    // slots left empty in between give no error.
    g.child("bbud", 1, {{"bdoptimes", "1"}, {"bdop1oi", "1"}, {"bdop4oi", "99"}, {"bdop6oi", "2"}});
    const std::vector<DataError> e = find_data_errors(g.ctx(), 1);
    ASSERT_EQ(e.size(), 2u);
    // Row 99 does not exist, so its name is blank and the text starts with the space that would
    // follow a name.
    EXPECT_EQ(e[0].problem, " bad input category #");
    EXPECT_EQ(e[1].problem, "Minus bad input category #");
}

// Only budget 2 has units, so the four errors of budget 1 do not appear, although that budget is
// chosen for a budget run.
TEST(DataErrorCheck, WholeFarmRunChecksThePlanOnly) {
    GenSet g;
    error_set(g);
    const RunContext ctx = g.ctx();
    const std::vector<DataError> e = find_data_errors(ctx, 2);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].title, "Other");
    // Operations are numbered within their own budget, so this is 1 and does not carry on from
    // budget 1's five.
    EXPECT_EQ(e[0].opnum, 1);
}

TEST(DataErrorCheck, ErrorsStopTheRunBeforeAnythingIsTouched) {
    GenSet g;
    error_set(g);
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
    EXPECT_EQ(res.errorcheck, 1);
    EXPECT_EQ(res.bn, 0);
    EXPECT_TRUE(pr.seen.empty());
    EXPECT_EQ(pr.ends, 0);
    EXPECT_EQ(dev.loaded.size(), 1u); // only table2
    EXPECT_EQ(dev.clears, 1);         // the run's own device file was never started
    // The old usage is still there: the run stopped before the step that zeroes the usage fields.
    EXPECT_DOUBLE_EQ(g.t.labor->num(1, "usage"), 5);
}

TEST(DataErrorCheck, CleanRunReportsHeadingsAndClosingOnly) {
    GenSet g;
    g.param();
    g.bud(1, {{"title1", "Fine"}, {"budnum", "1"}});
    const RunContext ctx = g.ctx();
    RunState st;
    RecPrinter pr(g.t);
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
    EXPECT_EQ(res.errorcheck, 0);
    const std::vector<std::string>& t = dev.loaded.at("table2");
    // Four blank lines, the report title, the headings, the dashes, a blank line and the closing
    // make nine. Error rows, if there were any, would stand between the dashes and that blank
    // line.
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[6], std::string(86, '-'));
    EXPECT_EQ(t[7], "");
    EXPECT_EQ(t[8], errcheck_close);
    EXPECT_EQ(pr.seen.size(), 1u);
    EXPECT_EQ(pr.ends, 1);
}

// --- run context ---

TEST(RunContext, ChildRowsInDateOrderEmptyDateFirstDeletedLeftOut) {
    GenSet g;
    // Key 7 in row 1 keeps the two apart, so a lookup that returned the key in place of the row
    // number would fail below.
    g.bud(7, {});
    const int r1 = g.child("bbud", 7, {{"bdopdate", "20240501"}});
    const int r2 = g.child("bbud", 7, {{"bdopdate", "20240301"}});
    const int r3 = g.child("bbud", 7, {});
    // The same date as r2 but a later row: equal dates must keep the order of the table.
    const int r4 = g.child("bbud", 7, {{"bdopdate", "20240301"}});
    const int r5 = g.child("bbud", 7, {{"bdopdate", "20240101"}});
    g.t.bbud->setDeleted(r5, true);
    g.add("bbud", {{"budid", "7   "}, {"bdopdate", "20240101"}}); // wrong form of the key
    const RunContext ctx = g.ctx();
    // Keys match as text, padded on the left to four characters. The undated row comes first, then
    // r2 and r4 from March, then r1 from May.
    EXPECT_EQ(ctx.bbudOf("   7"), (std::vector<int>{r3, r2, r4, r1}));
    EXPECT_TRUE(ctx.bbudOf("   8").empty());
    EXPECT_EQ(ctx.abudByKey("   7"), 1);
    // 0 means not found, which cannot be mistaken for a row because rows count from 1.
    EXPECT_EQ(ctx.abudByKey("7"), 0);
}

TEST(RunContext, GuardedAccessorsGiveTheBlankRowOutsideTheTable) {
    GenSet g;
    g.add("labor", {{"name", "A"}, {"price", "10"}});
    g.add("labor", {{"name", "B"}, {"price", "12"}});
    g.t.labor->setDeleted(2, true);
    const RunContext ctx = g.ctx();
    // The count includes the deleted row, so row numbers stored in other tables stay right.
    EXPECT_EQ(ctx.nlabor(), 2);
    EXPECT_EQ(ctx.labor(2).name, "B"); // deleted rows are reached by reference
    EXPECT_TRUE(ctx.labor(2).deleted);
    // Zero, a negative number, one past the end and a number far beyond it: the blank row must
    // come back for each.
    for (int k : {0, -1, 3, 1000000}) {
        EXPECT_EQ(ctx.labor(k).name, "") << k;
        EXPECT_DOUBLE_EQ(ctx.labor(k).price, 0) << k;
    }
    EXPECT_EQ(ctx.tractor(1).name, ""); // empty table
    // refval drops the fraction and turns anything below 1 into 0, the number that refers to no
    // row.
    EXPECT_EQ(refval(2.9), 2);
    EXPECT_EQ(refval(0.5), 0);
    EXPECT_EQ(refval(-3), 0);
}

TEST(RunContext, TablesComeFromTheirWorkAreas) {
    GenSet g;
    three_budgets(g, "0", "1", "0");
    WorkAreas wa;
    // clang-format off
    const std::pair<int, const char*> areas[] = {
        {area::abud, "abud"},         {area::bbud, "bbud"},         {area::param, "param"},
        {area::products, "products"}, {area::tractors, "tractors"}, {area::selfpros, "selfpros"},
        {area::implmnts, "implmnts"}, {area::durinv, "durinv"},     {area::opincats, "opincats"},
        {area::opinputs, "opinputs"}, {area::labor, "labor"},       {area::residual, "residual"},
        {area::cbud, "cbud"},         {area::dbud, "dbud"},         {area::ebud, "ebud"},
        {area::opnames, "opnames"}};
    // clang-format on
    for (auto [n, name] : areas)
        wa.open(n, g.dir / (std::string(name) + ".dbf"));
    RecPrinter pr(g.t);
    RecSink dev;
    // This form takes the open work areas and builds its own context and state, so the results are
    // read from the printer and the return value.
    const GenerateResult res = GENERATE(wa, 1, pr, dev);
    EXPECT_EQ(res.bn, 1);
    ASSERT_EQ(pr.seen.size(), 1u);
    // Budget 2 is the first and only one printed, yet the value is 2: the row, not the place in
    // the run.
    EXPECT_EQ(pr.seen[0].prtinitab, 2);
    // 20 bushels at a price of 2.
    EXPECT_DOUBLE_EQ(pr.seen[0].totincome, 40);
}

// The larger table set runs first on purpose. Arrays that only ever grew would keep three
// categories in the second run.
TEST(RunState, SecondRunTakesTheSizesOfItsOwnTables) {
    GenSet a, b;
    for (int i = 0; i < 3; ++i)
        a.add("opincats", {{"name", "C" + std::to_string(i)}});
    a.bud(1, {{"budnum", "1"}});
    b.bud(1, {{"budnum", "1"}});
    RunState st;
    RecPrinter pa(a.t), pb(b.t);
    RecSink dev;
    const RunContext ca = a.ctx();
    GENERATE(ca, st, 1, pa, dev);
    EXPECT_EQ(st.ff, 3);
    const RunContext cb = b.ctx();
    GENERATE(cb, st, 1, pb, dev);
    EXPECT_EQ(st.ff, 1);
    EXPECT_EQ(st.ditemamnt.size(), 2u);
    // One and not two: the count starts again with each run, even when the state is used a second
    // time.
    EXPECT_EQ(st.num_bud, 1);
}

// 1,800 input lines of 0.10 add up, as plain doubles, to a sliver below
// 180.00; the calculation's totals are held at their exact cents, so the
// budget's direct and total expenses, its input total and its category are
// exactly 180.00.
TEST(ColumnSums, TotalsAreHeldAtTheirExactCents) {
    GenSet g;
    g.param("0", "8");
    g.add("opincats", {{"name", "Seed"}});
    g.add("opinputs", {{"name", "Twine"}, {"unit", "ft"}, {"price", "0.10"}, {"catnum", "1"}});
    // 300 rows with all six input slots filled give 1,800 lines at 1 x 0.10.
    for (int r = 0; r < 300; ++r) {
        gentest::Vals row = {{"bdoptimes", "1"}};
        for (int k = 1; k <= 6; ++k) {
            row.push_back({"bdop" + std::to_string(k) + "oi", "1"});
            row.push_back({"bdop" + std::to_string(k) + "oiq", "1"});
        }
        g.child("bbud", 1, row);
    }
    g.bud(1, {{"budnum", "1"}});
    const RunContext ctx = g.ctx();
    const RunState st = gentest::calc(ctx, 1);
    double plain = 0;
    for (int i = 1; i <= st.a; ++i)
        plain += st.line[i].bdircst;
    ASSERT_EQ(st.a, 1800);
    ASSERT_NE(plain, 180.0); // the drift of a plain sum
    // EXPECT_EQ asks for the very same double. EXPECT_DOUBLE_EQ would accept a value a few steps
    // away and could let a small drift through.
    EXPECT_EQ(st.totdircst, 180.0);
    EXPECT_EQ(st.tottotcst, 180.0);
    EXPECT_EQ(st.totopicst, 180.0);
    EXPECT_EQ(st.ditemamnt[1], 180.0);
    EXPECT_EQ(st.citem[1].citemcst, 180.0);
}

} // namespace
} // namespace tavo
