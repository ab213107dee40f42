// Durable input budgets: the method 1 charge, the method 2 store with its
// rounding, the merge into a budget and the durable-budget lines. Expected
// numbers are worked out by hand.
#include "generator/durable.h"

#include "generator/context.h"
#include "generator/formulas.h"
#include "generator/runstate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavo;

namespace {

constexpr double eps = 1e-9;

// A run state sized for 3 labour records, 2 durables, 3 categories.
RunState sized() {
    // Counts and vectors belong together: records are numbered from 1, so a vector holds one
    // element more than its count and element 0 stays unused. Three labour records need four
    // elements, nine operating inputs need ten.
    RunState rs;
    rs.ll = 3;
    rs.dd = 2;
    rs.ff = 3;
    rs.bb = 9;
    rs.labor.resize(4);
    rs.odur.resize(3);
    rs.ditemamnt.assign(4, 0.0);
    rs.ditemname.assign(4, std::string());
    rs.citem.resize(2);
    rs.copinnum.assign(10, 0);
    rs.line.resize(2);
    // One blank element and not zero: this is how a budget without inputs of its own looks.
    rs.ee = 1;
    rs.acres = 1;
    rs.budget_run = 1;
    rs.intint = 0.08;
    return rs;
}

} // namespace

TEST(DurableMethod1, KnownCharge) {
    RunState rs = sized();
    rs.tottotcst = 10000;
    DurStore st;
    // The last three arguments are years of life, units served and percentage. The yearly charge
    // is 10000 x 0.1490295, the share 100 % / 4 = 0.25, and their product 372.5737 is rounded to
    // 372.57.
    capital_recovery_charge(rs, st, 10, 4, 100);
    // 0.08 / (1 - 1.08^-10) = 0.1490295
    EXPECT_NEAR(rs.factor, 0.1490295, 1e-7);
    EXPECT_DOUBLE_EQ(st.rec_amt_pu, 1490.29);
    EXPECT_DOUBLE_EQ(st.rec_amt_quant, 0.25);
    EXPECT_DOUBLE_EQ(st.rec_amt, 372.57);
}

TEST(DurableMethod1, IncomeAboveCostGivesNegativeCharge) {
    RunState rs = sized();
    rs.tottotcst = 1000;
    rs.totincome = 3000;
    DurStore st;
    // The net cost is 1000 - 3000, and its sign is kept. The share is taken from the unrounded
    // charge: a quarter of the rounded -298.06 would be -74.515, half a cent that rounds to
    // -74.52.
    capital_recovery_charge(rs, st, 10, 4, 100);
    // -2000 x 0.1490295 = -298.059; / 4 = -74.5147
    EXPECT_DOUBLE_EQ(st.rec_amt_pu, -298.06);
    EXPECT_DOUBLE_EQ(st.rec_amt, -74.51);
}

TEST(DurableMethod1, NoUnitsServedCountsOneUnit) {
    RunState rs = sized();
    rs.tottotcst = 10000;
    DurStore st;
    // Zero units would divide by zero, so one is assumed, and the 50 % still applies.
    capital_recovery_charge(rs, st, 10, 0, 50);
    // 1490.2949 x 0.5 = 745.147
    EXPECT_DOUBLE_EQ(st.rec_amt_quant, 0.5);
    EXPECT_DOUBLE_EQ(st.rec_amt, 745.15);
    EXPECT_TRUE(std::isfinite(st.rec_amt));
}

TEST(DurableMethod1, WholeFarmChargeCarriesUnitsOnce) {
    RunState rs = sized();
    rs.budget_run = 2;
    rs.acres = 10;
    rs.tottotcst = 100000; // the durable input budget calculated with 10 units
    DurStore st;
    capital_recovery_charge(rs, st, 10, 4, 100);
    // The share carries the farm's 10 units, 10 / 4 = 2.5, but the cost was already calculated for
    // those 10 units. Multiplying the two would count them twice.
    EXPECT_DOUBLE_EQ(st.rec_amt_quant, 2.5);
    // 100000 x 0.1490295 / 4 = 3725.737, not multiplied by the units again
    EXPECT_DOUBLE_EQ(st.rec_amt, 3725.74);
}

