// The sample data set through a whole budget run and a whole-farm run, and
// the driver's handling of durable budget links.
#include "gen_fixture.h"

#include "fixture/sampleset.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using gentest::GenSet;
using gentest::open_sets;
using gentest::RecSink;

// Checks, for each printed budget, that every total is the sum of its
// line column.
class SumPrinter : public BudgetPrinter {
public:
    void prtbudout(const RunContext&, RunState& st) override {
        ++budgets;
        double dir = 0, fix = 0, tot = 0, lab = 0, fuel = 0, rm = 0, in = 0, opi = 0, hrs = 0;
        for (int i = 1; i <= st.a; ++i) {
            const BudgetLine& l = st.line[i];
            dir += l.bdircst;
            fix += l.bfixcst;
            tot += l.btotcst;
            lab += l.btotlabc;
            fuel += l.bfuelcst;
            rm += l.brmcst;
            in += l.bintcst;
            opi += l.bcinp;
            hrs += l.atotlab;
        }
        EXPECT_NEAR(dir, st.totdircst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(fix, st.totfixcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(tot, st.tottotcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(lab, st.totlabcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(fuel, st.totfuelcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(rm, st.totrmcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(in, st.totintcst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(opi, st.totopicst, 1e-6) << st.prtinitab;
        EXPECT_NEAR(hrs, st.totlabhrs, 1e-6) << st.prtinitab;
        EXPECT_NEAR(st.tottotcst, st.totdircst + st.totfixcst, 1e-6) << st.prtinitab;
        if (st.prtinitab == 1) {
            a1 = st.a;
            yy1 = st.yy;
            income1 = st.totincome;
        }
    }
    void endbudrun(const RunContext&, RunState&) override { ++ends; }
    void prtwfout(const RunContext&, RunState& st) override { wftotal = st.wf_tottotcst; }
    int budgets = 0, ends = 0, a1 = 0, yy1 = 0;
    double income1 = 0, wftotal = 0;
};

TEST(SampleSet, BudgetRunOverEveryBudget) {
    fixture::TempDir dir;
    fixture::write_sample_input_set(dir / "in");
    fixture::write_sample_budget_set(dir / "bud");
    RunTables t = open_sets(dir / "in", dir / "bud");
    for (int r = 1; r <= t.abud->recCount(); ++r)
        t.abud->setStr(r, "budnum", "1");
    const RunContext ctx = RunContext::load(t);
    RunState st;
    SumPrinter pr;
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
    ASSERT_EQ(res.errorcheck, 0);
    EXPECT_EQ(pr.budgets, 3);
    EXPECT_EQ(res.bn, 3);
    EXPECT_EQ(pr.ends, 1);
    EXPECT_EQ(pr.yy1, 2); // two durable budget links
    EXPECT_GT(pr.a1, 10);
    // Corn 150 and 30 bushels: the product usage of the last budget (3) is on
    // disk now; budget 3 sells nothing of its own.
    EXPECT_GT(pr.income1, 0);
    EXPECT_EQ(st.num_bud, 3);
}

TEST(SampleSet, WholeFarmRunAddsThePlan) {
    fixture::TempDir dir;
    fixture::write_sample_input_set(dir / "in");
    fixture::write_sample_budget_set(dir / "bud");
    RunTables t = open_sets(dir / "in", dir / "bud");
    const RunContext ctx = RunContext::load(t);
    RunState st;
    SumPrinter pr;
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 2, pr, dev);
    ASSERT_EQ(res.errorcheck, 0);
    EXPECT_EQ(res.bn, 1); // only budget 1 has units in the plan
    EXPECT_EQ(pr.budgets, 0);
    EXPECT_GT(pr.wftotal, 0);
    EXPECT_DOUBLE_EQ(pr.wftotal, st.tottotcst); // one budget: the farm is that budget
    // Its 100 units multiply the product usage: 180 bushels of corn per acre.
    EXPECT_NEAR(t.products->num(1, "usage"), 18000, 1e-6);
}

// Budget 1 links budget 2 twice; budget 2 links budget 3, which sells a
// product and uses labour.
void linked(GenSet& g) {
    g.param("0", "8");
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "10"}});
    g.add("products", {{"name", "Hay"}, {"unit", "ton"}, {"budprice", "2"}});
    g.bud(1, {{"budnum", "1"}});
    g.bud(2, {{"budnum", "0"}, {"entordur", "2"}, {"budunit", "bin"}});
    g.bud(3, {{"budnum", "0"}, {"entordur", "2"}});
    // clang-format off
    g.child("ebud", 1, {{"bdopdate", "20240101"}, {"bdoptimes", "100"}, {"bdodbudid", "2"}, {"calcmethod", "1"},
                        {"bdodbudyr", "5"}, {"bdopbudus", "1"}});
    g.child("ebud", 1, {{"bdopdate", "20240201"}, {"bdoptimes", "100"}, {"bdodbudid", "2"}, {"calcmethod", "2"},
                        {"bdopbudus", "1"}});
    g.child("ebud", 1, {{"bdopdate", "20240301"}, {"bdodbudid", "77"}, {"calcmethod", "1"}, {"bdodbudyr", "5"},
                        {"bdopbudus", "1"}, {"bdoptimes", "100"}});
    g.child("ebud", 1, {{"bdopdate", "20240401"}, {"bdodbudid", "0"}});  // no link
    g.child("bbud", 2, {{"bdopdate", "20240601"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "2"}});
    g.child("ebud", 2, {{"bdopdate", "20240101"}, {"bdoptimes", "100"}, {"bdodbudid", "3"}, {"calcmethod", "2"},
                        {"bdopbudus", "1"}});
    // clang-format on
    g.child("cbud", 3, {{"bdpdnum", "1"}, {"bdpdquan", "9"}});
    g.child("bbud", 3,
            {{"bdopdate", "20240601"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "50"}});
}

TEST(DurableLinks, EachLinkIsAFreshCalculationWithoutNestedLinks) {
    GenSet g;
    linked(g);
    const RunContext ctx = g.ctx();
    RunState st;
    gentest::RecPrinter pr(g.t);
    RecSink dev;
    const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
    ASSERT_EQ(pr.seen.size(), 1u);
    EXPECT_EQ(res.bn, 1);       // durable input budgets are not counted
    EXPECT_EQ(st.yy, 3);        // three links with a durable budget, the empty one included
    EXPECT_EQ(pr.seen[0].a, 3); // one line per link, no lines of budget 2's own rows
    // Budget 2 was calculated for budget 1 without its link to budget 3:
    // labour usage is budget 2's 2 hours (method 2 link at share 1) only.
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["labor"][1], 2);
    EXPECT_DOUBLE_EQ(pr.seen[0].usage["products"][1], 0);
    // The monthly flows keep what the method 2 link added while it was
    // calculated; the capital recovery link added none.
    EXPECT_DOUBLE_EQ(st.lbcst[6], 20.00);
    EXPECT_DOUBLE_EQ(st.drcst[6], 20.00);
}

TEST(DurableLinks, NoLimitOnTheNumberOfLinks) {
    GenSet g;
    g.param("0", "8");
    g.add("labor", {{"name", "Hand"}, {"unit", "hour"}, {"price", "10"}});
    g.bud(1, {{"budnum", "1"}});
    g.bud(2, {{"budnum", "0"}});
    g.child("bbud", 2, {{"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "1"}});
    for (int k = 0; k < 60; ++k)
        g.child("ebud", 1,
                {{"bdoptimes", "100"}, {"bdodbudid", "2"}, {"calcmethod", "2"}, {"bdopbudus", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    EXPECT_EQ(st.yy, 60);
    EXPECT_EQ(st.a, 60);
    EXPECT_EQ(st.bud_dur.size(), 60u);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 60);
}

} // namespace
} // namespace tavo
