// Statement tables C to F and the delimited twins of C and E.
#include "reports/stmt_tables.h"

#include "core/text.h"
#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/money.h"
#include "generator/runstate.h"
#include "reports/picture.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// Builds the budget statements as a list of abstract lines and draws that list in either of two
// layouts, fixed columns or semicolon-separated fields. build_statement calls the section
// functions in the order of the chosen table; each reads the run state and appends to one shared
// vector. The renderer then walks the vector once, moving the row in lp.x as it writes to the
// device file. Totals come ready-made from the run state and are not added up from the printed
// lines, so a condition that drops a line leaves its total unchanged. The lines hold views, so the
// state must not change between building and drawing.
constexpr const char* fuel_names[5] = {"DIESEL FUEL", "ELECTRICITY", "GASOLINE", "LP GAS", "NATURAL GAS"};
constexpr const char* fuel_units[5] = {"gal", "kWh", "gal", "gal", "Mcf"};

// The index f means the same fuel here, in fuel_names and fuel_units, and in the quantity and cost
// lookups below, so a change of order must be made in all of them together. An f outside 0 to 3
// gets the last price.
double fuel_price(const RunState& st, int f) {
    switch (f) {
    case 0: return st.prdi;
    case 1: return st.prel;
    case 2: return st.prgas;
    case 3: return st.prlpg;
    default: return st.prnat;
    }
}

// The accessors of runstate.h take a non-const state; the printers only read.
double class_qty(const RunState& st, int cls, int f) {
    return class_fuel_qty(const_cast<RunState&>(st), cls, f);
}
double class_cst(const RunState& st, int cls, int f) {
    return class_fuel_cst(const_cast<RunState&>(st), cls, f);
}
double total_qty(const RunState& st, int f) { return fuel_total_qty(const_cast<RunState&>(st), f); }
double total_cst(const RunState& st, int f) { return fuel_total_cst(const_cast<RunState&>(st), f); }

// Finds the budget row through the key st.rbud on each call, so the section functions fetch the
// unit once and reuse the view for their lines.
std::string_view budunit_of(const RunContext& ctx, const RunState& st) {
    return trim_view(ctx.abud(ctx.abudByKey(st.rbud)).budunit);
}

StmtLine line(StmtKind k, std::string_view text = {}) {
    StmtLine l;
    l.kind = k;
    l.text = text;
    return l;
}

// The amount is taken as given and never worked out from price and quantity. Callers choose the
// pair that goes with it, which lets lump sums be shown as 1 times an amount.
StmtLine item(int indent, std::string_view text, std::string_view unit, double price, double qty,
              double amount) {
    StmtLine l;
    l.kind = StmtKind::Item;
    l.indent = indent;
    l.text = text;
    l.unit = unit;
    l.price = price;
    l.quantity = qty;
    l.amount = amount;
    return l;
}

StmtLine total(StmtKind k, std::string_view text, double amount, bool narrow = false) {
    StmtLine l = line(k, text);
    l.amount = amount;
    l.narrow = narrow;
    return l;
}

// Counts bounded by what the run state holds.
int count(int n, std::size_t size) { return std::clamp(n, 0, static_cast<int>(size) - 1); }
int n_products(const RunState& st) { return count(st.c, st.prod.size()); }
int n_categories(const RunState& st) {
    // Both the amount and the name are read for each category, so the shorter of the two lists
    // sets the limit.
    return count(st.ff, std::min(st.ditemamnt.size(), st.ditemname.size()));
}
int n_inputs(const RunState& st) { return count(st.ee, st.citem.size()); }
int n_labor(const RunState& st) { return count(st.ll, st.labor.size()); }
int n_durables(const RunState& st) { return count(st.dd, st.odur.size()); }
// Unlike the lists above, bud_dur is filled from index 0. The limit is therefore the full size,
// and the loops that count y from 1 read element y - 1.
int n_durbud(const RunState& st) { return std::clamp(st.yy, 0, static_cast<int>(st.bud_dur.size())); }
int n_resid(const RunState& st) { return count(st.r, st.resd.size()); }

