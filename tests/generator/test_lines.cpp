// The line routines with hand-computed numbers, through one calculation of
// a small budget set.
#include "gen_fixture.h"

#include "generator/lines.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tavo {
namespace {

using gentest::GenSet;

// Labour 1 at 10.00; tractor 1 owned (P 50000 R 100 S 20 L 10 U 400, DI 5,
// labour 1 x 1.1); implement 1 (P 900 S 10 R 60 L 5 U 200, perfrate 0.25,
// tmult 1.5, fmult 1, no added labour).
void machine_inputs(GenSet& g, const std::string& torpu = "1") {
    // With the same call given "0" first, two_implements gets no operating interest but still a
    // capital recovery charge. So the first rate drives interest on direct costs and the second
    // drives capital recovery. Here both are 8 percent.
    g.param("8", "8");
    // References such as ltcode "1" and tracnum "1" count from 1 in the order rows are added, so a
    // row added ahead of these would shift what the codes point at.
    g.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
    // clang-format off
    g.add("tractors", {{"name", "Tractor"}, {"size", " 130 "}, {"torpu", torpu}, {"purprice", "50000"},
                       {"ftcode", "DI"}, {"fcrate", "5"}, {"ltcode", "1"}, {"lmult", "1.1"},
                       {"svrate", "20"}, {"rmrate", "100"}, {"uselife", "10"}, {"annuse", "400"},
                       {"oorl", "1"}});
    // Twice over at 0.25 hours gives 0.5 implement hours; tmult 1.5 turns these into 0.75
    // power-unit hours, and lmult 1.1 turns those into 0.825 operator hours. Most amounts in the
    // first Implg tests start from these three numbers.
    g.add("implmnts", {{"name", "Disk"}, {"size", "20 ft"}, {"purprice", "900"}, {"perfrate", "0.25"},
                       {"tracnum", "1"}, {"tmult", "1.5"}, {"fmult", "1"}, {"ltcode", "0"},
                       {"svrate", "10"}, {"rmrate", "60"}, {"uselife", "5"}, {"annuse", "200"}});
    // clang-format on
}

// Traces one owned tractor and implement through the whole line, its class totals, the monthly
// flows and the usage table. The amounts build on one another, so a changed input moves nearly all
// later expectations.
TEST(Implg, FullLineHandComputed) {
    GenSet g;
    machine_inputs(g);
    g.bud(1, {{"title1", "Corn"}, {"ulm", "0.2"}, {"budnum", "1"}});
    g.child("bbud", 1, {{"bdopdate", "20240315"}, {"bdoptimes", "2"}, {"bdopimpl1", "1"}, {"bdoptrac", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);

    // The assertion stops the test if the line count is off, before line[1] is read. Lines are
    // numbered from 1.
    ASSERT_EQ(st.a, 1);
    const BudgetLine& l = st.line[1];
    EXPECT_EQ(l.aitemname, "Disk");
    EXPECT_EQ(l.aitemsize, "20 ft");
    // The size was entered as " 130 " with blanks around it; the line shows it trimmed.
    EXPECT_EQ(l.aitemtrac, "130");
    EXPECT_EQ(l.aitemdate, "Mar");
    EXPECT_EQ(l.aitemfrst, "Y");
    EXPECT_DOUBLE_EQ(l.aitemtime, 2);
    EXPECT_DOUBLE_EQ(l.perfr, 0.25);
    EXPECT_DOUBLE_EQ(l.aeqhr, 0.5);
    EXPECT_DOUBLE_EQ(l.atrachr, 0.75);
    // Hours are unrounded products, so they are compared with a tolerance: 0.75 x 1.1 = 0.825.
    // Amounts of money are rounded to the cent.
    EXPECT_NEAR(l.aloclab, 0.825, 1e-12);
    EXPECT_DOUBLE_EQ(l.aloclabcst, 8.25);
    // The ulm factor 0.2 adds 20 percent unallocated labour: 0.825 + 0.165 = 0.99 hours, or 8.25 +
    // 1.65 = 9.90 in money.
    EXPECT_NEAR(l.atotlab, 0.99, 1e-12);
    EXPECT_DOUBLE_EQ(l.btotlabc, 9.90);
    EXPECT_NEAR(st.unallab, 0.165, 1e-12);
    EXPECT_DOUBLE_EQ(st.unallabcst, 1.65);
    // 0.75 hours x 5 gallons x 3.00 a gallon. The same 3.75 gallons and 11.25 must appear in the
    // tractor totals, and the gallons in the diesel total.
    EXPECT_DOUBLE_EQ(l.bfuelcst, 11.25);
    EXPECT_DOUBLE_EQ(st.tracdif, 3.75);
    EXPECT_DOUBLE_EQ(st.tracdic, 11.25);
    EXPECT_DOUBLE_EQ(st.digal, 3.75);
    // Implement repair is 900 x 60 % / 5 / 200 = 0.54 an hour, times 0.5 hours. Tractor repair is
    // 50000 x 100 % / 10 / 400 = 12.50 an hour, times 0.75 hours: 9.375, rounded to 9.38. The line
    // carries the sum of the two rounded parts, 9.65.
    EXPECT_DOUBLE_EQ(st.implrmc, 0.27);
    EXPECT_DOUBLE_EQ(st.tracrmc, 9.38);
    EXPECT_DOUBLE_EQ(l.brmcst, 9.65);
    EXPECT_DOUBLE_EQ(l.eqdircst, 0.27);
    // Labour 9.90, fuel 11.25 and repair 9.65 make 30.80; March through December is 10 of 12
    // months, so interest is 30.80 x 0.08 x 10/12 = 2.0533. Direct cost is then 30.80 + 2.05 =
    // 32.85.
    EXPECT_DOUBLE_EQ(l.bintcst, 2.05);
    EXPECT_DOUBLE_EQ(l.bdircst, 32.85);
    EXPECT_DOUBLE_EQ(st.implfix, 0.53);
    // Capital recovery for the tractor is (40000 x 0.1490295 + 10000 x 0.08) / 400 = 16.903 an
    // hour, times 0.75 hours. The salvage value of 10000 bears interest but is not written off.
    EXPECT_DOUBLE_EQ(st.tracfix, 12.68);
    EXPECT_DOUBLE_EQ(l.bfixcst, 13.21);
    EXPECT_DOUBLE_EQ(l.eqfixcst, 0.53);
    EXPECT_DOUBLE_EQ(l.trfixcst, 12.68);
    // The power unit's direct share is fuel plus its own repair, 11.25 + 9.38. Operator labour and
    // interest are left out of it.
    EXPECT_DOUBLE_EQ(l.trdircst, 20.63);
    EXPECT_DOUBLE_EQ(l.btotcst, 46.06);
    EXPECT_DOUBLE_EQ(l.btot_lease_cst, 0);

    EXPECT_NEAR(st.labor[1].tractor_labor_amt, 0.825, 1e-12);
    EXPECT_DOUBLE_EQ(st.labor[1].tractor_labor_cst, 8.25);
    EXPECT_DOUBLE_EQ(st.labor[1].labor_cst, 8.25); // unallocated labour is in no labour type
    EXPECT_DOUBLE_EQ(st.tottotcst, 46.06);
    EXPECT_DOUBLE_EQ(st.totdircst, 32.85);

    // Flows at relative month 3 (cash-flow year from January).
    EXPECT_DOUBLE_EQ(st.lbcst[3], 9.90);
    EXPECT_DOUBLE_EQ(st.flcst[3], 11.25);
    EXPECT_DOUBLE_EQ(st.rmcst[3], 9.65);
    EXPECT_DOUBLE_EQ(st.intop[3], 2.05);
    EXPECT_DOUBLE_EQ(st.drcst[3], 32.85);

    // Usage holds allocated hours: the 0.165 unallocated labour hours are missing from the labour
    // entry, which stays at 0.825.
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::implmnts, 1), 0.5);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::tractors, 1), 0.75);
    EXPECT_NEAR(st.usage.get(UsageTable::labor, 1), 0.825, 1e-12);
}

