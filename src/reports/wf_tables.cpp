/*
 * Lays out the four whole-farm tables as text at row and column positions on a DeviceFile. Table 1
 * needs just the loaded plan in RunContext, while tables 2 to 4 also read the results a generator
 * run left in RunState, so they come after that run. The printing helpers share the row cursor
 * lp.x: they write at the current row and leave it on the next one, so the order of the calls is
 * the order on paper. start_table has to come first, because it resets the cursor and sets the
 * rule width used further down. Table 4 and the allocated cost items of table 2 take their row
 * order from wf_name_order.
 */
#include "reports/wf_tables.h"

#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/costhour.h"
#include "generator/money.h"
#include "generator/runstate.h"

#include <memory>

namespace tavo {

namespace {

// The picture and the subtotal rule are both 11 characters wide, so from amount_col they cover
// columns 60 to 70 and line up. Changing one of them means changing the other.
constexpr const char* money_pic = "###,###,###";
constexpr const char* subrule = "-----------";
constexpr int amount_col = 60;

// A text at (lp.x, col) and a number at (lp.x, amount_col); next row.
void total_line(DeviceFile& dev, LinePrinter& lp, const char* text, double v) {
    dev.say(lp.x, 0, text);
    dev.sayNum(lp.x, amount_col, v, money_pic);
    ++lp.x;
}

void dashes(DeviceFile& dev, LinePrinter& lp) {
    dev.say(lp.x, amount_col, subrule);
    ++lp.x;
}

// `row` picks the title and rule width, but the number in the heading is lp.wftn, which the caller
// sets beforehand. Row 3 with wftn 1 therefore prints as "Table 1." with the title of row 3.
void start_table(DeviceFile& dev, LinePrinter& lp, int row) {
    dev.newPage();
    lp.t2 = wf_titles[row];
    lp.ts = wf_ts[row];
    titwfprt(dev, lp);
}

} // namespace

// Row 3 gives "wftable3". The row is not checked here: 0 would give "wftable0", which is why
// WfPrinter loads nothing until a row has been printed.
std::string wf_table_of_row(int row) { return "wftable" + std::to_string(row); }

void titwfprt(DeviceFile& dev, LinePrinter& lp) {
    lp.x = 0;
    const std::string t1 = "Table " + std::to_string(lp.wftn) + ". ";
    dev.say(0, 0, t1);
    // The title's column follows the length of the number: "Table 2. " has 9 characters, so the
    // title starts at column 10; with number 12 it starts at column 11.
    dev.say(0, static_cast<int>(t1.size()) + 1, lp.t2);
    lp.x = 1;
    titwfbot(dev, lp);
}

// A width of zero or less gives an empty rule that still takes up its row. Without the test a
// negative width would turn into a huge unsigned length and the string constructor would throw.
void titwfbot(DeviceFile& dev, LinePrinter& lp) {
    dev.say(lp.x, 0, std::string(static_cast<std::size_t>(lp.ts > 0 ? lp.ts : 0), '_'));
    ++lp.x;
}

// For rows whose three figures print as whole numbers. The item name goes at lp.y, so the caller
// sets that indent before the first row.
void prtwfexp(DeviceFile& dev, LinePrinter& lp, const WfItem& it) {
    dev.say(lp.x, lp.y, it.y1);
    dev.say(lp.x, 25, it.y2);
    dev.sayNum(lp.x, 32, it.y3, money_pic);
    dev.sayNum(lp.x, 47, it.y4, money_pic);
    dev.sayNum(lp.x, 60, it.y5, money_pic);
    ++lp.x;
}

// Same columns for name, unit and amount as prtwfexp, but the price keeps two decimals and the
// quantity one, for items sold or bought by the unit.
void prtwfexp1(DeviceFile& dev, LinePrinter& lp, const WfItem& it) {
    dev.say(lp.x, lp.y, it.y1);
    dev.say(lp.x, 25, it.y2);
    dev.sayNum(lp.x, 35, it.y3, "#####.##");
    dev.sayNum(lp.x, 45, it.y4, "###,###,###.#");
    dev.sayNum(lp.x, 60, it.y5, money_pic);
    ++lp.x;
}

// --- table 1 -----------------------------------------------------------------

namespace {

// Takes three rows for a budget: a blank one, the one with id, units and first title, and one with
// the second title. `locat` is joined straight onto the second title, so any gap between them has
// to be part of `locat`.
void prtwflst(DeviceFile& dev, LinePrinter& lp, const AbudRow& b, const std::string& locat) {
    ++lp.x; // blank row
    dev.say(lp.x, 1, b.budid);
    dev.say(lp.x, 8, trim(b.budunit));
    dev.sayNum(lp.x, 16, b.acrebud, "#####.#");
    dev.say(lp.x, 28, rtrim(b.title1));
    ++lp.x;
    dev.say(lp.x, 28, rtrim(b.title2) + locat);
    ++lp.x;
}

} // namespace

void wftchead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx) {
    // Table 1 is built without a generator run: the title extension is read
    // here from the parameters.
    lp.locat = rtrim(ctx.param.location);
    start_table(dev, lp, 1);
    dev.say(lp.x++, 0, "BUDGET# UNIT    # UNITS      TITLE");
    titwfbot(dev, lp);
    for (int rec : ctx.abud_order) {
        const AbudRow& b = ctx.abud(rec);
        // A budget with zero or negative units is left out along with its blank row. If none
        // remains, the headings and the closing rule still print.
        if (b.acrebud > 0)
            prtwflst(dev, lp, b, lp.locat);
    }
    ++lp.x; // blank row
    titwfbot(dev, lp);
}

