/*
 * Turns machine records, fuel prices and wages into seven cost rows per hour and, for machines
 * with a performance rate, per acre, then stores them in the work tables. Two sets of readers, one
 * over tables and one over a loaded run context, fill the same CostMachine and CostParam, so both
 * sources go through the same arithmetic. Bad references and absent fields become zeros before
 * that arithmetic, and results that are not finite become zeros after it. The editor routines
 * compute, write, reopen area 25 and select the machine's area in that order, so a failed write
 * throws before either area changes.
 */
#include "generator/costhour.h"

#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "generator/context.h"
#include "generator/formulas.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tavo {

namespace {

// Index -1, meaning no fuel, or an index past 4 is priced at 0, so the fuel row becomes 0 instead
// of the array being read out of bounds.
double price_of(const CostParam& p, int fuel) {
    return fuel >= 0 && fuel < 5 ? p.fuel[static_cast<size_t>(fuel)] : 0.0;
}

// Owned repair per hour, guarded on useful life and annual use.
double owned_repair(const CostMachine& m) { return rm_owned_hr(m.purprice, m.rmrate, m.uselife, m.annuse); }

// Capital recovery per hour, guarded on useful life and annual use only (as
// the generator charges it): a machine with salvage 0 still recovers its
// purchase price.
double owned_recovery(const CostMachine& m, double intint) {
    return cr_hr(m.purprice, m.svrate, intint, m.uselife, m.annuse);
}

// Starts at zero, so components that ownership() leaves unset count as 0 in the row sums.
struct PowerCost {
    double labour = 0, fuel = 0, repair = 0, lease = 0, recovery = 0;
};

// Tractor or self-propelled components by ownership; labour and fuel are
// left to the caller.
void ownership(const CostMachine& m, double intint, PowerCost& c) {
    // An owned machine gets repair and recovery, a leased one repair and lease. With another code
    // these three stay 0 and the rows carry labour and fuel alone.
    if (m.oorl == 1) {
        c.repair = owned_repair(m);
        c.recovery = owned_recovery(m, intint);
    } else if (m.oorl == 2) {
        c.repair = rm_leased_hr(m.leaseamt, m.lrmrate, m.leasetime);
        c.lease = lease_hr(m.leaseamt, m.leasetime);
    }
}

// Maps NaN and both infinities to 0, so they reach neither the cost grid nor a numeric column.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Tests each row by itself after the sums are formed: an infinite fuel cost turns the fuel, direct
// and total rows to 0, while labour and repair keep their figures.
CostRows finite_rows(CostRows r) {
    for (double& v : r)
        v = finite(v);
    return r;
}

// Multiplies every row, sums included, by the same rate: 40 per hour at a rate of 0.25 gives 10
// per acre.
CostRows per_acre(const CostRows& hr, double p) {
    CostRows r{};
    for (int k = 0; k < cost_row_count; ++k)
        r[k] = hr[k] * p;
    return r;
}

// The field is looked up by name first, so a table that lacks the column is costed with 0 there.
double field_num(const Table& t, int recno, const char* field) {
    if (!t.valid(recno) || !t.hasField(field))
        return 0;
    return t.num(recno, field);
}

std::string field_str(const Table& t, int recno, const char* field) {
    if (!t.valid(recno) || !t.hasField(field))
        return {};
    return t.str(recno, field);
}

double wage_of(const Table& t, int recno, const char* field, const Table* labor) {
    if (!labor)
        return 0;
    // The reference is held as text; refnum turns it into a record number with the size of labor
    // as its limit, and a result of 0 or less means no wage.
    const int k = refnum(field_str(t, recno, field), labor->recCount());
    return k > 0 && labor->hasField("price") ? labor->num(k, "price") : 0.0;
}

// Sets what the three machine tables share. The other members keep their defaults, notably oorl 1
// and fuel -1, until the caller fills them.
CostMachine common_of(const Table& t, int recno, const Table* labor) {
    CostMachine m;
    m.purprice = field_num(t, recno, "purprice");
    m.rmrate = field_num(t, recno, "rmrate");
    m.svrate = field_num(t, recno, "svrate");
    m.uselife = field_num(t, recno, "uselife");
    m.annuse = field_num(t, recno, "annuse");
    m.wage = wage_of(t, recno, "ltcode", labor);
    return m;
}

void power_of(const Table& t, int recno, CostMachine& m) {
    m.leaseamt = field_num(t, recno, "leaseamt");
    m.lrmrate = field_num(t, recno, "lrmrate");
    m.leasetime = field_num(t, recno, "leasetime");
    // The cast drops decimals. A table without this field yields 0, not the struct's default of 1,
    // so such a machine counts as neither owned nor leased.
    m.oorl = static_cast<int>(field_num(t, recno, "oorl"));
    m.fuel = fuel_index(trim(field_str(t, recno, "ftcode")));
    m.fcrate = field_num(t, recno, "fcrate");
    m.lmult = field_num(t, recno, "lmult");
}

// --- work tables ---

// Layout of one cost-per-hour table: its label field, then the numeric
// columns, as the work folder ships it.
struct CostLayout {
    std::vector<FieldDef> fields; // label first, then the numeric columns
};

CostLayout layout_of(const char* table) { return CostLayout{work_schema_of(table).fields}; }

// Takes a record number from 1 to 7; the texts are indexed from 0 and the range is not checked
// here.
const char* row_text(int rec) { return costhour_row_texts[static_cast<size_t>(rec - 1)]; }

// Rewrites the table at `file` whole: the new table is built beside it (the
// old table's layout and rows, with any missing column added and seven rows
// that keep their texts), filled with every value, synced, and only then
// renamed over the old file. A value that does not fit its column, or a
// failed write, leaves the old file as it was, byte for byte.
void write_columns(const fs::path& file, const CostLayout& l, const std::vector<const CostRows*>& cols) {
    const fs::path real = Table::resolve(file);
    std::shared_ptr<Table> old;
    std::vector<FieldDef> fields = l.fields;
    if (Table::exists(real)) {
        old = Table::open(real);
        // The old table's columns keep their order and definitions; columns found only in the
        // layout go at the end. Values are later set by name, so the position of a column in the
        // file does not matter.
        fields = old->fields();
        for (const auto& f : l.fields)
            if (!old->hasField(f.name))
                fields.push_back(f);
    }
    fs::path part = real;
    // The new file sits in the same folder as the old one, so the rename stays within one file
    // system and can replace the old file in a single step.
    part += ".new~";
    auto drop_part = [&] {
        // Taking an error_code keeps a failed removal from throwing, which would hide the error
        // that led here.
        std::error_code ec;
        fs::remove(part, ec);
    };
    try {
        auto t = Table::create(part, fields);
        if (old)
            t->appendFrom(*old, true);
        const std::string& label = l.fields.front().name;
        while (t->recCount() < cost_row_count)
            t->appendBlank();
        for (int rec = 1; rec <= cost_row_count; ++rec) {
            // Rows 1 to 7 must show in the grid, so one that was marked deleted in the old table
            // is brought back.
            if (t->deleted(rec))
                t->setDeleted(rec, false);
            // Only an empty label gets the standard text; a label already in the old table is
            // kept.
            if (t->str(rec, label).empty())
                t->setStr(rec, label, row_text(rec));
            // Column c of cols goes to layout field c + 1, because field 0 is the label. The
            // writers below must therefore list their columns in layout order, and no more of them
            // than the layout has numeric fields.
            for (size_t c = 0; c < cols.size(); ++c)
                t->setNum(rec, l.fields[c + 1].name, finite((*cols[c])[static_cast<size_t>(rec - 1)]));
        }
        // The grid shows seven rows: any further record is hidden.
        for (int rec = cost_row_count + 1; rec <= t->recCount(); ++rec)
            if (!t->deleted(rec))
                t->setDeleted(rec, true);
        // Order matters from here: release the table, sync its file, then rename. Renaming before
        // the sync could leave the real name on incomplete data after a crash.
        t.reset();
        const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced)
            throw DbfError(part, std::string("cannot write the new table: ") + std::strerror(errno));
        std::error_code ec;
        fs::rename(part, real, ec);
        if (ec)
            throw DbfError(part, "cannot replace the table file: " + ec.message());
    } catch (const DbfError& e) {
        drop_part();
        // The message names the table the user knows, not the one being built.
        throw DbfError(real, e.reason());
    } catch (...) {
        // Other exceptions, such as a failed allocation, pass through unchanged once the partial
        // file is removed.
        drop_part();
        throw;
    }
    // Every holder of the table (the editor's grid, area 25) reads the new file.
    Table::open(real);
}

} // namespace