// A torpu of 0 drops labour and fuel although the tractor row still has a labour type, a fuel code
// and a consumption rate. Hours, repair and capital recovery are worked out as before.
TEST(Implg, PowerUnitWithoutTypeHasNoOperatorAndNoFuel) {
    GenSet g;
    machine_inputs(g, "0");
    g.bud(1, {{"ulm", "0.2"}});
    g.child("bbud", 1, {{"bdopdate", "20240315"}, {"bdoptimes", "2"}, {"bdopimpl1", "1"}, {"bdoptrac", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    const BudgetLine& l = st.line[1];
    EXPECT_DOUBLE_EQ(l.atotlab, 0);
    EXPECT_DOUBLE_EQ(l.btotlabc, 0);
    EXPECT_DOUBLE_EQ(st.unallab, 0);
    EXPECT_DOUBLE_EQ(l.bfuelcst, 0);
    EXPECT_DOUBLE_EQ(st.digal, 0);
    // Repair and capital recovery stay on the line, in no class total.
    EXPECT_DOUBLE_EQ(l.brmcst, 9.65);
    EXPECT_DOUBLE_EQ(l.bfixcst, 13.21);
    // The four class totals are added to show that neither the tractor nor the harvester class
    // took the amounts. As a result the class totals do not add up to the line: implrmc is 0.27
    // while the line carries 9.65.
    EXPECT_DOUBLE_EQ(st.tracrmc + st.harvrmc + st.tracfix + st.harvfix, 0);
    EXPECT_DOUBLE_EQ(st.implrmc, 0.27);
    // Repair is the one direct cost left to bear interest: 9.65 x 0.08 x 10/12 = 0.6433. Direct
    // cost is 9.65 + 0.64 = 10.29.
    EXPECT_DOUBLE_EQ(l.bintcst, 0.64);
    EXPECT_DOUBLE_EQ(l.bdircst, 10.29);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 0);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::tractors, 1), 0.75);
}