// Arguments are method, units served and percentage. Method 2 gives percentage / 100 / units, so
// 50 % over 4 units is 0.125. If either is 0 the whole cost is taken, so 50 % of no units gives 1
// and not the 0.5 that the method 1 charge uses. Method 1 gives 1 and other methods 0.
TEST(DurableShare, ByMethod) {
    EXPECT_DOUBLE_EQ(durable_share(2, 4, 100), 0.25);
    EXPECT_DOUBLE_EQ(durable_share(2, 4, 50), 0.125);
    EXPECT_DOUBLE_EQ(durable_share(2, 0, 50), 1);
    EXPECT_DOUBLE_EQ(durable_share(2, 4, 0), 1);
    EXPECT_DOUBLE_EQ(durable_share(1, 4, 100), 1);
    EXPECT_DOUBLE_EQ(durable_share(0, 4, 100), 0);
    EXPECT_DOUBLE_EQ(durable_share(3, 4, 100), 0);
}

namespace {

// The figures of a small durable input budget.
RunState durable_budget() {
    // Amounts are picked so that a quarter of many of them falls on half a cent, such as 133.34
    // giving 33.335. The totals also agree with their parts: 100.01 + 33.33 for cost, 20.02 +
    // 10.01 for labour.
    RunState rs = sized();
    rs.totdircst = 100.01;
    rs.totfixcst = 33.33;
    rs.tottotcst = 133.34;
    rs.totlabhrs = 3;
    rs.taloclab = 2;
    rs.totlabcst = 30.03;
    rs.taloclabc = 20.02;
    rs.unallab = 1;
    rs.unallabcst = 10.01;
    rs.toteqhrs = 1.5;
    rs.tottrhrs = 1.8;
    rs.totopicst = 10.12;
    rs.totfuelcst = 30.01;
    rs.tracdif = 10;
    rs.tracdic = 30.01;
    rs.digal = 10;
    rs.dicst = 30.01;
    rs.tracrmc = 4.02;
    rs.implfix = 2.22;
    rs.ditemamnt[1] = 10.10;
    rs.ditemname[1] = "Fertilizer";
    rs.ditemamnt[2] = 0.02;
    rs.ditemname[2] = "Seed";
    // Input record 5 in category 1: 3 units at 3.3666 come to 10.10, the amount of that category
    // above.
    rs.citem[1] = OpInputItem{5, 1, "Urea", "lb", 3.3666, 3, 10.10};
    rs.ee = 1;
    rs.labor[2].labor_hrs = 2;
    rs.labor[2].labor_cst = 20.02;
    rs.labor[2].tractor_labor_amt = 2;
    rs.labor[2].tractor_labor_cst = 20.02;
    // Two equal durables, to tell rounding before summing from rounding after it.
    rs.odur[1].odurrmc = 1.01;
    rs.odur[2].odurrmc = 1.01;
    rs.odur[1].odurfix = 0.02;
    rs.odur[2].odurfix = 0.02;
    rs.odur[1].odurdic = 0.06;
    rs.odur[1].odurdif = 0.02;
    return rs;
}

} // namespace