// Lease is part of both sums here. For an owned tractor with wage 20, lmult 1.1, fuel price 3,
// fcrate 10, repair 5 and recovery 12, labour is 22 and fuel 30, so the direct row is 57 and the
// total 69.
TracCost tractor_cost(const CostParam& p, const CostMachine& t) {
    PowerCost c;
    c.labour = t.wage * t.lmult;
    c.fuel = price_of(p, t.fuel) * t.fcrate;
    ownership(t, p.intint, c);
    TracCost r;
    r.tracchr = {c.labour,
                 c.fuel,
                 c.repair,
                 c.lease,
                 c.labour + c.fuel + c.repair + c.lease,
                 c.recovery,
                 c.labour + c.fuel + c.repair + c.recovery + c.lease};
    r.tracchr = finite_rows(r.tracchr);
    return r;
}

SelfCost selfp_cost(const CostParam& p, const CostMachine& m) {
    PowerCost c;
    // Driver and added laborers have separate wages: 20 * 1.1 + 15 * 2 gives 52 per hour.
    c.labour = m.wage * m.lmult + m.addwage * m.addlab;
    c.fuel = price_of(p, m.fuel) * m.fcrate;
    ownership(m, p.intint, c);
    // A machine neither owned nor leased gets rate 0, so its per-acre rows are 0 even where its
    // hourly labour and fuel are not.
    const double rate = (m.oorl == 1 || m.oorl == 2) ? m.perfrate : 0.0;
    SelfCost r;
    // The lease is left out of the direct-cost row of a self-propelled
    // machine and counted in its total.
    r.selfpchr = {c.labour,
                  c.fuel,
                  c.repair,
                  c.lease,
                  c.labour + c.fuel + c.repair,
                  c.recovery,
                  c.labour + c.fuel + c.repair + c.recovery + c.lease};
    r.selfpchr = finite_rows(r.selfpchr);
    r.selfpcac = finite_rows(per_acre(r.selfpchr, rate));
    return r;
}

