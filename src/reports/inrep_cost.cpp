// The four input reports with calculated costs: tractors and harvesters per
// hour, self-propelled machines and implements per acre, single durable
// inputs per year. They cost every machine as owned, from its purchase data,
// with the machine cost formulas of the generator, and round nothing before
// printing.
#include "reports/inrep_detail.h"
#include "reports/inrep_print.h"

#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "generator/costhour.h"
#include "generator/formulas.h"

#include <cmath>

namespace tavo {

using inrep::num;
using inrep::rule;
using inrep::stored;
using inrep::text;
using inrep::title_line;

// Picks the price for a fuel number: 0 diesel, 1 electricity, 2 gasoline, 3 LP gas, 4 natural gas,
// as appx_values read them from param. A number outside 0 to 4 gives price 0, so a machine without
// a known fuel shows no fuel cost instead of stopping the report.
double AppxValues::fuelPrice(int fuel) const {
    switch (fuel) {
    case 0: return prdi;
    case 1: return prel;
    case 2: return prgas;
    case 3: return prlpg;
    case 4: return prnat;
    default: return 0;
    }
}

// --- costs ----------------------------------------------------------------

namespace {

// Repair and maintenance per hour and fixed cost per hour of an owned
// machine; i is the rate as a fraction.
double rm_hr(const CostMachine& m) { return rm_owned_hr(m.purprice, m.rmrate, m.uselife, m.annuse); }
// Unlike annual_cr, which odurapx_cost uses, this also takes the annual use, because the result is
// per hour. The per-acre reports multiply it by hours per acre afterwards.
double fixed_hr(const CostMachine& m, double i) {
    return cr_hr(m.purprice, m.svrate, i, m.uselife, m.annuse);
}

} // namespace

// Everything here is already per hour, so no performance rate enters. With a wage of 12, fuel at 3
// a gallon, 5 gallons an hour and repairs of 2, direct is 12 + 15 + 2 = 29; a fixed cost of 10
// makes the total 39.
TracApxCost tracapx_cost(const CostMachine& t, const AppxValues& v) {
    // The stored rate is a percent and the formulas take a fraction: 8.5 becomes 0.085.
    const double i = v.intint * 0.01;
    TracApxCost c;
    // The wage alone: the driver labor multiplier is not applied here.
    c.labor = t.wage;
    c.fuel = v.fuelPrice(t.fuel) * t.fcrate;
    c.rm = rm_hr(t);
    c.direct = c.labor + c.fuel + c.rm;
    c.fixed = fixed_hr(t, i);
    c.total = c.direct + c.fixed;
    return c;
}

// Turns hourly costs into costs per acre by multiplying each by the performance rate R, in hours
// per acre. The sums are built from the converted parts, so R must not be applied again to direct
// or total.
SelfApxCost selfapx_cost(const CostMachine& m, const AppxValues& v) {
    const double i = v.intint * 0.01;
    const double R = m.perfrate;
    // A labor multiplier of 0 or less drops the operator's wage, while the additional labor below
    // still counts. With wage 12, multiplier 1.25, additional wage 10, additional labor 0.5 and R
    // 0.2, labor is (15 + 5) * 0.2 = 4 per acre.
    const double base = m.lmult > 0 ? m.wage * m.lmult : 0.0;
    const double added = m.addwage * m.addlab;
    SelfApxCost c;
    c.labor = (base + added) * R;
    c.fuel = v.fuelPrice(m.fuel) * m.fcrate * R;
    c.rm = rm_hr(m) * R;
    c.direct = c.labor + c.fuel + c.rm;
    c.fixed = fixed_hr(m, i) * R;
    c.total = c.direct + c.fixed;
    return c;
}

// Costs an implement per acre together with the power unit that pulls it; unit may be null when
// the record names none. The implement's own performance rate R sets the hours for both machines,
// and the unit's own rate is not used.
ImplApxCost implapx_cost(const CostMachine& impl, const CostMachine* unit, const AppxValues& v) {
    const double i = v.intint * 0.01;
    const double R = impl.perfrate;
    const double M = impl.tmult;
    ImplApxCost c;
    // Without a unit these four figures keep their initial values and still enter the sums below,
    // so ImplApxCost has to start them at zero. With a unit, R 0.2 and M 1.5, an hourly fuel cost
    // of 20 becomes 20 * 0.2 * 1.5 = 6 per acre, but an hourly fixed cost of 20 becomes 4.
    if (unit) {
        c.unitFuel = v.fuelPrice(unit->fuel) * unit->fcrate * R * M;
        c.unitRm = rm_hr(*unit) * R * M;
        c.unitLabor = unit->wage * R * M;
        // The towing multiplier is not applied to the fixed cost.
        c.unitFixed = fixed_hr(*unit, i) * R;
    }
    c.implRm = rm_hr(impl) * R;
    c.implLabor = impl.wage * R * impl.addlab;
    c.implFixed = fixed_hr(impl, i) * R;
    c.labor = c.unitLabor + c.implLabor;
    c.direct = c.labor + c.unitFuel + c.implRm + c.unitRm;
    c.total = c.direct + c.implFixed + c.unitFixed;
    return c;
}

// Costs a durable input for a whole year: labor and fuel scale with both fullut and transftn,
// while repairs and fixed cost do not depend on them. With wage 10, labuse 1, fullut 200 and
// transftn 0.5, labor is 10 * 1 * 200 * 0.5 = 1000.
OdurApxCost odurapx_cost(const OdurInput& d, const AppxValues& v) {
    const double i = v.intint * 0.01;
    const double A = d.fullut, T = d.transftn;
    OdurApxCost c;
    c.labor = d.wage * d.labuse * A * T;
    c.fuel = v.fuelPrice(d.fuel) * d.fcrate * T * A;
    // Per year: the lifetime repair spread over the useful life.
    c.rm = rm_owned_hr(d.purprice, d.rmrate, d.uselife, 1.0);
    c.direct = c.labor + c.fuel + c.rm;
    // The annual charge is used as it comes, with no division by hours, to match the yearly labor,
    // fuel and repair figures.
    c.fixed = annual_cr(d.purprice, d.svrate, i, d.uselife);
    c.total = c.direct + c.fixed;
    return c;
}

OdurInput odur_of(const Table& durinv, int recno, const Table& labor) {
    OdurInput d;
    // A record number outside the table yields the default input, not an error.
    if (!durinv.valid(recno))
        return d;
    d.purprice = num(durinv, recno, "purprice");
    d.svrate = num(durinv, recno, "svrate");
    d.rmrate = num(durinv, recno, "rmrate");
    d.uselife = num(durinv, recno, "uselife");
    d.fullut = num(durinv, recno, "fullut");
    d.transftn = num(durinv, recno, "transftn");
    d.fcrate = num(durinv, recno, "fcrate");
    d.labuse = num(durinv, recno, "labuse");
    d.fuel = fuel_index(text(durinv, recno, "ftcode"));
    // ltcode holds a labor record number as text. When it names no labor record the wage is 0, so
    // the input is still listed, with no labor cost.
    const int k = refnum(text(durinv, recno, "ltcode"), labor.recCount());
    d.wage = k > 0 ? num(labor, k, "price") : 0.0;
    return d;
}

// --- the shared heading and end -------------------------------------------

namespace {

// The fixed texts and rule width of one cost report, which let the four reports share one heading,
// body loop and ending. The constants below fill it by position, so reordering the members would
// silently swap texts of the same type.
struct CostFace {
    int width;
    const char* title1;
    const char* title2;
    const char* head1;
    const char* head2;
    const char* units;
    const char* note1;
    const char* note2;
};

// The heading texts are laid out by hand over the column numbers in tracapx. Moving a column there
// means moving its words in these three lines too.
const CostFace trac_face = {
    103,
    ".  Tractors/Harvesters: estimated purchase price, annual use, useful life, fuel use,",
    "   and direct and fixed cost per hour",
    "                                  Purchase Annual Useful   Fuel  Labor  Fuel  R&M   Total  Fixed  Total",
    "Item Name              Size          Price    Use   Life    Use                    Direct          Cost",
    "                                   dollars  hours  years gal/hr  ----------------$/hour----------------",
    "Labor: Includes allocated labor from power unit.",
    "Total Direct: Does not include interest on operating capital."};

const CostFace self_face = {
    110,
    ".  Self-propelled machines: estimated purchase price, annual use, useful life, fuel use, performance rate,",
    "   and direct and fixed cost per acre",
    "                                  Purchase Annual Useful   Fuel   Perf  Labor  Fuel   R&M  Total  Fixed  Total",
    "Item Name              Size          Price    Use   Life    Use   Rate                    Direct          Cost",
    "                                   dollars  hours  years gal/hr  hr/ac  ----------------$/acre----------------",
    "Labor: includes allocated labor plus any additional labor from self-propelled machine.",
    "Direct: Does not include interest on operating capital."};

// The paired R&M and fixed columns show the implement first and the power unit second, the same
// order in which implapx prints them.
const CostFace impl_face = {
    123,
    ".  Implements: estimated purchase price, annual use, useful life, performance rate,",
    "   and direct and fixed cost per acre",
    "                                 Power      Purchase Annual Useful  Perf  Labor  Fuel  ---R&M----  Total  --Fixed---  Total",
    "Item Name             Size       Unit          Price    Use  Life   Rate               Imp.  P.U. Direct  Imp.  P.U.   Cost",
    "                                             dollars  hours years  hr/ac  ----------------------$/acre---------------------",
    "Labor: Includes labor from Power unit plus additional labor from the implement.",
    "Total Direct: Does not include interest on operating capital."};

const CostFace odur_face = {
    122,
    ".  Single durable inputs: estimated purchase price, annual use, useful life, fuel consumption rate,",
    "   labor, fuel, R&M, total direct, fixed and total cost per year, ",
    "Item Name           Unit of     Purchase Annual Useful   Fuel Operation   Labor    Fuel     R&M    Total    Fixed    Total",
    "                    Measure        Price    Use   Life    Use      Time                           Direct              Cost",
    "                                 dollars  hours  years gal/hr  units/hr    $/yr    $/yr    $/yr     $/yr     $/yr     $/yr",
    "Labor: Includes allocated labor from the durable input.",
    "Total Direct: Does not include interest on operating capital."};

// tracheadt, selfheadt, implheadt, odurheadt: the heading from row 0; the
// first body row is row 8.
void costheadt(DeviceFile& dev, LinePrinter& lp, const CostFace& f) {
    // The width is kept in lp because costend draws the closing rule from it.
    lp.ts = f.width;
    lp.t2 = f.title1;
    lp.t3 = f.title2;
    // The second title line starts where the first title's text starts, after "Table " and the
    // number. Table 5 gives column 7 and table 12 column 8, and the three leading blanks of title2
    // then match the ".  " of title1.
    const int col = title_line(dev, lp.tn, f.title1);
    dev.say(1, col, f.title2 + lp.locat);
    rule(dev, 2, lp.ts);
    dev.say(3, 0, f.head1);
    dev.say(4, 0, f.head2);
    rule(dev, 5, lp.ts);
    dev.say(6, 0, f.units);
    // Row 7 stays blank between the units line and the body.
    lp.x = lp.linenumber = 8;
}

void costend(DeviceFile& dev, LinePrinter& lp, const CostFace& f) {
    // These four lines are written without testing the page limit. When the last record lands on
    // the line before the limit, the rule falls on the limit itself and the notes on the three
    // lines after it, so the page needs that room. An empty list puts the rule on row 8.
    rule(dev, lp.x++, lp.ts);
    dev.say(lp.x++, 0, "Notes:");
    dev.say(lp.x++, 0, f.note1);
    dev.say(lp.x++, 0, f.note2);
}

// Runs the body: for each listed record, the page rule, then `line`.
template <typename Line>
void cost_body(DeviceFile& dev, LinePrinter& lp, const CostFace& f, int limit, const std::vector<int>& recs,
               Line line) {
    // The heading is printed before the loop, so a report with no listed records still has its
    // heading, rule and notes.
    costheadt(dev, lp, f);
    for (int rec : recs) {
        // Testing for equality is enough because each record takes one line and the limit lies
        // beyond row 8. A callback that printed more lines and advanced lp.x itself could step
        // over the limit. Testing before the row, not after it, avoids a heading with no records
        // under it when the last record fills the page.
        if (lp.x == limit)
            costheadt(dev, lp, f);
        line(rec);
        ++lp.x;
    }
    costend(dev, lp, f);
}

} // namespace

// --- tractors and harvesters ----------------------------------------------

void tracapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    // The number is tested before the tables are looked up, so a report that was not chosen does
    // not fail on a table that is not open.
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.tractors, "tractors");
    const Table& labor = inrep::need(d.labor, "labor");
    // Lists records in index order when the order belongs to this table, otherwise in record
    // order, and keeps those whose disptrac is "Y". If the table lacks that field, no record is
    // listed.
    const auto recs = appx_listed(t, d.tractorsOrder.get(), "disptrac");
    cost_body(dev, lp, trac_face, appx_page_limit_trac, recs, [&](int rec) {
        const CostMachine m = tractor_of(t, rec, labor);
        const TracApxCost c = tracapx_cost(m, d.values);
        const int r = lp.x;
        dev.say(r, 0, stored(t, rec, "name"));
        dev.say(r, 23, stored(t, rec, "size"));
        // The pictures abut: nine characters from column 33 end where column 42 begins, and the
        // last one ends at 103, the rule width. Widening one means shifting all those after it.
        dev.sayNum(r, 33, m.purprice, "#,###,###");
        dev.sayNum(r, 42, m.annuse, "#######");
        dev.sayNum(r, 49, m.uselife, "#######");
        dev.sayNum(r, 56, m.fcrate, "####.##");
        dev.sayNum(r, 63, c.labor, "####.##");
        dev.sayNum(r, 70, c.fuel, "###.##");
        dev.sayNum(r, 76, c.rm, "###.##");
        // The sums come from unrounded parts, so printed columns can differ from their total by a
        // cent: 1.004 + 1.004 shows as 1.00, 1.00 and 2.01.
        dev.sayNum(r, 82, c.direct, "####.##");
        dev.sayNum(r, 89, c.fixed, "####.##");
        dev.sayNum(r, 96, c.total, "####.##");
    });
}

