// Cost-per-hour tables: known answers worked out by hand from the machine
// cost formulas, and the work-table writer.
#include "generator/costhour.h"

#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "generator/context.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>

using namespace tavo;

namespace {

// Tolerance for figures whose expected values are written with seven decimals.
constexpr double eps = 1e-6;

// P 900, S 10, R 60, L 5, U 200 at 8 %: F = 0.2504565, annual capital
// recovery (900 - 90) x F + 900 x 0.1 x 0.08 = 210.0697, per hour 1.0503486.
constexpr double cr_900 = 1.0503486;

// The five fuel prices are indexed by the machine's fuel code and all differ, so a wrong index
// shows up as a wrong cost. The interest rate is a fraction here, while the param table holds it
// as a percentage.
CostParam prices() {
    CostParam p;
    p.fuel = {3.00, 0.10, 2.50, 1.75, 6.00};
    p.intint = 0.08;
    return p;
}

// Hourly figures at these prices: labour 10 x 1.1 = 11, fuel 5 x 3.00 = 15, repair 900 x 60 % / (5
// x 200) = 0.54. Many tests below reuse these three, so a change here moves their expected rows
// too.
CostMachine owned_tractor() {
    CostMachine t;
    t.purprice = 900;
    t.svrate = 10;
    t.rmrate = 60;
    t.uselife = 5;
    t.annuse = 200;
    t.oorl = 1;
    t.wage = 10.00;
    t.lmult = 1.1;
    t.fuel = 0; // DI
    t.fcrate = 5;
    return t;
}

// The purchase figures of the owned tractor stay filled in. A recovery of 0 in the results
// therefore comes from the ownership code and not from missing data.
CostMachine leased_tractor() {
    CostMachine t = owned_tractor();
    t.oorl = 2;
    t.leaseamt = 300;
    t.leasetime = 100;
    t.lrmrate = 10;
    return t;
}

void expect_rows(const CostRows& got, const CostRows& want) {
    // Rows are reported counting from 1, as the records of the cost tables are, while the arrays
    // count from 0.
    for (int k = 0; k < cost_row_count; ++k)
        EXPECT_NEAR(got[k], want[k], eps) << "row " << (k + 1);
}

} // namespace

TEST(TractorCost, OwnedTractorKnownAnswer) {
    const TracCost c = tractor_cost(prices(), owned_tractor());
    // The order of the rows is labour, fuel, repair, lease, direct cost, capital recovery, total.
    // Direct is 11 + 15 + 0.54 = 26.54, and adding the recovery gives 27.5903486.
    expect_rows(c.tracchr, {11, 15, 0.54, 0, 26.54, cr_900, 27.5903486});
}

TEST(TractorCost, LeasedTractorHasLeaseAndNoRecovery) {
    const TracCost c = tractor_cost(prices(), leased_tractor());
    // repair 300 x 10 % / 100 = 0.30, lease 300 / 100 = 3.00; both in row 5.
    expect_rows(c.tracchr, {11, 15, 0.30, 3.00, 29.30, 0, 29.30});
}

TEST(TractorCost, SalvageZeroStillRecoversCapital) {
    CostMachine t = owned_tractor();
    t.svrate = 0;
    t.rmrate = 0;
    // 900 x 0.2504565 / 200 = 1.1270542
    const TracCost c = tractor_cost(prices(), t);
    // Checked against the formula and against a literal, so that an error in either one is
    // noticed. With no salvage value the whole price is recovered, and there is no interest on
    // salvage to add.
    EXPECT_NEAR(c.tracchr[5], 900 * 0.08 / (1 - std::pow(1.08, -5)) / 200, eps);
    EXPECT_NEAR(c.tracchr[5], 1.1270542, eps);
    EXPECT_EQ(c.tracchr[2], 0);
}