// With torpu 2 the figures equal those of the first test and just the class they are booked to
// changes, so the tractor counterparts are checked for zero and the line total stays 46.06.
TEST(Implg, HarvesterGoesToTheHarvesterTotals) {
    GenSet g;
    machine_inputs(g, "2");
    g.bud(1, {{"ulm", "0.2"}});
    g.child("bbud", 1, {{"bdopdate", "20240315"}, {"bdoptimes", "2"}, {"bdopimpl1", "1"}, {"bdoptrac", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    EXPECT_NEAR(st.labor[1].harvester_labor_amt, 0.825, 1e-12);
    EXPECT_DOUBLE_EQ(st.labor[1].harvester_labor_cst, 8.25);
    EXPECT_DOUBLE_EQ(st.labor[1].tractor_labor_amt, 0);
    EXPECT_DOUBLE_EQ(st.harvdif, 3.75);
    EXPECT_DOUBLE_EQ(st.harvdic, 11.25);
    EXPECT_DOUBLE_EQ(st.tracdif, 0);
    EXPECT_DOUBLE_EQ(st.harvrmc, 9.38);
    EXPECT_DOUBLE_EQ(st.harvfix, 12.68);
    EXPECT_DOUBLE_EQ(st.tracrmc, 0);
    EXPECT_DOUBLE_EQ(st.line[1].btotcst, 46.06);
}

TEST(Implg, LeasedPowerUnitThenOwnedOne) {
    // Tractor 2 is tractor 1 leased: A 300, Q 10, H 100 (lease 3.00 and
    // repair 0.30 an hour). Row 1 (March) uses it, row 2 (March) the owned
    // tractor 1. Both: 0.5 implement hours, 0.75 power-unit hours.
    GenSet g;
    // The shared inputs go in first so that the owned tractor is number 1 and the leased one added
    // next is number 2, as the bdoptrac references below expect.
    machine_inputs(g);
    // clang-format off
    g.add("tractors", {{"name", "Leased"}, {"size", "130"}, {"torpu", "1"}, {"ftcode", "DI"},
                       {"fcrate", "5"}, {"ltcode", "1"}, {"lmult", "1.1"}, {"oorl", "2"},
                       {"leaseamt", "300"}, {"lrmrate", "10"}, {"leasetime", "100"}});
    // clang-format on
    g.bud(1, {{"ulm", "0.2"}});
    g.child("bbud", 1, {{"bdopdate", "20240305"}, {"bdoptimes", "2"}, {"bdopimpl1", "1"}, {"bdoptrac", "2"}});
    g.child("bbud", 1, {{"bdopdate", "20240315"}, {"bdoptimes", "2"}, {"bdopimpl1", "1"}, {"bdoptrac", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 2);
    const BudgetLine& l = st.line[1];
    // Labour 8.25 + 1.65, fuel 11.25, repair 0.27 + 0.225 (to 0.23), lease
    // 2.25: 23.90 before interest; interest 23.90 x 0.08 x 10/12 = 1.59.
    EXPECT_DOUBLE_EQ(l.btotlabc, 9.90);
    // Labour and fuel do not depend on ownership, so they equal those of the owned tractor. The
    // lease replaces capital recovery and counts as a direct cost, which means it also bears
    // interest.
    EXPECT_DOUBLE_EQ(l.bfuelcst, 11.25);
    EXPECT_DOUBLE_EQ(l.brmcst, 0.50);
    EXPECT_DOUBLE_EQ(l.btot_lease_cst, 2.25);
    EXPECT_DOUBLE_EQ(l.bintcst, 1.59);
    EXPECT_DOUBLE_EQ(l.bdircst, 25.49);
    // Fuel 11.25, repair 0.23 and lease 2.25. The 0.53 of fixed cost left on the line belongs to
    // the implement, which is still owned.
    EXPECT_DOUBLE_EQ(l.trdircst, 13.73);
    EXPECT_DOUBLE_EQ(l.trfixcst, 0);
    EXPECT_DOUBLE_EQ(l.bfixcst, 0.53);
    EXPECT_DOUBLE_EQ(l.btotcst, 26.02);
    // The owned line after it carries no lease.
    const BudgetLine& o = st.line[2];
    // Guards against a lease amount carried over from the row before: the total must match the
    // line of the first test to the cent.
    EXPECT_DOUBLE_EQ(o.btot_lease_cst, 0);
    EXPECT_DOUBLE_EQ(o.btotcst, 46.06);
    EXPECT_DOUBLE_EQ(st.trac_lease, 2.25);
    // The class total adds the rounded line amounts, 0.23 and 9.38, and so agrees with the printed
    // lines. Rounding the unrounded sum 0.225 + 9.375 would give 9.60.
    EXPECT_DOUBLE_EQ(st.tracrmc, 0.23 + 9.38);
    EXPECT_DOUBLE_EQ(st.tracfix, 12.68);
    EXPECT_DOUBLE_EQ(st.totleasecst, 2.25);
    EXPECT_DOUBLE_EQ(st.leasecst[3], 2.25);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::tractors, 2), 0.75);
}

// Implement A (perfrate 0.25, tmult 1.5) and B (perfrate 0.3, tmult 1.2),
// both P 900 S 10 R 60 L 5 U 200; tractor with diesel only; no interest.
void two_implements(GenSet& g) {
    // A zero operating rate keeps interest out of the line totals, while the 8 percent second rate
    // still gives the implements a capital recovery charge.
    g.param("0", "8");
    // clang-format off
    g.add("tractors", {{"name", "Tractor"}, {"size", "100"}, {"torpu", "1"}, {"ftcode", "DI"},
                       {"fcrate", "5"}, {"oorl", "1"}});
    // The order of the list sets the reference numbers: Planter is implement 1 and Roller is
    // implement 2. The faster rate and the greater multiplier sit on different rows, so a test can
    // see that the two maxima are taken separately.
    for (auto [name, pr, tm] : {std::tuple{"Planter", "0.25", "1.5"}, std::tuple{"Roller", "0.3", "1.2"}})
        g.add("implmnts", {{"name", name}, {"size", "12 row"}, {"purprice", "900"}, {"perfrate", pr},
                           {"tmult", tm}, {"fmult", "1"}, {"svrate", "10"}, {"rmrate", "60"},
                           {"uselife", "5"}, {"annuse", "200"}});
    // clang-format on
}

// One operation with two implements makes two lines. The tractor is charged once, on the first;
// the second carries its own implement's repair and capital recovery.
TEST(Implg2, BothLinesUseTheGreaterRateAndLineTwoHasNoPowerUnit) {
    GenSet g;
    two_implements(g);
    g.bud(1, {});
    // clang-format off
    g.child("bbud", 1, {{"bdopdate", "20240415"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"},
                        {"bdopimpl2", "2"}, {"bdoptrac", "1"}});
    // clang-format on
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 2);
    const BudgetLine& l1 = st.line[1];
    const BudgetLine& l2 = st.line[2];
    // The greater rate, 0.3 from the Roller, sets the hours of both lines. With tmult 1.5 from the
    // Planter the tractor runs 0.3 x 1.5 = 0.45 hours.
    EXPECT_DOUBLE_EQ(l1.aeqhr, 0.3);
    EXPECT_DOUBLE_EQ(l1.atrachr, 0.45);  // the greater tmult, 1.5
    EXPECT_DOUBLE_EQ(l1.bfuelcst, 6.75); // 0.45 h x 5 gal x 3.00
    // 0.54 an hour x 0.3 hours = 0.162. The tractor has no purchase price here, so it adds neither
    // repair nor capital recovery.
    EXPECT_DOUBLE_EQ(l1.brmcst, 0.16);
    EXPECT_DOUBLE_EQ(l1.bfixcst, 0.32);
    EXPECT_DOUBLE_EQ(l1.btotcst, 7.23);
    // The plus sign marks an implement in the second position, and the N says that the line is not
    // the first of its operation.
    EXPECT_EQ(l2.aitemname, "+Roller");
    EXPECT_EQ(l2.aitemtrac, "");
    EXPECT_EQ(l2.aitemfrst, "N");
    EXPECT_DOUBLE_EQ(l2.perfr, 0.3);
    EXPECT_DOUBLE_EQ(l2.aeqhr, 0.3);
    EXPECT_DOUBLE_EQ(l2.atrachr, 0);
    EXPECT_DOUBLE_EQ(l2.bfuelcst, 0);
    EXPECT_DOUBLE_EQ(l2.trdircst + l2.trfixcst, 0);
    EXPECT_DOUBLE_EQ(l2.brmcst, 0.16);
    EXPECT_DOUBLE_EQ(l2.bfixcst, 0.32);
    EXPECT_DOUBLE_EQ(l2.btotcst, 0.48);
    EXPECT_DOUBLE_EQ(st.implrmc, 0.32);
    // Tractor hours count once, 0.45, but implement hours count per line: 0.3 + 0.3 = 0.6.
    EXPECT_DOUBLE_EQ(st.tottrhrs, 0.45);
    EXPECT_DOUBLE_EQ(st.toteqhrs, 0.6);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::implmnts, 1), 0.3);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::implmnts, 2), 0.3);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::tractors, 1), 0.45);
}

