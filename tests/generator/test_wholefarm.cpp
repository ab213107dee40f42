// Whole-farm accumulation and the per-budget summary, on run states built by
// hand.
#include "generator/wholefarm.h"

#include "generator/context.h"
#include "generator/runstate.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Checks the step that gathers separate budgets into farm-wide figures, on a small run state
// filled by hand. wfmcflow and wfopcflow post one cost line into the monthly wf_ arrays,
// store_whole_farm adds a finished budget's products and totals, resdwfg turns a percentage or
// per-unit item into whole dollars of usage, and store_sum copies a budget's totals into a summary
// row. They work on one shared RunState, so a value left over from one call counts again in the
// next unless the test resets it.
RunState farm() {
    RunState rs;
    rs.ll = 2;
    rs.ff = 3;
    rs.cfc = 4;
    rs.budget_run = 2;
    // The vectors are one longer than the counts ll, ff and cfc, because records are numbered from
    // 1 and slot 0 stays unused.
    rs.labor.resize(3);
    rs.ditemamnt.assign(4, 0.0);
    rs.ditemname.assign(4, std::string());
    rs.prod.resize(4);
    for (auto& v : rs.wf_catcst) v.assign(4, 0.0);
    rs.wf_ditemamnt.assign(4, 0.0);
    rs.wf_cprodnum.assign(5, 0);
    rs.wf_cprodamnt.assign(5, 0.0);
    rs.wf_cprodquan.assign(5, 0.0);
    return rs;
}

// The direct cost 32.85 is the sum of 8.25, 11.25, 9.65, 2.05 and the lease amount 1.65. bcinp is
// outside that sum, and the amounts all differ, so a posting to the wrong array shows.
BudgetLine costed() {
    BudgetLine l;
    l.btotlabc = 8.25;
    l.bfuelcst = 11.25;
    l.brmcst = 9.65;
    l.bintcst = 2.05;
    l.bdircst = 32.85;
    l.btot_lease_cst = 1.65;
    l.bcinp = 4.10;
    return l;
}

} // namespace

// Months 1 to 12 stay as they are and the other values become 12, so the result can index the
// monthly arrays directly.
TEST(WholeFarmFlows, CalendarMonthOfALine) {
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {12, 12}, {0, 12}, {13, 12}, {-1, 12}};
    for (auto [opmth, m] : cases) EXPECT_EQ(wf_month(opmth), m) << opmth;
}

TEST(WholeFarmFlows, MachineLineAtItsCalendarMonth) {
    RunState rs = farm();
    rs.opmth = 3;
    rs.begmth = 7; // the budget's own cash-flow year does not move it
    wfmcflow(rs, costed());
    EXPECT_DOUBLE_EQ(rs.wf_lbcst[3], 8.25);
    EXPECT_DOUBLE_EQ(rs.wf_flcst[3], 11.25);
    EXPECT_DOUBLE_EQ(rs.wf_rmcst[3], 9.65);
    EXPECT_DOUBLE_EQ(rs.wf_intop[3], 2.05);
    EXPECT_DOUBLE_EQ(rs.wf_drcst[3], 32.85);
    EXPECT_DOUBLE_EQ(rs.wf_leasecst[3], 1.65);
    // Counted from July, March would be month (3 - 7 + 12) % 12 + 1 = 9. That slot must stay
    // empty, because budgets with different start months are added into the same farm arrays.
    EXPECT_EQ(rs.wf_drcst[9], 0);
}

TEST(WholeFarmFlows, UndatedLineGoesToDecember) {
    RunState rs = farm();
    rs.opmth = 0;
    wfmcflow(rs, costed());
    wfopcflow(rs, costed(), 2);
    // Both calls add the line's direct cost, 2 x 32.85, while the category amount comes from
    // wfopcflow alone.
    EXPECT_DOUBLE_EQ(rs.wf_drcst[12], 65.70);
    EXPECT_DOUBLE_EQ(rs.wf_catcst[12][2], 4.10);
    EXPECT_EQ(rs.wf_drcst[0], 0);
}