// --- self-propelled machines ----------------------------------------------

void selfapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.selfpros, "selfpros");
    const Table& labor = inrep::need(d.labor, "labor");
    const auto recs = appx_listed(t, d.selfprosOrder.get(), "dispself");
    cost_body(dev, lp, self_face, appx_page_limit_self, recs, [&](int rec) {
        const CostMachine m = selfp_of(t, rec, labor);
        // The costs are per acre, while the fuel use printed below stays per hour as stored; the
        // performance rate beside it links the two.
        const SelfApxCost c = selfapx_cost(m, d.values);
        const int r = lp.x;
        dev.say(r, 0, stored(t, rec, "name"));
        dev.say(r, 23, stored(t, rec, "size"));
        dev.sayNum(r, 33, m.purprice, "#,###,###");
        dev.sayNum(r, 42, m.annuse, "#######");
        dev.sayNum(r, 49, m.uselife, "#######");
        dev.sayNum(r, 56, m.fcrate, "####.##");
        dev.sayNum(r, 64, m.perfrate, "##.###");
        dev.sayNum(r, 70, c.labor, "####.##");
        dev.sayNum(r, 77, c.fuel, "###.##");
        dev.sayNum(r, 83, c.rm, "###.##");
        dev.sayNum(r, 89, c.direct, "####.##");
        dev.sayNum(r, 96, c.fixed, "####.##");
        dev.sayNum(r, 103, c.total, "####.##");
    });
}