double durbud_labor_amt(const DurStore& s, int k) {
    // A durable may hold fewer labour records than the run has labour types, so a k past its list
    // counts as 0 and the line is then left out by the caller's cost test.
    return k >= 1 && k < static_cast<int>(s.labour.size()) ? s.labour[k].odur_labor_amt : 0;
}
double durbud_labor_cst(const DurStore& s, int k) {
    return k >= 1 && k < static_cast<int>(s.labour.size()) ? s.labour[k].odur_labor_cst : 0;
}
// Hours and cost of labour record k on a durable (RunState::odurolab and
// odurolc without the durable's lookup, for the loop over every durable).
double odur_labor_amt(const DurableUse& u, int k) {
    return k >= 1 && k < static_cast<int>(u.odurolab.size()) ? u.odurolab[k] : 0;
}
double odur_labor_cst(const DurableUse& u, int k) {
    return k >= 1 && k < static_cast<int>(u.odurolc.size()) ? u.odurolc[k] : 0;
}

// Appends two lines, the dashes and then the total, so it belongs directly after the amounts it
// closes.
void sum_total(std::vector<StmtLine>& out, const char* text, double amount) {
    out.push_back(line(StmtKind::SumRule));
    out.push_back(total(StmtKind::Total, text, amount));
}

} // namespace

const char* stmt_title(StmtTable t) {
    switch (t) {
    case StmtTable::C: return "Estimated costs and returns per";
    case StmtTable::D: return "Summary of estimated costs and returns per";
    case StmtTable::E: return "Estimated costs per";
    default: return "Summary of estimated costs per";
    }
}

// --- sections ---------------------------------------------------------------

void incomeprt(const RunContext&, const RunState& st, std::vector<StmtLine>& out) {
    out.push_back(line(StmtKind::Section, "INCOME"));
    for (int i = 1; i <= n_products(st); ++i) {
        const ProductLine& p = st.prod[i];
        // The amount alone decides: a product with a quantity but an amount of 0 gets no line.
        if (p.cprodamnt == 0)
            continue;
        out.push_back(item(2, p.cprodname, p.cprodunit, p.cprodprc, p.cprodquan, p.cprodamnt));
    }
    sum_total(out, "TOTAL INCOME", st.totincome);
    out.push_back(line(StmtKind::Empty));
}

namespace {

// Unallocated labour: its price is 0 when there are no unallocated hours.
void unallocated(const RunState& st, std::vector<StmtLine>& out) {
    if (st.unallabcst == 0)
        return;
    // The price is the average per hour: a cost of 60 for 5 hours prints 12. The test on the hours
    // prevents a division by zero when there is a cost without hours.
    const double price = st.unallab != 0 ? st.unallabcst / st.unallab : 0;
    out.push_back(item(2, "UNALLOCATED LABOR", "hour", price, st.unallab, st.unallabcst));
}

void interest(const RunState& st, std::string_view unit, std::vector<StmtLine>& out) {
    if (st.totintcst == 0)
        return;
    // Interest has no natural quantity, so the whole cost stands as the price of one unit.
    out.push_back(item(2, "INTEREST ON OP. CAP.", unit, st.totintcst, 1, st.totintcst));
}

} // namespace