TEST(Implg2, WithoutImplementOneUsesItsOwnRate) {
    GenSet g;
    two_implements(g);
    g.bud(1, {});
    // A row with implement 1 first leaves perf_rate 0.25 behind.
    g.child("bbud", 1, {{"bdopdate", "20240401"}, {"bdoptimes", "1"}, {"bdopimpl1", "1"}, {"bdoptrac", "1"}});
    // This row has no first implement and no tractor. Its line still gets the plus sign but is
    // flagged Y, being the first of its operation.
    g.child("bbud", 1, {{"bdopdate", "20240501"}, {"bdoptimes", "2"}, {"bdopimpl2", "2"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 2);
    EXPECT_EQ(st.line[2].aitemname, "+Roller");
    EXPECT_EQ(st.line[2].aitemfrst, "Y");
    EXPECT_DOUBLE_EQ(st.line[2].perfr, 0.3);
    // 2 x 0.3 = 0.6 hours; working with the 0.25 of the earlier row would give 0.5.
    EXPECT_DOUBLE_EQ(st.line[2].aeqhr, 0.6);
}

// A purchase price is present although oorl is 2. The fixed cost of 0 shows that the lease flag
// decides, not whether ownership figures were entered.
TEST(Selfg, LeasedMachine) {
    GenSet g;
    g.param("8", "8");
    g.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
    // clang-format off
    g.add("selfpros", {{"name", "Swather"}, {"size", "16 ft"}, {"purprice", "50000"}, {"perfrate", "0.5"},
                       {"ftcode", "GA"}, {"fcrate", "4"}, {"ltcode", "1"}, {"lmult", "1.1"},
                       {"svrate", "10"}, {"rmrate", "80"}, {"uselife", "10"}, {"annuse", "400"},
                       {"oorl", "2"}, {"leaseamt", "300"}, {"lrmrate", "10"}, {"leasetime", "100"}});
    // clang-format on
    g.bud(1, {{"ulm", "0.2"}});
    g.child("bbud", 1, {{"bdopdate", "20240310"}, {"bdoptimes", "2"}, {"bdopself", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 1);
    const BudgetLine& l = st.line[1];
    EXPECT_DOUBLE_EQ(l.perfr, 0.5);
    // The hours of a self-propelled machine, 2 x 0.5, go into the power-unit field and the
    // implement field stays 0. They are also counted in tottrhrs.
    EXPECT_DOUBLE_EQ(l.atrachr, 1.0);
    EXPECT_DOUBLE_EQ(l.aeqhr, 0);
    EXPECT_DOUBLE_EQ(l.aloclabcst, 11.00);
    EXPECT_DOUBLE_EQ(l.btotlabc, 13.20);
    EXPECT_DOUBLE_EQ(l.bfuelcst, 14.00);
    EXPECT_DOUBLE_EQ(l.brmcst, 0.30);
    EXPECT_DOUBLE_EQ(l.btot_lease_cst, 3.00);
    EXPECT_DOUBLE_EQ(l.bfixcst, 0);
    // Labour 13.20, fuel 14.00, repair 0.30 and lease 3.00 make 30.50, and 30.50 x 0.08 x 10/12 =
    // 2.0333. The machine's share below leaves out labour and interest: 14.00 + 0.30 + 3.00 =
    // 17.30.
    EXPECT_DOUBLE_EQ(l.bintcst, 2.03);
    EXPECT_DOUBLE_EQ(l.bdircst, 32.53);
    EXPECT_DOUBLE_EQ(l.btotcst, 32.53);
    EXPECT_DOUBLE_EQ(l.trdircst, 17.30);
    EXPECT_DOUBLE_EQ(st.self_lease, 3.00);
    EXPECT_DOUBLE_EQ(st.selfrmc, 0.30);
    EXPECT_DOUBLE_EQ(st.selfgaf, 4);
    EXPECT_DOUBLE_EQ(st.selfgac, 14.00);
    EXPECT_DOUBLE_EQ(st.selffix, 0);
    EXPECT_DOUBLE_EQ(st.tottrhrs, 1.0);
    EXPECT_DOUBLE_EQ(st.totleasecst, 3.00);
    EXPECT_DOUBLE_EQ(st.leasecst[3], 3.00);
    EXPECT_NEAR(st.labor[1].selfprop_labor_amt, 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::selfpros, 1), 1.0);
}

TEST(Selfg, OwnedMachineWithAddedLabour) {
    // P 40000 S 10 R 50 L 10 U 400 at 8 %: repair 5.00 an hour; capital
    // recovery (36000 x 0.1490295 + 320) / 400 = 14.2126546 an hour.
    GenSet g;
    g.param("8", "8");
    g.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
    // The helper is labour type 2 at a lower wage, so that a mix-up of the two types shows up in
    // the amounts.
    g.add("labor", {{"name", "Helper"}, {"unit", "hour"}, {"price", "8.00"}});
    // clang-format off
    g.add("selfpros", {{"name", "Combine"}, {"size", "25 ft"}, {"purprice", "40000"}, {"perfrate", "0.5"},
                       {"ftcode", "GA"}, {"fcrate", "4"}, {"ltcode", "1"}, {"lmult", "1.1"},
                       {"addltcod", "2"}, {"addlab", "1"}, {"svrate", "10"}, {"rmrate", "50"},
                       {"uselife", "10"}, {"annuse", "400"}, {"oorl", "1"}});
    // clang-format on
    g.bud(1, {{"ulm", "0.2"}});
    g.child("bbud", 1, {{"bdopdate", "20240610"}, {"bdoptimes", "2"}, {"bdopself", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 1);
    const BudgetLine& l = st.line[1];
    EXPECT_DOUBLE_EQ(l.atrachr, 1.0);
    EXPECT_NEAR(l.aloclab, 2.1, 1e-12);    // 1 added + 1.1 operator
    EXPECT_DOUBLE_EQ(l.aloclabcst, 19.00); // 8.00 + 11.00
    // The unallocated share is taken on the operator's 1.1 hours alone: 1.1 x 0.2 = 0.22. On all
    // 2.1 hours it would be 0.42.
    EXPECT_NEAR(l.atotlab, 2.32, 1e-12);   // + 0.22 unallocated
    EXPECT_DOUBLE_EQ(l.btotlabc, 21.20);   // + 2.20 at the operator's wage
    EXPECT_DOUBLE_EQ(l.bfuelcst, 14.00);   // 4 gal x 3.50
    EXPECT_DOUBLE_EQ(l.brmcst, 5.00);
    EXPECT_DOUBLE_EQ(l.btot_lease_cst, 0);
    EXPECT_DOUBLE_EQ(l.bintcst, 1.88); // 40.20 x 0.08 x 7/12
    EXPECT_DOUBLE_EQ(l.bdircst, 42.08);
    EXPECT_DOUBLE_EQ(l.trdircst, 19.00);
    EXPECT_DOUBLE_EQ(l.bfixcst, 14.21);
    EXPECT_DOUBLE_EQ(l.trfixcst, 14.21);
    EXPECT_DOUBLE_EQ(l.btotcst, 56.29);
    EXPECT_NEAR(st.unallab, 0.22, 1e-12);
    EXPECT_DOUBLE_EQ(st.unallabcst, 2.20);
    // Each labour type receives its own hours and cost, 11.00 and 8.00, which together make the
    // 19.00 of the line. The unallocated 2.20 is in neither.
    EXPECT_NEAR(st.labor[1].selfprop_labor_amt, 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(st.labor[1].selfprop_labor_cst, 11.00);
    EXPECT_DOUBLE_EQ(st.labor[2].selfprop_labor_amt, 1);
    EXPECT_DOUBLE_EQ(st.labor[2].selfprop_labor_cst, 8.00);
    EXPECT_DOUBLE_EQ(st.selfgaf, 4);
    EXPECT_DOUBLE_EQ(st.selfgac, 14.00);
    EXPECT_DOUBLE_EQ(st.gacst, 14.00);
    EXPECT_DOUBLE_EQ(st.selfrmc, 5.00);
    EXPECT_DOUBLE_EQ(st.selffix, 14.21);
    EXPECT_DOUBLE_EQ(st.lbcst[6], 21.20);
    EXPECT_DOUBLE_EQ(st.drcst[6], 42.08);
    EXPECT_NEAR(st.usage.get(UsageTable::labor, 1), 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 2), 1);
}

// 2 times x 3 hours = 6 hours at 12.50. The ulm of 0.5 would add 3 hours if it applied to special
// labour.
TEST(Splab, SpecialLabourHasNoUnallocatedShare) {
    GenSet g;
    g.param("8", "8");
    g.add("labor", {{"name", "Hand labor"}, {"unit", "hour"}, {"price", "12.50"}});
    g.bud(1, {{"ulm", "0.5"}});
    g.child("bbud", 1,
            {{"bdopdate", "20240115"}, {"bdoptimes", "2"}, {"bdsplabor", "1"}, {"bdsplabiq", "3"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    const BudgetLine& l = st.line[1];
    EXPECT_EQ(l.aitemname, "Hand labor");
    EXPECT_EQ(l.aitemsize, "hour");
    EXPECT_DOUBLE_EQ(l.atotlab, 6);
    EXPECT_DOUBLE_EQ(l.btotlabc, 75.00);
    EXPECT_DOUBLE_EQ(l.bintcst, 6.00); // 75 x 0.08 x 12/12
    EXPECT_DOUBLE_EQ(l.bdircst, 81.00);
    EXPECT_DOUBLE_EQ(st.unallab, 0);
    EXPECT_DOUBLE_EQ(st.labor[1].special_labor_amt, 6);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 6);
}

// Two roundings are kept apart here. The input's own total is computed from its summed quantity, 2
// x 0.125 = 0.25, while the category and the grand total add the rounded lines, 0.13 + 0.13 =
// 0.26.
TEST(Oping, SameInputOnTwoRowsIsRoundedOnceInItsTotal) {
    GenSet g;
    g.param("0", "8");
    g.add("opincats", {{"name", "Seed"}});
    g.add("opinputs",
          {{"name", "Seed corn"}, {"unit", "lb"}, {"price", "0.125"}, {"catnum", "1"}, {"costyld", "N"}});
    g.bud(1, {});
    for (const char* d : {"20240401", "20240501"})
        g.child("bbud", 1, {{"bdopdate", d}, {"bdoptimes", "1"}, {"bdop1oi", "1"}, {"bdop1oiq", "1"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 2);
    EXPECT_DOUBLE_EQ(st.line[1].bcinp, 0.13);
    EXPECT_DOUBLE_EQ(st.line[2].bcinp, 0.13);
    EXPECT_EQ(st.ee, 1);
    EXPECT_EQ(st.citem[1].which_opinnum, 1);
    EXPECT_DOUBLE_EQ(st.citem[1].citemquan, 2);
    EXPECT_DOUBLE_EQ(st.citem[1].citemcst, 0.25);
    EXPECT_DOUBLE_EQ(st.ditemamnt[1], 0.26);
    EXPECT_EQ(st.ditemname[1], "Seed");
    EXPECT_DOUBLE_EQ(st.totopicst, 0.26);
    // The first index is the month, April and May, and the second is the category.
    EXPECT_DOUBLE_EQ(st.catcst[4][1], 0.13);
    EXPECT_DOUBLE_EQ(st.catcst[5][1], 0.13);
    // The input is marked N in costyld, so none of its cost counts as proportional to yield.
    EXPECT_DOUBLE_EQ(st.idircy, 0);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::opinputs, 1), 2);
}

// Inputs get compact numbers in the order the lines meet them. citem leads from compact number to
// input number and copinnum leads back; here the two orders are reversed, so swapping the maps by
// mistake would go unseen in this pair alone but not in the costs.
TEST(Oping, YieldProportionalInputAndCompactNumbers) {
    GenSet g;
    g.param("8", "8");
    g.add("opincats", {{"name", "Seed"}});
    g.add("opincats", {{"name", "Other"}});
    g.add("opinputs",
          {{"name", "Seed"}, {"unit", "bag"}, {"price", "100"}, {"catnum", "1"}, {"costyld", "N"}});
    g.add("opinputs",
          {{"name", "Hauling"}, {"unit", "bu"}, {"price", "0.20"}, {"catnum", "2"}, {"costyld", "Y"}});
    g.bud(1, {});
    // Hauling is met first: compact number 1.
    // clang-format off
    g.child("bbud", 1, {{"bdopdate", "20240101"}, {"bdoptimes", "1"}, {"bdop1oi", "2"}, {"bdop1oiq", "150"},
                        {"bdop2oi", "1"}, {"bdop2oiq", "0.5"}});
    // clang-format on
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    EXPECT_EQ(st.ee, 2);
    EXPECT_EQ(st.citem[1].which_opinnum, 2);
    EXPECT_EQ(st.citem[2].which_opinnum, 1);
    EXPECT_EQ(st.copinnum[2], 1);
    EXPECT_EQ(st.copinnum[1], 2);
    // Hauling 30.00, interest 30 x 0.08 x 12/12 = 2.40.
    EXPECT_DOUBLE_EQ(st.line[1].bdircst, 32.40);
    // The yield-proportional total takes the Hauling line's direct cost with its interest. The
    // seed line of 50.00 stays out.
    EXPECT_DOUBLE_EQ(st.idircy, 32.40);
    EXPECT_DOUBLE_EQ(st.line[2].bcinp, 50.00);
}

TEST(Prodg, IncomeByMonthOfSaleOrEndOfInterest) {
    GenSet g;
    g.param();
    // clang-format off
    g.add("products", {{"name", "Corn"}, {"unit", "bu"}, {"budprice", "4.125"}, {"highprice", "5"},
                       {"targprice", "4.5"}, {"futrprice", "4.4"}, {"averprice", "4.2"},
                       {"loanprice", "2"}, {"lowprice", "3"}});
    // clang-format on
    g.bud(1, {{"bcfm", "10"}});
    g.child("cbud", 1, {{"bdpddate", "20250315"}, {"bdpdnum", "1"}, {"bdpdquan", "10"}});
    g.child("cbud", 1, {{"bdpdnum", "1"}, {"bdpdquan", "2"}}); // no date
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1, 2.5, 2);
    ASSERT_EQ(st.c, 2);
    // The undated row comes first; it sells in the end-of-interest month, September.
    EXPECT_DOUBLE_EQ(st.prod[1].cprodquan, 5);
    // The quantity is 2 x 2.5 = 5, priced at the budget price 4.125. The other prices are given
    // distinct values so that picking a wrong one would be noticed.
    EXPECT_DOUBLE_EQ(st.prod[1].cprodamnt, 20.63); // 20.625 rounded
    EXPECT_DOUBLE_EQ(st.prod[2].cprodquan, 25);
    EXPECT_DOUBLE_EQ(st.prod[2].cprodamnt, 103.13); // 103.125 rounded
    EXPECT_DOUBLE_EQ(st.prod[2].gprodhpic, 5);
    EXPECT_DOUBLE_EQ(st.prod[2].gprodlpic, 3);
    // Total income adds the rounded amounts, 20.63 + 103.13; the unrounded sum would be 123.75.
    EXPECT_DOUBLE_EQ(st.totincome, 123.76);
    EXPECT_DOUBLE_EQ(st.income[6], 103.13); // March, October start
    EXPECT_DOUBLE_EQ(st.income[12], 20.63); // September
    EXPECT_DOUBLE_EQ(st.wf_income[3], 103.13);
    EXPECT_DOUBLE_EQ(st.wf_income[9], 20.63);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::products, 1), 30);
}

// Durable P 10000, S 10, R 50, L 10 at 8 percent.
void bin(GenSet& g, const std::string& transftn = "0") {
    // A transftn of 0 means no operation time. The durable then gets one line with repair and
    // capital recovery, and its labour and fuel figures are not used; a positive value leads to
    // application lines.
    g.param("8", "8");
    g.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "10.00"}});
    g.add("opnames", {{"name", "Irrigate"}});
    // clang-format off
    g.add("durinv", {{"name", "Bin"}, {"unit", "ac-in"}, {"transftn", transftn}, {"fullut", "100"},
                     {"ftcode", "EL"}, {"fcrate", "10"}, {"ltcode", "1"}, {"labuse", "1"},
                     {"purprice", "10000"}, {"svrate", "10"}, {"rmrate", "50"}, {"uselife", "10"}});
    // clang-format on
}

TEST(Odurg, WithoutOperationTimeRoundsPerUnitThenByUnits) {
    for (double units : {1.0, 3.0}) {
        GenSet g;
        bin(g);
        g.bud(1, {});
        g.child("dbud", 1,
                {{"bdopdate", "20240115"}, {"bdopodi", "1"}, {"bdoptimes", "50"}, {"bdopbudus", "4"}});
        const RunContext ctx = g.ctx();
        RunState st = gentest::calc(ctx, 1, units, units == 1 ? 1 : 2);
        ASSERT_EQ(st.a, 1);
        const BudgetLine& l = st.line[1];
        EXPECT_EQ(l.aitemname, "Bin");
        EXPECT_EQ(l.aitemsize, "each");
        EXPECT_DOUBLE_EQ(l.aqinp, 0.125);
        EXPECT_DOUBLE_EQ(l.bfixcst, units == 1 ? 177.66 : 532.98);
        // The odur entries stay per unit: they are the same for 1 and for 3 units, whereas the
        // line amounts are scaled.
        EXPECT_DOUBLE_EQ(st.odur[1].odurfix, 177.66);
        EXPECT_DOUBLE_EQ(st.odur[1].odurfcq, 0.125);
        // Annual repair is 10000 x 50 % / 10 = 500. The share 0.125 gives 62.50, and in January
        // interest runs for 12 of 12 months: 5.00.
        EXPECT_DOUBLE_EQ(st.odur[1].odurrmcpu, 500);
        EXPECT_DOUBLE_EQ(l.brmcst, units == 1 ? 62.50 : 187.50);
        EXPECT_DOUBLE_EQ(l.bintcst, units == 1 ? 5.00 : 15.00);
        EXPECT_DOUBLE_EQ(l.bdircst, units == 1 ? 67.50 : 202.50);
        EXPECT_DOUBLE_EQ(l.btotcst, units == 1 ? 245.16 : 735.48);
        EXPECT_DOUBLE_EQ(st.drcst[1], l.bdircst);
        EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::durinv, 1), 0.25 * units);
    }
}