ImplCost impl_cost(const CostParam& p, const CostMachine& i, const CostMachine* t) {
    PowerCost tc;
    if (t) {
        // The towing multiplier scales every tractor component: the tractor
        // runs tmult hours per implement hour.
        const double tm = i.tmult;
        // Must come before the scaling below, since it fills repair, lease and recovery with
        // unscaled hourly values. Labour and fuel take the multiplier in their own formulas.
        ownership(*t, p.intint, tc);
        tc.labour = t->wage * t->lmult * tm;
        // fmult adjusts fuel alone, on top of the towing multiplier: 3 * 10 * 0.8 * 1.25 gives 30
        // per implement hour.
        tc.fuel = price_of(p, t->fuel) * t->fcrate * i.fmult * tm;
        tc.repair *= tm;
        tc.lease *= tm;
        tc.recovery *= tm;
    }
    const double il = i.wage * i.addlab;
    // The implement is costed as owned whatever its oorl says, and its lease and fuel rows are
    // fixed at 0.
    const double ir = owned_repair(i);
    const double icr = owned_recovery(i, p.intint);

    ImplCost r;
    r.tracchr = {tc.labour,
                 tc.fuel,
                 tc.repair,
                 tc.lease,
                 tc.labour + tc.fuel + tc.repair,
                 tc.recovery,
                 tc.labour + tc.fuel + tc.repair + tc.recovery};
    r.implchr = {il, 0.0, ir, 0.0, il + ir, icr, il + ir + icr};
    for (int k = 0; k < cost_row_count; ++k)
        r.totchr[k] = r.tracchr[k] + r.implchr[k];
    // The tractor's direct and total rows leave lease out, so the combined rows add it here. With
    // tractor direct 50, implement direct 20 and lease 6, row 5 becomes 76. Row 4 already has the
    // lease from the loop.
    r.totchr[4] += tc.lease;
    r.totchr[6] += tc.lease;
    r.tracchr = finite_rows(r.tracchr);
    r.implchr = finite_rows(r.implchr);
    r.totchr = finite_rows(r.totchr);
    // Per-acre rows start from the cleaned hourly rows and are cleaned again, because the product
    // with the rate can itself overflow.
    r.traccac = finite_rows(per_acre(r.tracchr, i.perfrate));
    r.implcac = finite_rows(per_acre(r.implchr, i.perfrate));
    r.totcac = finite_rows(per_acre(r.totchr, i.perfrate));
    return r;
}