TEST(WholeFarmFlows, InputLineAddsInterestDirectAndCategory) {
    RunState rs = farm();
    rs.opmth = 5;
    wfopcflow(rs, costed(), 2);
    EXPECT_DOUBLE_EQ(rs.wf_intop[5], 2.05);
    EXPECT_DOUBLE_EQ(rs.wf_drcst[5], 32.85);
    EXPECT_DOUBLE_EQ(rs.wf_catcst[5][2], 4.10);
    EXPECT_EQ(rs.wf_catcst[5][1], 0);
    EXPECT_EQ(rs.wf_lbcst[5], 0);
}

TEST(WholeFarmFlows, CapitalRecoveryDurableAddsNothingAndShareScales) {
    RunState rs = farm();
    rs.opmth = 4;
    // The flag stays 1 to the end of this test; what gets posted then depends on calc_method and
    // dur_share.
    rs.budget_dur_flag = 1;
    rs.calc_method = 1;
    wfmcflow(rs, costed());
    wfopcflow(rs, costed(), 1);
    EXPECT_EQ(rs.wf_drcst[4], 0);
    EXPECT_EQ(rs.wf_catcst[4][1], 0);

    // A method 2 durable input budget passes on its share, to the cent.
    rs.calc_method = 0;
    rs.dur_share = 0.25;
    wfmcflow(rs, costed());
    wfopcflow(rs, costed(), 1);
    EXPECT_DOUBLE_EQ(rs.wf_lbcst[4], 2.06);        // 2.0625
    // Rounding comes before adding: two postings of 8.21 make 16.42, where rounding the sum 16.425
    // at the end could give 16.43.
    EXPECT_DOUBLE_EQ(rs.wf_drcst[4], 8.21 + 8.21); // 8.2125 twice
    EXPECT_DOUBLE_EQ(rs.wf_catcst[4][1], 1.03);    // 1.025

    // Any other method passes on nothing.
    rs.dur_share = 0;
    wfmcflow(rs, costed());
    EXPECT_DOUBLE_EQ(rs.wf_lbcst[4], 2.06);
}

// Products are filed under their record number, not their line: record 2 gets 100 + 10 from budget
// A and 20 from B, 130 in all, worth 500 + 50 + 110 = 660. The other totals are added once per
// call, however many product lines there are.
TEST(StoreWholeFarm, ProductsSummedByRecordAndTotalsOnce) {
    RunState rs = farm();
    // Budget A sells product 2 on two lines and product 1 on one.
    rs.c = 3;
    rs.prod[1] = ProductLine{2, "Wheat", "bu", 5, 100, 500};
    rs.prod[2] = ProductLine{1, "Straw", "t", 20, 2, 40};
    rs.prod[3] = ProductLine{2, "Wheat", "bu", 5, 10, 50};
    rs.ditemamnt[1] = 12.5;
    rs.totincome = 590;
    rs.unallab = 50;
    rs.unallabcst = 400;
    rs.labor[1].labor_cst = 10;
    rs.labor[2].labor_cst = 2.5;
    rs.dicst = 7;
    store_whole_farm(rs);
    // Budget B sells product 2 once.
    rs.c = 1;
    rs.prod[1] = ProductLine{2, "Wheat", "bu", 5.5, 20, 110};
    rs.prod[2] = ProductLine{};
    rs.prod[3] = ProductLine{};
    rs.totincome = 110;
    rs.unallab = 0;
    rs.unallabcst = 0;
    store_whole_farm(rs);

    EXPECT_EQ(rs.wf_cprodnum[2], 2);
    EXPECT_DOUBLE_EQ(rs.wf_cprodquan[2], 130);
    EXPECT_DOUBLE_EQ(rs.wf_cprodamnt[2], 660);
    EXPECT_EQ(rs.wf_cprodnum[1], 1);
    EXPECT_DOUBLE_EQ(rs.wf_cprodamnt[1], 40);
    EXPECT_EQ(rs.wf_cprodnum[3], 0);
    EXPECT_EQ(rs.wf_cprodnum[4], 0);
    EXPECT_DOUBLE_EQ(rs.wf_totincome, 700);
    EXPECT_DOUBLE_EQ(rs.wf_ditemamnt[1], 25);
    EXPECT_DOUBLE_EQ(rs.wf_unallab, 50);
    EXPECT_DOUBLE_EQ(rs.wf_unallabcst, 400);
    // The farm's average rate comes from the two sums, 400 / 50; budget B adds zero to both and
    // leaves it unchanged.
    EXPECT_DOUBLE_EQ(rs.wf_unallabcst / rs.wf_unallab, 8.00);
    EXPECT_DOUBLE_EQ(rs.wf_labor_cst, 25);
    EXPECT_DOUBLE_EQ(rs.wf_dicst, 14);
}

