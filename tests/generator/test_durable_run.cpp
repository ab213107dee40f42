// Durable input budgets through the run driver, on small data sets: the
// method 1 charge, the method 2 merge with its flows and usage at the share,
// one durable input budget linked twice, and a link without a method.
#include "gen_fixture.h"

#include "datasets/numtext.h"
#include "generator/durable.h"
#include "generator/runstate.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tavo;
using namespace tavo::gentest;

namespace {

double total(const Months& m) { return std::accumulate(m.begin() + 1, m.end(), 0.0); }

// Budget 2: a durable input budget of net cost 10,000.00 (100 hours of
// labour at 100.00 in March). Budget 3: the same labour plus 40 lb of urea
// (0.50) and 10 bu of oats (2.00) in May, 10,040.00. No interest (stint 0).
struct DurableSet : GenSet {
    DurableSet() {
        param("0", "8");
        add("labor", {{"name", "Hired"}, {"unit", "hour"}, {"price", "100"}});
        add("opnames", {{"name", "Machine shed"}});
        add("opincats", {{"name", "Fertilizer"}});
        add("opincats", {{"name", "Seed"}});
        add("opinputs", {{"name", "Urea"}, {"unit", "lb"}, {"price", "0.50"}, {"catnum", "1"}});
        add("opinputs", {{"name", "Oats"}, {"unit", "bu"}, {"price", "2.00"}, {"catnum", "2"}});

        bud(2, {{"title1", "Shed"}, {"budunit", "building"}, {"entordur", "2"}, {"budnum", "0"}});
        child("bbud", 2,
              {{"bdopdate", "20240315"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "100"}});
        bud(3, {{"title1", "Shed and feed"}, {"budunit", "building"}, {"entordur", "2"}, {"budnum", "0"}});
        child("bbud", 3,
              {{"bdopdate", "20240315"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "100"}});
        // clang-format off
        child("bbud", 3, {{"bdopdate", "20240510"}, {"bdoptimes", "1"}, {"bdop1oi", "1"},
                          {"bdop1oiq", "40"}, {"bdop2oi", "2"}, {"bdop2oiq", "10"}});
        // clang-format on
    }

    // Budget n (an enterprise budget) with its own oats in April and links.
    void enterprise(int n, const std::vector<Vals>& links) {
        bud(n, {{"title1", "Oats"}, {"budunit", "acre"}, {"budnum", "1"}});
        child("bbud", n, {{"bdopdate", "20240420"}, {"bdoptimes", "1"}, {"bdop1oi", "2"}, {"bdop1oiq", "5"}});
        for (const Vals& l : links)
            child("ebud", n, l);
    }
};

Vals link(int to, int method, const char* date = "20240601") {
    // clang-format off
    return {{"bdopdate", date},       {"bdoptimes", "100"}, {"bdopname", "1"},
            {"bdodbudid", std::to_string(to)}, {"calcmethod", std::to_string(method)},
            {"bdodbudyr", "10"},      {"bdopbudus", "4"}};
    // clang-format on
}

} // namespace

TEST(DurableRun, Method1ChargeIsOneFixedLine) {
    DurableSet s;
    s.enterprise(1, {link(2, 1)});
    const RunContext ctx = s.ctx();
    const RunState st = calc(ctx, 1);

    ASSERT_EQ(st.a, 2); // the oats line and the durable-budget line
    const BudgetLine& l = st.line[2];
    EXPECT_EQ(l.aitemname, "Machine shed");
    EXPECT_EQ(l.aitemsize, "building");
    EXPECT_EQ(l.aitemdate, "Jun");
    EXPECT_DOUBLE_EQ(l.bfixcst, 372.57);
    EXPECT_DOUBLE_EQ(l.btotcst, 372.57);
    EXPECT_DOUBLE_EQ(l.aqinp, 0.25);
    ASSERT_EQ(st.bud_dur.size(), 1u);
    EXPECT_DOUBLE_EQ(st.bud_dur[0].rec_amt_pu, 1490.29);
    EXPECT_DOUBLE_EQ(st.totfixcst, 372.57);
    EXPECT_DOUBLE_EQ(st.tottotcst, 10.00 + 372.57);
    // The durable input budget adds no flows and no labour usage.
    EXPECT_DOUBLE_EQ(total(st.drcst), 10.00);
    EXPECT_DOUBLE_EQ(total(st.lbcst), 0);
    EXPECT_EQ(st.usage.get(UsageTable::labor, 1), 0);
}

TEST(DurableRun, Method2MergesAQuarterWithFlowsAndUsageAtTheShare) {
    DurableSet s;
    s.enterprise(1, {link(3, 2)});
    const RunContext ctx = s.ctx();
    const RunState st = calc(ctx, 1);

    ASSERT_EQ(st.a, 2);
    const BudgetLine& l = st.line[2];
    EXPECT_DOUBLE_EQ(l.btotlabc, 2500.00);
    EXPECT_DOUBLE_EQ(l.bcinp, 10.00);
    EXPECT_DOUBLE_EQ(l.bdircst, 2510.00);
    EXPECT_DOUBLE_EQ(l.aqinp, 0.25);
    // Inputs: the budget's own oats first, summed with the durable's
    // quarter; urea, used only by the durable input budget, after it.
    ASSERT_EQ(st.ee, 2);
    EXPECT_EQ(st.citem[1].which_opinnum, 2);
    EXPECT_DOUBLE_EQ(st.citem[1].citemquan, 7.5);
    EXPECT_DOUBLE_EQ(st.citem[1].citemcst, 15.00);
    EXPECT_EQ(st.citem[2].which_opinnum, 1);
    EXPECT_EQ(st.citem[2].citemname, "Urea");
    EXPECT_DOUBLE_EQ(st.citem[2].citemquan, 10);
    EXPECT_DOUBLE_EQ(st.citem[2].citemcst, 5.00);
    EXPECT_DOUBLE_EQ(st.ditemamnt[1], 5.00);
    EXPECT_DOUBLE_EQ(st.ditemamnt[2], 15.00);
    EXPECT_DOUBLE_EQ(st.labor[1].labor_cst, 2500.00);
    EXPECT_DOUBLE_EQ(st.labor[1].special_labor_amt, 25);
    EXPECT_DOUBLE_EQ(st.totdircst, 2520.00);
    // The monthly direct flows add up to the total direct expenses.
    EXPECT_DOUBLE_EQ(total(st.drcst), st.totdircst);
    EXPECT_DOUBLE_EQ(st.lbcst[3], 2500.00);
    EXPECT_DOUBLE_EQ(st.catcst[5][1], 5.00);
    EXPECT_DOUBLE_EQ(st.catcst[5][2], 5.00);
    EXPECT_DOUBLE_EQ(st.catcst[4][2], 10.00);
    // Usage at the share: a quarter of the durable input budget's hours.
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 25);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::opinputs, 1), 10);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::opinputs, 2), 7.5);
}