TEST(DurableMethod2, StoreIsTheQuarterAsRounded) {
    RunState rs = durable_budget();
    DurStore st;
    // Method and name are set beforehand because stordurexp must leave them alone; it fills in the
    // figures.
    st.calcmethod = 2;
    st.bud_dur_name = "Barn";
    stordurexp(rs, st, 4, 100);
    EXPECT_DOUBLE_EQ(rs.factor, 0.25);
    EXPECT_EQ(st.bud_dur_name, "Barn");
    EXPECT_EQ(st.calcmethod, 2);
    EXPECT_DOUBLE_EQ(st.rec_amt_quant, 0.25);
    EXPECT_EQ(st.rec_amt, 0);
    // Money: x 0.25 to the cent, halves away from zero.
    EXPECT_DOUBLE_EQ(st.bud_dur_dircst, 25.00);    // 25.0025
    EXPECT_DOUBLE_EQ(st.bud_dur_fixcst, 8.33);     // 8.3325
    // Each amount is rounded by itself, so the total need not equal the stored parts: 25.00 + 8.33
    // is a cent short of it.
    EXPECT_DOUBLE_EQ(st.bud_dur_totcst, 33.34);    // 33.335
    EXPECT_DOUBLE_EQ(st.bud_dur_labcst, 7.51);     // 7.5075
    EXPECT_DOUBLE_EQ(st.bud_dur_aloclabcst, 5.01); // 5.005
    EXPECT_DOUBLE_EQ(st.bud_dur_unallabcst, 2.50); // 2.5025
    EXPECT_DOUBLE_EQ(st.bud_dur_opicst, 2.53);     // 2.53
    EXPECT_DOUBLE_EQ(st.bud_dur_fuelcst, 7.50);    // 7.5025
    EXPECT_DOUBLE_EQ(st.bud_dur_tracrmc, 1.01);    // 1.005
    EXPECT_DOUBLE_EQ(st.bud_dur_implfix, 0.56);    // 0.555
    EXPECT_DOUBLE_EQ(st.trac.c[0], 7.50);
    EXPECT_DOUBLE_EQ(st.fuel.c[0], 7.50);
    // Quantities: x 0.25, unrounded.
    EXPECT_DOUBLE_EQ(st.bud_dur_atotlab, 0.75);
    EXPECT_DOUBLE_EQ(st.bud_dur_aloclab, 0.5);
    EXPECT_DOUBLE_EQ(st.bud_dur_unallab, 0.25);
    EXPECT_DOUBLE_EQ(st.bud_dur_eqhrs, 0.375);
    EXPECT_DOUBLE_EQ(st.bud_dur_trhrs, 0.45);
    EXPECT_DOUBLE_EQ(st.trac.f[0], 2.5);
    EXPECT_DOUBLE_EQ(st.fuel.f[0], 2.5);
    // Categories and inputs.
    ASSERT_EQ(st.bud_dur_ditemamnt.size(), 4u);
    EXPECT_DOUBLE_EQ(st.bud_dur_ditemamnt[1], 2.53); // 2.525
    EXPECT_DOUBLE_EQ(st.bud_dur_ditemamnt[2], 0.01); // 0.005
    EXPECT_EQ(st.bud_dur_ditemname[1], "Fertilizer");
    ASSERT_EQ(st.bud_dur_bee(), 1);
    // Stored inputs count from 0, although the run state they come from counts from 1.
    EXPECT_EQ(st.inputs[0].copinnum, 5);
    EXPECT_EQ(st.inputs[0].citemname, "Urea");
    EXPECT_DOUBLE_EQ(st.inputs[0].citemquan, 0.75);
    EXPECT_DOUBLE_EQ(st.inputs[0].citemcst, 2.53);
    // A unit price does not depend on the share, so it is copied unscaled.
    EXPECT_DOUBLE_EQ(st.inputs[0].citemprce, 3.3666);
    // Labour by record and source.
    EXPECT_DOUBLE_EQ(st.labour[2].labor_hrs, 0.5);
    EXPECT_DOUBLE_EQ(st.labour[2].labor_cst, 5.01);
    EXPECT_DOUBLE_EQ(st.labour[2].tractor_labor_cst, 5.01);
    // Single durables: each durable x 0.25 rounded, then summed: 0.25 +
    // 0.25 (not 2.02 x 0.25 = 0.505 -> 0.51); 0.02 x 0.25 = 0.005 -> 0.01 each.
    EXPECT_DOUBLE_EQ(st.bud_dur_odurrmc, 0.50);
    EXPECT_DOUBLE_EQ(st.bud_dur_odurfix, 0.02);
    EXPECT_DOUBLE_EQ(st.odur.c[0], 0.02); // 0.015
    EXPECT_DOUBLE_EQ(st.odur.f[0], 0.005);
}

