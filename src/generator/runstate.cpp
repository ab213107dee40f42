/*
 * Sizes and clears the state of one run, maps class and fuel indexes to the members that hold
 * their sums, and carries usage figures from the tables into memory and back. size_run comes
 * first, because the zeroing routines take their vector lengths from the counts it sets. The
 * zeroing routines then differ in scope: a calculation, a budget or the whole run. UsageStore
 * works beside them: init loads a starting image, add, set and zero_all change the memory copy and
 * note which records changed, and flush compares that copy with the image and writes the
 * differences.
 */
#include "generator/runstate.h"

#include "datasets/numtext.h"
#include "datasets/replaceset.h"
#include "generator/context.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace tavo {

// ---------------------------------------------------------------- usage

void UsageStore::init(const RunContext& ctx) {
    // What is on disk now is read from the tables themselves, not from the
    // context's copy: a context loaded before an earlier run holds the
    // values of that time, and a row whose new value matched the old copy
    // would then never be written.
    auto fill = [&](UsageTable t, const auto& rows, const std::shared_ptr<Table>& tp) {
        Acc& a = acc(t);
        a.mem.assign(rows.size(), 0.0);
        // A missing table, or one without the field, starts from the context's rows. So do rows
        // past the table's present end: with five context rows and four records on disk, rows 1 to
        // 4 come from the table and row 5 from the context.
        const bool live = tp && tp->hasField("usage");
        const int n = live ? std::min<int>(tp->recCount(), static_cast<int>(rows.size()) - 1) : 0;
        for (size_t k = 1; k < rows.size(); ++k)
            a.mem[k] = static_cast<int>(k) <= n ? tp->num(static_cast<int>(k), "usage") : rows[k].usage;
        // The starting image. flush writes a row only where mem has moved away from it.
        a.disk = a.mem;
        a.dirty.clear();
        a.nonzero.clear();
        a.dmark.assign(rows.size(), 0);
        a.nmark.assign(rows.size(), 0);
        a.all_dirty = false;
        a.zeroed_once = false;
        if (tp) {
            // The read count noted when the context loaded its rows is preferred to the present
            // one, so a table read again between that load and this call still fails the check in
            // flush.
            auto it = ctx.read_at.find(tp.get());
            a.read_at = it != ctx.read_at.end() ? it->second : tp->readCount();
        }
    };
    fill(UsageTable::products, ctx.product_rows, ctx.tables.products);
    fill(UsageTable::tractors, ctx.tractor_rows, ctx.tables.tractors);
    fill(UsageTable::selfpros, ctx.selfpro_rows, ctx.tables.selfpros);
    fill(UsageTable::implmnts, ctx.implmnt_rows, ctx.tables.implmnts);
    fill(UsageTable::durinv, ctx.durinv_rows, ctx.tables.durinv);
    fill(UsageTable::opinputs, ctx.opinput_rows, ctx.tables.opinputs);
    fill(UsageTable::labor, ctx.labor_rows, ctx.tables.labor);
    fill(UsageTable::residual, ctx.residual_rows, ctx.tables.residual);
}

// Lists a record at most once for the next flush and once for the next zeroing. The two marks are
// separate because they end at different moments: flush clears the first, zero_all the second.
void UsageStore::touch(Acc& a, int k) {
    if (!a.dmark[k]) {
        a.dmark[k] = 1;
        a.dirty.push_back(k);
    }
    if (!a.nmark[k]) {
        a.nmark[k] = 1;
        a.nonzero.push_back(k);
    }
}

// Only memory changes here; the table sees the sum at the next flush.
void UsageStore::add(UsageTable t, int k, double q) {
    Acc& a = acc(t);
    if (k < 1 || k >= static_cast<int>(a.mem.size()))
        return;
    a.mem[k] += q;
    touch(a, k);
}

double UsageStore::get(UsageTable t, int k) const {
    const Acc& a = acc(t);
    if (k < 1 || k >= static_cast<int>(a.mem.size()))
        return 0;
    return a.mem[k];
}

void UsageStore::set(UsageTable t, int k, double v) {
    Acc& a = acc(t);
    if (k < 1 || k >= static_cast<int>(a.mem.size()))
        return;
    a.mem[k] = v;
    touch(a, k);
}