// --- table 2 -----------------------------------------------------------------

namespace {

void incwfprt(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st) {
    dev.say(lp.x++, 0, "INCOME");
    const int n = ctx.nproducts();
    // Products count from 1, so element 0 is never read. The second bound stops the loop when the
    // run's array is shorter than the product list; an empty array gives no rows.
    for (int b = 1; b <= n && b < static_cast<int>(st.wf_cprodamnt.size()); ++b) {
        // The test is on the amount, not the quantity: a product with a quantity but an amount of
        // 0 gets no row, while a negative amount does.
        if (st.wf_cprodamnt[b] == 0)
            continue;
        const ProductRow& p = ctx.product(b);
        prtwfexp1(dev, lp, {rtrim(p.name), trim(p.unit), p.budprice, st.wf_cprodquan[b], st.wf_cprodamnt[b]});
    }
    dashes(dev, lp);
    // The total is the run's own figure, not a sum of the rows above, so leaving out a row does
    // not change it.
    total_line(dev, lp, "TOTAL INCOME", st.wf_totincome);
    ++lp.x;
}

void dirwfsprt(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st) {
    dev.say(lp.x++, 0, "DIRECT EXPENSES");
    for (int b = 1; b <= st.ff && b < static_cast<int>(st.wf_ditemamnt.size()); ++b) {
        const double amt = st.wf_ditemamnt[b];
        if (amt == 0)
            continue;
        // A category has no unit price, so it shows as one "farm" unit: 1,250 prints as price
        // 1,250, quantity 1, amount 1,250.
        prtwfexp(dev, lp, {trim(ctx.opincat(b).name), "farm", amt, 1, amt});
    }
    if (st.wf_labor_cst != 0)
        prtwfexp1(dev, lp, {"LABOR", "farm", st.wf_labor_cst, 1, st.wf_labor_cst});
    if (st.wf_unallabcst != 0) {
        // No hours, no price per hour (rather than a division by zero).
        const double price = st.wf_unallab != 0 ? st.wf_unallabcst / st.wf_unallab : 0;
        // The price is the average per hour: a cost of 600 over 50 hours prints 12.00.
        prtwfexp1(dev, lp, {"UNALLOCATED LABOR", "hour", price, st.wf_unallab, st.wf_unallabcst});
    }
    struct Fuel {
        const char* name;
        const char* unit;
        double price, qty, cst;
    };
    const Fuel fuels[] = {{"DIESEL FUEL", "gal", st.prdi, st.wf_digal, st.wf_dicst},
                          {"ELECTRICITY", "kWh", st.prel, st.wf_elkwh, st.wf_elcst},
                          {"GASOLINE", "gal", st.prgas, st.wf_gagal, st.wf_gacst},
                          {"LP GAS", "gal", st.prlpg, st.wf_lpcuft, st.wf_lpcst},
                          {"NATURAL GAS", "Mcf", st.prnat, st.wf_ngcuft, st.wf_ngcst}};
    // A fuel gets its row by its cost, and the amount is the run's cost as it stands, not price
    // times quantity worked out again.
    for (const Fuel& f : fuels)
        if (f.cst != 0)
            prtwfexp1(dev, lp, {f.name, f.unit, f.price, f.qty, f.cst});
    if (st.wf_totleasecst != 0)
        prtwfexp1(dev, lp, {"LEASE", "farm", 1, st.wf_totleasecst, st.wf_totleasecst});
    if (st.wf_totrmcst != 0)
        prtwfexp(dev, lp, {"REPAIR & MAINTENANCE", "farm", st.wf_totrmcst, 1, st.wf_totrmcst});
    if (st.wf_totintcst != 0)
        prtwfexp(dev, lp, {"INTEREST ON OP. CAP.", "farm", st.wf_totintcst, 1, st.wf_totintcst});
    dashes(dev, lp);
    total_line(dev, lp, "TOTAL DIRECT EXPENSES", st.wf_totdircst);
}

void fixwfsprt(DeviceFile& dev, LinePrinter& lp, const RunState& st) {
    total_line(dev, lp, "TOTAL FIXED EXPENSES", st.wf_totfixcst);
    dashes(dev, lp);
    total_line(dev, lp, "TOTAL SPECIFIED EXPENSES", st.wf_tottotcst);
}

// `returns` is what remains above total specified expenses. The listed items come off it: returns
// of 5,000 with items of 1,200 and 800 leave residual returns of 3,000.
void resdwfprt(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st, double returns) {
    const std::vector<int> items = wf_name_order(ctx, WfList::residual);
    bool any = false;
    for (int k : items)
        if (st.usage.get(UsageTable::residual, k) > 0)
            any = true;
    // The first pass over the items exists so that neither the heading nor the RESIDUAL RETURNS
    // line appears when no item has a positive amount.
    if (!any)
        return;
    ++lp.x;
    dev.say(lp.x++, 0, "ALLOCATED COST ITEMS");
    double listed = 0;
    for (int k : items) {
        const double amt = st.usage.get(UsageTable::residual, k);
        // This must stay the same test as in the first pass. Negative amounts are neither listed
        // nor subtracted, unlike the expense rows, which skip only exact zeros.
        if (!(amt > 0))
            continue;
        dev.say(lp.x, 2, trim(ctx.residual(k).name));
        dev.say(lp.x, 25, "Farm");
        dev.sayNum(lp.x, 32, amt, money_pic);
        dev.sayNum(lp.x, 48, 1, "###,###.##");
        dev.sayNum(lp.x, 60, amt, money_pic);
        ++lp.x;
        listed = add_money(listed, amt);
    }
    dashes(dev, lp);
    total_line(dev, lp, "RESIDUAL RETURNS", sub_money(returns, listed));
}

} // namespace