// Both rows refer to the same durable, so they make two lines but one odur entry: quantity 0.125 +
// 0.125 and fixed cost 177.66 + 177.66.
TEST(Odurg, QuantitiesOfADurableAddUpOverItsRows) {
    GenSet g;
    bin(g);
    g.bud(1, {});
    for (const char* d : {"20240115", "20240615"})
        g.child("dbud", 1, {{"bdopdate", d}, {"bdopodi", "1"}, {"bdoptimes", "50"}, {"bdopbudus", "4"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 2);
    EXPECT_DOUBLE_EQ(st.odur[1].odurfcq, 0.25);
    EXPECT_DOUBLE_EQ(st.odur[1].odurfix, 355.32);
    EXPECT_DOUBLE_EQ(st.odur[1].odurq, 0.25);
    EXPECT_DOUBLE_EQ(st.odur[1].odurrmc, 125.00);
    // quantity x rate matches the amount
    EXPECT_DOUBLE_EQ(st.odur[1].odurq * st.odur[1].odurrmcpu, st.odur[1].odurrmc);
}

// With operation time, the durable's first line carries just the capital recovery, and each
// application with a date adds a line with labour, fuel, repair and interest in its own month.
// Slot 2 is left empty and yields no line.
TEST(Odurg, ApplicationLinesWithOperationTime) {
    GenSet g;
    bin(g, "0.5");
    g.bud(1, {});
    // clang-format off
    g.child("dbud", 1, {{"bdopdate", "20240210"}, {"bdopodi", "1"}, {"bdoptimes", "100"}, {"bdopbudus", "1"},
                        {"bdopdate1", "20240601"}, {"bdopodiq1", "2"}, {"appl1", "1"},
                        {"bdopdate3", "20240701"}, {"bdopodiq3", "4"}, {"appl3", "9"}});
    // clang-format on
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    ASSERT_EQ(st.a, 3);
    const BudgetLine& d = st.line[1];
    EXPECT_EQ(d.aitemfrst, "Y");
    EXPECT_DOUBLE_EQ(d.bfixcst, 1421.27);
    EXPECT_DOUBLE_EQ(d.btotcst, 1421.27);
    EXPECT_DOUBLE_EQ(d.bintcst + d.bdircst, 0);
    const BudgetLine& a1 = st.line[2];
    EXPECT_EQ(a1.aitemname, "Irrigate");
    EXPECT_EQ(a1.aitemfrst, "N");
    EXPECT_EQ(a1.aitemdate, "Jun");
    EXPECT_EQ(a1.aitemsize, "ac-in");
    EXPECT_DOUBLE_EQ(a1.aqinp, 2);
    // 2 units x 0.5 hours = 1 hour, which gives 10.00 of labour and 10 x 0.10 = 1.00 of
    // electricity. Repair goes by quantity instead: 500 / 100 = 5.00 a unit, times 2.
    EXPECT_DOUBLE_EQ(a1.atotlab, 1.0);
    EXPECT_DOUBLE_EQ(a1.btotlabc, 10.00);
    EXPECT_DOUBLE_EQ(a1.bfuelcst, 1.00);
    EXPECT_DOUBLE_EQ(a1.brmcst, 10.00);
    EXPECT_DOUBLE_EQ(a1.eqdircst, 11.00);
    // Direct costs of 21.00 from June bear 7 months of interest: 21.00 x 0.08 x 7/12 = 0.98. The
    // July application bears 6 months on 42.00, which is 1.68.
    EXPECT_DOUBLE_EQ(a1.bintcst, 0.98);
    EXPECT_DOUBLE_EQ(a1.bdircst, 21.98);
    const BudgetLine& a3 = st.line[3];
    // The fallback name uses the slot number, 3, not the position among the lines of this durable.
    EXPECT_EQ(a3.aitemname, "Application 3"); // activity reference past the end of opnames
    EXPECT_EQ(a3.aitemdate, "Jul");
    EXPECT_DOUBLE_EQ(a3.btotlabc, 20.00);
    EXPECT_DOUBLE_EQ(a3.bintcst, 1.68);
    EXPECT_DOUBLE_EQ(a3.bdircst, 43.68);
    // The totals cover both applications: quantity 2 + 4, repair 10.00 + 20.00, and 3 hours x 10
    // of electricity.
    EXPECT_DOUBLE_EQ(st.odur[1].odurq, 6);
    EXPECT_DOUBLE_EQ(st.odur[1].odurrmc, 30.00);
    EXPECT_DOUBLE_EQ(st.odur[1].odurelf, 30);
    EXPECT_DOUBLE_EQ(st.odur[1].odurelc, 3.00);
    EXPECT_DOUBLE_EQ(st.odurolab(1, 1), 3);
    EXPECT_DOUBLE_EQ(st.odurolc(1, 1), 30.00);
    EXPECT_DOUBLE_EQ(st.labor[1].labor_cst, 30.00);
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::durinv, 1), 7); // share 1 + applications 2 + 4
    EXPECT_DOUBLE_EQ(st.usage.get(UsageTable::labor, 1), 3);
    EXPECT_DOUBLE_EQ(st.drcst[6], 21.98);
    EXPECT_DOUBLE_EQ(st.drcst[7], 43.68);
    EXPECT_DOUBLE_EQ(st.drcst[2], 0); // the durable line itself bears no flow
}