// --- implements -----------------------------------------------------------

void implapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.implmnts, "implmnts");
    const Table& tractors = inrep::need(d.tractors, "tractors");
    const Table& labor = inrep::need(d.labor, "labor");
    const auto recs = appx_listed(t, d.implmntsOrder.get(), "dispimp");
    cost_body(dev, lp, impl_face, appx_page_limit_impl, recs, [&](int rec) {
        const CostMachine m = impl_of(t, rec, labor);
        // The power unit is the tractors record that tracnum names (a record
        // marked deleted is still reached); 0 or past the end names none.
        const int pu = refnum(text(t, rec, "tracnum"), tractors.recCount());
        // Declared outside the test so that the pointer passed to implapx_cost still refers to a
        // living object.
        CostMachine unit;
        if (pu > 0)
            unit = tractor_of(tractors, pu, labor);
        const ImplApxCost c = implapx_cost(m, pu > 0 ? &unit : nullptr, d.values);
        const int r = lp.x;
        dev.say(r, 0, stored(t, rec, "name"));
        dev.say(r, 22, text(t, rec, "size"));
        if (pu > 0)
            dev.say(r, 33, text(tractors, pu, "size"));
        dev.sayNum(r, 43, m.purprice, "#,###,###");
        dev.sayNum(r, 52, m.annuse, "#######");
        dev.sayNum(r, 59, m.uselife, "######");
        dev.sayNum(r, 66, m.perfrate, "##.###");
        // Labor is one figure for both machines, while fuel, repairs and fixed cost are shown
        // apart. Labor, fuel and the two repair columns add up to direct; the two fixed columns
        // then give the total.
        dev.sayNum(r, 72, c.labor, "####.##");
        dev.sayNum(r, 79, c.unitFuel, "###.##");
        dev.sayNum(r, 85, c.implRm, "###.##");
        dev.sayNum(r, 91, c.unitRm, "###.##");
        dev.sayNum(r, 97, c.direct, "####.##");
        dev.sayNum(r, 104, c.implFixed, "###.##");
        dev.sayNum(r, 110, c.unitFixed, "###.##");
        dev.sayNum(r, 116, c.total, "####.##");
    });
}