// Prints the detailed direct expenses in a fixed order of groups. A group's heading depends on the
// group's own total and each line under it on its own cost, so the two tests are independent. The
// summary form of the same expenses is dirsumprt, and both end with the same st.totdircst.
void direxpprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out) {
    const std::string_view unit = budunit_of(ctx, st);
    out.push_back(line(StmtKind::Section, "DIRECT EXPENSES"));

    // 1. Operating inputs by category, inputs in the order of first use.
    const int ee = n_inputs(st);
    for (int g = 1; g <= n_categories(st); ++g) {
        // A category whose amount is 0 is skipped whole, heading and inputs, even if single inputs
        // in it carry costs.
        if (st.ditemamnt[g] == 0)
            continue;
        out.push_back(line(StmtKind::Group, st.ditemname[g]));
        // The full input list is scanned again for each category, which groups the inputs without
        // sorting them and keeps their list order inside the group.
        for (int i = 1; i <= ee; ++i) {
            const OpInputItem& c = st.citem[i];
            if (c.cincat != g || c.citemcst == 0)
                continue;
            out.push_back(item(4, c.citemname, c.citemsize, c.citemprce, c.citemquan, c.citemcst));
        }
    }

    // 2. Labour by type in record order, with the type's own unit.
    const int dd = n_durables(st), yy = n_durbud(st);
    for (int k = 1; k <= n_labor(st); ++k) {
        const LaborUse& u = st.labor[k];
        if (u.labor_cst == 0)
            continue;
        const LaborRow& lab = ctx.labor(k);
        StmtLine g = line(StmtKind::Group, lab.name);
        // The delimited heading is the name field with its trailing blanks.
        g.delimWidth = 20;
        out.push_back(g);
        const std::string_view lunit = rtrim_view(lab.unit);
        const double price = lab.price;
        // The test is on the cost, so hours that cost nothing are not shown. The lambda shares the
        // unit and price of the current labour type, and each source differs only in hours and
        // cost.
        auto src = [&](std::string_view text, double hrs, double cst) {
            if (cst != 0)
                out.push_back(item(4, text, lunit, price, hrs, cst));
        };
        src("Special Labor", u.special_labor_amt, u.special_labor_cst);
        src("Implements", u.implmnt_labor_amt, u.implmnt_labor_cst);
        src("Tractors", u.tractor_labor_amt, u.tractor_labor_cst);
        src("Harvesters", u.harvester_labor_amt, u.harvester_labor_cst);
        src("Self-Propelled", u.selfprop_labor_amt, u.selfprop_labor_cst);
        for (int D = 1; D <= dd; ++D) {
            const DurableUse& d = st.odur[D];
            if (const double cst = odur_labor_cst(d, k); cst != 0)
                src(d.odurname, odur_labor_amt(d, k), cst);
        }
        for (int y = 1; y <= yy; ++y) {
            const DurStore& s = st.bud_dur[y - 1];
            src(s.bud_dur_name, durbud_labor_amt(s, k), durbud_labor_cst(s, k));
        }
    }

    // 3. Unallocated labour.
    unallocated(st, out);

    // 4. Fuels.
    static const char* classes[3] = {"Tractors", "Harvesters", "Self-Propelled"};
    for (int f = 0; f < 5; ++f) {
        if (total_cst(st, f) == 0)
            continue;
        out.push_back(line(StmtKind::Group, fuel_names[f]));
        const double price = fuel_price(st, f);
        for (int cls = 0; cls < 3; ++cls)
            if (class_cst(st, cls, f) != 0)
                out.push_back(item(4, classes[cls], fuel_units[f], price, class_qty(st, cls, f),
                                   class_cst(st, cls, f)));
        for (int D = 1; D <= dd; ++D) {
            // The const is cast away only to call the fuel lookups; the record is read and not
            // written here.
            DurableUse& u = const_cast<DurableUse&>(st.odur[D]);
            if (odur_fuel_cst(u, f) != 0)
                out.push_back(
                    item(4, u.odurname, fuel_units[f], price, odur_fuel_qty(u, f), odur_fuel_cst(u, f)));
        }
        for (int y = 1; y <= yy; ++y) {
            const DurStore& s = st.bud_dur[y - 1];
            if (s.odur.c[f] != 0)
                out.push_back(item(4, s.bud_dur_name, fuel_units[f], price, s.odur.f[f], s.odur.c[f]));
        }
    }

    // 5. Lease: price 1, the amount as the quantity.
    if (st.totleasecst != 0) {
        out.push_back(line(StmtKind::Group, "LEASE"));
        auto lease = [&](std::string_view text, double amt) {
            if (amt != 0)
                out.push_back(item(4, text, unit, 1, amt, amt));
        };
        lease("Tractors", st.trac_lease);
        lease("Harvesters", st.harv_lease);
        lease("Self-Propelled", st.self_lease);
    }

    // 6. Repair and maintenance.
    if (st.totrmcst != 0) {
        out.push_back(line(StmtKind::Group, "REPAIR & MAINTENANCE"));
        auto rm = [&](std::string_view text, double amt) {
            if (amt != 0)
                out.push_back(item(4, text, unit, amt, 1, amt));
        };
        rm("Implements", st.implrmc);
        rm("Tractors", st.tracrmc);
        rm("Harvesters", st.harvrmc);
        rm("Self-Propelled", st.selfrmc);
        // These durables carry their own unit, price per unit and quantity, so they bypass the
        // lump-sum lambda that serves the machine classes and the bud_dur entries.
        for (int D = 1; D <= dd; ++D) {
            const DurableUse& u = st.odur[D];
            if (u.odurrmc != 0)
                out.push_back(item(4, u.odurname, u.odurunit, u.odurrmcpu, u.odurq, u.odurrmc));
        }
        for (int y = 1; y <= yy; ++y)
            rm(st.bud_dur[y - 1].bud_dur_name, st.bud_dur[y - 1].bud_dur_odurrmc);
    }

    // 7. Interest; 8. the total.
    interest(st, unit, out);
    sum_total(out, "TOTAL DIRECT EXPENSES", st.totdircst);
}

