/*
 * Turns single budget rows into costed budget lines, product lines and residual slots, and adds
 * each result to the running totals in RunState. The machine, labour and input functions share one
 * path: newline opens a slot at st.a, the quantities are worked out and recorded as usage, the
 * costs are priced, interest goes on the direct cost, then add_line_totals and the monthly flows
 * read the finished line. Acres, dur_share, the prices, the interest rates and timeper are taken
 * from RunState as they stand, so they must be set beforehand. Products and residuals count in
 * st.c and st.r instead of st.a.
 */
#include "generator/lines.h"

#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "generator/formulas.h"
#include "generator/generate.h"
#include "generator/money.h"
#include "generator/wholefarm.h"

namespace tavo {

namespace {

// Labour usage and operating-input usage are not added while a durable
// input budget charged by capital recovery is calculated.
bool labour_usage_gated(const RunState& st) { return st.calc_method == 1; }

// Usage of a record; what a durable input budget adds for the budget
// charging it follows its share.
void use(RunState& st, UsageTable t, int k, double q) {
    // Scales by the durable share before recording: 10 hours at a dur_share of 0.25 add 2.5 to the
    // usage. The scaled figure also stays in st.u2.
    st.u2 = q * st.dur_share;
    st.usage.add(t, k, st.u2);
}

// The gate holds back only the usage table. The LaborUse records and the line's own hours and cost
// are filled by the callers whether or not it is closed.
void use_labour(RunState& st, int k, double hrs) {
    if (!labour_usage_gated(st))
        use(st, UsageTable::labor, k, hrs);
}

// Gives nullptr for code 0 or a code past the sized records, so callers must test it. A line whose
// record is not found still carries its labour hours and cost; only the per-record sums are
// skipped.
LaborUse* labour_of(RunState& st, int k) {
    if (k < 1 || k >= static_cast<int>(st.labor.size()))
        return nullptr;
    return &st.labor[k];
}

// The machine flow rule and, in a whole-farm run, its twin.
void machine_flows(RunState& st) {
    // Neither flow call is handed figures of its own: they work from the line at st.a, so this
    // must run after that line is complete and before the next newline.
    machcflow(st);
    if (st.budget_run == 2)
        wfmcflow(st, st.line[st.a]);
}

void line_head(const RunState& st, BudgetLine& ln, const BbudRow& row) {
    // Times over times acres: 2 passes on 100 acres give 200. The hours and quantities of the line
    // are multiples of this figure.
    ln.aitemtime = row.bdoptimes * st.acres;
    ln.aitemdate = monthlabel(row.bdopdate);
}

} // namespace

// Advances st.a and returns the line there. The call can resize st.line, so a reference from an
// earlier call must not be used after it.
BudgetLine& newline(RunState& st) {
    ++st.a;
    if (st.a >= static_cast<int>(st.line.size()))
        st.line.resize(st.a + 1);
    BudgetLine& ln = st.line[st.a];
    // A slot may still hold figures from an earlier calculation, and callers leave fields that do
    // not apply untouched, so it has to start blank.
    ln = BudgetLine{};
    // firstop is used up by the first line opened after it is set: that line gets "Y", and later
    // ones get "N" until it is set to 1 again.
    ln.aitemfrst = st.firstop == 1 ? "Y" : "N";
    st.firstop = 0;
    return ln;
}

// Call once for each line, after its last figure is set. Since bdircst already contains the
// interest, totintcst is a part of totdircst and must not be added to it again.
void add_line_totals(RunState& st, const BudgetLine& ln) {
    st.toteqhrs += ln.aeqhr;
    st.tottrhrs += ln.atrachr;
    st.totlabhrs += ln.atotlab;
    st.totlabcst += ln.btotlabc;
    st.taloclab += ln.aloclab;
    st.taloclabc += ln.aloclabcst;
    st.totfuelcst += ln.bfuelcst;
    st.totrmcst += ln.brmcst;
    st.totleasecst += ln.btot_lease_cst;
    st.totintcst += ln.bintcst;
    st.totdircst += ln.bdircst;
    st.totfixcst += ln.bfixcst;
    st.tottotcst += ln.btotcst;
    st.ttrdircst += ln.trdircst;
    st.ttrfixcst += ln.trfixcst;
    st.teqdircst += ln.eqdircst;
    st.teqfixcst += ln.eqfixcst;
    st.totopicst += ln.bcinp;
}

// The index is the one fuel_index returns. An index outside 0 to 4 prices at 0, so the fuel costs
// nothing rather than failing.
double fuel_price(const RunState& st, int fuelIndex) {
    switch (fuelIndex) {
    case 0: return st.prdi;
    case 1: return st.prel;
    case 2: return st.prgas;
    case 3: return st.prlpg;
    case 4: return st.prnat;
    default: return 0;
    }
}

double labor_amount(const RunContext& ctx, int k, double hours) { return money(hours * ctx.labor(k).price); }

// ---------------------------------------------------------------- implg

void implg(const RunContext& ctx, RunState& st, const BbudRow& row, int implnum, int trcnum, double ulm) {
    // One line carries both the implement and its power unit, each on its own hours. Only torpu 1
    // (tractor) or 2 (harvester) brings operator labour and fuel and feeds a machine class total.
    const ImplmntRow& I = ctx.implmnt(implnum);
    const TractorRow& T = ctx.tractor(trcnum);
    const bool tractor = T.torpu == 1, harvester = T.torpu == 2;
    const int cls = harvester ? 1 : 0;

    BudgetLine& ln = newline(st);
    ln.aitemname = rtrim(I.name);
    ln.aitemsize = trim(I.size);
    ln.aitemtrac = trim(T.size);
    line_head(st, ln, row);
    ln.perfr = st.perf_rate;

    // With an item time of 200 and a perf_rate of 0.1 the implement runs 20 hours; a t_mult of 1.1
    // then makes 22 hours for the power unit. Implement costs follow the first figure, power unit
    // costs the second.
    ln.aeqhr = ln.aitemtime * st.perf_rate;
    ln.atrachr = ln.aeqhr * st.t_mult;
    use(st, UsageTable::implmnts, implnum, ln.aeqhr);
    use(st, UsageTable::tractors, trcnum, ln.atrachr);

    // Added labour of the implement.
    double addhrs = 0, addcst = 0;
    // Code 0 means no added labour, and the zeros set above then flow through the sums below.
    if (I.ltcode > 0) {
        addhrs = ln.aeqhr * I.addlab;
        addcst = labor_amount(ctx, I.ltcode, addhrs);
        if (LaborUse* L = labour_of(st, I.ltcode)) {
            L->implmnt_labor_amt += addhrs;
            L->implmnt_labor_cst += addcst;
            L->labor_hrs += addhrs;
            L->labor_cst += addcst;
        }
        use_labour(st, I.ltcode, addhrs);
    }

    // Operator labour of the power unit, with the unallocated share on top.
    double ophrs = 0, opcst = 0, unhrs = 0, uncst = 0;
    if (T.ltcode > 0 && (tractor || harvester)) {
        ophrs = ln.atrachr * T.lmult;
        opcst = labor_amount(ctx, T.ltcode, ophrs);
        if (LaborUse* L = labour_of(st, T.ltcode)) {
            if (tractor) {
                L->tractor_labor_amt += ophrs;
                L->tractor_labor_cst += opcst;
            } else {
                L->harvester_labor_amt += ophrs;
                L->harvester_labor_cst += opcst;
            }
            L->labor_hrs += ophrs;
            L->labor_cst += opcst;
        }
        use_labour(st, T.ltcode, ophrs);
        // Unallocated hours are a fraction of the operator hours: 22 hours at a ulm of 0.1 give
        // 2.2. They reach the line total and st.unallab, but neither the labour record nor the
        // usage, which see ophrs alone.
        unhrs = ophrs * ulm;
        uncst = labor_amount(ctx, T.ltcode, unhrs);
        st.unallab += unhrs;
        st.unallabcst += uncst;
    }
    ln.aloclab = addhrs + ophrs;
    ln.aloclabcst = addcst + opcst;
    // aloclab leaves the unallocated hours out and atotlab includes them; the cost pair below
    // keeps the same split.
    ln.atotlab = ln.aloclab + unhrs;
    ln.btotlabc = ln.aloclabcst + uncst;

    // Fuel of the power unit.
    if (tractor || harvester) {
        const int fi = fuel_index(T.ftcode);
        // A negative index means the power unit has no fuel to charge, and the fuel cost stays 0.
        if (fi >= 0) {
            // The implement's fmult adjusts the power unit's rate: 22 hours at an fcrate of 5 and
            // an fmult of 1.2 use 132. The same quantity goes to the class total and to the total
            // over all classes, so both must be updated together.
            const double q = ln.atrachr * T.fcrate * I.fmult;
            ln.bfuelcst = money(fuel_price(st, fi) * q);
            class_fuel_qty(st, cls, fi) += q;
            class_fuel_cst(st, cls, fi) += ln.bfuelcst;
            fuel_total_qty(st, fi) += q;
            fuel_total_cst(st, fi) += ln.bfuelcst;
        }
    }
    st.btracfc = ln.bfuelcst;

    // Repair and maintenance.
    const double implrep = money(ln.aeqhr * rm_owned_hr(I.purprice, I.rmrate, I.uselife, I.annuse));
    st.implrmc += implrep;
    // Stays 0 unless oorl is 1 (owned, rate from the purchase price) or 2 (leased, rate from the
    // lease amount).
    double rate = 0;
    if (T.oorl == 1)
        rate = rm_owned_hr(T.purprice, T.rmrate, T.uselife, T.annuse);
    else if (T.oorl == 2)
        rate = rm_leased_hr(T.leaseamt, T.lrmrate, T.leasetime);
    const double trrep = money(ln.atrachr * rate);
    if (tractor)
        st.tracrmc += trrep;
    else if (harvester)
        st.harvrmc += trrep;
    ln.brmcst = implrep + trrep;
    // eqdircst takes the implement's repair alone; the power unit's repair goes into trdircst
    // further down.
    ln.eqdircst = implrep;

    // Capital recovery.
    const double implfixv = money(cr_hr(I.purprice, I.svrate, st.intint, I.uselife, I.annuse) * ln.aeqhr);
    st.implfix += implfixv;
    double trfix = 0;
    // A leased unit gets no capital recovery. Its cost enters as a lease payment, which is direct
    // cost, not fixed.
    if (T.oorl == 1) {
        trfix = money(cr_hr(T.purprice, T.svrate, st.intint, T.uselife, T.annuse) * ln.atrachr);
        if (tractor)
            st.tracfix += trfix;
        else if (harvester)
            st.harvfix += trfix;
    }
    ln.bfixcst = implfixv + trfix;
    ln.eqfixcst = implfixv;
    ln.trfixcst = trfix;

    // Lease of a leased power unit.
    st.tractor_lease_hr = 0;
    // Both lease fields live in the run state, so they are cleared first; otherwise an owned unit
    // would show the lease of the operation before it.
    st.btractor_lease_cst_op = 0;
    if (T.oorl == 2) {
        st.tractor_lease_hr = lease_hr(T.leaseamt, T.leasetime);
        ln.btot_lease_cst = money(st.tractor_lease_hr * ln.atrachr);
        st.btractor_lease_cst_op = ln.btot_lease_cst;
        if (tractor)
            st.trac_lease += ln.btot_lease_cst;
        else if (harvester)
            st.harv_lease += ln.btot_lease_cst;
    }

    ln.bdircst = ln.btotlabc + ln.bfuelcst + ln.brmcst + ln.btot_lease_cst;
    // Interest is taken on the direct cost before interest and added afterwards. Swapping the two
    // steps would charge interest on interest.
    ln.bintcst = line_interest(ln.bdircst, st.shtint, st.timeper);
    ln.bdircst += ln.bintcst;
    // Leaves out labour and interest. On this line bdircst equals eqdircst plus trdircst plus
    // btotlabc plus bintcst.
    ln.trdircst = ln.bfuelcst + trrep + ln.btot_lease_cst;
    ln.btotcst = ln.bdircst + ln.bfixcst;

    add_line_totals(st, ln);
    machine_flows(st);
}

// ---------------------------------------------------------------- implg2

void implg2(const RunContext& ctx, RunState& st, const BbudRow& row, int implnum) {
    // Charges an implement without any power unit: atrachr stays 0, and there is no fuel, operator
    // labour or lease. The rate is whatever st.perf_rate holds at the call.
    const ImplmntRow& I = ctx.implmnt(implnum);
    BudgetLine& ln = newline(st);
    ln.aitemname = "+" + rtrim(I.name);
    ln.aitemsize = trim(I.size);
    line_head(st, ln, row);
    ln.perfr = st.perf_rate;
    ln.aeqhr = ln.aitemtime * st.perf_rate;
    use(st, UsageTable::implmnts, implnum, ln.aeqhr);

    if (I.ltcode > 0) {
        const double hrs = ln.aeqhr * I.addlab;
        const double cst = labor_amount(ctx, I.ltcode, hrs);
        if (LaborUse* L = labour_of(st, I.ltcode)) {
            L->implmnt_labor_amt += hrs;
            L->implmnt_labor_cst += cst;
            L->labor_hrs += hrs;
            L->labor_cst += cst;
        }
        use_labour(st, I.ltcode, hrs);
        // Without an operator there is no unallocated share, so allocated and total labour are
        // equal.
        ln.aloclab = ln.atotlab = hrs;
        ln.aloclabcst = ln.btotlabc = cst;
    }

    ln.brmcst = ln.eqdircst = money(ln.aeqhr * rm_owned_hr(I.purprice, I.rmrate, I.uselife, I.annuse));
    st.implrmc += ln.brmcst;
    ln.bdircst = ln.btotlabc + ln.brmcst;
    ln.bintcst = line_interest(ln.bdircst, st.shtint, st.timeper);
    ln.bdircst += ln.bintcst;
    ln.bfixcst = ln.eqfixcst = money(cr_hr(I.purprice, I.svrate, st.intint, I.uselife, I.annuse) * ln.aeqhr);
    st.implfix += ln.bfixcst;
    ln.btotcst = ln.bdircst + ln.bfixcst;

    add_line_totals(st, ln);
    machine_flows(st);
}

// ---------------------------------------------------------------- selfg

void selfg(const RunContext& ctx, RunState& st, const BbudRow& row, int selfnum, double ulm) {
    const SelfproRow& M = ctx.selfpro(selfnum);
    BudgetLine& ln = newline(st);
    ln.aitemname = rtrim(M.name);
    ln.aitemsize = trim(M.size);
    line_head(st, ln, row);
    // The rate comes from the machine's own record, not from st.perf_rate as for implements.
    ln.perfr = M.perfrate;
    // Hours go only into atrachr. aeqhr stays 0, so a self-propelled machine adds to tottrhrs and
    // not to toteqhrs.
    ln.atrachr = ln.aitemtime * M.perfrate;
    use(st, UsageTable::selfpros, selfnum, ln.atrachr);

    double addhrs = 0, addcst = 0;
    // Added labour and operator labour have separate codes but share the selfprop fields. If both
    // codes name one record, the two amounts add up there.
    if (M.addltcod > 0) {
        addhrs = ln.atrachr * M.addlab;
        addcst = labor_amount(ctx, M.addltcod, addhrs);
        if (LaborUse* L = labour_of(st, M.addltcod)) {
            L->selfprop_labor_amt += addhrs;
            L->selfprop_labor_cst += addcst;
            L->labor_hrs += addhrs;
            L->labor_cst += addcst;
        }
        use_labour(st, M.addltcod, addhrs);
    }
    double ophrs = 0, opcst = 0, unhrs = 0, uncst = 0;
    if (M.ltcode > 0) {
        ophrs = ln.atrachr * M.lmult;
        opcst = labor_amount(ctx, M.ltcode, ophrs);
        if (LaborUse* L = labour_of(st, M.ltcode)) {
            L->selfprop_labor_amt += ophrs;
            L->selfprop_labor_cst += opcst;
            L->labor_hrs += ophrs;
            L->labor_cst += opcst;
        }
        use_labour(st, M.ltcode, ophrs);
        // Only operator hours bear the unallocated share; the added labour above does not.
        unhrs = ophrs * ulm;
        uncst = labor_amount(ctx, M.ltcode, unhrs);
        st.unallab += unhrs;
        st.unallabcst += uncst;
    }
    ln.aloclab = addhrs + ophrs;
    ln.aloclabcst = addcst + opcst;
    ln.atotlab = ln.aloclab + unhrs;
    ln.btotlabc = ln.aloclabcst + uncst;

    const int fi = fuel_index(M.ftcode);
    if (fi >= 0) {
        // No implement is involved, so no fmult applies here.
        const double q = ln.atrachr * M.fcrate;
        ln.bfuelcst = money(fuel_price(st, fi) * q);
        class_fuel_qty(st, 2, fi) += q;
        class_fuel_cst(st, 2, fi) += ln.bfuelcst;
        fuel_total_qty(st, fi) += q;
        fuel_total_cst(st, fi) += ln.bfuelcst;
    }

    double rate = 0;
    if (M.oorl == 1)
        rate = rm_owned_hr(M.purprice, M.rmrate, M.uselife, M.annuse);
    else if (M.oorl == 2)
        rate = rm_leased_hr(M.leaseamt, M.lrmrate, M.leasetime);
    ln.brmcst = money(ln.atrachr * rate);
    st.selfrmc += ln.brmcst;

    // Cleared for the same reason as in implg: an owned machine must not keep the lease figures of
    // an earlier one.
    st.selfprop_lease_hr = 0;
    st.bselfprop_lease_cst_op = 0;
    if (M.oorl == 1) {
        ln.bfixcst = ln.trfixcst = money(cr_hr(M.purprice, M.svrate, st.intint, M.uselife, M.annuse) *
                                         ln.atrachr);
        st.selffix += ln.bfixcst;
    } else if (M.oorl == 2) {
        st.selfprop_lease_hr = lease_hr(M.leaseamt, M.leasetime);
        ln.btot_lease_cst = money(st.selfprop_lease_hr * ln.atrachr);
        st.bselfprop_lease_cst_op = ln.btot_lease_cst;
        st.self_lease += ln.btot_lease_cst;
    }

    // The machine's whole direct cost apart from labour and interest; the eq fields stay 0 on this
    // line.
    ln.trdircst = ln.bfuelcst + ln.brmcst + ln.btot_lease_cst;
    ln.bdircst = ln.btotlabc + ln.bfuelcst + ln.brmcst + ln.btot_lease_cst;
    ln.bintcst = line_interest(ln.bdircst, st.shtint, st.timeper);
    ln.bdircst += ln.bintcst;
    ln.btotcst = ln.bdircst + ln.bfixcst;

    add_line_totals(st, ln);
    machine_flows(st);
}

// ---------------------------------------------------------------- splab

void splab(const RunContext& ctx, RunState& st, const BbudRow& row, int splabornum, double splabquan) {
    const LaborRow& K = ctx.labor(splabornum);
    BudgetLine& ln = newline(st);
    ln.aitemname = rtrim(K.name);
    ln.aitemsize = trim(K.unit);
    line_head(st, ln, row);
    // Hours are per time and acre: an item time of 200 at a splabquan of 0.5 gives 100 hours.
    const double hrs = ln.aitemtime * splabquan;
    const double cst = labor_amount(ctx, splabornum, hrs);
    ln.aloclab = ln.atotlab = hrs;
    ln.aloclabcst = ln.btotlabc = cst;
    if (LaborUse* L = labour_of(st, splabornum)) {
        L->special_labor_amt += hrs;
        L->special_labor_cst += cst;
        L->labor_hrs += hrs;
        L->labor_cst += cst;
    }
    use_labour(st, splabornum, hrs);
    // Labour is the line's only cost, so interest is taken on it directly and there is no fixed
    // part.
    ln.bintcst = line_interest(cst, st.shtint, st.timeper);
    ln.bdircst = cst + ln.bintcst;
    ln.btotcst = ln.bdircst;

    add_line_totals(st, ln);
    machine_flows(st);
}

// ---------------------------------------------------------------- oping

void oping(const RunContext& ctx, RunState& st, const BbudRow& row, int opinnum, double opinquan) {
    // A reference past the end of opinputs prices as the blank record and
    // shares compact number slot 0 of copinnum.
    const int n = (opinnum >= 1 && opinnum <= ctx.nopinputs()) ? opinnum : 0;
    const OpinputRow& P = ctx.opinput(n);
    if (n >= static_cast<int>(st.copinnum.size()))
        st.copinnum.resize(n + 1, 0);
    // copinnum maps an opinputs record to its compact number, the index into citem, so all lines
    // using one input share one item.
    int k = st.copinnum[n];
    if (k < 1) {
        // Not met while counting (cannot happen for the budget's own rows):
        // give it the next compact number.
        k = ++st.ee;
        st.copinnum[n] = k;
    }
    if (k >= static_cast<int>(st.citem.size()))
        st.citem.resize(k + 1);
    const int g = P.catnum;

    BudgetLine& ln = newline(st);
    ln.aitemname = rtrim(P.name);
    ln.aitemsize = trim(P.unit);
    line_head(st, ln, row);

    // These fields are rewritten with the same record's values on each use; only the quantity
    // below accumulates.
    OpInputItem& item = st.citem[k];
    item.which_opinnum = n;
    item.cincat = g;
    item.citemname = rtrim(P.name);
    item.citemsize = trim(P.unit);
    item.citemprce = P.price;

    ln.aqinp = ln.aitemtime * opinquan;
    ln.bpinp = P.price;
    ln.bcinp = money(ln.aqinp * P.price);
    item.citemquan += ln.aqinp;
    // Priced afresh from the accumulated quantity instead of summing the line costs: 300 and then
    // 200 units at a price of 2 give 500 times 2, or 1000.
    item.citemcst = money(item.citemquan * P.price);

    // An input whose category is out of range is left out of the category amounts, but its line
    // still counts in the totals.
    if (g >= 1 && g < static_cast<int>(st.ditemamnt.size())) {
        st.ditemname[g] = rtrim(ctx.opincat(g).name);
        st.ditemamnt[g] += ln.bcinp;
    }

    ln.bintcst = line_interest(ln.bcinp, st.shtint, st.timeper);
    ln.bdircst = ln.bcinp + ln.bintcst;
    ln.btotcst = ln.bdircst;

    add_line_totals(st, ln);
    // Set before the flow call, because opcatflow is passed nothing but the run state.
    st.catenum = g;
    opcatflow(st);
    if (!labour_usage_gated(st))
        use(st, UsageTable::opinputs, n, ln.aqinp);
    // Sums the direct cost, interest included, of the inputs flagged 'Y' in costyld.
    if (!P.costyld.empty() && P.costyld[0] == 'Y')
        st.idircy += ln.bdircst;
    if (st.budget_run == 2)
        wfopcflow(st, st.line[st.a], st.catenum);
}

// ---------------------------------------------------------------- prodg

void prodg(const RunContext& ctx, RunState& st, int prodnum, double prodquan, int prdmth) {
    const ProductRow& P = ctx.product(prodnum);
    ++st.c;
    if (st.c >= static_cast<int>(st.prod.size()))
        st.prod.resize(st.c + 1);
    ProductLine& pl = st.prod[st.c];
    pl = ProductLine{};
    pl.cprodnum = prodnum;
    pl.cprodname = rtrim(P.name);
    pl.cprodunit = trim(P.unit);
    pl.cprodprc = P.budprice;
    // Quantity is per acre and has no times factor: 50 on 100 acres gives 5000.
    pl.cprodquan = prodquan * st.acres;
    pl.cprodamnt = money(P.budprice * pl.cprodquan);
    // Added before the early return below, so a durable input budget still has its own income
    // total.
    st.totincome += pl.cprodamnt;
    pl.gprodhpic = P.highprice;
    pl.gprodtpic = P.targprice;
    pl.gprodfpic = P.futrprice;
    pl.gprodapic = P.averprice;
    pl.gprodlnrt = P.loanprice;
    pl.gprodlpic = P.lowprice;

    // A durable input budget's income is already netted in what it charges
    // the budget: its products add nothing to the flows or the usage.
    if (st.budget_dur_flag == 1)
        return;

    // A month outside 1 to 12 falls back to the end of the cash-flow year. endmth is then checked
    // too, since both arrays are indexed from the result.
    const int m = (prdmth >= 1 && prdmth <= 12) ? prdmth : st.endmth;
    if (m >= 1 && m <= 12) {
        // wf_income is indexed by calendar month, income by the month's place in the cash-flow
        // year.
        add_to(st.wf_income[m], pl.cprodamnt);
        st.income[relmonth(m, st.begmth)] += pl.cprodamnt;
    }
    // Not scaled by dur_share as use() does: durable input budgets have already returned, so the
    // full quantity counts.
    st.u2 = pl.cprodquan;
    st.usage.add(UsageTable::products, prodnum, st.u2);
}

// ---------------------------------------------------------------- odurg

void odurg(const RunContext& ctx, RunState& st, const DbudRow& row, int odurnum) {
    const DurinvRow& D = ctx.durinv(odurnum);
    // A number outside st.odur writes its figures to this throwaway record, so the code below
    // needs no test at each step.
    DurableUse scratch;
    const bool inrange = odurnum >= 1 && odurnum < static_cast<int>(st.odur.size());
    DurableUse& du = inrange ? st.odur[odurnum] : scratch;

    BudgetLine& ln = newline(st);
    ln.aitemname = rtrim(D.name);
    ln.aitemsize = "each";
    du.odurname = rtrim(D.name);
    du.odurunit = trim(D.unit);

    // Operation time decides the layout: without it there is one line for the durable, with it one
    // more line per application. k stays 0 when there is no labour to charge and serves as that
    // test later.
    const double t = D.transftn;
    int k = 0;
    double wage = 0;
    if (t > 0 && D.ltcode > 0) {
        k = D.ltcode;
        wage = ctx.labor(k).price;
    }
    // Share of one durable per acre: a bdopbudus of 50 gives 1/50 = 0.02. When it is not positive,
    // bdopbudvs is taken as the share directly.
    const double u = row.bdopbudus > 0 ? 1.0 / row.bdopbudus : row.bdopbudvs;
    // bdoptimes is a percentage here, not a count of passes: 50 gives 0.5, so u times f is 0.01 in
    // this example.
    const double f = row.bdoptimes / 100.0;

    ln.aitemtime = 1;
    ln.aitemdate = monthlabel(row.bdopdate);
    use(st, UsageTable::durinv, odurnum, u * st.acres);

    // Capital recovery of the share of one durable.
    const double annual = annual_cr(D.purprice, D.svrate, st.intint, D.uselife);
    du.odurfcpu = annual;
    du.odurfcq += u * f;
    ln.aqinp = u * f;
    const double perunit = money(annual * u * f);
    du.odurfix += perunit;
    // perunit is for one acre: an annual recovery of 1000 times 0.01 is 10, and 100 acres make
    // 1000 on the line.
    ln.bfixcst = ln.eqfixcst = money(perunit * st.acres);
    du.odurunitfc = "each";

    if (!(t > 0)) {
        // No operation time: the repair goes on the durable's own line.
        if (D.uselife != 0) {
            // Yearly repair of one durable: a price of 10000 at an rmrate of 50 percent over 10
            // years gives 500. The test above avoids dividing by a zero life.
            du.odurrmcpu = D.purprice * D.rmrate * 0.01 / D.uselife;
            du.odurq += u * f;
            ln.brmcst = ln.eqdircst = money(du.odurrmcpu * (u * f) * st.acres);
            du.odurrmc += ln.brmcst;
        }
        ln.bdircst = ln.brmcst;
        ln.bintcst = line_interest(ln.bdircst, st.shtint, st.timeper);
        ln.bdircst += ln.bintcst;
        ln.btotcst = ln.bdircst + ln.bfixcst;
        add_line_totals(st, ln);
        machine_flows(st);
        return;
    }

    // With operation time: the durable line carries the capital recovery
    // alone, and each application has a line of its own.
    ln.btotcst = ln.bfixcst;
    // Must come before the loop, where newline may move the lines and leave ln invalid.
    add_line_totals(st, ln);

    const int fi = fuel_index(D.ftcode);
    for (int N = 1; N <= 8; ++N) {
        const double amount = row.bdopodiq[N - 1];
        // Empty application slots are skipped, so the lines may be fewer than eight while N keeps
        // the slot number.
        if (!(amount > 0))
            continue;
        const Date& when = row.bdopdates[N - 1];
        // Each application has its own date, so the interest time is worked out again before its
        // line is costed. An empty date counts as month 0. st.opmth and timeper stay at the last
        // application's values on return.
        st.opmth = when.empty() ? 0 : when.m;
        gettime(st);

        BudgetLine& al = newline(st);
        const int act = row.appl[N - 1];
        // An operation number outside the opnames table falls back to the slot number, such as
        // "Application 3".
        if (act >= 1 && act <= ctx.nopnames())
            al.aitemname = rtrim(ctx.opname(act).name);
        else
            al.aitemname = "Application " + std::to_string(N);
        al.aitemsize = trim(D.unit);
        al.aitemtime = 1;
        al.aitemdate = monthlabel(when);
        al.aqinp = amount * st.acres;

        // durdircost
        du.odurq += al.aqinp;
        if (k > 0) {
            use(st, UsageTable::durinv, odurnum, al.aqinp);
            // Hours are quantity times labuse times operation time: 500 units at 1 and 0.1 give 50
            // hours.
            const double hrs = al.aqinp * D.labuse * t;
            const double cst = money(hrs * wage);
            if (inrange)
                st.add_odurlab(k, odurnum, hrs, cst);
            // Only the overall hours and cost are raised, as LaborUse has no field for durables;
            // the part per durable is kept through add_odurlab.
            if (LaborUse* L = labour_of(st, k)) {
                L->labor_hrs += hrs;
                L->labor_cst += cst;
            }
            use_labour(st, k, hrs);
            al.aloclab = al.atotlab = hrs;
            al.aloclabcst = al.btotlabc = cst;
        }
        if (fi >= 0) {
            const double q = al.aqinp * D.fcrate * t;
            al.bfuelcst = money(fuel_price(st, fi) * q);
            // Fuel is kept per durable and in the run's fuel totals, but in none of the machine
            // classes.
            odur_fuel_qty(du, fi) += q;
            odur_fuel_cst(du, fi) += al.bfuelcst;
            fuel_total_qty(st, fi) += q;
            fuel_total_cst(st, fi) += al.bfuelcst;
        }
        if (D.uselife != 0 && D.fullut != 0) {
            // Repair is spread over lifetime use, not years: 10000 at 50 percent over 10 years of
            // 200 units gives 2.5 per unit. Either divisor being 0 leaves the repair at 0.
            du.odurrmcpu = D.purprice * D.rmrate * 0.01 / (D.uselife * D.fullut);
            al.brmcst = money(du.odurrmcpu * al.aqinp);
            du.odurrmc += al.brmcst;
        }
        // There is no separate power unit, so fuel counts with the equipment's direct cost here.
        al.eqdircst = al.brmcst + al.bfuelcst;
        al.bdircst = al.btotlabc + al.bfuelcst + al.brmcst;
        al.bintcst = line_interest(al.bdircst, st.shtint, st.timeper);
        al.bdircst += al.bintcst;
        // No fixed cost is added, because the durable's own line already carries the whole capital
        // recovery.
        al.btotcst = al.bdircst;
        add_line_totals(st, al);
        machine_flows(st);
    }
}

// ---------------------------------------------------------------- resdg

void resdg(const RunContext& ctx, RunState& st, int resdnum) {
    const ResidualRow& R = ctx.residual(resdnum);
    ++st.r;
    if (st.r >= static_cast<int>(st.resd.size()))
        st.resd.resize(st.r + 1);
    // Only the item's terms are copied into the slot; no amount is worked out here, and no budget
    // line or total changes.
    ResidualSlot& s = st.resd[st.r];
    s.rresdname = rtrim(R.name);
    s.rcalcnum = R.calnum;
    s.rcacre = R.costacre;
    s.rperin = R.pincome;
    s.rperdc = R.pdirexp;
    s.rpertc = R.ptotexp;
}

} // namespace tavo
