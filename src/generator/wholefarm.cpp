#include "generator/wholefarm.h"

#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/money.h"
#include "generator/runstate.h"

#include <algorithm>

namespace tavo {

namespace {

// While a durable input budget charged by capital recovery is calculated,
// its lines reach the budget only as one fixed charge: no flows.
bool flows_skipped(const RunState& rs) { return rs.budget_dur_flag == 1 && rs.calc_method == 1; }

// What a line adds to the flows: its amount, or the share of it that a
// durable input budget passes on to the budget charging it (to the cent).
double shared(const RunState& rs, double v) {
    if (rs.dur_share == 1)
        return v;
    return money(v * rs.dur_share);
}

} // namespace

void add_to(double& total, double amount) { total = add_money(total, amount); }

int wf_month(int opmth) { return opmth >= 1 && opmth <= 12 ? opmth : 12; }

void wfmcflow(RunState& rs, const BudgetLine& line) {
    if (flows_skipped(rs))
        return;
    const size_t m = static_cast<size_t>(wf_month(rs.opmth));
    add_to(rs.wf_lbcst[m], shared(rs, line.btotlabc));
    add_to(rs.wf_flcst[m], shared(rs, line.bfuelcst));
    add_to(rs.wf_rmcst[m], shared(rs, line.brmcst));
    add_to(rs.wf_intop[m], shared(rs, line.bintcst));
    add_to(rs.wf_drcst[m], shared(rs, line.bdircst));
    add_to(rs.wf_leasecst[m], shared(rs, line.btot_lease_cst));
}

void wfopcflow(RunState& rs, const BudgetLine& line, int catenum) {
    if (flows_skipped(rs))
        return;
    const size_t m = static_cast<size_t>(wf_month(rs.opmth));
    add_to(rs.wf_intop[m], shared(rs, line.bintcst));
    add_to(rs.wf_drcst[m], shared(rs, line.bdircst));
    std::vector<double>& cat = rs.wf_catcst[m];
    if (catenum >= 1) {
        // A category past the sized family still gets its place.
        if (static_cast<int>(cat.size()) <= catenum)
            cat.resize(static_cast<size_t>(catenum) + 1);
        add_to(cat[static_cast<size_t>(catenum)], shared(rs, line.bcinp));
    }
}

void store_whole_farm(RunState& rs) {
    if (rs.wf_ditemamnt.size() < rs.ditemamnt.size())
        rs.wf_ditemamnt.resize(rs.ditemamnt.size());
    for (size_t g = 1; g < rs.ditemamnt.size(); ++g)
        add_to(rs.wf_ditemamnt[g], rs.ditemamnt[g]);

    // Products by products record: every line of every budget that sells
    // record i adds into entry i.
    const size_t np = std::max({rs.wf_cprodnum.size(), rs.wf_cprodamnt.size(), rs.wf_cprodquan.size(),
                                static_cast<size_t>(rs.cfc) + 1});
    rs.wf_cprodnum.resize(np);
    rs.wf_cprodamnt.resize(np);
    rs.wf_cprodquan.resize(np);
    const int c = std::min<int>(rs.c, static_cast<int>(rs.prod.size()) - 1);
    for (int j = 1; j <= c; ++j) {
        const ProductLine& p = rs.prod[static_cast<size_t>(j)];
        if (p.cprodnum < 1 || p.cprodnum > rs.cfc)
            continue;
        const size_t i = static_cast<size_t>(p.cprodnum);
        rs.wf_cprodnum[i] = p.cprodnum;
        add_to(rs.wf_cprodamnt[i], p.cprodamnt);
        rs.wf_cprodquan[i] += p.cprodquan;
    }

    // Money in exact cents, quantities as they are.
    add_to(rs.wf_totincome, rs.totincome);
    add_to(rs.wf_unallabcst, rs.unallabcst);
    add_to(rs.wf_totintcst, rs.totintcst);
    add_to(rs.wf_totdircst, rs.totdircst);
    add_to(rs.wf_totfixcst, rs.totfixcst);
    add_to(rs.wf_tottotcst, rs.tottotcst);
    add_to(rs.wf_totleasecst, rs.totleasecst);
    add_to(rs.wf_totrmcst, rs.totrmcst);
    rs.wf_unallab += rs.unallab;
    rs.wf_digal += rs.digal;
    add_to(rs.wf_dicst, rs.dicst);
    add_to(rs.wf_elcst, rs.elcst);
    rs.wf_elkwh += rs.elkwh;
    rs.wf_gagal += rs.gagal;
    add_to(rs.wf_gacst, rs.gacst);
    rs.wf_lpcuft += rs.lpcuft;
    add_to(rs.wf_lpcst, rs.lpcst);
    rs.wf_ngcuft += rs.ngcuft;
    add_to(rs.wf_ngcst, rs.ngcst);

    for (size_t k = 1; k < rs.labor.size(); ++k)
        add_to(rs.wf_labor_cst, rs.labor[k].labor_cst);
}

void resdwfg(RunState& rs, const RunContext& ctx, int resdnum) {
    if (resdnum < 1 || resdnum > ctx.nresidual())
        return;
    const ResidualRow& item = ctx.residual(resdnum);
    switch (static_cast<int>(item.calnum)) {
    case 1:
        rs.rprice = item.costacre;
        rs.rquan = rs.acres;
        rs.ramount = item.costacre * rs.acres;
        break;
    // A percentage is taken of the budget's total at its exact cents, so
    // the share carries only the error of its own multiplication.
    case 2:
        rs.rprice = in_cents(rs.totincome);
        rs.rquan = item.pincome;
        rs.ramount = rs.rprice * item.pincome / 100;
        break;
    case 3:
        rs.rprice = in_cents(rs.totdircst);
        rs.rquan = item.pdirexp;
        rs.ramount = rs.rprice * item.pdirexp / 100;
        break;
    case 4:
        rs.rprice = in_cents(rs.tottotcst);
        rs.rquan = item.ptotexp;
        rs.ramount = rs.rprice * item.ptotexp / 100;
        break;
    default: return;
    }
    // The field holds whole dollars: the sum is rounded half away from zero
    // at each addition, so what the table shows is what the run added.
    const double u = rs.usage.get(UsageTable::residual, resdnum);
    rs.usage.set(UsageTable::residual, resdnum, roundto(u + rs.ramount, 0));
}

void store_sum(RunState& rs, const RunContext& ctx, int abudrec) {
    rs.num_bud += 1;
    if (static_cast<int>(rs.sum.size()) <= rs.num_bud)
        rs.sum.resize(static_cast<size_t>(rs.num_bud) + 1);
    SummaryRow& row = rs.sum[static_cast<size_t>(rs.num_bud)];
    row = SummaryRow{};
    const AbudRow& bud = ctx.abud(abudrec);
    row.bud_title1 = trim(bud.title1);
    row.bud_title2 = trim(bud.title2);
    row.sum_ditemamnt = rs.ditemamnt;
    row.sum_ditemname = rs.ditemname;
    // Every labour record's cost, deleted or not, so the summary's labour
    // adds up to the budget's.
    row.sum_labor_cst.assign(rs.labor.size(), 0.0);
    for (size_t k = 1; k < rs.labor.size(); ++k)
        row.sum_labor_cst[k] = rs.labor[k].labor_cst;
    row.sum_unallabcst = rs.unallabcst;
    row.sum_dicst = rs.dicst;
    row.sum_elcst = rs.elcst;
    row.sum_gacst = rs.gacst;
    row.sum_lpcst = rs.lpcst;
    row.sum_ngcst = rs.ngcst;
    row.sum_totleasecst = rs.totleasecst;
    row.sum_totrmcst = rs.totrmcst;
    row.sum_totintcst = rs.totintcst;
    row.sum_totdircst = rs.totdircst;
    row.sum_totfixcst = rs.totfixcst;
    row.sum_tottotcst = rs.tottotcst;
}

} // namespace tavo