std::vector<int> labor_name_order(const RunContext& ctx, const RunState& st) {
    std::vector<int> ks;
    for (int k = 1; k <= n_labor(st); ++k)
        if (st.labor[k].labor_cst != 0)
            ks.push_back(k);
    // The numbers are gathered in rising order and the sort is stable, so names that differ only
    // in case stay in record order: "Helper" in record 2 comes before "HELPER" in record 5.
    std::stable_sort(ks.begin(), ks.end(),
                     [&](int a, int b) { return upper(ctx.labor(a).name) < upper(ctx.labor(b).name); });
    return ks;
}

void dirsumprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out) {
    const std::string_view unit = budunit_of(ctx, st);
    out.push_back(line(StmtKind::Section, "DIRECT EXPENSES"));
    for (int g = 1; g <= n_categories(st); ++g)
        if (st.ditemamnt[g] != 0)
            out.push_back(item(2, st.ditemname[g], unit, st.ditemamnt[g], 1, st.ditemamnt[g]));
    // Every labour type with a cost, deleted or not, so the lines add up.
    for (int k : labor_name_order(ctx, st)) {
        const LaborUse& u = st.labor[k];
        // One line covers all sources of a labour type, using its total hours. The unit is always
        // the text "hour" here, whereas direxpprt prints the unit stored with the type.
        out.push_back(item(2, ctx.labor(k).name, "hour", ctx.labor(k).price, u.labor_hrs, u.labor_cst));
    }
    unallocated(st, out);
    for (int f = 0; f < 5; ++f)
        if (total_cst(st, f) != 0)
            out.push_back(
                item(2, fuel_names[f], fuel_units[f], fuel_price(st, f), total_qty(st, f), total_cst(st, f)));
    if (st.totleasecst != 0)
        out.push_back(item(2, "LEASE", unit, 1, st.totleasecst, st.totleasecst));
    if (st.totrmcst != 0)
        out.push_back(item(2, "REPAIR & MAINTENANCE", unit, st.totrmcst, 1, st.totrmcst));
    interest(st, unit, out);
    sum_total(out, "TOTAL DIRECT EXPENSES", st.totdircst);
}

void fixexpprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out) {
    const std::string_view unit = budunit_of(ctx, st);
    out.push_back(line(StmtKind::Section, "FIXED EXPENSES"));
    // The fixed total guards all the detail lines: when it is 0 none of them is printed, but both
    // totals below still are.
    if (st.totfixcst != 0) {
        auto fx = [&](std::string_view text, double amt) {
            if (amt != 0)
                out.push_back(item(4, text, unit, amt, 1, amt));
        };
        fx("Implements", st.implfix);
        fx("Tractors", st.tracfix);
        fx("Harvesters", st.harvfix);
        fx("Self-Propelled", st.selffix);
        for (int D = 1; D <= n_durables(st); ++D) {
            const DurableUse& u = st.odur[D];
            if (u.odurfix != 0)
                out.push_back(item(4, u.odurname, u.odurunitfc, u.odurfcpu, u.odurfcq, u.odurfix));
        }
        for (int y = 1; y <= n_durbud(st); ++y) {
            const DurStore& s = st.bud_dur[y - 1];
            // One bud_dur entry can give two lines under the same name, this one for rec_amt with
            // its own unit and quantity, and the next one for odurfix as a lump sum.
            if (s.rec_amt != 0)
                out.push_back(
                    item(4, s.bud_dur_name, s.bud_dur_budunit, s.rec_amt_pu, s.rec_amt_quant, s.rec_amt));
            fx(s.bud_dur_name, s.bud_dur_odurfix);
        }
    }
    sum_total(out, "TOTAL FIXED EXPENSES", st.totfixcst);
    sum_total(out, "TOTAL SPECIFIED EXPENSES", st.tottotcst);
}