void UsageStore::zero_all() {
    for (Acc& a : acc_) {
        if (!a.zeroed_once) {
            // The first zeroing of a run covers every row, deleted rows too.
            std::fill(a.mem.begin(), a.mem.end(), 0.0);
            // Rows that had usage on disk before the run are in neither list, so the next flush
            // has to compare every row, or their old values would stay in the table.
            a.all_dirty = true;
            a.zeroed_once = true;
            for (int k : a.nonzero)
                a.nmark[k] = 0;
            a.nonzero.clear();
            continue;
        }
        // Since then only rows that received usage can be non-zero.
        for (int k : a.nonzero) {
            a.nmark[k] = 0;
            // The record has to be listed as dirty again, since a flush may have cleared its mark.
            // Say row 3 received 5 and was flushed: the table holds 5, and only this entry makes
            // the next flush write the 0.
            if (a.mem[k] != 0) {
                a.mem[k] = 0;
                if (!a.dmark[k]) {
                    a.dmark[k] = 1;
                    a.dirty.push_back(k);
                }
            }
        }
        a.nonzero.clear();
    }
}

void UsageStore::flush(const RunContext& ctx) {
    // The order must match the enumerators of UsageTable, because the same position indexes acc_
    // and batches. A swapped pair would write one table's usage into the rows of another.
    const std::shared_ptr<Table>* tabs[usage_table_count] = {&ctx.tables.products, &ctx.tables.tractors,
                                                             &ctx.tables.selfpros, &ctx.tables.implmnts,
                                                             &ctx.tables.durinv,   &ctx.tables.opinputs,
                                                             &ctx.tables.labor,    &ctx.tables.residual};
    // The usage of one flush reaches every table or none. First every
    // table's changed rows are collected and checked against the field, so a
    // value that does not fit refuses the flush before anything is written.
    std::array<std::vector<std::pair<int, double>>, usage_table_count> batches;
    for (int t = 0; t < usage_table_count; ++t) {
        Acc& a = acc_[t];
        const std::shared_ptr<Table>& tp = *tabs[t];
        if (!tp || !tp->hasField("usage"))
            continue;
        auto& batch = batches[static_cast<size_t>(t)];
        auto write = [&](int k) {
            // Compares values, not marks: a row holding 12.5 on disk that was zeroed and then
            // built up to 12.5 again is not written.
            if (a.mem[k] != a.disk[k] && k <= tp->recCount())
                batch.emplace_back(k, a.mem[k]);
        };
        if (a.all_dirty) {
            for (int k = 1; k < static_cast<int>(a.mem.size()); ++k)
                write(k);
        } else {
            for (int k : a.dirty)
                write(k);
        }
        // Tables with nothing to write leave before the check below, so a change made to them
        // elsewhere does not refuse the flush.
        if (batch.empty())
            continue;
        // The rows the run added to are the rows it read.
        if (tp->readCount() != a.read_at)
            throw TableChangedError(tp->file());
        tp->checkNums("usage", batch);
    }
    // Then the changed tables are replaced together through the set
    // replacement protocol: each gets a copy with its new usage, and the
    // copies take the originals' places all at once, so a failure or a
    // crash at any moment leaves every table's usage as it was or every
    // table's new. The input tables of one run lie in one folder; a table
    // elsewhere (possible only in tests) is replaced with its own folder.
    std::vector<std::unique_ptr<SetRewrite>> rewrites;
    // Finds or opens the one rewrite of a folder, so that all tables of that folder are committed
    // together. The pointers keep each rewrite in place when the vector grows.
    auto rewrite_of = [&](const fs::path& folder) -> SetRewrite& {
        for (auto& rw : rewrites)
            if (rw->folder() == folder)
                return *rw;
        rewrites.push_back(std::make_unique<SetRewrite>(folder));
        return *rewrites.back();
    };
    for (int t = 0; t < usage_table_count; ++t) {
        const auto& batch = batches[static_cast<size_t>(t)];
        if (batch.empty())
            continue;
        const fs::path file = (*tabs[t])->file();
        try {
            rewrite_of(file.parent_path()).stage(file.stem().string()).setNums("usage", batch);
        } catch (const TableChangedError&) {
            // Passed on with its own type, ahead of the general handler below, so a caller can
            // tell a changed table from a write that failed.
            throw;
        } catch (const DbfError& e) {
            // The copy is the program's own business: name the table.
            throw DbfError(file, e.reason());
        }
    }
    // Nothing in acc_ has been altered up to here. If a stage or a commit throws, the differences
    // and marks remain and a later flush collects the same rows again.
    for (auto& rw : rewrites)
        rw->commit();
    for (int u = 0; u < usage_table_count; ++u) {
        Acc& a = acc_[u];
        // The commit read its tables again, with the run's rows and its usage.
        if (!batches[static_cast<size_t>(u)].empty()) {
            const std::shared_ptr<Table>& tp = *tabs[u];
            // The commit itself raises the question of a changed table, so both stamps move to the
            // new count. With the old one, the run's next flush would take its own write for
            // another program's and throw.
            a.read_at = ctx.read_at[tp.get()] = tp->readCount();
        }
        if (a.all_dirty) {
            for (int k = 1; k < static_cast<int>(a.mem.size()); ++k)
                a.disk[k] = a.mem[k];
            a.all_dirty = false;
        } else {
            for (int k : a.dirty)
                a.disk[k] = a.mem[k];
        }
        // Only the marks of listed records are reset, which is enough because touch and zero_all
        // set a mark only together with a list entry. The nonzero list stays, since the values in
        // memory are still there to be zeroed.
        for (int k : a.dirty)
            a.dmark[k] = 0;
        a.dirty.clear();
    }
}