TEST(DurableMethod2, NoUnitsOrPercentChargesTheWhole) {
    RunState rs = durable_budget();
    DurStore st;
    // Zero units make the share 1, and the amounts pass through unchanged.
    stordurexp(rs, st, 0, 100);
    EXPECT_DOUBLE_EQ(st.bud_dur_dircst, 100.01);
    EXPECT_DOUBLE_EQ(st.rec_amt_quant, 1);
}

TEST(DurStoreOps, ScaledAndAdd) {
    DurStore a;
    a.bud_dur_totcst = 0.03;
    a.bud_dur_trhrs = 0.3;
    a.bud_dur_ditemamnt = {0, 0.03};
    a.bud_dur_ditemname = {"", "Seed"};
    a.inputs.push_back({4, 1, "Oats", "bu", 2, 1, 2});
    // scaled() returns a new store and leaves a as it was; the sums below start from the unscaled
    // figures.
    const DurStore h = a.scaled(0.5);
    EXPECT_DOUBLE_EQ(h.bud_dur_totcst, 0.02); // 0.015
    EXPECT_DOUBLE_EQ(h.bud_dur_trhrs, 0.15);
    EXPECT_DOUBLE_EQ(h.bud_dur_ditemamnt[1], 0.02);
    EXPECT_DOUBLE_EQ(h.inputs[0].citemquan, 0.5);
    EXPECT_DOUBLE_EQ(h.inputs[0].citemcst, 1);

    DurStore b;
    // The shared input comes second here, so matching has to go by input number and not by
    // position.
    b.inputs.push_back({9, 2, "Salt", "lb", 1, 2, 2});
    b.inputs.push_back({4, 1, "Oats", "bu", 2, 3, 6});
    b.bud_dur_ditemamnt = {0, 0.01, 1.5};
    // Input 4 is summed, 1 + 3 = 4 units and 2 + 6 = 8 in cost, while 9 is new and goes to the
    // end. The category list grows to the longer of the two, and a store without names does not
    // erase existing ones.
    a.add(b);
    ASSERT_EQ(a.inputs.size(), 2u);
    EXPECT_EQ(a.inputs[0].copinnum, 4);
    EXPECT_DOUBLE_EQ(a.inputs[0].citemquan, 4);
    EXPECT_DOUBLE_EQ(a.inputs[0].citemcst, 8);
    EXPECT_EQ(a.inputs[1].copinnum, 9);
    ASSERT_EQ(a.bud_dur_ditemamnt.size(), 3u);
    EXPECT_DOUBLE_EQ(a.bud_dur_ditemamnt[1], 0.04);
    EXPECT_DOUBLE_EQ(a.bud_dur_ditemamnt[2], 1.5);
    EXPECT_EQ(a.bud_dur_ditemname[1], "Seed");
}