// Zero divisors and an unknown ownership code have to drop the affected figures, not produce
// infinity or NaN. Labour and fuel do not depend on them and must survive.
TEST(TractorCost, GuardsAndOwnership) {
    struct Case {
        const char* what;
        CostMachine m;
        double repair, lease, recovery;
    };
    CostMachine noLife = owned_tractor();
    noLife.uselife = 0;
    CostMachine noUse = owned_tractor();
    noUse.annuse = 0;
    CostMachine neither = leased_tractor();
    // Both the purchase and the lease figures are present in this machine, so the zeros expected
    // for it can come from the ownership code alone.
    neither.oorl = 0;
    CostMachine noHours = leased_tractor();
    // Lease hours divide both the lease and the leased repair, so both fall to 0.
    noHours.leasetime = 0;
    const Case cases[] = {
        {"useful life 0", noLife, 0, 0, 0},
        {"annual use 0", noUse, 0, 0, 0},
        {"own-or-lease 0", neither, 0, 0, 0},
        {"lease hours 0", noHours, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const TracCost c = tractor_cost(prices(), k.m);
        // Compared exactly: a guarded figure is set to 0, not merely close to it.
        EXPECT_EQ(c.tracchr[2], k.repair) << k.what;
        EXPECT_EQ(c.tracchr[3], k.lease) << k.what;
        EXPECT_EQ(c.tracchr[5], k.recovery) << k.what;
        EXPECT_NEAR(c.tracchr[6], 26.0, eps) << k.what; // labour 11 + fuel 15
        EXPECT_TRUE(std::isfinite(c.tracchr[6])) << k.what;
    }
}

TEST(TractorCost, FuelCodes) {
    const double want[5] = {3.00 * 5, 0.10 * 5, 2.50 * 5, 1.75 * 5, 6.00 * 5};
    // Starts at -1, a code for no known fuel, which must cost 0 instead of reading before the
    // price list.
    for (int f = -1; f < 5; ++f) {
        CostMachine t = owned_tractor();
        t.fuel = f;
        EXPECT_NEAR(tractor_cost(prices(), t).tracchr[1], f < 0 ? 0.0 : want[f], eps) << f;
    }
}

TEST(TractorCost, ZeroRateRecoversStraightLine) {
    CostParam p = prices();
    // The recovery factor r / (1 - (1 + r)^-n) has no value at r = 0, so its limit 1 / n is
    // expected, here one fifth a year.
    p.intint = 0;
    // (900 - 90) / 5 / 200 = 0.81: no 0/0.
    EXPECT_NEAR(tractor_cost(p, owned_tractor()).tracchr[5], 0.81, eps);
}

// Unlike the tractor's, a self-propelled machine's lease stays out of direct cost and enters at
// the total: 27 + 15 + 0.30 = 42.30, then + 3.00 = 45.30. The per-acre rows are the hourly ones
// times the rate of 0.5 hours.
TEST(SelfpCost, LeaseOutOfDirectRowAndPerAcre) {
    CostMachine m = leased_tractor();
    m.addwage = 8.00;
    m.addlab = 2;
    m.perfrate = 0.5;
    const SelfCost c = selfp_cost(prices(), m);
    // labour 11 + 16 = 27; fuel 15; repair 0.30; lease 3.00.
    expect_rows(c.selfpchr, {27, 15, 0.30, 3.00, 42.30, 0, 45.30});
    expect_rows(c.selfpcac, {13.5, 7.5, 0.15, 1.50, 21.15, 0, 22.65});
}

TEST(SelfpCost, OwnedWithoutPerformanceRate) {
    CostMachine m = owned_tractor();
    // Removes the conversion to acres while the hourly rows keep their full values.
    m.perfrate = 0;
    const SelfCost c = selfp_cost(prices(), m);
    // Repair and capital recovery are guarded on life and use only, as the
    // generator charges them; without a rate every per-acre value is 0.
    expect_rows(c.selfpchr, {11, 15, 0.54, 0, 26.54, cr_900, 27.5903486});
    for (double v : c.selfpcac)
        EXPECT_EQ(v, 0);
}

TEST(SelfpCost, NeitherOwnedNorLeasedHasNoRate) {
    CostMachine m = owned_tractor();
    // A code other than 1 or 2 drops repair, lease and recovery from the hourly rows. It also
    // clears the per-acre rows completely, although a rate of 0.5 is given and labour and fuel of
    // 26 an hour remain.
    m.oorl = 3;
    m.perfrate = 0.5;
    const SelfCost c = selfp_cost(prices(), m);
    expect_rows(c.selfpchr, {11, 15, 0, 0, 26, 0, 26});
    for (double v : c.selfpcac)
        EXPECT_EQ(v, 0);
}

namespace {
// Priced like the owned tractor, so repair and recovery match it, but with labour of 8 x 1 = 8 and
// no fuel. The multiplier tmult of 2 applies to the tractor's cost columns, and 0.25 hours per
// acre turns hourly rows into per-acre ones.
CostMachine implement() {
    CostMachine i;
    i.purprice = 900;
    i.svrate = 10;
    i.rmrate = 60;
    i.uselife = 5;
    i.annuse = 200;
    i.wage = 8.00;
    i.addlab = 1;
    i.tmult = 2;
    i.fmult = 1;
    i.perfrate = 0.25;
    return i;
}
} // namespace

// The implement's own column must stay at single rate. Totals then add both: labour 22 + 8 = 30,
// and overall 55.1806972 + 9.5903486 = 64.7710458.
TEST(EqCost, TowingMultiplierDoublesEveryTractorCell) {
    const CostMachine t = owned_tractor();
    const ImplCost c = impl_cost(prices(), implement(), &t);
    const TracCost own = tractor_cost(prices(), t);
    for (int k = 0; k < cost_row_count; ++k)
        EXPECT_NEAR(c.tracchr[k], 2 * own.tracchr[k], eps) << "row " << (k + 1);
    expect_rows(c.tracchr, {22, 30, 1.08, 0, 53.08, 2 * cr_900, 55.1806972});
    expect_rows(c.implchr, {8, 0, 0.54, 0, 8.54, cr_900, 9.5903486});
    expect_rows(c.totchr, {30, 30, 1.62, 0, 61.62, 3 * cr_900, 64.7710458});
    expect_rows(c.implcac, {2, 0, 0.135, 0, 2.135, cr_900 / 4, 9.5903486 / 4});
    // A quarter of the hourly total column, for example 30 / 4 = 7.5 for labour.
    expect_rows(c.totcac, {7.5, 7.5, 0.405, 0, 15.405, 3 * cr_900 / 4, 64.7710458 / 4});
}

TEST(EqCost, LeasedTractorLeaseInTotalColumnOnly) {
    const CostMachine t = leased_tractor();
    CostMachine i = implement();
    i.tmult = 1;
    const ImplCost c = impl_cost(prices(), i, &t);
    // Row 4 shows the lease in the tractor and total columns; rows 5 and 7
    // carry it in the total column only.
    expect_rows(c.tracchr, {11, 15, 0.30, 3.00, 26.30, 0, 26.30});
    // Direct is 26.30 for the tractor, 8.54 for the implement and 3.00 for the lease, together
    // 37.84. Summing the two component columns alone would give 34.84 and lose the lease.
    expect_rows(c.totchr, {19, 15, 0.84, 3.00, 37.84, cr_900, 38.8903486});
}

TEST(EqCost, LeasedTractorTowingMultiplierOnLeaseToo) {
    const CostMachine t = leased_tractor();
    // The implement brings no lease of its own, so the total column repeats the tractor's 3.00 x 2
    // = 6.00.
    const ImplCost c = impl_cost(prices(), implement(), &t);
    EXPECT_NEAR(c.tracchr[2], 0.60, eps);
    EXPECT_NEAR(c.tracchr[3], 6.00, eps);
    EXPECT_NEAR(c.totchr[3], 6.00, eps);
}

TEST(EqCost, FuelMultiplierAndNoTractor) {
    const CostMachine t = owned_tractor();
    CostMachine i = implement();
    i.fmult = 1.5;
    // Both multipliers apply to fuel: 15 x 1.5 x 2 = 45.
    EXPECT_NEAR(impl_cost(prices(), i, &t).tracchr[1], 3.00 * 5 * 1.5 * 2, eps);
    // A null tractor is valid input and leaves the implement's costs as the total.
    const ImplCost none = impl_cost(prices(), i, nullptr);
    for (int k = 0; k < cost_row_count; ++k) {
        EXPECT_EQ(none.tracchr[k], 0) << k;
        EXPECT_EQ(none.traccac[k], 0) << k;
        EXPECT_NEAR(none.totchr[k], none.implchr[k], eps) << k;
    }
}

// --- the tables ---

namespace {

std::shared_ptr<Table> make(const fs::path& file, std::vector<FieldDef> f) { return Table::create(file, f); }

// The machines above, stored as table records, so that the table functions must reach the same
// known answers. The tables are declared after dir and so are released before it when the set is
// destroyed.
struct InputSet {
    fixture::TempDir dir;
    std::shared_ptr<Table> param, labor, tractors, selfpros, implmnts;

    InputSet() {
        // clang-format off
        param = make(dir / "param.dbf", {{"diefuel", 'C', 8}, {"elec", 'C', 8}, {"gas", 'C', 8},
                                         {"lpgas", 'C', 8}, {"natgas", 'C', 8}, {"stint", 'C', 8},
                                         {"itint", 'C', 8}});
        // clang-format on
        const int p = param->appendBlank();
        param->setStr(p, "diefuel", "3.00");
        param->setStr(p, "lpgas", "1.75");
        // A percentage in the table; the recovery figures expected below need it to arrive as
        // 0.08.
        param->setStr(p, "itint", "8");
        labor = make(dir / "labor.dbf", {{"name", 'C', 20}, {"price", 'C', 8}});
        // Record order matters: the machines refer to labour by record number, 1 for the wage of
        // 10.00 and 2 for 8.00.
        labor->setStr(labor->appendBlank(), "price", "10.00");
        labor->setStr(labor->appendBlank(), "price", "8.00");
        // clang-format off
        const std::vector<FieldDef> power = {
            {"name", 'C', 20},     {"size", 'C', 10},    {"torpu", 'N', 1},   {"purprice", 'C', 11},
            {"ftcode", 'C', 2},    {"fcrate", 'C', 8},   {"ltcode", 'C', 4},  {"lmult", 'C', 8},
            {"svrate", 'C', 8},    {"rmrate", 'C', 8},   {"uselife", 'C', 8}, {"annuse", 'C', 8},
            {"oorl", 'N', 1},      {"leaseamt", 'C', 8}, {"lrmrate", 'C', 8}, {"leasetime", 'C', 8},
            {"addltcod", 'C', 2},  {"addlab", 'C', 6},   {"perfrate", 'C', 8}};
        // clang-format on
        tractors = make(dir / "tractors.dbf", power);
        addTractor(*tractors, "1");
        selfpros = make(dir / "selfpros.dbf", power);
        // The performance rate is left blank, so a test of per-acre costs has to set it first.
        addTractor(*selfpros, "1");
        // clang-format off
        implmnts = make(dir / "implmnts.dbf",
                        {{"name", 'C', 20},   {"purprice", 'C', 11}, {"perfrate", 'C', 8},
                         {"tracnum", 'C', 4}, {"tmult", 'C', 8},     {"fmult", 'C', 8},
                         {"ltcode", 'C', 4},  {"addlab", 'C', 8},    {"svrate", 'C', 8},
                         {"rmrate", 'C', 8},  {"uselife", 'C', 8},   {"annuse", 'C', 8}});
        // clang-format on
        const int i = implmnts->appendBlank();
        // clang-format off
        const std::pair<const char*, const char*> v[] = {
            {"purprice", "900"}, {"perfrate", "0.25"}, {"tracnum", "1"}, {"tmult", "2"},
            {"fmult", "1"},      {"ltcode", "2"},      {"addlab", "1"},  {"svrate", "10"},
            {"rmrate", "60"},    {"uselife", "5"},     {"annuse", "200"}};
        // clang-format on
        for (auto [f, x] : v)
            implmnts->setStr(i, f, x);
    }

    // Writes the owned tractor's figures into a new record. The cost figures are text fields, but
    // torpu and oorl are numeric in this layout and need setNum.
    static void addTractor(Table& t, const char* ltcode) {
        const int r = t.appendBlank();
        // clang-format off
        const std::pair<const char*, const char*> v[] = {
            {"purprice", "900"}, {"ftcode", "DI"},  {"fcrate", "5"},    {"ltcode", ltcode},
            {"lmult", "1.1"},    {"svrate", "10"},  {"rmrate", "60"},   {"uselife", "5"},
            {"annuse", "200"}};
        // clang-format on
        for (auto [f, x] : v)
            t.setStr(r, f, x);
        t.setNum(r, "torpu", 1);
        t.setNum(r, "oorl", 1);
    }

    // Opens the same files a second time. Tests that change a table through the set's own handle
    // after this call rely on the work areas seeing the change.
    WorkAreas areas() {
        WorkAreas wa;
        wa.open(area::param, param->file());
        wa.open(area::labor, labor->file());
        wa.open(area::tractors, tractors->file());
        wa.open(area::selfpros, selfpros->file());
        wa.open(area::implmnts, implmnts->file());
        return wa;
    }
};

// Record k goes into element k - 1. The table must hold at least seven records.
CostRows column(const Table& t, const char* field) {
    CostRows r{};
    for (int k = 1; k <= cost_row_count; ++k)
        r[k - 1] = t.num(k, field);
    return r;
}

} // namespace

TEST(CostTables, TractorcostCreatesMissingTableWithSevenRows) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "traccost.dbf";
    tractorcost(wa, 1, file);
    ASSERT_TRUE(Table::exists(file));
    // The new table is left open in its own area, yet the current area is expected to be the
    // machine's.
    auto t = wa.at(area::costhour);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->recCount(), 7);
    EXPECT_EQ(wa.current, area::tractors);
    expect_rows(column(*t, "tracchr"), {11, 15, 0.54, 0, 26.54, cr_900, 27.5903486});
    EXPECT_FALSE(t->str(1, t->fields().front().name).empty()); // row texts kept
}