namespace {

CostParam param_p(const Table* param) {
    CostParam p;
    // An empty or missing param reads as zeros, so the table is still
    // rewritten and never shows the previous machine's figures.
    if (!param || param->recCount() < 1)
        return p;
    for (int k = 0; k < 5; ++k)
        p.fuel[static_cast<size_t>(k)] = field_num(*param, 1, fuel_price_fields[k]);
    // The table holds a percentage: 8 becomes 0.08.
    p.intint = field_num(*param, 1, "itint") / 100.0;
    return p;
}

CostMachine tractor_p(const Table* tractors, int recno, const Table* labor) {
    // A missing table or record gives a default machine with zero prices and rates, so the caller
    // still gets rows to write.
    if (!tractors || !tractors->valid(recno))
        return CostMachine{};
    CostMachine m = common_of(*tractors, recno, labor);
    power_of(*tractors, recno, m);
    return m;
}

CostMachine selfp_p(const Table* selfpros, int recno, const Table* labor) {
    if (!selfpros || !selfpros->valid(recno))
        return CostMachine{};
    CostMachine m = common_of(*selfpros, recno, labor);
    power_of(*selfpros, recno, m);
    m.addwage = wage_of(*selfpros, recno, "addltcod", labor);
    m.addlab = field_num(*selfpros, recno, "addlab");
    m.perfrate = field_num(*selfpros, recno, "perfrate");
    return m;
}

CostMachine impl_p(const Table* implmnts, int recno, const Table* labor) {
    if (!implmnts || !implmnts->valid(recno))
        return CostMachine{};
    CostMachine m = common_of(*implmnts, recno, labor);
    m.oorl = 1; // implements are always owned
    m.addlab = field_num(*implmnts, recno, "addlab");
    m.perfrate = field_num(*implmnts, recno, "perfrate");
    m.tmult = field_num(*implmnts, recno, "tmult");
    m.fmult = field_num(*implmnts, recno, "fmult");
    return m;
}

ImplCost impl_cost_p(const Table* param, const Table* labor, const Table* tractors, const Table* implmnts,
                     int recno) {
    const CostMachine i = impl_p(implmnts, recno, labor);
    // tracnum 0 or past the end of tractors names no power unit: the tractor
    // columns stay 0 rather than costing whichever record happens to be near.
    const int tr = implmnts && tractors ? refnum(field_str(*implmnts, recno, "tracnum"), tractors->recCount())
                                        : 0;
    if (tr <= 0)
        return impl_cost(param_p(param), i, nullptr);
    const CostMachine t = tractor_p(tractors, tr, labor);
    return impl_cost(param_p(param), i, &t);
}

} // namespace

// The public readers take references and pass addresses on. The readers behind them take pointers
// because a work area may be empty and supply null.
CostParam cost_param(const Table& param) { return param_p(&param); }

CostMachine tractor_of(const Table& tractors, int recno, const Table& labor) {
    return tractor_p(&tractors, recno, &labor);
}

CostMachine selfp_of(const Table& selfpros, int recno, const Table& labor) {
    return selfp_p(&selfpros, recno, &labor);
}

CostMachine impl_of(const Table& implmnts, int recno, const Table& labor) {
    return impl_p(&implmnts, recno, &labor);
}

TracCost tractor_cost_of(const Table& param, const Table& labor, const Table& tractors, int recno) {
    return tractor_cost(param_p(&param), tractor_p(&tractors, recno, &labor));
}

SelfCost selfp_cost_of(const Table& param, const Table& labor, const Table& selfpros, int recno) {
    return selfp_cost(param_p(&param), selfp_p(&selfpros, recno, &labor));
}

ImplCost impl_cost_of(const Table& param, const Table& labor, const Table& tractors, const Table& implmnts,
                      int recno) {
    return impl_cost_p(&param, &labor, &tractors, &implmnts, recno);
}

namespace {

CostParam param_of(const RunContext& ctx) {
    CostParam p;
    // The order must match the index that fuel_index returns and the order of fuel_price_fields,
    // or a machine would be charged another fuel's price.
    p.fuel = {ctx.param.diefuel, ctx.param.elec, ctx.param.gas, ctx.param.lpgas, ctx.param.natgas};
    p.intint = ctx.param.itint / 100.0;
    return p;
}

double wage_in(const RunContext& ctx, int k) {
    return k >= 1 && k <= ctx.nlabor() ? ctx.labor(k).price : 0.0;
}

// Serves tractor and self-propelled rows, which share these member names. References are already
// numbers here, so wages need a range check but no text conversion.
template <class Row>
CostMachine power_in(const RunContext& ctx, const Row& r) {
    CostMachine m;
    m.purprice = r.purprice;
    m.rmrate = r.rmrate;
    m.svrate = r.svrate;
    m.uselife = r.uselife;
    m.annuse = r.annuse;
    m.leaseamt = r.leaseamt;
    m.lrmrate = r.lrmrate;
    m.leasetime = r.leasetime;
    m.oorl = r.oorl;
    m.fuel = fuel_index(r.ftcode);
    m.fcrate = r.fcrate;
    m.wage = wage_in(ctx, r.ltcode);
    m.lmult = r.lmult;
    return m;
}

} // namespace