void wftahead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st) {
    start_table(dev, lp, 2);
    dev.say(lp.x++, 0, "ITEM                     UNIT         PRICE       QUANTITY       AMOUNT");
    titwfbot(dev, lp);
    dev.say(lp.x++, 0, "                                     dollars                    dollars");
    // Indents the item names of the income and expense rows. It must be set before incwfprt, since
    // prtwfexp and prtwfexp1 read it.
    lp.y = 2;
    incwfprt(dev, lp, ctx, st);
    dirwfsprt(dev, lp, ctx, st);
    total_line(dev, lp, "RETURNS ABOVE DIRECT EXPENSES", sub_money(st.wf_totincome, st.wf_totdircst));
    ++lp.x;
    fixwfsprt(dev, lp, st);
    // Kept in a variable because the residual section starts from the same figure. With income
    // 100,000, direct expenses 60,000 and total specified expenses 85,000, the line above direct
    // expenses shows 40,000 and this one 15,000.
    const double returns = sub_money(st.wf_totincome, st.wf_tottotcst);
    total_line(dev, lp, "RETURNS ABOVE TOTAL SPECIFIED EXPENSES", returns);
    resdwfprt(dev, lp, ctx, st, returns);
    titwfbot(dev, lp);
    dev.say(lp.x++, 0, lp.comatend);
}

