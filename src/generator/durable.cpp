/*
 * Carries the finished calculation of a durable input budget into the budget that links to it.
 * keep_durable runs while RunState still holds the linked budget's figures and leaves a DurStore
 * in the slot numbered rs.yy. Later durbudg walks the links of the budget being built, adds a line
 * for each linked row and takes the stored amounts into the run totals. Both passes must number
 * the links alike, since the slot position is what ties a link to its store. Tables of member
 * pointers drive the copying, scaling, summing and merging of the fields.
 */
#include "generator/durable.h"

#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/formulas.h"
#include "generator/generate.h"
#include "generator/lines.h"
#include "generator/money.h"
#include "generator/runstate.h"

#include <algorithm>
#include <unordered_map>

namespace tavo {

namespace {

// The scalars of a calculation that a durable store keeps, each with its
// twin in the run state. The same table fills the store from a calculation
// and adds the store into a budget, so the two can never drift apart.
struct Scalar {
    // Pointers to members, not to data, so one entry works with whichever RunState and DurStore
    // the loops apply it to. A scalar without an entry would be left out of snapshot, scaling,
    // summing and merging at once.
    double RunState::*run;
    double DurStore::*store;
    // True for amounts rounded through money() when a store is scaled or summed; hours are false
    // and keep their full precision.
    bool money;
};

constexpr Scalar scalars[] = {
    {&RunState::ttrdircst, &DurStore::bud_dur_trdircst, true},
    {&RunState::ttrfixcst, &DurStore::bud_dur_trfixcst, true},
    {&RunState::teqdircst, &DurStore::bud_dur_eqdircst, true},
    {&RunState::teqfixcst, &DurStore::bud_dur_eqfixcst, true},
    {&RunState::taloclab, &DurStore::bud_dur_aloclab, false},
    {&RunState::taloclabc, &DurStore::bud_dur_aloclabcst, true},
    {&RunState::totlabhrs, &DurStore::bud_dur_atotlab, false},
    {&RunState::totlabcst, &DurStore::bud_dur_labcst, true},
    {&RunState::unallab, &DurStore::bud_dur_unallab, false},
    {&RunState::unallabcst, &DurStore::bud_dur_unallabcst, true},
    {&RunState::toteqhrs, &DurStore::bud_dur_eqhrs, false},
    {&RunState::tottrhrs, &DurStore::bud_dur_trhrs, false},
    {&RunState::totopicst, &DurStore::bud_dur_opicst, true},
    {&RunState::totfuelcst, &DurStore::bud_dur_fuelcst, true},
    {&RunState::totrmcst, &DurStore::bud_dur_rmcst, true},
    {&RunState::totleasecst, &DurStore::bud_dur_leasecst, true},
    {&RunState::totintcst, &DurStore::bud_dur_intcst, true},
    {&RunState::totdircst, &DurStore::bud_dur_dircst, true},
    {&RunState::totfixcst, &DurStore::bud_dur_fixcst, true},
    {&RunState::tottotcst, &DurStore::bud_dur_totcst, true},
    {&RunState::implrmc, &DurStore::bud_dur_implrmc, true},
    {&RunState::tracrmc, &DurStore::bud_dur_tracrmc, true},
    {&RunState::harvrmc, &DurStore::bud_dur_harvrmc, true},
    {&RunState::selfrmc, &DurStore::bud_dur_selfrmc, true},
    {&RunState::trac_lease, &DurStore::bud_dur_trac_lease, true},
    {&RunState::harv_lease, &DurStore::bud_dur_harv_lease, true},
    {&RunState::self_lease, &DurStore::bud_dur_self_lease, true},
    {&RunState::implfix, &DurStore::bud_dur_implfix, true},
    {&RunState::tracfix, &DurStore::bud_dur_tracfix, true},
    {&RunState::harvfix, &DurStore::bud_dur_harvfix, true},
    {&RunState::selffix, &DurStore::bud_dur_selffix, true},
};

// Money fields of the store that have no run-state twin (the single
// durables' sums).
constexpr double DurStore::*odur_money[] = {&DurStore::bud_dur_odurrmc, &DurStore::bud_dur_odurfix};

// Fuel pairs by fuel index (DI, EL, GA, LP, NG).
using RunPair = double RunState::*;
// In these arrays the quantity at position k and the cost at position k must belong to the same
// fuel, because the loops copy and add them as a pair.
constexpr RunPair trac_f[5] = {&RunState::tracdif, &RunState::tracelf, &RunState::tracgaf, &RunState::traclpf,
                               &RunState::tracngf};
constexpr RunPair trac_c[5] = {&RunState::tracdic, &RunState::tracelc, &RunState::tracgac, &RunState::traclpc,
                               &RunState::tracngc};
constexpr RunPair harv_f[5] = {&RunState::harvdif, &RunState::harvelf, &RunState::harvgaf, &RunState::harvlpf,
                               &RunState::harvngf};
constexpr RunPair harv_c[5] = {&RunState::harvdic, &RunState::harvelc, &RunState::harvgac, &RunState::harvlpc,
                               &RunState::harvngc};
constexpr RunPair self_f[5] = {&RunState::selfdif, &RunState::selfelf, &RunState::selfgaf, &RunState::selflpf,
                               &RunState::selfngf};
constexpr RunPair self_c[5] = {&RunState::selfdic, &RunState::selfelc, &RunState::selfgac, &RunState::selflpc,
                               &RunState::selfngc};
constexpr RunPair total_f[5] = {&RunState::digal, &RunState::elkwh, &RunState::gagal, &RunState::lpcuft,
                                &RunState::ngcuft};
constexpr RunPair total_c[5] = {&RunState::dicst, &RunState::elcst, &RunState::gacst, &RunState::lpcst,
                                &RunState::ngcst};

// f and c point at the first of five entries. The length is not carried, so the loops over k rely
// on every array having exactly five.
struct FuelMap {
    FuelPairs DurStore::*store;
    const RunPair* f;
    const RunPair* c;
};
// The store's odur pair is not listed: it is filled from the DurableUse records, and
// merge_durable, which walks this list, leaves it in the store.
constexpr FuelMap fuels[] = {{&DurStore::trac, trac_f, trac_c},
                             {&DurStore::harv, harv_f, harv_c},
                             {&DurStore::self, self_f, self_c},
                             {&DurStore::fuel, total_f, total_c}};

using DurUsePair = double DurableUse::*;
// These point into DurableUse instead of RunState, because a run holds one such record per
// durable.
constexpr DurUsePair odur_f[5] = {&DurableUse::odurdif, &DurableUse::odurelf, &DurableUse::odurgaf,
                                  &DurableUse::odurlpf, &DurableUse::odurngf};
constexpr DurUsePair odur_c[5] = {&DurableUse::odurdic, &DurableUse::odurelc, &DurableUse::odurgac,
                                  &DurableUse::odurlpc, &DurableUse::odurngc};

// Labour of one record: the hours and cost fields of a calculation's labour
// (a stored record has the single durables' pair besides), costs to the cent.
struct LabourField {
    // The field belongs to LaborUse, the base of a stored labour record, so the same list serves
    // both the store and the run.
    double LaborUse::*field;
    bool money;
};
constexpr LabourField labour_fields[] = {
    {&LaborUse::labor_hrs, false},           {&LaborUse::labor_cst, true},
    {&LaborUse::tractor_labor_amt, false},   {&LaborUse::tractor_labor_cst, true},
    {&LaborUse::harvester_labor_amt, false}, {&LaborUse::harvester_labor_cst, true},
    {&LaborUse::implmnt_labor_amt, false},   {&LaborUse::implmnt_labor_cst, true},
    {&LaborUse::selfprop_labor_amt, false},  {&LaborUse::selfprop_labor_cst, true},
    {&LaborUse::special_labor_amt, false},   {&LaborUse::special_labor_cst, true},
};

// Rounds after the multiplication, so the result depends on the rounding of this one figure and
// not on that of its parts.
double scale(double v, double s, bool isMoney) { return isMoney ? money(v * s) : v * s; }
double sum(double a, double b, bool isMoney) { return isMoney ? money(a + b) : a + b; }

// Quantities keep full precision while costs are rounded, so after scaling a cost need not equal
// quantity times price to the last digit.
void scale_fuel(FuelPairs& p, double s) {
    for (int k = 0; k < 5; ++k) {
        p.f[k] *= s;
        p.c[k] = money(p.c[k] * s);
    }
}

void add_fuel(FuelPairs& p, const FuelPairs& o) {
    for (int k = 0; k < 5; ++k) {
        p.f[k] += o.f[k];
        p.c[k] = money(p.c[k] + o.c[k]);
    }
}

double share_of(double bdopbudus, double bdoptimes) {
    // A link lacking either figure takes the whole calculation, which also avoids dividing by 0.
    if (bdopbudus == 0 || bdoptimes == 0)
        return 1;
    // bdoptimes is a percentage: 4 units and 50 give 1 / 4 * 50 / 100 = 0.125.
    return 1 / bdopbudus * bdoptimes / 100;
}

// The single-durable part of durable D of a calculation, unscaled.
DurStore odur_part(const RunState& rs, int D) {
    DurStore o;
    const DurableUse& u = rs.odur[static_cast<size_t>(D)];
    o.bud_dur_odurrmc = u.odurrmc;
    o.bud_dur_odurfix = u.odurfix;
    for (int k = 0; k < 5; ++k) {
        o.odur.f[k] = u.*odur_f[k];
        o.odur.c[k] = u.*odur_c[k];
    }
    // The longer of the two lists sets the size. Slot 0 is left blank, as labour records count
    // from 1.
    const int nl = static_cast<int>(std::max(u.odurolab.size(), u.odurolc.size()));
    if (nl > 0) {
        o.labour.resize(static_cast<size_t>(nl));
        for (int k = 1; k < nl; ++k) {
            o.labour[static_cast<size_t>(k)].odur_labor_amt = rs.odurolab(k, D);
            o.labour[static_cast<size_t>(k)].odur_labor_cst = rs.odurolc(k, D);
        }
    }
    return o;
}

bool has_amounts(const DurableUse& u) {
    if (u.odurrmc != 0 || u.odurfix != 0)
        return true;
    for (int k = 0; k < 5; ++k)
        if (u.*odur_f[k] != 0 || u.*odur_c[k] != 0)
            return true;
    // Labour lists that are merely present count as amounts, even if they hold zeros; that costs
    // some work but drops nothing.
    return !u.odurolab.empty() || !u.odurolc.empty();
}

} // namespace

// Works on a copy and rounds every cost separately, totals included, so a scaled total can differ
// from the sum of its scaled parts. Parts 0.10 and 0.10 with total 0.20, at s 0.13, become 0.01,
// 0.01 and 0.03.
DurStore DurStore::scaled(double s) const {
    DurStore r = *this;
    for (const Scalar& f : scalars)
        r.*f.store = scale(r.*f.store, s, f.money);
    for (auto m : odur_money)
        r.*m = money(r.*m * s);
    scale_fuel(r.trac, s);
    scale_fuel(r.harv, s);
    scale_fuel(r.self, s);
    scale_fuel(r.odur, s);
    scale_fuel(r.fuel, s);
    for (double& v : r.bud_dur_ditemamnt)
        v = money(v * s);
    for (DurInput& in : r.inputs) {
        // Quantity and cost are scaled but the unit price is not, as it does not depend on the
        // share taken.
        in.citemquan *= s;
        in.citemcst = money(in.citemcst * s);
    }
    for (DurLabour& l : r.labour) {
        for (const LabourField& f : labour_fields)
            l.*f.field = scale(l.*f.field, s, f.money);
        l.odur_labor_amt *= s;
        l.odur_labor_cst = money(l.odur_labor_cst * s);
    }
    return r;
}

// Grows this store's lists to the size of the other's before adding, so stores of different
// lengths can be summed and a shorter one counts as zeros beyond its end.
void DurStore::add(const DurStore& o) {
    for (const Scalar& f : scalars)
        this->*f.store = sum(this->*f.store, o.*f.store, f.money);
    for (auto m : odur_money)
        this->*m = money(this->*m + o.*m);
    add_fuel(trac, o.trac);
    add_fuel(harv, o.harv);
    add_fuel(self, o.self);
    add_fuel(odur, o.odur);
    add_fuel(fuel, o.fuel);
    if (bud_dur_ditemamnt.size() < o.bud_dur_ditemamnt.size())
        bud_dur_ditemamnt.resize(o.bud_dur_ditemamnt.size());
    if (bud_dur_ditemname.size() < o.bud_dur_ditemname.size())
        bud_dur_ditemname.resize(o.bud_dur_ditemname.size());
    for (size_t g = 0; g < o.bud_dur_ditemamnt.size(); ++g)
        bud_dur_ditemamnt[g] = money(bud_dur_ditemamnt[g] + o.bud_dur_ditemamnt[g]);
    for (size_t g = 0; g < o.bud_dur_ditemname.size(); ++g)
        if (!o.bud_dur_ditemname[g].empty())
            bud_dur_ditemname[g] = o.bud_dur_ditemname[g];
    if (!o.inputs.empty()) {
        // Maps an input's record number to its position. emplace keeps the first position on
        // duplicates, and newly appended inputs are entered too, so a repeat within the other
        // store is added to the entry just made.
        std::unordered_map<int, size_t> at;
        for (size_t d = 0; d < inputs.size(); ++d)
            at.emplace(inputs[d].copinnum, d);
        for (const DurInput& in : o.inputs) {
            auto it = at.find(in.copinnum);
            if (it == at.end()) {
                at.emplace(in.copinnum, inputs.size());
                inputs.push_back(in);
            } else {
                inputs[it->second].citemquan += in.citemquan;
                inputs[it->second].citemcst = money(inputs[it->second].citemcst + in.citemcst);
            }
        }
    }
    if (labour.size() < o.labour.size())
        labour.resize(o.labour.size());
    for (size_t k = 0; k < o.labour.size(); ++k) {
        for (const LabourField& f : labour_fields)
            labour[k].*f.field = sum(labour[k].*f.field, o.labour[k].*f.field, f.money);
        labour[k].odur_labor_amt += o.labour[k].odur_labor_amt;
        labour[k].odur_labor_cst = money(labour[k].odur_labor_cst + o.labour[k].odur_labor_cst);
    }
}

DurStore durable_snapshot(const RunState& rs, double s) {
    DurStore st;
    for (const Scalar& f : scalars)
        st.*f.store = rs.*f.run;
    for (const FuelMap& m : fuels)
        for (int k = 0; k < 5; ++k) {
            (st.*m.store).f[k] = rs.*m.f[k];
            (st.*m.store).c[k] = rs.*m.c[k];
        }
    st.bud_dur_ditemamnt = rs.ditemamnt;
    st.bud_dur_ditemname = rs.ditemname;
    // Limits the count to the elements that exist. An empty citem gives -1, and the loop then does
    // not run.
    const int ee = std::min<int>(rs.ee, static_cast<int>(rs.citem.size()) - 1);
    for (int d = 1; d <= ee; ++d) {
        const OpInputItem& c = rs.citem[static_cast<size_t>(d)];
        if (c.which_opinnum <= 0)
            continue; // the placeholder of a calculation without inputs
        st.inputs.push_back(
            {c.which_opinnum, c.cincat, c.citemname, c.citemsize, c.citemprce, c.citemquan, c.citemcst});
    }
    st.labour.resize(rs.labor.size());
    // Assigns the LaborUse part alone; the single durables' pair of the stored record keeps its
    // zeros until it is filled at the end.
    for (size_t k = 1; k < rs.labor.size(); ++k)
        static_cast<LaborUse&>(st.labour[k]) = rs.labor[k];
    // Scaling comes before the single durables are brought in. Their figures are scaled one
    // durable at a time below, and scaling afterwards would apply the share to them twice.
    st = st.scaled(s);

    // Single durables: each durable's figures x s, summed in record order
    // with the cost sums rounded after each addition.
    DurStore odur;
    odur.labour.resize(rs.labor.size());
    for (size_t D = 1; D < rs.odur.size(); ++D) {
        if (!has_amounts(rs.odur[D]))
            continue;
        odur.add(odur_part(rs, static_cast<int>(D)).scaled(s));
    }
    st.bud_dur_odurrmc = odur.bud_dur_odurrmc;
    st.bud_dur_odurfix = odur.bud_dur_odurfix;
    st.odur = odur.odur;
    // Copies just the single durables' pair, so the labour fields already scaled in st are not
    // overwritten.
    for (size_t k = 1; k < st.labour.size() && k < odur.labour.size(); ++k) {
        st.labour[k].odur_labor_amt = odur.labour[k].odur_labor_amt;
        st.labour[k].odur_labor_cst = odur.labour[k].odur_labor_cst;
    }
    return st;
}

// Method 1 gives the whole, method 2 the share from units and times, and another method nothing,
// in line with keep_durable, which stores no amounts for it.
double durable_share(int calcmethod, double bdopbudus, double bdoptimes) {
    if (calcmethod == 1)
        return 1;
    if (calcmethod == 2)
        return share_of(bdopbudus, bdoptimes);
    return 0;
}

void capital_recovery_charge(RunState& rs, DurStore& st, double bdodbudyr, double bdopbudus,
                             double bdoptimes) {
    // The factor is left in rs as well as used here, so the run state shows the one last applied.
    rs.factor = crf(rs.intint, bdodbudyr);
    // Income is taken off first, so a budget that earns more than it costs gives a negative
    // charge.
    const double net = rs.tottotcst - rs.totincome;
    // A link without units served counts one unit, never a division by 0.
    const double units = bdopbudus == 0 ? 1 : bdopbudus;
    st.rec_amt_pu = money(net * rs.factor);
    // Amount per unit and quantity are kept apart for display. Net 1000, factor 0.1, 4 units, 50
    // percent and 10 acres give 100 per unit and a quantity of 1.25.
    st.rec_amt_quant = 1 / units * bdoptimes / 100 * rs.acres;
    // In a whole-farm run the durable input budget was calculated with the
    // budget's units, so its net cost already carries them.
    const double mult = rs.budget_run == 2 ? 1 : rs.acres;
    // Rounded once from the full product, not from the rounded per-unit amount. The same figures
    // give 125, or 12.5 when budget_run is 2 and the acres are not applied again.
    st.rec_amt = money(net * rs.factor / units * bdoptimes / 100 * mult);
}

void stordurexp(RunState& rs, DurStore& st, double bdopbudus, double bdoptimes) {
    rs.factor = share_of(bdopbudus, bdoptimes);
    // The calculation already carries the budget's units, so s is the share
    // alone (acres counts as 1 for the store).
    const double s = rs.factor;
    DurStore kept = durable_snapshot(rs, s);
    // The snapshot starts without a description, so what describe() put into st must be carried
    // over before st is replaced. Calling this ahead of describe() would leave the line nameless.
    kept.bud_dur_name = st.bud_dur_name;
    kept.bud_dur_budunit = st.bud_dur_budunit;
    kept.budunit_raw = st.budunit_raw;
    kept.aitemdate = st.aitemdate;
    kept.calcmethod = st.calcmethod;
    kept.rec_amt = 0;
    kept.rec_amt_pu = 0;
    // For this method the quantity shown is the share itself, and the capital recovery amounts
    // stay 0.
    kept.rec_amt_quant = s;
    st = std::move(kept);
}

namespace {

// Name, unit and month of a link, from its ebud row and the linked budget.
void describe(const RunContext& ctx, const EbudRow& e, DurStore& st) {
    st.calcmethod = e.calcmethod;
    st.bud_dur_name = e.bdopname > 0 ? rtrim(ctx.opname(e.bdopname).name) : std::string();
    // A key without a budget gives a record number of 0 or less, and the unit is then left empty.
    const int rec = ctx.abudByKey(e.bdodbudid);
    st.budunit_raw = rec > 0 ? ctx.abud(rec).budunit : std::string();
    st.bud_dur_budunit = trim(st.budunit_raw);
    st.aitemdate = monthlabel(e.bdopdate);
}

} // namespace

// Must run while rs still holds the linked budget's totals, since both methods read them. The
// caller sets rs.yy to the link's 1-based position among the linked rows.
void keep_durable(RunState& rs, const RunContext& ctx, int ebudrec) {
    if (rs.yy < 1)
        rs.yy = 1;
    // The list is resized before the reference below is taken, because growing it afterwards would
    // leave that reference dangling.
    if (static_cast<int>(rs.bud_dur.size()) < rs.yy)
        rs.bud_dur.resize(static_cast<size_t>(rs.yy));
    DurStore& st = rs.bud_dur[static_cast<size_t>(rs.yy - 1)];
    // Clears the slot so that amounts from an earlier calculation cannot remain under a different
    // method. With a method other than 1 or 2 the store ends up holding the description alone.
    st = DurStore{};
    const EbudRow& e = ctx.ebud(ebudrec);
    describe(ctx, e, st);
    if (e.calcmethod == 1)
        capital_recovery_charge(rs, st, e.bdodbudyr, e.bdopbudus, e.bdoptimes);
    else if (e.calcmethod == 2)
        stordurexp(rs, st, e.bdopbudus, e.bdoptimes);
}

// Adds without rounding again, as the costs in the store were rounded when it was scaled. It must
// run once per link, since a second call would count the same amounts twice.
void merge_durable(RunState& rs, const DurStore& st) {
    for (const Scalar& f : scalars)
        rs.*f.run += st.*f.store;
    for (const FuelMap& m : fuels)
        for (int k = 0; k < 5; ++k) {
            rs.*m.f[k] += (st.*m.store).f[k];
            rs.*m.c[k] += (st.*m.store).c[k];
        }

    // Categories: every category with an amount, negative ones too.
    const size_t nc = std::min(st.bud_dur_ditemamnt.size(), rs.ditemamnt.size());
    // Counting starts at 1, so slot 0 is not merged. The run's lists are not grown: a category
    // past their end is left out.
    for (size_t g = 1; g < nc; ++g) {
        if (st.bud_dur_ditemamnt[g] == 0)
            continue;
        rs.ditemamnt[g] += st.bud_dur_ditemamnt[g];
        if (g < st.bud_dur_ditemname.size() && g < rs.ditemname.size())
            rs.ditemname[g] = st.bud_dur_ditemname[g];
    }

    // Inputs: matched by opinputs record; the others appended after the
    // budget's own, in the order met.
    if (!st.inputs.empty()) {
        // Slot 0 is a filler, since inputs count from 1. Without it ee would start at -1 and the
        // first merged input would land in slot 0.
        if (rs.citem.empty())
            rs.citem.resize(1);
        int ee = std::min<int>(rs.ee, static_cast<int>(rs.citem.size()) - 1);
        // A calculation without inputs holds one blank element; it is not an
        // input and is taken by the first merged one.
        if (ee == 1 && rs.citem[1].which_opinnum <= 0)
            ee = 0;
        std::unordered_map<int, int> at;
        for (int d = 1; d <= ee; ++d)
            at.emplace(rs.citem[static_cast<size_t>(d)].which_opinnum, d);
        for (const DurInput& in : st.inputs) {
            auto it = at.find(in.copinnum);
            if (it != at.end()) {
                OpInputItem& c = rs.citem[static_cast<size_t>(it->second)];
                // The budget's own name, size and price stay; only quantity and cost grow.
                c.citemquan += in.citemquan;
                c.citemcst += in.citemcst;
                continue;
            }
            ++ee;
            if (static_cast<int>(rs.citem.size()) <= ee)
                rs.citem.resize(static_cast<size_t>(ee) + 1);
            OpInputItem& c = rs.citem[static_cast<size_t>(ee)];
            // Assigns a whole new element, so nothing of a blank placeholder survives in the slot
            // it takes over.
            c = OpInputItem{in.copinnum,  in.cincat,    in.citemname, in.citemsize,
                            in.citemprce, in.citemquan, in.citemcst};
            // Registers the new position at once, so a later stored input with the same number is
            // added to it instead of appended again.
            at.emplace(in.copinnum, ee);
            if (in.copinnum > 0 && in.copinnum < static_cast<int>(rs.copinnum.size()))
                rs.copinnum[static_cast<size_t>(in.copinnum)] = ee;
        }
        rs.ee = std::max(ee, 1);
    }

    // Labour by record and source; the single durables' labour stays in the
    // store.
    const size_t nl = std::min(st.labour.size(), rs.labor.size());
    for (size_t k = 1; k < nl; ++k)
        for (const LabourField& f : labour_fields)
            rs.labor[k].*f.field += st.labour[k].*f.field;
}

void durbudg(RunState& rs, const RunContext& ctx) {
    // Restarts the count so that the first linked row reads slot 0 of bud_dur, the slot
    // keep_durable filled when rs.yy was 1.
    rs.yy = 0;
    for (int rec : ctx.ebudOf(rs.rbud)) {
        const EbudRow& e = ctx.ebud(rec);
        // Skipped before the counter moves, so an unlinked row uses up no slot. Counting it would
        // pair the later links with the wrong stores.
        if (!e.linked())
            continue;
        ++rs.yy;
        DurStore described;
        const DurStore* st = rs.yy <= static_cast<int>(rs.bud_dur.size())
                                 ? &rs.bud_dur[static_cast<size_t>(rs.yy - 1)]
                                 : nullptr;
        if (!st) {
            // No result kept for this link (the pass did not run): the line
            // still shows what the row names.
            describe(ctx, e, described);
            // Zero matches neither branch below, so the line carries its description but no
            // amounts and the run totals stay as they were.
            described.calcmethod = 0;
            st = &described;
        }

        BudgetLine& ln = newline(rs);
        ln.aitemfrst.assign(1, 'Y'); // (not = "Y": GCC 12 warns falsely on it at -O2)
        ln.aitemname = st->bud_dur_name;
        ln.aitemsize = st->budunit_raw;
        ln.aitemdate = st->aitemdate;

        if (st->calcmethod == 1) {
            // A capital recovery charge is a fixed cost as a whole, so the same amount stands as
            // fixed and total cost, and both run totals rise by it. Direct cost is untouched.
            ln.bfixcst = st->rec_amt;
            ln.btotcst = st->rec_amt;
            ln.fopcst = st->rec_amt;
            ln.aqinp = st->rec_amt_quant;
            rs.totfixcst += st->rec_amt;
            rs.tottotcst += st->rec_amt;
        } else if (st->calcmethod == 2) {
            // The line shows the store's subtotals, while the run totals are raised by
            // merge_durable at the end of this branch. Adding to them here as well would count the
            // durable twice.
            ln.trdircst = st->bud_dur_trdircst;
            ln.trfixcst = st->bud_dur_trfixcst;
            ln.eqdircst = st->bud_dur_eqdircst;
            ln.eqfixcst = st->bud_dur_eqfixcst;
            ln.aloclab = st->bud_dur_aloclab;
            ln.aloclabcst = st->bud_dur_aloclabcst;
            ln.bcinp = st->bud_dur_opicst;
            ln.aqinp = st->rec_amt_quant;
            ln.aeqhr = st->bud_dur_eqhrs;
            ln.atrachr = st->bud_dur_trhrs;
            ln.atotlab = st->bud_dur_atotlab;
            ln.bfuelcst = st->bud_dur_fuelcst;
            ln.brmcst = st->bud_dur_rmcst;
            ln.btotlabc = st->bud_dur_labcst;
            ln.btot_lease_cst = st->bud_dur_leasecst;
            ln.bintcst = st->bud_dur_intcst;
            ln.bdircst = st->bud_dur_dircst;
            ln.bfixcst = st->bud_dur_fixcst;
            ln.btotcst = st->bud_dur_totcst;
            merge_durable(rs, *st);
        }
    }
}

} // namespace tavo