TEST(CostTables, ShortTableIsFilledToSevenRows) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "traccost.dbf";
    {
        auto t = Table::create(file, {{"item", 'C', 25}, {"tracchr", 'N', 16, 7}});
        t->appendBlank();
        t->appendBlank();
        // A stale figure: it must give way to the labour cost of 11, which shows that existing
        // rows are rewritten and not just the missing ones added.
        t->setNum(1, "tracchr", 99);
    }
    const TracCost c = tractorcost(wa, 1, file);
    auto t = Table::open(file);
    ASSERT_EQ(t->recCount(), 7);
    expect_rows(column(*t, "tracchr"), c.tracchr);
}

TEST(CostTables, EmptyParamRewritesTableAsZeros) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "traccost.dbf";
    tractorcost(wa, 1, file);
    // Empties param between two runs on one file. The fuel cost of 15 written by the first run
    // must be replaced by 0, not left standing. Labour remains 11 because wages come from a
    // different table.
    s.param->zap();
    tractorcost(wa, 1, file);
    auto t = Table::open(file);
    // Fuel priced 0 and capital recovery at rate 0: (900 - 90) / 5 / 200.
    EXPECT_EQ(t->num(2, "tracchr"), 0);
    EXPECT_NEAR(t->num(6, "tracchr"), 0.81, eps);
    EXPECT_NEAR(t->num(7, "tracchr"), 11 + 0.54 + 0.81, eps);
}