namespace {

// Row 0 is a filler, so a reference number is also the row's index. calnum picks the rule: 1 takes
// costacre times acres, 2 pincome percent of totincome, 3 pdirexp percent of totdircst, 4 ptotexp
// percent of tottotcst. The 7 in the last row matches no rule, and its 99 would show up if it were
// used.
RunContext with_residuals() {
    RunContext ctx;
    ResidualRow blank;
    ResidualRow pct;
    pct.name = "Overhead";
    pct.calnum = 2;
    pct.pincome = 5;
    ResidualRow perunit;
    perunit.calnum = 1;
    perunit.costacre = 12.50;
    ResidualRow quarter;
    quarter.calnum = 1;
    quarter.costacre = 0.25;
    ResidualRow direct;
    direct.calnum = 3;
    direct.pdirexp = 10;
    ResidualRow total;
    total.calnum = 4;
    total.ptotexp = 1;
    ResidualRow none;
    none.calnum = 7;
    none.costacre = 99;
    ctx.residual_rows = {blank, pct, perunit, quarter, direct, total, none};
    return ctx;
}

} // namespace

TEST(Resdwfg, AmountsByCalculationNumber) {
    const RunContext ctx = with_residuals();
    RunState rs = farm();
    rs.usage.init(ctx);
    rs.acres = 10;
    rs.totincome = 20000; // 2,000.00 a unit on 10 units
    rs.totdircst = 1234.56;
    rs.tottotcst = 5555.55;

    // The income of 20,000 already covers all 10 units, so 5 % of it is 1,000 and acres must not
    // multiply it again. Row 2 is the opposite case: 12.50 x 10 = 125.
    resdwfg(rs, ctx, 1);
    EXPECT_DOUBLE_EQ(rs.rprice, 20000);
    EXPECT_DOUBLE_EQ(rs.rquan, 5);
    EXPECT_DOUBLE_EQ(rs.ramount, 1000);
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 1), 1000);

    resdwfg(rs, ctx, 2);
    EXPECT_DOUBLE_EQ(rs.rquan, 10);
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 2), 125);

    resdwfg(rs, ctx, 4); // 123.456
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 4), 123);
    resdwfg(rs, ctx, 5); // 55.5555
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 5), 56);

    // Another calculation number, a reference of 0 or past the end: nothing.
    resdwfg(rs, ctx, 6);
    // Reference 0 is the filler row and 9 lies beyond the last row, 6; both calls must return
    // without reading a row outside the list.
    resdwfg(rs, ctx, 0);
    resdwfg(rs, ctx, 9);
    EXPECT_EQ(rs.usage.get(UsageTable::residual, 6), 0);
}

// Rounding happens with each budget, not once at the end: two budgets of 0.50 leave 2, where
// rounding their sum would leave 1. The usage therefore depends on how the amounts are split over
// budgets.
TEST(Resdwfg, SumsOverBudgetsRoundingHalvesAwayFromZero) {
    const RunContext ctx = with_residuals();
    RunState rs = farm();
    rs.usage.init(ctx);
    rs.acres = 2; // 0.25 x 2 = 0.50 a budget
    resdwfg(rs, ctx, 3);
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 3), 1);
    resdwfg(rs, ctx, 3);
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 3), 2); // 1.5 -> 2
    // A negative amount rounds away from zero as well: 2 - 2.5 = -0.5 -> -1.
    rs.acres = -10;
    resdwfg(rs, ctx, 3);
    EXPECT_DOUBLE_EQ(rs.usage.get(UsageTable::residual, 3), -1);
}