// ---------------------------------------------------------------- helpers

double RunState::odurolab(int k, int D) const {
    if (D < 1 || D >= static_cast<int>(odur.size()))
        return 0;
    const auto& v = odur[D].odurolab;
    return (k >= 1 && k < static_cast<int>(v.size())) ? v[k] : 0;
}

double RunState::odurolc(int k, int D) const {
    if (D < 1 || D >= static_cast<int>(odur.size()))
        return 0;
    const auto& v = odur[D].odurolc;
    return (k >= 1 && k < static_cast<int>(v.size())) ? v[k] : 0;
}

// The two vectors get their full length at the first labour of the durable and always grow
// together, so a length check on one serves both. A durable or labour number outside its range
// adds nothing.
void RunState::add_odurlab(int k, int D, double hrs, double cst) {
    if (D < 1 || D >= static_cast<int>(odur.size()) || k < 1 || k > ll)
        return;
    DurableUse& u = odur[D];
    if (static_cast<int>(u.odurolab.size()) < ll + 1) {
        u.odurolab.resize(ll + 1, 0.0);
        u.odurolc.resize(ll + 1, 0.0);
    }
    u.odurolab[k] += hrs;
    u.odurolc[k] += cst;
}

namespace {

using DM = double RunState::*;
// Rows are machine classes and columns are fuels, in the index order given in the header. The
// five-fuel tables below use the same column order; a new fuel needs a column in each of them,
// wider clamps and longer loops in zero_each_bud.
constexpr DM class_q[3][5] = {
    {&RunState::tracdif, &RunState::tracelf, &RunState::tracgaf, &RunState::traclpf, &RunState::tracngf},
    {&RunState::harvdif, &RunState::harvelf, &RunState::harvgaf, &RunState::harvlpf, &RunState::harvngf},
    {&RunState::selfdif, &RunState::selfelf, &RunState::selfgaf, &RunState::selflpf, &RunState::selfngf}};
constexpr DM class_c[3][5] = {
    {&RunState::tracdic, &RunState::tracelc, &RunState::tracgac, &RunState::traclpc, &RunState::tracngc},
    {&RunState::harvdic, &RunState::harvelc, &RunState::harvgac, &RunState::harvlpc, &RunState::harvngc},
    {&RunState::selfdic, &RunState::selfelc, &RunState::selfgac, &RunState::selflpc, &RunState::selfngc}};
constexpr DM total_q[5] = {&RunState::digal, &RunState::elkwh, &RunState::gagal, &RunState::lpcuft,
                           &RunState::ngcuft};
constexpr DM total_c[5] = {&RunState::dicst, &RunState::elcst, &RunState::gacst, &RunState::lpcst,
                           &RunState::ngcst};
using UM = double DurableUse::*;
constexpr UM odur_q[5] = {&DurableUse::odurdif, &DurableUse::odurelf, &DurableUse::odurgaf,
                          &DurableUse::odurlpf, &DurableUse::odurngf};
constexpr UM odur_c[5] = {&DurableUse::odurdic, &DurableUse::odurelc, &DurableUse::odurgac,
                          &DurableUse::odurlpc, &DurableUse::odurngc};

// Keeps the table lookups below inside their arrays. An index out of range lands on the nearest
// end, so fuel 7 is counted under fuel 4 and fuel -1 under fuel 0.
int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// Returns the member itself, not a copy, so callers can add to it or assign to it, as
// zero_each_bud does.
double& class_fuel_qty(RunState& st, int cls, int fuel) {
    return st.*class_q[clampi(cls, 0, 2)][clampi(fuel, 0, 4)];
}
double& class_fuel_cst(RunState& st, int cls, int fuel) {
    return st.*class_c[clampi(cls, 0, 2)][clampi(fuel, 0, 4)];
}
double& fuel_total_qty(RunState& st, int fuel) { return st.*total_q[clampi(fuel, 0, 4)]; }
double& fuel_total_cst(RunState& st, int fuel) { return st.*total_c[clampi(fuel, 0, 4)]; }
double& odur_fuel_qty(DurableUse& u, int fuel) { return u.*odur_q[clampi(fuel, 0, 4)]; }
double& odur_fuel_cst(DurableUse& u, int fuel) { return u.*odur_c[clampi(fuel, 0, 4)]; }

// ---------------------------------------------------------------- sizing and zeroing

void size_run(RunState& st, const RunContext& ctx) {
    // Drops everything of an earlier run, vectors included, so the counts must be set after it and
    // before the vectors are sized.
    st = RunState{};
    // An empty table still counts as one record: with no labour records ll is 1 and the labour
    // vector has two elements, so index 1 exists and reads as zero.
    auto atleast1 = [](int n) { return n < 1 ? 1 : n; };
    st.ll = atleast1(ctx.nlabor());
    st.dd = atleast1(ctx.ndurinv());
    st.bb = atleast1(ctx.nopinputs());
    st.cfc = atleast1(ctx.nproducts());
    st.ff = atleast1(ctx.nopincats());
    st.nb = atleast1(ctx.nabud());

    st.prdi = ctx.param.diefuel;
    st.prel = ctx.param.elec;
    st.prgas = ctx.param.gas;
    st.prlpg = ctx.param.lpgas;
    st.prnat = ctx.param.natgas;
    // The parameters are percentages and the run works with fractions: 6.5 becomes 0.065.
    st.shtint = ctx.param.stint / 100.0;
    st.intint = ctx.param.itint / 100.0;
    st.locat = rtrim(ctx.param.location);
    st.comatend = rtrim(ctx.param.comment);
    static const char* names[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m <= 12; ++m)
        st.mt[m] = names[m];

    st.aa = 1;
    st.ee = 1;
    st.line.assign(st.aa + 1, BudgetLine{});
    st.citem.assign(st.ee + 1, OpInputItem{});
    st.prod.assign(2, ProductLine{});
    st.copinnum.assign(st.bb + 1, 0);
    st.ditemname.assign(st.ff + 1, std::string());
    st.ditemamnt.assign(st.ff + 1, 0.0);
    st.labor.assign(st.ll + 1, LaborUse{});
    st.odur.assign(st.dd + 1, DurableUse{});
    st.resd.assign(5, ResidualSlot{});
    for (auto& v : st.catcst)
        v.assign(st.ff + 1, 0.0);

    zero_whole_farm(st);
    zero_summary(st);
    st.usage.init(ctx);
}

void zero_each_bud(RunState& st) {
    for (auto& ln : st.line)
        ln = BudgetLine{};
    for (auto& x : st.citem)
        x = OpInputItem{};
    for (auto& x : st.prod)
        x = ProductLine{};
    std::fill(st.ditemname.begin(), st.ditemname.end(), std::string());
    std::fill(st.ditemamnt.begin(), st.ditemamnt.end(), 0.0);
    std::fill(st.labor.begin(), st.labor.end(), LaborUse{});
    for (auto& u : st.odur)
        u = DurableUse{};
    // Cleared member by member, because assigning a fresh slot would also wipe rperin, rperdc and
    // rpertc, which outlast a calculation.
    for (auto& s : st.resd) {
        s.rresdname.clear();
        s.rcalcnum = 0;
        s.rcacre = 0;
    }

    // Clears the thirty class and fuel members through the lookup tables, so a member left out of
    // a table would keep its sum from the previous calculation.
    for (int cls = 0; cls < 3; ++cls)
        for (int f = 0; f < 5; ++f) {
            class_fuel_qty(st, cls, f) = 0;
            class_fuel_cst(st, cls, f) = 0;
        }
    st.implrmc = st.tracrmc = st.harvrmc = st.selfrmc = 0;
    st.implfix = st.tracfix = st.harvfix = st.selffix = 0;
    st.trac_lease = st.harv_lease = st.self_lease = 0;
    st.btracfc = st.tractor_lease_hr = st.selfprop_lease_hr = 0;
    st.btractor_lease_cst_op = st.bselfprop_lease_cst_op = 0;

    st.totincome = st.totdircst = st.totfixcst = st.tottotcst = st.totintcst = 0;
    st.totleasecst = st.totrmcst = st.totfuelcst = 0;
    st.totlabcst = st.totlabhrs = st.taloclab = st.taloclabc = 0;
    st.unallab = st.unallabcst = 0;
    st.toteqhrs = st.tottrhrs = st.totopicst = st.teqdircst = st.teqfixcst = 0;
    st.ttrdircst = st.ttrfixcst = 0;
    st.tfopcst = 0;
    st.idircy = 0;
    for (int f = 0; f < 5; ++f) {
        fuel_total_qty(st, f) = 0;
        fuel_total_cst(st, f) = 0;
    }
    st.rprice = st.rquan = st.ramount = 0;

    // The counts return to 0 while aa and ee, the sizes of their vectors, stay. begmth and endmth
    // become 0 too, not the 1 and 12 of a new state, so the months must be set after this call.
    // The names in mt are kept.
    st.a = st.c = st.r = st.gg = 0;
    st.begmth = st.endmth = st.opmth = st.relmth = st.relendmth = 0;
    st.timeper = 0;
    for (auto& s : st.mth)
        s.clear();
}

void zero_within_bud(RunState& st) {
    for (Months* m :
         {&st.income, &st.lbcst, &st.flcst, &st.rmcst, &st.intop, &st.drcst, &st.leasecst, &st.nitd})
        m->fill(0.0);
    for (auto& v : st.catcst)
        v.assign(st.ff + 1, 0.0);
    // Stores are appended one per link, so the list must be empty for the next budget's first link
    // to land at index 0.
    st.bud_dur.clear();
}

void zero_whole_farm(RunState& st) {
    // Filling covers all thirteen elements, including index 0, which can hold amounts of lines
    // without a date.
    for (Months* m : {&st.wf_income, &st.wf_lbcst, &st.wf_flcst, &st.wf_rmcst, &st.wf_leasecst, &st.wf_intop,
                      &st.wf_drcst, &st.wf_nitd})
        m->fill(0.0);
    for (auto& v : st.wf_catcst)
        v.assign(st.ff + 1, 0.0);
    st.wf_ditemamnt.assign(st.ff + 1, 0.0);
    st.wf_cprodnum.assign(st.cfc + 1, 0);
    st.wf_cprodamnt.assign(st.cfc + 1, 0.0);
    st.wf_cprodquan.assign(st.cfc + 1, 0.0);
    st.wf_totincome = st.wf_totdircst = st.wf_totfixcst = st.wf_tottotcst = 0;
    st.wf_totintcst = st.wf_totleasecst = st.wf_totrmcst = 0;
    st.wf_unallab = st.wf_unallabcst = st.wf_labor_cst = 0;
    st.wf_digal = st.wf_dicst = st.wf_elkwh = st.wf_elcst = st.wf_gagal = st.wf_gacst = 0;
    st.wf_lpcuft = st.wf_lpcst = st.wf_ngcuft = st.wf_ngcst = 0;
}

void zero_summary(RunState& st) {
    // One row with its vectors already sized serves as the pattern, and each summary row gets its
    // own copy. With nb 3 and ff 4 that makes four rows of five categories each, element 0 unused
    // in both.
    SummaryRow blank;
    blank.sum_ditemamnt.assign(st.ff + 1, 0.0);
    blank.sum_ditemname.assign(st.ff + 1, std::string());
    blank.sum_labor_cst.assign(st.ll + 1, 0.0);
    st.sum.assign(st.nb + 1, blank);
    st.num_bud = 0;
}

} // namespace tavo