TEST(CostTables, EqcostTracnumZeroOrPastTheEndGivesZeroTractorColumns) {
    // Zero, blank, and a number beyond the single tractor record are treated alike: the implement
    // is costed without a tractor.
    for (const char* ref : {"0", "", "7"}) {
        InputSet s;
        s.implmnts->setStr(1, "tracnum", ref);
        WorkAreas wa = s.areas();
        const fs::path file = s.dir / "implcost.dbf";
        eqcost(wa, 1, file);
        auto t = Table::open(file);
        ASSERT_EQ(t->recCount(), 7);
        for (int k = 1; k <= 7; ++k) {
            EXPECT_EQ(t->num(k, "tracchr"), 0) << ref << " row " << k;
            EXPECT_EQ(t->num(k, "traccac"), 0) << ref << " row " << k;
        }
        // The implement alone: 8 + 0.54 + 1.0503486. The same figure in the total column shows
        // that the tractor added nothing.
        EXPECT_NEAR(t->num(7, "implchr"), 9.5903486, eps) << ref;
        EXPECT_NEAR(t->num(7, "totchr"), 9.5903486, eps) << ref;
        EXPECT_EQ(wa.current, area::implmnts);
    }
}

TEST(CostTables, EqcostReadsTractorByTracnum) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "implcost.dbf";
    // Checks the returned figures and the stored columns separately, since either could be wrong
    // while the other is right.
    const ImplCost c = eqcost(wa, 1, file);
    expect_rows(c.tracchr, {22, 30, 1.08, 0, 53.08, 2 * cr_900, 55.1806972});
    auto t = Table::open(file);
    expect_rows(column(*t, "totchr"), {30, 30, 1.62, 0, 61.62, 3 * cr_900, 64.7710458});
    expect_rows(column(*t, "implcac"), c.implcac);
}