void fixsumprt(const RunContext&, const RunState& st, std::vector<StmtLine>& out) {
    // No dashes are placed above this total, because the summary has no fixed expense lines for
    // them to close. The second total does get them.
    out.push_back(total(StmtKind::Total, "TOTAL FIXED EXPENSES", st.totfixcst));
    sum_total(out, "TOTAL SPECIFIED EXPENSES", st.tottotcst);
}

// Prints each residual item followed by the returns left after it. With income 1000 and specified
// expenses 800 the returns start at 200; a flat charge of 30 leaves 170, and a following 5 percent
// of income takes 50 and leaves 120. Without residual items nothing is added, not even the
// heading.
void resdprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out) {
    const int r = n_resid(st);
    if (r <= 0)
        return;
    const std::string_view unit = budunit_of(ctx, st);
    out.push_back(line(StmtKind::Empty));
    out.push_back(line(StmtKind::Section, "RESIDUAL ITEMS"));
    // The budget's totals at their exact cents, and the returns taken in
    // cents: a percentage of a total that has drifted, or a difference of
    // two large totals, could otherwise miss the half cent it stands for.
    const double income = in_cents(st.totincome), direct = in_cents(st.totdircst),
                 specified = in_cents(st.tottotcst);
    double resret = sub_money(income, specified);
    for (int i = 1; i <= r; ++i) {
        const ResidualSlot& s = st.resd[i];
        StmtLine l;
        // The number is cut to a whole one before the choice. Percentage items put their base in
        // the price column and the fraction in the quantity column, so 5 percent of 1000 shows
        // 1000, 0.05 and 50. The base is the budget's total, not the returns remaining at that
        // point.
        switch (static_cast<int>(s.rcalcnum)) {
        case 1: l = item(2, s.rresdname, unit, s.rcacre, 1, s.rcacre); break;
        case 2: l = item(2, s.rresdname, "%", income, s.rperin * 0.01, 0.01 * s.rperin * income); break;
        case 3: l = item(2, s.rresdname, "%", direct, s.rperdc * 0.01, 0.01 * s.rperdc * direct); break;
        case 4: l = item(2, s.rresdname, "%", specified, s.rpertc * 0.01, 0.01 * s.rpertc * specified); break;
        default: l = item(2, s.rresdname, "", 0, 0, 0); break; // no known calculation: charges nothing
        }
        out.push_back(l);
        // Runs for each item, so the order of the slots decides the intermediate returns but not
        // the last one.
        resret -= l.amount;
        out.push_back(total(StmtKind::Total, "RESIDUAL RETURNS", resret));
    }
}