// --- table 3 -----------------------------------------------------------------

namespace {

// January starts at column 22 and December at 110. Each field is 8 wide, as is the number picture,
// so a label indented by 2 has 20 columns before January begins.
int month_col(int d) { return 22 + 8 * (d - 1); }

void month_line(DeviceFile& dev, LinePrinter& lp, int col, const std::string& text, const Months& v) {
    dev.say(lp.x, col, text);
    for (int d = 1; d <= 12; ++d)
        dev.sayNum(lp.x, month_col(d), v[d], "########");
    ++lp.x;
}

} // namespace

// `st` is not const here because the cumulative net income is stored in st.wf_nitd as well as
// printed.
void wftbhead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, RunState& st) {
    static const char* const mt[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    start_table(dev, lp, 3);
    dev.say(lp.x, 0, "ITEM");
    for (int d = 1; d <= 12; ++d)
        dev.say(lp.x, 27 + 8 * (d - 1), mt[d]);
    ++lp.x;
    titwfbot(dev, lp);
    dev.say(lp.x++, 0,
            "                       --------------------------------------------dollars"
            "--------------------------------------------");
    ++lp.x;
    month_line(dev, lp, 0, "TOTAL INCOME", st.wf_income);
    ++lp.x;
    dev.say(lp.x++, 0, "DIRECT EXPENSES");
    for (int b = 1; b <= st.ff && b < static_cast<int>(st.wf_ditemamnt.size()); ++b) {
        // The whole-farm amount decides whether the category gets a row, not the monthly figures,
        // so months that cancel out to 0 are not shown.
        if (st.wf_ditemamnt[b] == 0)
            continue;
        Months m{};
        for (int d = 1; d <= 12; ++d) {
            const auto& cat = st.wf_catcst[d];
            // A month's array may be shorter than the category list; the missing entry then counts
            // as 0 instead of being read past the end.
            m[d] = b < static_cast<int>(cat.size()) ? cat[b] : 0;
        }
        month_line(dev, lp, 2, rtrim(ctx.opincat(b).name), m);
    }
    // These five rows print even when every month is 0, whereas table 2 drops its zero rows.
    month_line(dev, lp, 2, "LABOR", st.wf_lbcst);
    month_line(dev, lp, 2, "LEASE", st.wf_leasecst);
    month_line(dev, lp, 2, "FUEL", st.wf_flcst);
    month_line(dev, lp, 2, "REPAIR & MAINTENANCE", st.wf_rmcst);
    month_line(dev, lp, 2, "INTEREST ON OP. CAP.", st.wf_intop);
    dev.say(lp.x++, 0,
            "                       ------- ------- ------- ------- ------- ------- ------- "
            "------- ------- ------- ------- -------");
    month_line(dev, lp, 0, "TOTAL DIRECT EXPENSES", st.wf_drcst);
    ++lp.x;
    dev.say(lp.x++, 0, "NET INCOME ABOVE");
    Months net{};
    for (int d = 1; d <= 12; ++d)
        net[d] = sub_money(st.wf_income[d], st.wf_drcst[d]);
    month_line(dev, lp, 0, "DIRECT EXPENSES", net);
    ++lp.x;
    dev.say(lp.x++, 0, "NET INCOME ABOVE DIRECT");
    // Cleared first, so that nothing from earlier use remains, then filled with a running sum:
    // monthly nets of 500, -200 and 300 become 500, 300 and 600.
    st.wf_nitd = Months{};
    double run = 0;
    for (int d = 1; d <= 12; ++d) {
        run = add_money(run, net[d]);
        st.wf_nitd[d] = run;
    }
    month_line(dev, lp, 0, "EXPENSES TO DATE", st.wf_nitd);
    titwfbot(dev, lp);
    dev.say(lp.x++, 0, lp.comatend);
}

// --- table 4 -----------------------------------------------------------------

namespace {

constexpr const char* use_pic = "###,###.##";
constexpr const char* price_pic = "#######.##";

// The heading prints before it is known whether any row follows, so a section without used items
// consists of the heading alone.
void section(DeviceFile& dev, LinePrinter& lp, const char* title) {
    ++lp.x;
    dev.say(lp.x++, 0, std::string(title) + ":");
}

// One priced row: name at 2, size at 25, unit at 38, use, price, amount.
void use_line(DeviceFile& dev, LinePrinter& lp, const std::string& name, const std::string& size,
              const std::string& unit, double use, double price) {
    dev.say(lp.x, 2, name);
    dev.say(lp.x, 25, size);
    dev.say(lp.x, 38, unit);
    dev.sayNum(lp.x, 47, use, use_pic);
    dev.sayNum(lp.x, 57, price, price_pic);
    // Worked out from the use and price as stored, not from the two-decimal figures printed beside
    // it, so multiplying the printed figures can give a slightly different result.
    dev.sayNum(lp.x, 67, use * price, money_pic);
    ++lp.x;
}

} // namespace

// `costs` may be null, and each path in it may be empty; the cost file concerned is then left
// alone and the printed table is the same.
void wftdhead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st,
              const WfCostFiles* costs) {
    start_table(dev, lp, 4);
    dev.say(lp.x++, 0, "ITEM NAME                SIZE         UNIT            USE     PRICE     AMOUNT");
    titwfbot(dev, lp);
    // `k` is the record number from wf_name_order. The same number indexes the usage figures and
    // the rows in `ctx`, so the two must keep the same numbering.
    auto use = [&](UsageTable t, int k) { return st.usage.get(t, k); };

    section(dev, lp, "Products"); // prtuseu
    for (int k : wf_name_order(ctx, WfList::products)) {
        const double u = use(UsageTable::products, k);
        if (u == 0)
            continue;
        const ProductRow& p = ctx.product(k);
        use_line(dev, lp, p.name, "", trim(p.unit), u, p.budprice);
    }
    section(dev, lp, "Tractors/Harvesters"); // prtuses
    for (int k : wf_name_order(ctx, WfList::tractors)) {
        const double u = use(UsageTable::tractors, k);
        if (u == 0)
            continue;
        const TractorRow& t = ctx.tractor(k);
        const TracCost c = tractor_cost_of(ctx, k);
        // Only machines with use get this far, in name order. With tractors A and B used and C
        // unused, B is the last one written.
        if (costs && !costs->traccost.empty())
            write_traccost(costs->traccost, c);
        use_line(dev, lp, t.name, trim(t.size), "hour", u, c.tracchr[6]);
    }
    section(dev, lp, "Self-Propelled Machines"); // prtusesp
    for (int k : wf_name_order(ctx, WfList::selfpros)) {
        const double u = use(UsageTable::selfpros, k);
        if (u == 0)
            continue;
        const SelfproRow& m = ctx.selfpro(k);
        const SelfCost c = selfp_cost_of(ctx, k);
        if (costs && !costs->selfcost.empty())
            write_selfcost(costs->selfcost, c);
        use_line(dev, lp, m.name, trim(m.size), "hour", u, c.selfpchr[6]);
    }
    section(dev, lp, "Implements"); // prtuseimpl
    for (int k : wf_name_order(ctx, WfList::implmnts)) {
        const double u = use(UsageTable::implmnts, k);
        if (u == 0)
            continue;
        const ImplmntRow& m = ctx.implmnt(k);
        // The implement's own column: its labour, repair and capital
        // recovery, without the power unit.
        const ImplCost c = impl_cost_of(ctx, k);
        if (costs && !costs->implcost.empty())
            write_implcost(costs->implcost, c);
        use_line(dev, lp, m.name, trim(m.size), "hour", u, c.implchr[6]);
    }
    section(dev, lp, "Single Durable Inputs"); // prtused
    for (int k : wf_name_order(ctx, WfList::durinv)) {
        const double u = use(UsageTable::durinv, k);
        if (u == 0)
            continue;
        const DurinvRow& d = ctx.durinv(k);
        // Printed without use_line, which would put a price and an amount where these inputs show
        // "N/A".
        dev.say(lp.x, 2, d.name);
        dev.say(lp.x, 38, trim(d.unit));
        dev.sayNum(lp.x, 47, u, use_pic);
        dev.say(lp.x, 63, "N/A");
        dev.say(lp.x, 74, "N/A");
        ++lp.x;
    }
    section(dev, lp, "Labor"); // prtusel
    for (int k : wf_name_order(ctx, WfList::labor)) {
        const double u = use(UsageTable::labor, k);
        if (u == 0)
            continue;
        const LaborRow& l = ctx.labor(k);
        use_line(dev, lp, l.name, "", trim(l.unit), u, l.price);
    }
    section(dev, lp, "Operating Inputs"); // prtuseo
    // 0 lies below the lowest valid category, so the first valid one met always prints its line.
    // Only the latest category is remembered, so this relies on the order bringing a category's
    // inputs together: categories 2, 2, 5 give lines before the first and third input.
    int lastcat = 0;
    for (int k : wf_name_order(ctx, WfList::opinputs)) {
        const double u = use(UsageTable::opinputs, k);
        if (u == 0)
            continue;
        const OpinputRow& in = ctx.opinput(k);
        // A category line before the first input of each category met; a
        // reference that names no category prints none, and its input stays
        // under the category printed last.
        if (in.catnum != lastcat && in.catnum >= 1 && in.catnum <= ctx.nopincats()) {
            dev.say(lp.x++, 0, ctx.opincat(in.catnum).name);
            lastcat = in.catnum;
        }
        use_line(dev, lp, in.name, "", trim(in.unit), u, in.price);
    }
    titwfbot(dev, lp);
}