TEST(DurableMerge, InputsSummedOrAppendedAndTotalsAdded) {
    RunState dur = durable_budget();
    DurStore st;
    st.calcmethod = 2;
    stordurexp(dur, st, 4, 100);
    st.inputs.push_back({7, 2, "Seed oats", "bu", 2, 1, 2}); // the budget uses record 7 too

    RunState rs = sized();
    rs.citem[1] = OpInputItem{7, 2, "Seed oats", "bu", 2, 10, 20};
    // copinnum maps an input's record number to its place in citem. It must agree with citem,
    // because the merge uses it to decide between summing and appending.
    rs.copinnum[7] = 1;
    rs.ee = 1;
    rs.bee = 1;
    rs.totdircst = 50;
    rs.tottotcst = 60;
    rs.ditemamnt[2] = 20;
    rs.ditemname[2] = "Seed";
    rs.labor[2].labor_cst = 1;
    merge_durable(rs, st);

    // Own input first, summed; the durable's input appended after it.
    ASSERT_EQ(rs.ee, 2);
    EXPECT_EQ(rs.citem[1].which_opinnum, 7);
    EXPECT_DOUBLE_EQ(rs.citem[1].citemquan, 11);
    EXPECT_DOUBLE_EQ(rs.citem[1].citemcst, 22);
    EXPECT_EQ(rs.citem[2].which_opinnum, 5);
    EXPECT_EQ(rs.citem[2].citemname, "Urea");
    EXPECT_DOUBLE_EQ(rs.citem[2].citemquan, 0.75);
    EXPECT_DOUBLE_EQ(rs.citem[2].citemcst, 2.53);
    // The map is updated for the appended input too, so another durable using record 5 would be
    // summed into place 2.
    EXPECT_EQ(rs.copinnum[5], 2);
    // Totals, categories, labour, classes and fuel.
    EXPECT_DOUBLE_EQ(rs.totdircst, 75.00);
    EXPECT_DOUBLE_EQ(rs.tottotcst, 93.34);
    EXPECT_DOUBLE_EQ(rs.unallabcst, 2.50);
    EXPECT_DOUBLE_EQ(rs.unallab, 0.25);
    EXPECT_DOUBLE_EQ(rs.ditemamnt[1], 2.53);
    EXPECT_EQ(rs.ditemname[1], "Fertilizer");
    EXPECT_DOUBLE_EQ(rs.ditemamnt[2], 20.01);
    EXPECT_DOUBLE_EQ(rs.labor[2].labor_cst, 6.01);
    EXPECT_DOUBLE_EQ(rs.labor[2].tractor_labor_amt, 0.5);
    EXPECT_DOUBLE_EQ(rs.tracdic, 7.50);
    EXPECT_DOUBLE_EQ(rs.dicst, 7.50);
    EXPECT_DOUBLE_EQ(rs.digal, 2.5);
    EXPECT_DOUBLE_EQ(rs.implfix, 0.56);
    // Income is not merged.
    EXPECT_EQ(rs.totincome, 0);
}

TEST(DurableMerge, NegativeCategoryIsMerged) {
    RunState rs = sized();
    DurStore st;
    // A credit below zero must be merged like a cost: 5 - 1.25 = 3.75. A test for positive amounts
    // would drop it, along with the name.
    st.bud_dur_ditemamnt = {0, 0, -1.25, 0};
    st.bud_dur_ditemname = {"", "", "Rebate", ""};
    rs.ditemamnt[2] = 5;
    merge_durable(rs, st);
    EXPECT_DOUBLE_EQ(rs.ditemamnt[2], 3.75);
    EXPECT_EQ(rs.ditemname[2], "Rebate");
    EXPECT_EQ(rs.ditemname[1], "");
}

TEST(DurableMerge, BudgetWithoutInputsTakesTheStoredOnes) {
    RunState rs = sized(); // ee 1 with a blank element: no input of its own
    DurStore st;
    st.inputs.push_back({5, 1, "Urea", "lb", 2, 1, 2});
    st.inputs.push_back({6, 1, "Lime", "t", 3, 1, 3});
    merge_durable(rs, st);
    // The blank element is overwritten rather than counted as an input; otherwise the count would
    // be 3 and the first place empty.
    ASSERT_EQ(rs.ee, 2);
    EXPECT_EQ(rs.citem[1].which_opinnum, 5);
    EXPECT_EQ(rs.citem[2].which_opinnum, 6);
}

