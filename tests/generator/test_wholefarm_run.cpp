// Whole-farm runs and the per-budget summary through the run driver, on a
// small plan worked out by hand.
#include "gen_fixture.h"

#include "datasets/numtext.h"
#include "generator/runstate.h"
#include "generator/wholefarm.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tavo;
using namespace tavo::gentest;

namespace {

double total(const Months& m) { return std::accumulate(m.begin() + 1, m.end(), 0.0); }

// Budget 1: 10 units, cash-flow year from July, sells 100 bu of wheat at
// 20.00 a unit (2,000.00), one hour of labour at 100.00 in March; residual
// items 5 % of income and 12.50 a unit. Budget 3: 5 units, wheat on two
// lines of 20 bu, one undated hour of labour, 5 % of income. Budget 2 has
// no units and takes no part. No interest.
struct Plan : GenSet {
    Plan() {
        param("0", "8");
        add("labor", {{"name", "Hired"}, {"unit", "hour"}, {"price", "100"}});
        add("labor", {{"name", "Family"}, {"unit", "hour"}, {"price", "10"}});
        add("labor", {{"name", "Gone"}, {"unit", "hour"}, {"price", "50"}});
        table("labor")->setDeleted(3, true);
        add("products", {{"name", "Wheat"}, {"unit", "bu"}, {"budprice", "20"}});
        add("products", {{"name", "Straw"}, {"unit", "t"}, {"budprice", "30"}});
        add("residual", {{"name", "Overhead"}, {"calnum", "2"}, {"pincome", "5"}});
        add("residual", {{"name", "Insurance"}, {"calnum", "1"}, {"costacre", "12.50"}});

        // clang-format off
        bud(1, {{"title1", " Wheat "}, {"title2", "Dryland"}, {"budunit", "acre"}, {"bcfm", "7"},
                {"acrebud", "10"}, {"budnum", "1"}, {"r1num", "1"}, {"r2num", "2"}});
        // clang-format on
        child("cbud", 1, {{"bdpddate", "20240801"}, {"bdpdnum", "1"}, {"bdpdquan", "100"}});
        child("bbud", 1,
              {{"bdopdate", "20240310"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "1"}});
        bud(2, {{"title1", "Idle"}, {"acrebud", "0"}, {"budnum", "0"}});
        child("bbud", 2,
              {{"bdopdate", "20240310"}, {"bdoptimes", "1"}, {"bdsplabor", "1"}, {"bdsplabiq", "7"}});
        bud(3,
            {{"title1", "Wheat 2"}, {"budunit", "acre"}, {"acrebud", "5"}, {"budnum", "1"}, {"r1num", "1"}});
        child("cbud", 3, {{"bdpddate", "20240801"}, {"bdpdnum", "1"}, {"bdpdquan", "20"}});
        child("cbud", 3, {{"bdpddate", "20240901"}, {"bdpdnum", "1"}, {"bdpdquan", "20"}});
        child("bbud", 3, {{"bdoptimes", "1"}, {"bdsplabor", "3"}, {"bdsplabiq", "1"}});
    }
};

} // namespace

TEST(WholeFarmRun, PlanTotalsProductsResidualsAndUsage) {
    Plan p;
    const RunContext ctx = p.ctx();
    RunState st;
    RecSink dev;
    RecPrinter printer(p.t);
    const GenerateResult r = GENERATE(ctx, st, 2, printer, dev);
    ASSERT_EQ(r.errorcheck, 0);
    EXPECT_EQ(r.bn, 2);
    EXPECT_EQ(printer.wfends, 1);

    // One wheat entry: 10 x 100 + 5 x 20 + 5 x 20 bu, 20,000 + 2,000 + 2,000.
    EXPECT_EQ(st.wf_cprodnum[1], 1);
    EXPECT_DOUBLE_EQ(st.wf_cprodquan[1], 1200);
    EXPECT_DOUBLE_EQ(st.wf_cprodamnt[1], 24000);
    EXPECT_EQ(st.wf_cprodnum[2], 0);
    EXPECT_DOUBLE_EQ(st.wf_totincome, 24000);
    EXPECT_DOUBLE_EQ(total(st.wf_income), 24000);

    // Labour: 10 hours at 100.00 in March, 5 undated hours at 50.00 (a
    // deleted labour record still prices) in December.
    EXPECT_DOUBLE_EQ(st.wf_lbcst[3], 1000);
    EXPECT_DOUBLE_EQ(st.wf_lbcst[12], 250);
    EXPECT_DOUBLE_EQ(total(st.wf_drcst), st.wf_totdircst);
    EXPECT_DOUBLE_EQ(st.wf_totdircst, 1250);
    EXPECT_DOUBLE_EQ(st.wf_labor_cst, 1250);

    // Residual dollars: 5 % of 20,000 and of 4,000; 12.50 x 10.
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::residual, 1), 1200);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::residual, 2), 125);
    EXPECT_DOUBLE_EQ(p.t.residual->num(1, "usage"), 1200);
    EXPECT_DOUBLE_EQ(p.t.residual->num(2, "usage"), 125);
    // Usage over the farm: 10 units multiply every quantity.
    EXPECT_DOUBLE_EQ(p.t.labor->num(1, "usage"), 10);
    EXPECT_DOUBLE_EQ(p.t.labor->num(3, "usage"), 5);
    EXPECT_DOUBLE_EQ(p.t.products->num(1, "usage"), 1200);
}