// --- name orders -------------------------------------------------------------

std::vector<int> wf_name_order(const RunContext& ctx, WfList which) {
    // Each case picks a table and an upper-case key, so that sorting ignores case. Machines with
    // the same name are ordered by size, durable inputs by unit.
    std::shared_ptr<Table> t;
    Order::KeyFn key;
    switch (which) {
    case WfList::products:
        t = ctx.tables.products;
        key = keys::upper({"name"});
        break;
    case WfList::tractors:
        t = ctx.tables.tractors;
        key = keys::upper({"name", "size"});
        break;
    case WfList::selfpros:
        t = ctx.tables.selfpros;
        key = keys::upper({"name", "size"});
        break;
    case WfList::implmnts:
        t = ctx.tables.implmnts;
        key = keys::upper({"name", "size"});
        break;
    case WfList::durinv:
        t = ctx.tables.durinv;
        key = keys::upper({"name", "unit"});
        break;
    case WfList::labor:
        t = ctx.tables.labor;
        key = keys::upper({"name"});
        break;
    case WfList::residual:
        t = ctx.tables.residual;
        key = keys::upper({"name"});
        break;
    case WfList::opinputs:
        t = ctx.tables.opinputs;
        key = [](const Table& tab, int rec) {
            // A table without this field sorts by name alone. Otherwise the category leads the key
            // and is compared as text, so "10" comes before "2".
            const std::string cat = tab.hasField("category") ? tab.raw(rec, "category") : "";
            return upper(trim(cat)) + upper(tab.raw(rec, "name"));
        };
        break;
    }
    // A table that is not there gives an empty order, so its section prints no rows.
    if (!t)
        return {};
    // Deleted records are kept in the order, so it is the callers' test on usage that decides
    // which records print. The order is built anew for each call and only its record numbers are
    // returned.
    const Order order(t, key, /*showDeleted=*/true);
    return order.recs();
}

} // namespace tavo