Statement build_statement(const RunContext& ctx, const RunState& st, StmtTable t) {
    Statement s;
    s.table = t;
    s.t2 = stmt_title(t);
    auto& out = s.lines;
    // Room for the usual statement at once: a line per product, input and
    // labour source and the fixed rows around them.
    out.reserve(static_cast<std::size_t>(64 + n_products(st) + n_inputs(st) + 8 * n_labor(st)));
    // Returns of cent amounts, taken in exact cents.
    const double rade = sub_money(st.totincome, st.totdircst);
    const double ratse = sub_money(st.totincome, st.tottotcst);
    // C and D open with income and therefore can show returns and residual items; E and F hold
    // expenses alone. The returns above direct expenses must come before the fixed section, since
    // they do not yet include it.
    switch (t) {
    case StmtTable::C:
        incomeprt(ctx, st, out);
        direxpprt(ctx, st, out);
        out.push_back(total(StmtKind::Returns, "RETURNS ABOVE DIRECT EXPENSES", rade));
        out.push_back(line(StmtKind::Empty));
        fixexpprt(ctx, st, out);
        out.push_back(total(StmtKind::Returns, "RETURNS ABOVE TOTAL SPECIFIED EXPENSES", ratse));
        resdprt(ctx, st, out);
        break;
    case StmtTable::D:
        incomeprt(ctx, st, out);
        dirsumprt(ctx, st, out);
        out.push_back(total(StmtKind::Returns, "RETURNS ABOVE DIRECT EXPENSES", rade, true));
        out.push_back(line(StmtKind::Empty));
        fixsumprt(ctx, st, out);
        out.push_back(total(StmtKind::Returns, "RETURNS ABOVE TOTAL SPECIFIED EXPENSES", ratse, true));
        resdprt(ctx, st, out);
        break;
    case StmtTable::E:
        direxpprt(ctx, st, out);
        fixexpprt(ctx, st, out);
        break;
    case StmtTable::F:
        dirsumprt(ctx, st, out);
        fixsumprt(ctx, st, out);
        break;
    }
    out.push_back(line(StmtKind::Rule));
    out.push_back(line(StmtKind::Footnote, st.comatend));
    return s;
}

// --- fixed-column renderer --------------------------------------------------

namespace {
constexpr const char* your_farm = "_________";
// The pictures of the item and total columns.
constexpr Picture price_pic{"#####.##"};
constexpr Picture quantity_pic{"######.####"};
constexpr Picture amount_pic{"#######.##"};
// One place shorter than amount_pic and printed one column further right, so both end at column 59
// and their decimal points line up.
constexpr Picture narrow_amount_pic{"######.##"};
} // namespace

void prtexp(DeviceFile& dev, LinePrinter& lp, std::string_view y1, std::string_view y2, double y3, double y4,
            double y5) {
    // The text begins at lp.y, which the caller must set first. From an indent of 4 there are 21
    // columns before the unit at 25.
    dev.say(lp.x, lp.y, y1);
    dev.say(lp.x, 25, y2);
    dev.sayNum(lp.x, 31, y3, price_pic);
    dev.sayNum(lp.x, 39, y4, quantity_pic);
    dev.sayNum(lp.x, 50, y5, amount_pic);
    dev.say(lp.x, 62, your_farm);
    ++lp.x;
}

void stmt_heading(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp, StmtTable t,
                  const TitleBlockFn& title) {
    budt_start(ctx, st, dev, lp, title, stmt_title(t), stmt_ts);
    // Tables C and D place the amount headings one column further right than E and F; the amounts
    // themselves do not move.
    const bool cd = t == StmtTable::C || t == StmtTable::D;
    dev.say(lp.x, 0, "ITEM");
    dev.say(lp.x, 25, "UNIT");
    dev.say(lp.x, 34, "PRICE");
    dev.say(lp.x, 42, "QUANTITY");
    dev.say(lp.x, cd ? 54 : 53, "AMOUNT");
    dev.say(lp.x, 62, "YOUR FARM");
    ++lp.x;
    budt_rule(dev, lp);
    dev.say(lp.x, 33, "dollars");
    dev.say(lp.x, cd ? 53 : 52, "dollars");
    ++lp.x;
    lp.linenumber = lp.x;
}

void render_fixed(const RunContext& ctx, const RunState& st, const Statement& s, DeviceFile& dev,
                  LinePrinter& lp, const TitleBlockFn& title) {
    stmt_heading(ctx, st, dev, lp, s.table, title);
    // The body starts at the row that stmt_heading noted just below the headings.
    lp.x = lp.linenumber;
    for (const StmtLine& l : s.lines) {
        switch (l.kind) {
        case StmtKind::Section: dev.say(lp.x++, 0, l.text); break;
        case StmtKind::Group: dev.say(lp.x++, 2, l.text); break;
        case StmtKind::Item:
            // prtexp has no indent parameter and takes its starting column from lp.y, so this must
            // precede the call.
            lp.y = l.indent;
            prtexp(dev, lp, l.text, l.unit, l.price, l.quantity, l.amount);
            break;
        case StmtKind::SumRule: dev.say(lp.x++, 51, "---------"); break;
        case StmtKind::Total:
        case StmtKind::Returns:
            dev.say(lp.x, 0, l.text);
            if (l.narrow)
                dev.sayNum(lp.x, 51, l.amount, narrow_amount_pic);
            else
                dev.sayNum(lp.x, 50, l.amount, amount_pic);
            dev.say(lp.x, 62, your_farm);
            ++lp.x;
            break;
        case StmtKind::Empty: ++lp.x; break;
        case StmtKind::Rule: budt_rule(dev, lp); break;
        case StmtKind::Footnote: dev.say(lp.x++, 0, l.text); break;
        }
    }
}