TEST(DurableRun, LinkedTwiceGivesTwoLinesFromTwoCalculations) {
    DurableSet s;
    s.enterprise(1, {link(3, 1, "20240601"), link(3, 2, "20240701")});
    const RunContext ctx = s.ctx();
    const RunState st = calc(ctx, 1);

    ASSERT_EQ(st.a, 3);
    // 10,040 x 0.1490295 / 4 = 374.064
    EXPECT_DOUBLE_EQ(st.line[2].btotcst, 374.06);
    EXPECT_EQ(st.line[2].aitemdate, "Jun");
    EXPECT_DOUBLE_EQ(st.line[3].btotcst, 2510.00);
    EXPECT_EQ(st.line[3].aitemdate, "Jul");
    EXPECT_DOUBLE_EQ(st.tottotcst, 10.00 + 374.06 + 2510.00);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 25);
}

TEST(DurableRun, LinkWithoutMethodShowsItsLineAndChargesNothing) {
    DurableSet s;
    s.enterprise(1, {link(3, 0)});
    const RunContext ctx = s.ctx();
    const RunState st = calc(ctx, 1);

    ASSERT_EQ(st.a, 2);
    EXPECT_EQ(st.line[2].aitemname, "Machine shed");
    EXPECT_EQ(st.line[2].aitemsize, "building");
    EXPECT_EQ(st.line[2].aitemdate, "Jun");
    EXPECT_EQ(st.line[2].btotcst, 0);
    EXPECT_DOUBLE_EQ(st.tottotcst, 10.00);
    EXPECT_DOUBLE_EQ(total(st.drcst), 10.00);
    EXPECT_EQ(st.usage.get(UsageTable::labor, 1), 0);
    EXPECT_EQ(st.usage.get(UsageTable::opinputs, 1), 0);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::opinputs, 2), 5);
}

TEST(DurableRun, WholeFarmStoreIsTenTimesTheBudgetRunStore) {
    DurableSet s;
    s.enterprise(1, {link(3, 2), link(2, 1)});
    const RunContext ctx = s.ctx();
    const RunState one = calc(ctx, 1, 1, 1);
    const RunState ten = calc(ctx, 1, 10, 2);
    ASSERT_EQ(ten.bud_dur.size(), 2u);
    EXPECT_DOUBLE_EQ(ten.bud_dur[0].bud_dur_totcst, 10 * one.bud_dur[0].bud_dur_totcst);
    EXPECT_DOUBLE_EQ(ten.bud_dur[0].rec_amt_quant, 0.25);
    // 100,000 x 0.1490295 / 4 = 3725.737; the charge carries the units once.
    EXPECT_DOUBLE_EQ(ten.bud_dur[1].rec_amt, 3725.74);
    EXPECT_DOUBLE_EQ(ten.bud_dur[1].rec_amt_quant, 2.5);
    EXPECT_DOUBLE_EQ(total(ten.wf_drcst), ten.totdircst);
}

TEST(DurableRun, FiftyOneLinksRunWithoutLoss) {
    DurableSet s;
    // Budget 4: a durable input budget with 51 distinct inputs.
    s.bud(4, {{"title1", "Many"}, {"budunit", "farm"}, {"entordur", "2"}, {"budnum", "0"}});
    for (int k = 1; k <= 51; ++k) {
        s.add("opinputs",
              {{"name", "Input " + std::to_string(k)}, {"unit", "lb"}, {"price", "1.00"}, {"catnum", "1"}});
        s.child("bbud", 4,
                {{"bdopdate", "20240201"},
                 {"bdoptimes", "1"},
                 {"bdop1oi", std::to_string(k + 2)},
                 {"bdop1oiq", "4"}});
    }
    std::vector<Vals> links;
    for (int k = 0; k < 51; ++k)
        links.push_back(link(4, 2));
    s.enterprise(1, links);
    const RunContext ctx = s.ctx();
    const RunState st = calc(ctx, 1);

    EXPECT_EQ(st.yy, 51);
    EXPECT_EQ(st.a, 52);
    ASSERT_EQ(st.ee, 52); // oats and the 51 inputs
    for (int d = 2; d <= 52; ++d) {
        EXPECT_DOUBLE_EQ(st.citem[d].citemquan, 51) << d; // 1 lb from each link
        EXPECT_DOUBLE_EQ(st.citem[d].citemcst, 51.00) << d;
    }
    EXPECT_DOUBLE_EQ(st.totdircst, 10.00 + 51 * 51.00);
    EXPECT_DOUBLE_EQ(total(st.drcst), st.totdircst);
}