TracCost tractor_cost_of(const RunContext& ctx, int recno) {
    if (recno < 1 || recno > ctx.ntractors())
        return tractor_cost(param_of(ctx), CostMachine{});
    return tractor_cost(param_of(ctx), power_in(ctx, ctx.tractor(recno)));
}

SelfCost selfp_cost_of(const RunContext& ctx, int recno) {
    if (recno < 1 || recno > ctx.nselfpros())
        return selfp_cost(param_of(ctx), CostMachine{});
    const SelfproRow& r = ctx.selfpro(recno);
    CostMachine m = power_in(ctx, r);
    m.addwage = wage_in(ctx, r.addltcod);
    m.addlab = r.addlab;
    m.perfrate = r.perfrate;
    return selfp_cost(param_of(ctx), m);
}

ImplCost impl_cost_of(const RunContext& ctx, int recno) {
    CostMachine i;
    // Stays 0 when recno is out of range, which leads to the call without a tractor and a default
    // implement.
    int tr = 0;
    if (recno >= 1 && recno <= ctx.nimplmnts()) {
        const ImplmntRow& r = ctx.implmnt(recno);
        i.purprice = r.purprice;
        i.rmrate = r.rmrate;
        i.svrate = r.svrate;
        i.uselife = r.uselife;
        i.annuse = r.annuse;
        i.oorl = 1;
        i.wage = wage_in(ctx, r.ltcode);
        i.addlab = r.addlab;
        i.perfrate = r.perfrate;
        i.tmult = r.tmult;
        i.fmult = r.fmult;
        tr = r.tracnum;
    }
    if (tr < 1 || tr > ctx.ntractors())
        return impl_cost(param_of(ctx), i, nullptr);
    const CostMachine t = power_in(ctx, ctx.tractor(tr));
    return impl_cost(param_of(ctx), i, &t);
}

void write_traccost(const fs::path& file, const TracCost& c) {
    write_columns(file, layout_of("traccost"), {&c.tracchr});
}

void write_selfcost(const fs::path& file, const SelfCost& c) {
    write_columns(file, layout_of("selfcost"), {&c.selfpchr, &c.selfpcac});
}

void write_implcost(const fs::path& file, const ImplCost& c) {
    // This order is the order of the numeric columns in the layout; swapping two entries would
    // store figures under the wrong heading.
    write_columns(file, layout_of("implcost"),
                  {&c.tracchr, &c.traccac, &c.implchr, &c.implcac, &c.totchr, &c.totcac});
}

namespace {

// The cost table of area 25: `file`, opened there after the rewrite so that
// the editor's grid shows it at its first record.
void reopen_costhour(WorkAreas& wa, const fs::path& file) {
    auto held = wa.at(area::costhour);
    // Both paths are compared in resolved form, so an area that already holds this table is left
    // open instead of being opened again.
    if (!held || held->file() != Table::resolve(file))
        wa.open(area::costhour, file);
}

} // namespace

TracCost tractorcost(WorkAreas& wa, int recno, const fs::path& file) {
    // The raw pointers are used up within this one expression, while the handles returned by at()
    // still exist.
    const TracCost c = tractor_cost(param_p(wa.at(area::param).get()),
                                    tractor_p(wa.at(area::tractors).get(), recno, wa.at(area::labor).get()));
    write_traccost(file, c);
    reopen_costhour(wa, file);
    wa.current = area::tractors;
    return c;
}

SelfCost selfpcost(WorkAreas& wa, int recno, const fs::path& file) {
    const SelfCost c = selfp_cost(param_p(wa.at(area::param).get()),
                                  selfp_p(wa.at(area::selfpros).get(), recno, wa.at(area::labor).get()));
    write_selfcost(file, c);
    reopen_costhour(wa, file);
    wa.current = area::selfpros;
    return c;
}

ImplCost eqcost(WorkAreas& wa, int recno, const fs::path& file) {
    // Area 5 supplies the tractor through the implement's tracnum, so the record selected there
    // plays no part and is not moved.
    const ImplCost c = impl_cost_p(wa.at(area::param).get(), wa.at(area::labor).get(),
                                   wa.at(area::tractors).get(), wa.at(area::implmnts).get(), recno);
    write_implcost(file, c);
    reopen_costhour(wa, file);
    wa.current = area::implmnts;
    return c;
}

} // namespace tavo