void tchead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    // The statement is a temporary that lives until render_fixed returns, which covers the whole
    // drawing. The same holds for the three functions below.
    render_fixed(ctx, st, build_statement(ctx, st, StmtTable::C), dev, lp, title);
}
void tdhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    render_fixed(ctx, st, build_statement(ctx, st, StmtTable::D), dev, lp, title);
}
void tehead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    render_fixed(ctx, st, build_statement(ctx, st, StmtTable::E), dev, lp, title);
}
void tfhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    render_fixed(ctx, st, build_statement(ctx, st, StmtTable::F), dev, lp, title);
}

// --- semicolon renderer -----------------------------------------------------

std::string cd_letter(int tn) {
    if (tn == 13)
        return "M";
    if (tn == 14)
        return "N";
    if (tn >= 1 && tn <= 12)
        return std::string(1, static_cast<char>('A' + tn - 1));
    return "?";
}

namespace {

// Appends `s`, padded with blanks to `width` bytes, to `out` as cd_field()
// writes it.
void append_field(std::string& out, std::string_view s, std::size_t width = 0) {
    // Padding is counted on the raw text, before quotes are added or doubled, and is placed inside
    // the closing quote. A 9-byte name holding ";" at width 20 gets 11 blanks and becomes 22 bytes
    // with its quotes. Text longer than the width is kept whole.
    const std::size_t pad = s.size() < width ? width - s.size() : 0;
    if (s.find_first_of(";\"") == std::string_view::npos) {
        out += s;
        out.append(pad, ' ');
        return;
    }
    out += '"';
    for (char ch : s) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out.append(pad, ' ');
    out += '"';
}

// The delimited item line of cdprtexp into `row`.
void cd_item(std::string& row, std::string_view y1, std::string_view y2, double y3, double y4, double y5) {
    // The caller's buffer is reused, so it must be emptied before the new line is put together.
    row.clear();
    append_field(row, y1);
    row += ';';
    append_field(row, y2);
    row += ';';
    row += cd_num(y3, 8, 2);
    row += ';';
    row += cd_num(y4, 10, 4);
    row += ';';
    row += cd_num(y5, 9, 2);
    row += ';';
}

} // namespace

std::string cd_field(std::string_view s) {
    std::string q;
    append_field(q, s);
    return q;
}

std::string cd_num(double v, int width, int decimals) {
    // Builds a picture of w places with the point set before the decimals: w 8 with 2 decimals
    // gives "#####.##". The width must be greater than the number of decimals, or the index of the
    // point would fall outside the string.
    auto through = [&](int w) {
        std::string pic(static_cast<std::size_t>(w), '#');
        if (decimals > 0)
            pic[static_cast<std::size_t>(w - decimals - 1)] = '.';
        return picture(v, pic);
    };
    std::string s = through(width);
    // A delimited field has no width to keep: a number too wide for its
    // picture is written in full with its decimals, never cut to a whole
    // number or to asterisks, so the spreadsheet reads the right value.
    const bool cut = s.find('*') != std::string::npos || (decimals > 0 && s.find('.') == std::string::npos);
    // A value that is not finite keeps its first result, since more room would not turn it into a
    // number.
    if (cut && std::isfinite(v))
        s = through(std::max(width, 40));
    const auto p = s.find_first_not_of(' ');
    // A result of blanks only becomes an empty field.
    return p == std::string::npos ? std::string() : s.substr(p);
}

namespace {
// The first semicolon ends the text before it and the other four close empty fields, so a line
// with text only still has five fields.
constexpr const char* five = ";;;;;";
std::string cd_rule() { return std::string(cd_ts, '_') + five; }
} // namespace