// The budget fills reference slots 2 and 4; the results are packed without gaps into entries 1 and
// 2, in slot order.
TEST(Resdg, SlotsFollowTheSetReferences) {
    GenSet g;
    g.param();
    g.add("residual", {{"name", "Land"}, {"calnum", "1"}, {"costacre", "150"}});
    g.add("residual", {{"name", "Overhead"}, {"calnum", "3"}, {"pdirexp", "3"}});
    g.bud(1, {{"r2num", "1"}, {"r4num", "2"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    EXPECT_EQ(st.r, 2);
    EXPECT_EQ(st.resd[1].rresdname, "Land");
    EXPECT_DOUBLE_EQ(st.resd[1].rcacre, 150);
    EXPECT_EQ(st.resd[2].rresdname, "Overhead");
    EXPECT_DOUBLE_EQ(st.resd[2].rperdc, 3);
}

// References beyond the tables must neither stop the calculation nor drop lines. The rows still
// count, with empty names and zero prices, so the totals come to 0.
TEST(GuardedReferences, ReferencesPastTheEndPriceAsBlankRows) {
    GenSet g;
    machine_inputs(g);
    g.bud(1, {{"ulm", "0.2"}});
    // clang-format off
    g.child("bbud", 1, {{"bdopdate", "20240301"}, {"bdoptimes", "1"}, {"bdopimpl1", "40"}, {"bdoptrac", "1"},
                        {"bdopself", "12"}, {"bdsplabor", "99"}, {"bdsplabiq", "2"}, {"bdop1oi", "77"},
                        {"bdop1oiq", "3"}});
    // clang-format on
    g.child("dbud", 1, {{"bdopodi", "30"}, {"bdoptimes", "100"}, {"bdopbudus", "1"}});
    g.child("cbud", 1, {{"bdpdnum", "8"}, {"bdpdquan", "5"}});
    const RunContext ctx = g.ctx();
    RunState st = gentest::calc(ctx, 1);
    // One line each for the implement, the self-propelled machine, the special labour, the
    // operating input and the durable. Tractor 1 exists, but with no implement hours it has no
    // hours to charge.
    EXPECT_EQ(st.a, 5);
    EXPECT_EQ(st.line[1].aitemname, ""); // blank implement: no rate, no hours
    EXPECT_DOUBLE_EQ(st.line[1].aeqhr, 0);
    EXPECT_DOUBLE_EQ(st.line[3].btotlabc, 0); // blank labour type: wage 0
    // The entered quantity survives; it is the price of the blank input that makes the cost 0.
    EXPECT_DOUBLE_EQ(st.line[4].aqinp, 3);
    EXPECT_DOUBLE_EQ(st.line[4].bcinp, 0);
    EXPECT_DOUBLE_EQ(st.tottotcst, 0);
    EXPECT_EQ(st.c, 1);
    EXPECT_DOUBLE_EQ(st.totincome, 0);
}

} // namespace
} // namespace tavo