namespace {

// A context with budget 1 linking budget 2 through the given ebud rows.
RunContext linking(const std::vector<EbudRow>& rows) {
    RunContext ctx;
    // Element 0 is a blank, so record numbers serve as indexes. The trailing spaces in the name
    // and the leading one in the unit below let the tests check where texts are trimmed.
    ctx.opname_rows = {NameRow{}, NameRow{false, "Machine shed  "}};
    AbudRow blank;
    AbudRow one;
    one.recno = 1;
    one.budid = "   1";
    one.budunit = "acre";
    AbudRow two;
    two.recno = 2;
    two.budid = "   2";
    two.budunit = " building";
    two.entordur = 2;
    ctx.abud_rows = {blank, one, two};
    ctx.abud_order = {1, 2};
    ctx.abud_index = {{"   1", 1}, {"   2", 2}};
    ctx.ebud_rows.push_back(EbudRow{});
    std::vector<int> recs;
    for (EbudRow e : rows) {
        // Taken before the row is appended, so the number equals the index the row is about to
        // get.
        e.recno = static_cast<int>(ctx.ebud_rows.size());
        e.budid = "   1";
        recs.push_back(e.recno);
        ctx.ebud_rows.push_back(e);
    }
    ctx.ebud_index = {{"   1", recs}};
    return ctx;
}

// Links to budget 2 with 100 %, 4 units and 10 years, the values of the tests above, so their
// 372.57 and 25.00 appear again.
EbudRow link(int method, int month) {
    EbudRow e;
    e.bdopdate = Date{2024, month, 1};
    e.bdodbudid_num = 2;
    e.bdodbudid = "   2";
    e.calcmethod = method;
    e.bdopname = 1;
    e.bdoptimes = 100;
    e.bdopbudus = 4;
    e.bdodbudyr = 10;
    return e;
}

} // namespace

TEST(DurableLines, OneLinePerLinkByMethod) {
    const RunContext ctx = linking({link(1, 3), link(2, 4), link(0, 5)});
    RunState rs = sized();
    rs.rbud = "   1";

    // The keeping after each durable input budget's calculation.
    RunState dur = durable_budget();
    dur.bud_dur.clear();
    for (int yy = 1; yy <= 3; ++yy) {
        // Each link has its own fresh calculation: net cost 10,000 for the
        // capital recovery link, the small budget for the others.
        dur.tottotcst = yy == 1 ? 10000 : 133.34;
        dur.yy = yy;
        // Called in link order, since each call adds one store and link yy is later looked up at
        // position yy - 1.
        keep_durable(dur, ctx, yy);
    }
    ASSERT_EQ(dur.bud_dur.size(), 3u);
    EXPECT_EQ(dur.bud_dur[0].bud_dur_name, "Machine shed");
    EXPECT_EQ(dur.bud_dur[0].bud_dur_budunit, "building");
    EXPECT_DOUBLE_EQ(dur.bud_dur[0].rec_amt, 372.57);
    EXPECT_DOUBLE_EQ(dur.bud_dur[1].bud_dur_dircst, 25.00);
    // Method 0 charges nothing, but its store is kept with its name so that the following links
    // keep their positions.
    EXPECT_EQ(dur.bud_dur[2].rec_amt, 0);
    EXPECT_EQ(dur.bud_dur[2].bud_dur_totcst, 0);
    EXPECT_EQ(dur.bud_dur[2].bud_dur_name, "Machine shed");

    rs.bud_dur = dur.bud_dur;
    rs.tottotcst = 100;
    rs.totfixcst = 10;
    // Writes a line for each link from the kept stores and adds their amounts to the budget's
    // totals.
    durbudg(rs, ctx);
    EXPECT_EQ(rs.yy, 3);
    ASSERT_EQ(rs.a, 3);
    const BudgetLine& l1 = rs.line[1];
    EXPECT_EQ(l1.aitemfrst, "Y");
    EXPECT_EQ(l1.aitemname, "Machine shed");
    // The line takes the unit as written in the budget, leading space included, while the store
    // above holds it trimmed.
    EXPECT_EQ(l1.aitemsize, " building");
    EXPECT_EQ(l1.aitemdate, "Mar");
    // A method 1 charge appears as fixed cost and equals the line's total. The method 2 line below
    // splits its store into direct and fixed cost.
    EXPECT_DOUBLE_EQ(l1.bfixcst, 372.57);
    EXPECT_DOUBLE_EQ(l1.btotcst, 372.57);
    EXPECT_DOUBLE_EQ(l1.fopcst, 372.57);
    EXPECT_DOUBLE_EQ(l1.aqinp, 0.25);
    const BudgetLine& l2 = rs.line[2];
    EXPECT_EQ(l2.aitemdate, "Apr");
    EXPECT_DOUBLE_EQ(l2.bdircst, 25.00);
    EXPECT_DOUBLE_EQ(l2.btotcst, 33.34);
    EXPECT_DOUBLE_EQ(l2.aqinp, 0.25);
    EXPECT_DOUBLE_EQ(l2.atrachr, 0.45);
    const BudgetLine& l3 = rs.line[3];
    EXPECT_EQ(l3.aitemname, "Machine shed");
    EXPECT_EQ(l3.aitemdate, "May");
    EXPECT_EQ(l3.btotcst, 0);
    EXPECT_EQ(l3.aqinp, 0);
    // Totals: the charge and the merged store, nothing of the third link.
    EXPECT_DOUBLE_EQ(rs.tottotcst, 100 + 372.57 + 33.34);
    EXPECT_DOUBLE_EQ(rs.totfixcst, 10 + 372.57 + 8.33);
    EXPECT_DOUBLE_EQ(rs.totdircst, 25.00);
}