// The machine is changed before the work areas are opened. The second labour code points at the
// wage of 8.00, and LP selects the price of 1.75 in place of diesel.
TEST(CostTables, SelfpcostLpFuelAndAddedLabour) {
    InputSet s;
    s.selfpros->setStr(1, "ftcode", "LP");
    s.selfpros->setStr(1, "addltcod", "2");
    s.selfpros->setStr(1, "addlab", "2");
    s.selfpros->setStr(1, "perfrate", "0.5");
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "selfcost.dbf";
    selfpcost(wa, 1, file);
    auto t = Table::open(file);
    // labour 10 x 1.1 + 8 x 2 = 27; fuel 1.75 x 5 = 8.75.
    EXPECT_NEAR(t->num(1, "selfpchr"), 27, eps);
    EXPECT_NEAR(t->num(2, "selfpchr"), 8.75, eps);
    EXPECT_NEAR(t->num(2, "selfpcac"), 4.375, eps);
    EXPECT_NEAR(t->num(7, "selfpchr"), 27 + 8.75 + 0.54 + cr_900, eps);
    EXPECT_EQ(wa.current, area::selfpros);
}

TEST(CostTables, LabourReferencePastTheEndIsNoWage) {
    InputSet s;
    // There are two labour records, so code 9 finds no wage and labour costs 0. The next check
    // goes past the tractors themselves, where even the total is 0.
    s.tractors->setStr(1, "ltcode", "9");
    EXPECT_EQ(tractor_cost_of(*s.param, *s.labor, *s.tractors, 1).tracchr[0], 0);
    EXPECT_EQ(tractor_cost_of(*s.param, *s.labor, *s.tractors, 5).tracchr[6], 0);
}