TEST(StoreSum, RowsInOrderWithEveryLabourRecord) {
    RunContext ctx;
    AbudRow blank;
    AbudRow b1;
    b1.recno = 1;
    // The two leading blanks show that the title is trimmed on its way into the summary row.
    b1.title1 = "  Winter wheat";
    b1.title2 = "Dryland";
    AbudRow b2 = b1;
    b2.recno = 2;
    b2.title1 = "Barley";
    ctx.abud_rows = {blank, b1, b2};
    ctx.labor_rows = {LaborRow{}, LaborRow{}, LaborRow{true, "Old", "hour", 9}};

    RunState rs = farm();
    rs.budget_run = 1;
    // This leaves room for two rows after slot 0, so the third store_sum call has to enlarge the
    // vector.
    rs.sum.resize(3);
    rs.ditemamnt[2] = 7.5;
    rs.ditemname[2] = "Seed";
    rs.labor[1].labor_cst = 4;
    rs.labor[2].labor_cst = 6; // a deleted labour record, still priced
    rs.unallabcst = 1;
    rs.dicst = 2;
    rs.elcst = 3;
    rs.gacst = 4;
    rs.lpcst = 5;
    rs.ngcst = 6;
    rs.totleasecst = 7;
    rs.totrmcst = 8;
    rs.totintcst = 9;
    rs.totdircst = 10;
    rs.totfixcst = 11;
    rs.tottotcst = 21;
    store_sum(rs, ctx, 1);
    rs.tottotcst = 30;
    store_sum(rs, ctx, 2);
    // The number picks the titles, while the row goes to the next free place. Budget 1 stored
    // again becomes row 3, and row 1 keeps its total of 21.
    store_sum(rs, ctx, 1);

    EXPECT_EQ(rs.num_bud, 3);
    ASSERT_GE(rs.sum.size(), 4u);
    // The reference is taken after the last store_sum call, since growth of the vector would leave
    // an earlier one dangling.
    const SummaryRow& r1 = rs.sum[1];
    EXPECT_EQ(r1.bud_title1, "Winter wheat");
    EXPECT_EQ(r1.bud_title2, "Dryland");
    EXPECT_DOUBLE_EQ(r1.sum_ditemamnt[2], 7.5);
    EXPECT_EQ(r1.sum_ditemname[2], "Seed");
    ASSERT_EQ(r1.sum_labor_cst.size(), 3u);
    // 4 + 6: the deleted record's cost is copied too, otherwise the row's labour would fall 6
    // short.
    EXPECT_DOUBLE_EQ(r1.sum_labor_cst[1] + r1.sum_labor_cst[2], 10);
    EXPECT_DOUBLE_EQ(r1.sum_unallabcst, 1);
    EXPECT_DOUBLE_EQ(r1.sum_dicst, 2);
    EXPECT_DOUBLE_EQ(r1.sum_elcst, 3);
    EXPECT_DOUBLE_EQ(r1.sum_gacst, 4);
    EXPECT_DOUBLE_EQ(r1.sum_lpcst, 5);
    EXPECT_DOUBLE_EQ(r1.sum_ngcst, 6);
    EXPECT_DOUBLE_EQ(r1.sum_totleasecst, 7);
    EXPECT_DOUBLE_EQ(r1.sum_totrmcst, 8);
    EXPECT_DOUBLE_EQ(r1.sum_totintcst, 9);
    EXPECT_DOUBLE_EQ(r1.sum_totdircst, 10);
    EXPECT_DOUBLE_EQ(r1.sum_totfixcst, 11);
    EXPECT_DOUBLE_EQ(r1.sum_tottotcst, 21);
    EXPECT_EQ(rs.sum[2].bud_title1, "Barley");
    EXPECT_DOUBLE_EQ(rs.sum[2].sum_tottotcst, 30);
    EXPECT_EQ(rs.sum[3].bud_title1, "Winter wheat");
}