TEST(DurableLines, FiftyOneLinksAndFiftyOneInputs) {
    std::vector<EbudRow> rows;
    // The remainder keeps the month between 1 and 12 for any number of links.
    for (int k = 0; k < 51; ++k)
        rows.push_back(link(2, 1 + k % 12));
    const RunContext ctx = linking(rows);

    RunState dur = sized();
    dur.bb = 60;
    // Record numbers index this map, so it must reach past input 51; the size of ten set by
    // sized() would be too small.
    dur.copinnum.assign(61, 0);
    dur.citem.resize(52);
    // Quantity and cost of 4 become exactly 1 at a quarter share, so the sums below simply count
    // the links.
    for (int d = 1; d <= 51; ++d)
        dur.citem[static_cast<size_t>(d)] = OpInputItem{d, 1, "in" + std::to_string(d), "lb", 1, 4, 4};
    dur.ee = 51;
    dur.tottotcst = 4;
    for (int yy = 1; yy <= 51; ++yy) {
        dur.yy = yy;
        keep_durable(dur, ctx, yy);
    }
    ASSERT_EQ(dur.bud_dur.size(), 51u);
    EXPECT_EQ(dur.bud_dur[50].bud_dur_bee(), 51);

    RunState rs = sized();
    rs.rbud = "   1";
    // The map is enlarged by hand, but citem still has two elements and has to grow during the
    // merge.
    rs.copinnum.assign(61, 0);
    rs.bud_dur = dur.bud_dur;
    durbudg(rs, ctx);
    EXPECT_EQ(rs.a, 51);
    EXPECT_EQ(rs.yy, 51);
    // The same 51 inputs come from every link, so they are summed into 51 places and not appended
    // 51 times over.
    ASSERT_EQ(rs.ee, 51);
    // Each input: quarter quantity 1 and cost 1.00 from each of 51 links.
    EXPECT_EQ(rs.citem[51].which_opinnum, 51);
    EXPECT_DOUBLE_EQ(rs.citem[51].citemquan, 51);
    EXPECT_DOUBLE_EQ(rs.citem[51].citemcst, 51);
    EXPECT_DOUBLE_EQ(rs.tottotcst, 51);
}