// Costs can be computed from a loaded context or straight from the tables. The two paths must
// agree, or a generated budget would differ from the cost tables for the same machine.
TEST(CostTables, RunContextCostsAgreeWithTheTables) {
    InputSet s;
    s.selfpros->setStr(1, "perfrate", "0.5");
    // Leased, but with the lease repair rate left blank, so the lease of 300 / 100 = 3.00 is the
    // ownership figure to look for.
    s.selfpros->setNum(1, "oorl", 2);
    s.selfpros->setStr(1, "leaseamt", "300");
    s.selfpros->setStr(1, "leasetime", "100");
    RunTables t;
    t.param = s.param;
    t.labor = s.labor;
    t.tractors = s.tractors;
    t.selfpros = s.selfpros;
    t.implmnts = s.implmnts;
    const RunContext ctx = RunContext::load(t);
    expect_rows(tractor_cost_of(ctx, 1).tracchr, {11, 15, 0.54, 0, 26.54, cr_900, 27.5903486});
    expect_rows(selfp_cost_of(ctx, 1).selfpcac, selfp_cost_of(*s.param, *s.labor, *s.selfpros, 1).selfpcac);
    EXPECT_NEAR(selfp_cost_of(ctx, 1).selfpchr[3], 3.00, eps);
    const ImplCost a = impl_cost_of(ctx, 1);
    const ImplCost b = impl_cost_of(*s.param, *s.labor, *s.tractors, *s.implmnts, 1);
    expect_rows(a.totchr, b.totchr);
    expect_rows(a.tracchr, {22, 30, 1.08, 0, 53.08, 2 * cr_900, 55.1806972});
    // References outside the tables cost nothing.
    for (double v : impl_cost_of(ctx, 9).totchr)
        EXPECT_EQ(v, 0);
    for (double v : tractor_cost_of(ctx, 0).tracchr)
        EXPECT_EQ(v, 0);
}

TEST(CostTables, TableWithoutItsColumnsOrWithDeletedRowsIsMended) {
    fixture::TempDir dir;
    const fs::path file = dir / "implcost.dbf";
    {
        auto t = Table::create(file, {{"item", 'C', 25}, {"tracchr", 'N', 16, 7}});
        // Nine rows are two more than the cost table uses. The surplus ones must end up marked as
        // deleted, while the deleted third row, which is needed, must come back.
        for (int k = 0; k < 9; ++k)
            t->appendBlank();
        t->setDeleted(3, true);
    }
    ImplCost c;
    // Element 6 is expected in record 7 and element 2 in record 3, both in columns the old table
    // lacks.
    c.totchr[6] = 12.3456789;
    c.implcac[2] = -0.5;
    write_implcost(file, c);
    auto t = Table::open(file);
    // The surplus rows are kept as records, so the count does not shrink to seven.
    ASSERT_EQ(t->recCount(), 9);
    EXPECT_TRUE(t->deleted(8));
    EXPECT_TRUE(t->deleted(9));
    for (const char* f : {"traccac", "implchr", "implcac", "totchr", "totcac"})
        EXPECT_TRUE(t->hasField(f)) << f;
    EXPECT_FALSE(t->deleted(3));
    EXPECT_NEAR(t->num(7, "totchr"), 12.3456789, 1e-9);
    EXPECT_NEAR(t->num(3, "implcac"), -0.5, 1e-9);
    EXPECT_EQ(t->str(1, "item"), "Labor");
    EXPECT_EQ(t->str(7, "item"), "Total Cost");
}