TEST(WholeFarmRun, MarchIsCalendarMonthThreeAndBudgetMonthNine) {
    Plan p;
    const RunContext ctx = p.ctx();
    const RunState st = calc(ctx, 1, 10, 2);
    EXPECT_DOUBLE_EQ(st.lbcst[9], 1000);
    EXPECT_DOUBLE_EQ(st.wf_lbcst[3], 1000);
    EXPECT_EQ(st.wf_lbcst[9], 0);
}

TEST(WholeFarmRun, PlanWithoutUnitsLeavesEverythingAtZero) {
    Plan p;
    for (int r = 1; r <= p.t.abud->recCount(); ++r)
        p.t.abud->setStr(r, "acrebud", "0");
    const RunContext ctx = p.ctx();
    RunState st;
    RecSink dev;
    RecPrinter printer(p.t);
    GENERATE(ctx, st, 2, printer, dev);
    EXPECT_EQ(st.wf_totincome, 0);
    EXPECT_EQ(total(st.wf_lbcst), 0);
    EXPECT_EQ(p.t.residual->num(1, "usage"), 0);
}

// One budget on the plan at 1873.6711 units, its November sale 1234.5678 bu
// of soybeans at 12.10: the exact amount 12.10 x 1234.5678 x 1873.6711 =
// 27,989,405.494992018 is stored as 27,989,405.49, in the product entry, the
// farm's income and November. At 1873.7264 units the summed quantity
// 1234.5678 x 1873.7264 = 2,313,242.27944992 goes into a usage field of four
// decimals as 2313242.2794, and into the usual field of two as 2313242.28.
TEST(WholeFarmRun, ASoybeanSaleOfOneBudgetToTheCent) {
    for (const char* units : {"1873.6711", "1873.7264"}) {
        SCOPED_TRACE(units);
        GenSet g;
        // A products table whose usage field keeps four decimals.
        std::vector<FieldDef> fields = g.t.products->fields();
        for (FieldDef& f : fields)
            if (f.name == "usage") {
                f.width = 16;
                f.decimals = 4;
            }
        g.table("products") = Table::create(g.dir / "products4.dbf", fields);
        g.param("0", "8");
        g.add("products", {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "4.50"}});
        g.add("products", {{"name", "Soybeans"}, {"unit", "bu"}, {"budprice", "12.10"}});
        g.bud(1, {{"title1", "Soybeans"}, {"budunit", "acre"}, {"acrebud", units}, {"budnum", "1"}});
        g.child("cbud", 1, {{"bdpddate", "20241115"}, {"bdpdnum", "2"}, {"bdpdquan", "1234.5678"}});
        const RunContext ctx = g.ctx();
        RunState st;
        RecSink dev;
        RecPrinter printer(g.t);
        ASSERT_EQ(GENERATE(ctx, st, 2, printer, dev).errorcheck, 0);
        if (std::string(units) == "1873.6711") {
            EXPECT_EQ(st.wf_cprodamnt[2], 27989405.49);
            EXPECT_EQ(st.wf_totincome, 27989405.49);
            EXPECT_EQ(st.wf_income[11], 27989405.49);
            EXPECT_EQ(g.t.products->raw(2, "usage"), "    2313174.0079");
        } else {
            EXPECT_EQ(g.t.products->raw(2, "usage"), "    2313242.2794");
            EXPECT_EQ(fixedtext(st.usage.get(UsageTable::products, 2), 2), "2313242.28");
        }
    }
}

TEST(SummaryRun, OneRowPerChosenBudgetInKeyOrder) {
    Plan p;
    p.t.abud->setStr(2, "budnum", "1");
    const RunContext ctx = p.ctx();
    RunState st;
    RecSink dev;
    RecPrinter printer(p.t);
    GENERATE(ctx, st, 1, printer, dev);
    ASSERT_EQ(st.num_bud, 3);
    EXPECT_EQ(st.sum[1].bud_title1, "Wheat");
    EXPECT_EQ(st.sum[1].bud_title2, "Dryland");
    EXPECT_EQ(st.sum[2].bud_title1, "Idle");
    EXPECT_EQ(st.sum[3].bud_title1, "Wheat 2");
    // One unit each in a budget run: 100.00 of labour, 700.00, 50.00 (the
    // deleted labour record's cost is kept).
    EXPECT_DOUBLE_EQ(st.sum[1].sum_labor_cst[1], 100);
    EXPECT_DOUBLE_EQ(st.sum[2].sum_labor_cst[1], 700);
    EXPECT_DOUBLE_EQ(st.sum[3].sum_labor_cst[3], 50);
    for (int n = 1; n <= 3; ++n) {
        const SummaryRow& row = st.sum[n];
        const double labour = std::accumulate(row.sum_labor_cst.begin() + 1, row.sum_labor_cst.end(), 0.0);
        EXPECT_DOUBLE_EQ(labour + row.sum_unallabcst, row.sum_totdircst) << n;
    }
}