void cdprtexp(DeviceFile& dev, LinePrinter& lp, std::string_view y1, std::string_view y2, double y3,
              double y4, double y5) {
    std::string row;
    // Uses the same row builder as render_delimited, so an item line reads the same through either
    // path.
    cd_item(row, y1, y2, y3, y4, y5);
    dev.say(lp.x, 0, row);
    ++lp.x;
}

void cdtitleprt(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp) {
    const AbudRow& bud = ctx.abud(ctx.abudByKey(st.rbud));
    const std::string t1 = "Table " + std::to_string(lp.tbn) + "." + cd_letter(lp.tn) + " ";
    // Reads lp.tbn, lp.tn and lp.t2, which must be set before the call. With tbn 2, tn 3, the
    // title "Estimated costs per" and the unit "acre" the text is "Table 2.C Estimated costs per
    // acre". The title is quoted as one field, so a semicolon in it does not split the row.
    dev.say(0, 0, cd_field(t1 + trim(lp.t2) + " " + trim(bud.budunit)) + five);
    dev.say(1, 0, cd_field(trim(bud.title1)) + five);
    // The location is joined directly to the trimmed title, with no blank added between them.
    lp.t3 = trim(bud.title2) + st.locat;
    dev.say(2, 0, cd_field(lp.t3) + five);
    dev.say(3, 0, cd_rule());
    lp.x = 4;
}

void render_delimited(const RunContext& ctx, const RunState& st, const Statement& s, DeviceFile& dev,
                      LinePrinter& lp) {
    budt_start(ctx, st, dev, lp, cdtitleprt, s.t2.c_str(), cd_ts);
    dev.say(lp.x++, 0, "ITEM;UNIT;PRICE;QUANTITY;AMOUNT;");
    dev.say(lp.x++, 0, cd_rule());
    dev.say(lp.x++, 0, ";;;dollars;dollars;");
    lp.linenumber = lp.x;
    // Each line is made in one buffer, reused from line to line.
    std::string row;
    auto field_line = [&](int col, std::string_view text, int width) {
        row.clear();
        append_field(row, text, static_cast<std::size_t>(width));
        row += five;
        dev.say(lp.x++, col, row);
    };
    auto total_line = [&](std::string_view text, double amount, int width) {
        row.clear();
        append_field(row, text);
        // Ends the text field and leaves unit, price and quantity empty, which puts the amount in
        // the fifth field.
        row += ";;;;";
        row += cd_num(amount, width, 2);
        row += ';';
        dev.say(lp.x++, 0, row);
    };
    const std::string rule = cd_rule();
    for (const StmtLine& l : s.lines) {
        switch (l.kind) {
        case StmtKind::Section: field_line(0, l.text, l.delimWidth); break;
        case StmtKind::Group: field_line(2, l.text, l.delimWidth); break;
        case StmtKind::Item:
            lp.y = l.indent;
            // The row is written from column 0 whatever the indent, which goes only into lp.y.
            cd_item(row, l.text, l.unit, l.price, l.quantity, l.amount);
            dev.say(lp.x++, 0, row);
            break;
        case StmtKind::SumRule: dev.say(lp.x++, 0, ";;;;--------;"); break;
        case StmtKind::Total: total_line(l.text, l.amount, 10); break;
        case StmtKind::Returns: total_line(l.text, l.amount, 9); break;
        // Only the row number moves on; no separators are written for an empty row.
        case StmtKind::Empty: ++lp.x; break;
        case StmtKind::Rule: dev.say(lp.x++, 0, rule); break;
        case StmtKind::Footnote: field_line(0, l.text, l.delimWidth); break;
        }
    }
}

void cdtchead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp) {
    // The content follows the StmtTable value given here, while the letter in the title follows
    // lp.tn, so the caller has to set a matching lp.tn.
    render_delimited(ctx, st, build_statement(ctx, st, StmtTable::C), dev, lp);
}
void cdtehead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp) {
    render_delimited(ctx, st, build_statement(ctx, st, StmtTable::E), dev, lp);
}

} // namespace tavo