// --- single durable inputs ------------------------------------------------

void odurapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.durinv, "durinv");
    const Table& labor = inrep::need(d.labor, "labor");
    // The dispdurb flag selects the rows here, by the same "Y" rule as in the other cost reports.
    const auto recs = appx_listed(t, d.durinvOrder.get(), "dispdurb");
    cost_body(dev, lp, odur_face, appx_page_limit_odur, recs, [&](int rec) {
        const OdurInput u = odur_of(t, rec, labor);
        const OdurApxCost c = odurapx_cost(u, d.values);
        const int r = lp.x;
        dev.say(r, 0, stored(t, rec, "name"));
        dev.say(r, 23, stored(t, rec, "unit"));
        dev.sayNum(r, 31, u.purprice, "#,###,###");
        // The annual use column shows fullut, the same value that odurapx_cost multiplies into
        // labor and fuel.
        dev.sayNum(r, 40, u.fullut, "#######");
        dev.sayNum(r, 47, u.uselife, "#######");
        dev.sayNum(r, 54, u.fcrate, "####.##");
        dev.sayNum(r, 61, u.transftn, "#####.####");
        dev.sayNum(r, 71, c.labor, "#####.##");
        dev.sayNum(r, 79, c.fuel, "#####.##");
        dev.sayNum(r, 87, c.rm, "#####.##");
        dev.sayNum(r, 95, c.direct, "######.##");
        dev.sayNum(r, 104, c.fixed, "######.##");
        dev.sayNum(r, 113, c.total, "######.##");
    });
}

} // namespace tavo
