/*
 * Runs budget calculations from record rows to finished totals. GENERATE checks the data, clears
 * the accumulators and passes each budget with units above 0 to calc_one_budget. That calculates
 * the linked durable input budgets first, keeps their results, and then puts the budget itself
 * through the same calcbudget. All passes share one RunState, so rbud, budget_dur_flag,
 * calc_method, dur_share and yy have to be right before each calcbudget call. Flows are posted by
 * month counted from the budget's begin month.
 */
#include "generator/generate.h"

#include "datasets/numtext.h"
#include "generator/durable.h"
#include "generator/errcheck.h"
#include "generator/lines.h"
#include "generator/money.h"
#include "generator/wholefarm.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// The integer part of a month field when it is 1 to 12, else 0.
int month_of(double v) {
    if (!std::isfinite(v))
        return 0;
    // The fraction is dropped before the range test, so 12.9 reads as 12 and 0.9 as no month.
    const double t = std::trunc(v);
    return (t >= 1 && t <= 12) ? static_cast<int>(t) : 0;
}

// A key that names no budget (a durable budget link outside 1..9999).
const std::string no_budget_key = std::string(1, '\x01');

// What a durable input budget's line adds to the flows of the budget
// charging it: the whole amount, or its share to the cent.
double shared(const RunState& st, double v) { return st.dur_share == 1 ? v : money(v * st.dur_share); }

// Under method 1 the charging budget carries the linked budget as one capital recovery charge, so
// posting its flows as well would count the cost twice.
bool flows_skipped(const RunState& st) { return st.budget_dur_flag == 1 && st.calc_method == 1; }

// relmonth stays within 1 to 12 for months 0 to 12; the clamp keeps any other value from indexing
// outside the month figures.
int clamp_month(int m) { return m < 1 ? 1 : (m > 12 ? 12 : m); }

// The money totals of a calculation are plain sums of rounded line amounts
// and drift from their exact cents by a sliver with every line. Once the
// calculation is complete each is put back on the double nearest to its
// exact cents (nothing is rounded: a sum of cents is in cents), so that the
// returns, percentages and shares taken of them start from exact amounts.
void exact_totals(RunState& st) {
    for (double* v :
         {&st.totincome, &st.totdircst,  &st.totfixcst, &st.tottotcst, &st.totintcst,  &st.totleasecst,
          &st.totrmcst,  &st.totfuelcst, &st.totlabcst, &st.taloclabc, &st.unallabcst, &st.totopicst,
          &st.teqdircst, &st.teqfixcst,  &st.ttrdircst, &st.ttrfixcst, &st.idircy,     &st.dicst,
          &st.elcst,     &st.gacst,      &st.lpcst,     &st.ngcst})
        *v = in_cents(*v);
    for (double& v : st.ditemamnt)
        v = in_cents(v);
}

} // namespace