TEST(CostTables, FigureTooLargeLeavesTheTableAsItWas) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "traccost.dbf";
    tractorcost(wa, 1, file);
    // Purchase price 99,999,999,999 and annual use of 0.000001 hours:
    // repair 59,999,999,999.4 / 0.000005 = 11,999,999,999,880,000 an hour,
    // 17 digits, too large for the table's 16-character columns even without
    // decimals.
    s.tractors->setStr(1, "purprice", "99999999999");
    s.tractors->setStr(1, "annuse", "0.000001");
    const std::string before = fixture::read_file(file);
    // A plain try block rather than EXPECT_THROW, because the error's file and its mention of the
    // column are checked too.
    try {
        tractorcost(wa, 1, file);
        ADD_FAILURE() << "the figure too large went unreported";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(e.reason().find("tracchr"), std::string::npos) << e.what();
    }
    // Not one row was rewritten: the file is byte for byte the previous
    // machine's, and nothing is left beside it.
    EXPECT_EQ(fixture::read_file(file), before);
    // Counts the folder's entries to catch a temporary file left behind by the abandoned write.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.dir.path()), fs::directory_iterator()),
              6); // the five input tables and traccost
    auto t = Table::open(file);
    EXPECT_NEAR(t->num(1, "tracchr"), 11, eps);
    EXPECT_NEAR(t->num(3, "tracchr"), 0.54, eps);
}

// A write that fails while the new table is built (a full disk) leaves the
// old table byte for byte, whichever write it is.
TEST(CostTables, FailedWriteLeavesTheOldTable) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "implcost.dbf";
    eqcost(wa, 1, file);
    const std::string before = fixture::read_file(file);
    // Doubling the price doubles repair to 1800 x 60 % / 1000 = 1.08, so old and new contents can
    // be told apart.
    s.implmnts->setStr(1, "purprice", "1800");
    // Fails the first write, the second, and two later ones, to cover different stages of building
    // the table. A run with fewer than 40 writes would not throw for the last value and would fail
    // the test.
    for (int n : {1, 2, 10, 40}) {
        int calls = 0;
        Table::writeFaultHook() = [&](const fs::path&) { return ++calls == n ? ENOSPC : 0; };
        EXPECT_THROW(eqcost(wa, 1, file), DbfError) << n;
        // The hook refers to local variables and is shared by later table writes, so it has to be
        // removed before calls goes out of scope.
        Table::writeFaultHook() = nullptr;
        EXPECT_EQ(fixture::read_file(file), before) << n;
        EXPECT_NEAR(Table::open(file)->num(3, "implchr"), 0.54, eps) << n;
    }
    const ImplCost c = eqcost(wa, 1, file); // the fault gone, the new figures go in
    EXPECT_NEAR(c.implchr[2], 1.08, eps);
    EXPECT_NEAR(Table::open(file)->num(3, "implchr"), 1.08, eps);
}

// Figures wider than a column's seven decimals allow keep the decimals that
// fit: an annual use of 0.000001 hours gives repair of 108,000,000 an hour.
TEST(CostTables, LargeFigureKeepsTheDecimalsThatFit) {
    InputSet s;
    WorkAreas wa = s.areas();
    const fs::path file = s.dir / "traccost.dbf";
    s.tractors->setStr(1, "annuse", "0.000001");
    const TracCost c = tractorcost(wa, 1, file);
    EXPECT_NEAR(c.tracchr[2], 108000000, 1e-3);
    auto t = Table::open(file);
    // Nine digits, the point and six decimals fill the 16 characters; the seventh decimal is what
    // gives way.
    EXPECT_EQ(t->raw(3, "tracchr"), "108000000.000000");
    EXPECT_EQ(t->str(7, "item"), "Total Cost");
    // The total, about 318 million with the recovery included, also has nine digits and so keeps
    // six decimals.
    EXPECT_NEAR(t->num(7, "tracchr"), c.tracchr[6], 1e-6);
}