std::string monthlabel(const Date& d) {
    static const char* names[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (d.empty() || d.m < 1 || d.m > 12)
        return std::string();
    return names[d.m];
}

// Position of month m in a year that starts at begmth. With begmth 10, October is 1, December 3
// and March 13 - 10 + 3 = 6. Month 0, which calcbudget passes for an undated row, falls where
// December does: 13 - 10 + 0 = 3.
int relmonth(int m, int begmth) {
    if (m > begmth)
        return m - begmth + 1;
    if (m < begmth)
        return 13 - begmth + m;
    return 1;
}

// An unusable begin month counts as January, and an unusable end month as the month before the
// begin month, which gives a full year: begin 4 ends at 3, begin 1 at 12.
void getmths(RunState& st, const AbudRow& bud) {
    const int b = month_of(bud.bcfm);
    st.begmth = b ? b : 1;
    const int e = month_of(bud.eim);
    if (e)
        st.endmth = e;
    else
        st.endmth = st.begmth - 1 == 0 ? 12 : st.begmth - 1;
    // Rotates the labels so that mth[1] is the begin month: with begmth 10, mth[4] takes mt[(9 +
    // 3) % 12 + 1] = mt[1].
    for (int i = 1; i <= 12; ++i)
        st.mth[i] = st.mt[(st.begmth - 1 + i - 1) % 12 + 1];
}

// Reads opmth, which the caller sets for each row, and the begin and end months from getmths. With
// a year from 1 to 12 and opmth 4, the months 4 to 12 count, so timeper is 9 / 12 = 0.75.
void gettime(RunState& st) {
    st.relmth = relmonth(st.opmth, st.begmth);
    st.relendmth = relmonth(st.endmth, st.begmth);
    int months = st.relendmth - st.relmth + 1;
    // An operation after the end month would give a count of 0 or less and so bears no interest; a
    // year that begins and ends in the same month bears none either.
    if (months < 1 || st.endmth == st.begmth)
        months = 0;
    st.timeper = months / 12.0;
}

// Posts the line at st.a, so it has to run while that is still the current line and after gettime
// has set relmth.
void machcflow(RunState& st) {
    if (flows_skipped(st))
        return;
    const BudgetLine& ln = st.line[st.a];
    const int m = clamp_month(st.relmth);
    st.lbcst[m] += shared(st, ln.btotlabc);
    st.flcst[m] += shared(st, ln.bfuelcst);
    st.rmcst[m] += shared(st, ln.brmcst);
    st.intop[m] += shared(st, ln.bintcst);
    st.drcst[m] += shared(st, ln.bdircst);
    st.leasecst[m] += shared(st, ln.btot_lease_cst);
}

void opcatflow(RunState& st) {
    if (flows_skipped(st))
        return;
    const BudgetLine& ln = st.line[st.a];
    const int m = clamp_month(st.relmth);
    st.intop[m] += shared(st, ln.bintcst);
    st.drcst[m] += shared(st, ln.bdircst);
    std::vector<double>& cat = st.catcst[m];
    // A category number outside the table gets no category amount, though the line's direct cost
    // and interest are already posted.
    if (st.catenum >= 1 && st.catenum < static_cast<int>(cat.size()))
        cat[st.catenum] += shared(st, ln.bcinp);
}

// Calculates the budget keyed by st.rbud. Lines, inputs and products are counted first to size
// their tables; then the figures are reset, and products, operations, single durables and links
// are worked through in that order. getmths has to come before the first gettime, which reads the
// months it sets.
void calcbudget(const RunContext& ctx, RunState& st) {
    const int abudrec = ctx.abudByKey(st.rbud);
    const AbudRow& bud = ctx.abud(abudrec);
    st.prtinitab = budnumber(st.rbud);

    const std::vector<int>& ops = ctx.bbudOf(st.rbud);
    const std::vector<int>& sold = ctx.cbudOf(st.rbud);
    const std::vector<int>& durs = ctx.dbudOf(st.rbud);
    const std::vector<int>& links = ctx.ebudOf(st.rbud);

    // Lines.
    int aa = 0;
    // Counts with the same above-0 tests that guard the line routines further down, so a new kind
    // of line has to be added in both places. An operation with a name, one implement and two
    // inputs counts 4.
    for (int rec : ops) {
        const BbudRow& b = ctx.bbud(rec);
        aa += (b.bdopname > 0) + (b.bdopimpl1 > 0) + (b.bdopimpl2 > 0) + (b.bdopself > 0) + (b.bdsplabor > 0);
        for (int n : b.bdopoi)
            aa += n > 0;
    }
    for (int rec : durs) {
        const DbudRow& d = ctx.dbud(rec);
        if (d.bdopodi <= 0)
            continue;
        aa += 1;
        for (double q : d.bdopodiq)
            aa += q > 0;
    }
    // Only the budget's own pass counts links and calls durbudg, so links of a durable input
    // budget are not followed further.
    if (st.budget_dur_flag == 0)
        for (int rec : links)
            aa += ctx.ebud(rec).linked();
    // At least one line is kept even for an empty budget, and the extra element makes index aa
    // valid.
    st.aa = std::max(aa, 1);
    st.line.assign(st.aa + 1, BudgetLine{});

    // Distinct operating inputs in order of first use. Only the entries the
    // last calculation set are cleared, so this stays linear.
    if (st.copinnum.size() < static_cast<size_t>(st.bb) + 1)
        st.copinnum.resize(st.bb + 1, 0);
    // Has to run before citem is reassigned, because the old items tell which entries to clear.
    for (const OpInputItem& it : st.citem)
        if (it.which_opinnum >= 0 && it.which_opinnum < static_cast<int>(st.copinnum.size()))
            st.copinnum[it.which_opinnum] = 0;
    st.copinnum[0] = 0;
    int ee = 0;
    for (int rec : ops) {
        const BbudRow& b = ctx.bbud(rec);
        for (int n : b.bdopoi) {
            if (n <= 0)
                continue;
            // References past the last input record share entry 0 and so count together as one
            // input.
            const int idx = n <= ctx.nopinputs() ? n : 0;
            if (idx >= static_cast<int>(st.copinnum.size()))
                st.copinnum.resize(idx + 1, 0);
            // Inputs met in the order 7, 3, 7 give copinnum[7] = 1, copinnum[3] = 2 and ee = 2.
            if (st.copinnum[idx] == 0)
                st.copinnum[idx] = ++ee;
        }
    }
    st.ee = std::max(ee, 1);
    st.bee = st.ee;
    st.citem.assign(st.ee + 1, OpInputItem{});

    // Products.
    int gg = 0;
    for (int rec : sold)
        gg += ctx.cbud(rec).bdpdnum > 0;
    st.prod.assign(std::max(gg, 1) + 1, ProductLine{});

    zero_each_bud(st);
    getmths(st, bud);

    for (int rec : sold) {
        const CbudRow& p = ctx.cbud(rec);
        if (p.bdpdnum <= 0)
            continue;
        prodg(ctx, st, p.bdpdnum, p.bdpdquan, p.bdpddate.empty() ? 0 : p.bdpddate.m);
    }

    for (int rec : ops) {
        const BbudRow& b = ctx.bbud(rec);
        st.firstop = 1;
        st.opmth = b.bdopdate.empty() ? 0 : b.bdopdate.m;
        gettime(st);
        if (b.bdopname > 0) {
            BudgetLine& ln = newline(st);
            ln.aitemname = rtrim(ctx.opname(b.bdopname).name);
            ln.aitemdate = monthlabel(b.bdopdate);
            ln.aitemtime = b.bdoptimes * st.acres;
        }
        if (b.bdopimpl1 > 0) {
            const ImplmntRow& i1 = ctx.implmnt(b.bdopimpl1);
            if (b.bdopimpl2 > 0) {
                const ImplmntRow& i2 = ctx.implmnt(b.bdopimpl2);
                // The two maxima are taken separately, so perf_rate can come from one implement
                // and t_mult from the other.
                st.perf_rate = std::max(i1.perfrate, i2.perfrate);
                st.t_mult = std::max(i1.tmult, i2.tmult);
            } else {
                st.perf_rate = i1.perfrate;
                st.t_mult = i1.tmult;
            }
            implg(ctx, st, b, b.bdopimpl1, b.bdoptrac, bud.ulm);
        }
        if (b.bdopimpl2 > 0) {
            if (b.bdopimpl1 <= 0) {
                // Implement 2 without implement 1 runs at its own rate.
                const ImplmntRow& i2 = ctx.implmnt(b.bdopimpl2);
                st.perf_rate = i2.perfrate;
                st.t_mult = i2.tmult;
            }
            implg2(ctx, st, b, b.bdopimpl2);
        }
        if (b.bdopself > 0)
            selfg(ctx, st, b, b.bdopself, bud.ulm);
        if (b.bdsplabor > 0)
            splab(ctx, st, b, b.bdsplabor, b.bdsplabiq);
        for (int s = 0; s < 6; ++s)
            if (b.bdopoi[s] > 0)
                oping(ctx, st, b, b.bdopoi[s], b.bdopoiq[s]);
    }

    for (int rec : durs) {
        const DbudRow& d = ctx.dbud(rec);
        st.firstop = 1;
        st.opmth = d.bdopdate.empty() ? 0 : d.bdopdate.m;
        gettime(st);
        if (d.bdopodi > 0)
            odurg(ctx, st, d, d.bdopodi);
    }

    if (st.budget_dur_flag == 0)
        durbudg(st, ctx);
    // Comes last so that the amounts durbudg merges into the totals are covered too.
    exact_totals(st);
}

void calc_one_budget(const RunContext& ctx, RunState& st, int abudrec, double units) {
    const AbudRow& row = ctx.abud(abudrec);
    st.acres = units;
    st.yy = 0;
    st.bn += 1;
    st.pbud = row.budid;
    zero_within_bud(st);
    st.budget_dur_flag = 0;

    // The links go first because durbudg, in the budget's own pass, reads the stores kept here.
    for (int rec : ctx.ebudOf(row.budid)) {
        const EbudRow& e = ctx.ebud(rec);
        if (!e.linked())
            continue;
        st.rbud = e.bdodbudid.empty() ? no_budget_key : e.bdodbudid;
        st.budget_dur_flag = 1;
        // Only method 1 is told apart here; for a method other than 1 or 2 it is the share of 0
        // that keeps flows out.
        st.calc_method = e.calcmethod == 1 ? 1 : 0;
        st.dur_share = durable_share(e.calcmethod, e.bdopbudus, e.bdoptimes);
        // Counted before keep_durable, which fills store yy - 1: the third link goes into
        // bud_dur[2].
        st.yy += 1;
        calcbudget(ctx, st);
        if (static_cast<int>(st.bud_dur.size()) < st.yy)
            st.bud_dur.resize(st.yy);
        // Has to follow its calcbudget directly, since the next pass overwrites the figures it
        // takes.
        keep_durable(st, ctx, rec);
    }

    // Undoes the link settings: a dur_share left over from the last link would scale the budget's
    // own flows, and a flag still at 1 would leave out durbudg.
    st.budget_dur_flag = 0;
    st.calc_method = 0;
    st.dur_share = 1;
    st.rbud = st.pbud;
    calcbudget(ctx, st);

    for (int n : row.rnum) {
        if (n <= 0)
            continue;
        if (st.budget_run == 1)
            resdg(ctx, st, n);
        else
            resdwfg(st, ctx, n);
    }
}

GenerateResult GENERATE(const RunContext& ctx, RunState& st, int budget_run, BudgetPrinter& printer,
                        TextSink& dev) {
    // A run is one command for the table store: each table's file is checked
    // for changes by another program once, not at every usage batch.
    Table::Command command;
    GenerateResult res;
    size_run(st, ctx);
    st.budget_run = budget_run == 2 ? 2 : 1;

    res.errorcheck = errcheck(ctx, st.budget_run, dev);
    // Data errors end the run before any budget is calculated or the printer is called, with the
    // report still in dev.
    if (res.errorcheck)
        return res;

    dev.clear();
    zero_whole_farm(st);
    st.usage.zero_all();
    zero_summary(st);
    st.calc_method = 0;
    st.yy = 0;
    st.bn = 0;
    st.gg = 0;

    for (int rec : ctx.abud_order) {
        const AbudRow& row = ctx.abud(rec);
        double units;
        if (st.budget_run == 1) {
            units = row.budnum;
            // Run 1 holds the usage of one budget at a time, while run 2 lets it add up over all
            // budgets.
            st.usage.zero_all();
        } else {
            units = row.acrebud;
            st.calc_method = 0;
        }
        // The same test as in find_data_errors, so the budgets calculated are the ones that were
        // checked.
        if (!(units > 0))
            continue;
        calc_one_budget(ctx, st, rec, units);
        if (st.budget_run == 1) {
            store_sum(st, ctx, rec);
            // Has to come before prtbudout, or a printer that reads the usage tables would not
            // find this budget's usage there.
            if (printer.reads_usage_tables())
                st.usage.flush(ctx);
            printer.prtbudout(ctx, st);
        } else {
            store_whole_farm(st);
        }
    }

    // For run 2 this is the point where the summed usage is written, ahead of prtwfout.
    st.usage.flush(ctx);
    if (st.budget_run == 1)
        printer.endbudrun(ctx, st);
    else
        printer.prtwfout(ctx, st);
    res.bn = st.bn;
    return res;
}

// Loads a context and starts a fresh RunState for each call, so no calculation state carries over
// between runs.
GenerateResult GENERATE(const WorkAreas& wa, int budget_run, BudgetPrinter& printer, TextSink& dev) {
    const RunContext ctx = RunContext::load(wa);
    RunState st;
    return GENERATE(ctx, st, budget_run, printer, dev);
}

} // namespace tavo
