// Tables G (returns at selected prices), H (monthly flows) and the
// price/yield grids I, K and L.
#include "reports/budt_tables.h"

#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/runstate.h"

#include <algorithm>
#include <array>

namespace tavo {

namespace {

// Product lines 1..c that the run state holds (none when the family is
// empty).
int product_count(const RunState& st) {
    // Slot 0 of st.prod is never a product line, so the last usable index is size() - 1. The cast
    // to int comes before the subtraction because an unsigned 0 - 1 would wrap. With c = 3 and a
    // size of 3 the result is 2, and an empty vector gives 0.
    return std::max(0, std::min(st.c, static_cast<int>(st.prod.size()) - 1));
}

// --- table G ---

struct PriceKind {
    // A pointer to member lets the same loops test, fill and print whichever price a column stands
    // for.
    double ProductLine::*price;
    const char* head1;
    const char* head2;
};

// The order of the entries is the left-to-right order of the printed columns, because tghead
// collects the included kinds in this sequence.
const std::array<PriceKind, 6> price_kinds = {{
    {&ProductLine::gprodhpic, "    HIGH", "   PRICE"},
    {&ProductLine::gprodapic, " AVERAGE", "   PRICE"},
    {&ProductLine::gprodlpic, "     LOW", "   PRICE"},
    {&ProductLine::gprodfpic, " FUTURES", "   PRICE"},
    {&ProductLine::gprodtpic, "CONTRACT", "   PRICE"},
    {&ProductLine::gprodlnrt, "    LOAN", "    RATE"},
}};

// Indexed by the number of price columns printed. Entry 0 only keeps the index direct, as tghead
// returns earlier when no kind applies. One more entry in price_kinds needs one more string here.
const char* g_dollars[7] = {"",
                            " dollars",
                            "-----dollars----",
                            "---------dollars---------",
                            "--------------dollars-------------",
                            "------------------dollars------------------",
                            "-----------------------dollars----------------------"};

} // namespace

// Chooses the price kinds first, then fills their gaps, then prints. The run state is non-const
// because the filled prices are stored in the product lines themselves, where the printing loop
// reads them back.
void tghead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    const int n = product_count(st);
    std::vector<const PriceKind*> kinds;
    for (const PriceKind& k : price_kinds) {
        bool any = false;
        for (int b = 1; b <= n; ++b)
            any = any || st.prod[b].*k.price != 0;
        if (any)
            kinds.push_back(&k);
    }
    // The return must come before budt_start, which would otherwise open a page.
    if (kinds.empty())
        return; // nothing at all for this budget
    // Where a kind does not apply to a product, its budget price stands in.
    bool footnote = false;
    // Filling has to wait until the kinds are chosen. Done earlier, it would make unused kinds
    // look non-zero and give them columns of their own. Only the chosen kinds are filled.
    for (const PriceKind* k : kinds)
        for (int b = 1; b <= n; ++b)
            if (st.prod[b].*k->price == 0) {
                st.prod[b].*k->price = st.prod[b].cprodprc;
                footnote = true;
            }
    const int numpric = static_cast<int>(kinds.size());
    // The farm column stands one step after the last price. With two kinds the prices start at 34
    // and 43 and this column at 52. Its ten-character heading then ends at 61, the last column of
    // a table 44 + 18 = 62 wide.
    const int yf = 25 + 9 * (numpric + 1);
    auto col = [](int d) { return 25 + 9 * d; };
    budt_start(ctx, st, dev, lp, title, "Estimated returns at selected prices, per", 44 + 9 * numpric);
    for (int d = 1; d <= numpric; ++d)
        dev.say(lp.x, col(d), kinds[d - 1]->head1);
    ++lp.x;
    dev.say(lp.x, 0, "ITEM");
    dev.say(lp.x, 22, "YIELD");
    dev.say(lp.x, 29, "UNIT");
    for (int d = 1; d <= numpric; ++d)
        dev.say(lp.x, col(d), kinds[d - 1]->head2);
    dev.say(lp.x, yf, " YOUR FARM");
    ++lp.x;
    budt_rule(dev, lp);
    // Skipping two rows leaves a blank one under the units line, and linenumber records where the
    // body starts.
    dev.say(lp.x, 35, g_dollars[numpric]);
    lp.x += 2;
    lp.linenumber = lp.x;

    // Slot d belongs to price column d, so slot 0 stays unused.
    std::vector<double> income(numpric + 1, 0.0);
    for (int b = 1; b <= n; ++b) {
        const ProductLine& p = st.prod[b];
        dev.say(lp.x, 0, p.cprodname);
        dev.sayNum(lp.x, 20, p.cprodquan, "#####.#");
        dev.say(lp.x, 29, p.cprodunit);
        for (int d = 1; d <= numpric; ++d) {
            const double price = p.*kinds[d - 1]->price;
            dev.sayNum(lp.x, col(d), price, "#####.##");
            // Substituted budget prices count here too, so each column's income covers all product
            // lines, not just those with a price of that kind.
            income[d] += price * p.cprodquan;
        }
        dev.say(lp.x, yf, " _________");
        ++lp.x;
    }
    // The value is asked for per column, so amounts that are the same throughout and amounts that
    // depend on the price go through the same code.
    auto row = [&](const char* text, auto value) {
        dev.say(lp.x, 0, text);
        for (int d = 1; d <= numpric; ++d)
            dev.sayNum(lp.x, col(d), value(d), "#####.##");
        dev.say(lp.x, yf, " _________");
        ++lp.x;
    };
    ++lp.x;
    row("INCOME", [&](int d) { return income[d]; });
    ++lp.x;
    row("TOTAL DIRECT EXPENSES", [&](int) { return st.totdircst; });
    row("RETURNS ABOVE DIRECT EXPENSES", [&](int d) { return income[d] - st.totdircst; });
    ++lp.x;
    row("TOTAL FIXED EXPENSES", [&](int) { return st.totfixcst; });
    // Subtracts the stored grand total, not the two expense rows printed above. The column adds up
    // only while tottotcst equals totdircst + totfixcst.
    row("RETURNS ABOVE SPECIFIED EXPENSES", [&](int d) { return income[d] - st.tottotcst; });
    budt_rule(dev, lp);
    if (footnote) {
        dev.say(lp.x, 0, "The budget price is used where selected prices are not applicable.");
        ++lp.x;
    }
    dev.say(lp.x, 0, st.comatend);
    ++lp.x;
}

// --- table H -----------------------------------------------------------------

void thhead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    // The width follows from the month columns: December starts at 22 + 9 * 11 = 121 and its
    // nine-character number ends at 129.
    budt_start(ctx, st, dev, lp, title, "Estimated monthly income and expense flows per", 130);
    auto vcol = [](int m) { return 22 + 9 * (m - 1); };
    dev.say(lp.x, 0, "ITEM");
    for (int m = 1; m <= 12; ++m)
        dev.say(lp.x, 28 + 9 * (m - 1), st.mth[m]);
    ++lp.x;
    budt_rule(dev, lp);
    dev.say(lp.x, 23, std::string(50, '-') + "dollars" + std::string(50, '-'));
    lp.x += 2;
    lp.linenumber = lp.x;
    auto row = [&](int col, const std::string& text, auto value) {
        dev.say(lp.x, col, text);
        for (int m = 1; m <= 12; ++m)
            dev.sayNum(lp.x, vcol(m), value(m), "######.##");
        ++lp.x;
    };
    // The returned function holds a reference to the run state's array, so it reads the values
    // current at the time the row is printed.
    auto months = [](const Months& a) { return [&a](int m) { return a[m]; }; };
    row(0, "TOTAL INCOME", months(st.income));
    ++lp.x;
    dev.say(lp.x++, 0, "DIRECT EXPENSES");
    // Bounds the category count by the slots present, as product_count does for products. An empty
    // vector gives -1 and the loop does not run.
    const int ff = std::min<int>(st.ff, static_cast<int>(st.ditemamnt.size()) - 1);
    for (int g = 1; g <= ff; ++g) {
        if (st.ditemamnt[g] == 0)
            continue;
        const std::string name = g < static_cast<int>(st.ditemname.size()) ? st.ditemname[g] : "";
        // A month's cost vector may be shorter than the category list, and a missing entry prints
        // as zero.
        row(2, name, [&](int m) {
            const auto& v = st.catcst[m];
            return g < static_cast<int>(v.size()) ? v[g] : 0.0;
        });
    }
    row(2, "LABOR", months(st.lbcst));
    row(2, "LEASE *", months(st.leasecst));
    row(2, "FUEL", months(st.flcst));
    row(2, "REPAIR & MAINTENANCE", months(st.rmcst));
    row(2, "INTEREST ON OP. CAP.", months(st.intop));
    for (int m = 1; m <= 12; ++m)
        dev.say(lp.x, 23 + 9 * (m - 1), "--------");
    ++lp.x;
    // This total is taken from st.drcst and not added up from the rows above, so a new expense row
    // here does not change it.
    row(0, "TOTAL DIRECT EXPENSES", months(st.drcst));
    ++lp.x;
    // The running balance must be stored before its row is printed below. Net incomes of 70 and
    // -50 in the first two months give balances of 70 and 20.
    double todate = 0;
    for (int m = 1; m <= 12; ++m) {
        todate += st.income[m] - st.drcst[m];
        st.nitd[m] = todate;
    }
    row(0, "NET INCOME", [&](int m) { return st.income[m] - st.drcst[m]; });
    row(0, "NET INCOME TO DATE", months(st.nitd));
    budt_rule(dev, lp);
    dev.say(lp.x++, 0, st.comatend);
    dev.say(lp.x++, 0, "* Lease costs are based on hourly usage costs.");
}

// --- tables I, K and L -------------------------------------------------------

double PriceYield::breakeven(double T, double idircy, double y) const {
    // Solves S + f * Q * price = T - idircy + f * idircy for the price: only the idircy part of
    // the cost moves with the yield. With T = 500, idircy = 100, S = 50, Q = 100 and y = 50, f is
    // 0.5 and the price is 400 / 50 = 8. Income and cost are then both 450.
    const double f = y * 0.01;
    // A zero yield or quantity has no breakeven price, and 0 is returned instead of dividing by
    // zero.
    if (f * Q == 0)
        return 0;
    return (T - idircy + f * idircy - S) / (f * Q);
}

// Without a product line all three values stay 0, so a caller that finds Q non-zero also knows
// that st.prod[1] exists. Q comes from the usage accumulators under the product's number, not from
// the line's own cprodquan. An income of 1200 with P = 5 and Q = 200 leaves S = 200.
PriceYield price_yield(const RunState& st) {
    PriceYield py;
    if (product_count(st) < 1)
        return py;
    const ProductLine& p = st.prod[1];
    py.P = p.cprodprc;
    py.Q = st.usage.get(UsageTable::products, p.cprodnum);
    py.S = st.totincome - py.P * py.Q;
    return py;
}

namespace {

// Both pictures are nine characters wide, the step between grid columns, so neighbouring fields
// touch without overlapping.
constexpr const char* cell_pic = "#########";
constexpr const char* price_pic = "######.##";

// Column 10 starts at 111 and ends at 119, which just fills the width of 120 given to budt_start.
int grid_col(int k) { return 21 + 9 * k; }

// The string is static so that the returned pointer stays valid after the function ends.
const char* dollars_line() {
    static const std::string s = std::string(45, '-') + "dollars" + std::string(46, '-');
    return s.c_str();
}

// The rows of the grid and the closing lines. top(y, k) and bottom(y, k)
// give the two numbers of the cell at yield y percent, column k.
template <class Top, class Bottom>
void grid(const RunState& st, const PriceYield& py, DeviceFile& dev, LinePrinter& lp, Top top,
          Bottom bottom) {
    const std::string& unit = st.prod[1].cprodunit;
    for (int y = 50; y <= 150; y += 10) {
        dev.sayNum(lp.x, 2, y, "###");
        dev.sayNum(lp.x, 6, y * 0.01 * py.Q, "#####.##");
        dev.say(lp.x, 16, unit);
        for (int k = 0; k <= 10; ++k)
            dev.sayNum(lp.x, grid_col(k), top(y, k), cell_pic);
        ++lp.x;
        for (int k = 0; k <= 10; ++k)
            dev.sayNum(lp.x, grid_col(k), bottom(y, k), cell_pic);
        ++lp.x;
    }
    // The closing rule goes on a line of its own after the grid: written
    // over the last row of numbers it would not fit in the table's width.
    budt_rule(dev, lp);
    dev.say(lp.x++, 0, "The top number in each cell is Returns Above Direct Expenses.");
    dev.say(lp.x++, 0, "The bottom number in each cell is Returns Above Total Specified Expenses.");
    dev.say(lp.x++, 0, "Only the product listed has been varied to calculate net returns.");
    dev.say(lp.x++, 0, st.comatend);
}

void no_quantity(DeviceFile& dev, LinePrinter& lp, const char* msg) {
    // Its own page, so that a message after another message (or after any
    // table) never shares a line with it.
    dev.newPage();
    dev.say(1, 1, msg);
    lp.x = 2;
}

// T only sets the breakeven prices across the top. The cells show returns above both cost totals
// whichever base is used.
void breakeven_table(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                     const TitleBlockFn& title, const char* t2, double T) {
    const PriceYield py = price_yield(st);
    if (py.Q == 0) {
        no_quantity(dev, lp,
                    "Breakevens could not be calculated because there is no product quantity specified.");
        return;
    }
    budt_start(ctx, st, dev, lp, title, t2, 120);
    dev.say(lp.x++, 22, std::string(43, '-') + "BREAKEVEN PRICE" + std::string(40, '-'));
    std::array<double, 11> be{};
    // Yields fall from 150 percent at the left to 50 at the right, while the grid rows rise from
    // 50 to 150. Where a row's yield matches its column's, the return above T comes out as zero
    // apart from rounding.
    for (int k = 0; k <= 10; ++k)
        be[k] = py.breakeven(T, st.idircy, 150 - 10 * k);
    dev.say(lp.x, 0, st.prod[1].cprodname);
    for (int k = 0; k <= 10; ++k)
        dev.sayNum(lp.x, grid_col(k), be[k], price_pic);
    ++lp.x;
    budt_rule(dev, lp);
    dev.say(lp.x, 0, "PERCENT");
    dev.say(lp.x, 9, "YIELD");
    dev.say(lp.x, 16, "UNIT");
    dev.say(lp.x, 22, dollars_line());
    lp.x += 2;
    lp.linenumber = lp.x;
    auto cell = [&](double cost) {
        // The cost is captured by value because it is a parameter of the outer lambda and is gone
        // once that returns. The other names refer to objects that outlive the call to grid.
        return [&, cost](int y, int k) {
            const double f = y * 0.01;
            return py.S + f * py.Q * be[k] - cost + st.idircy - f * st.idircy;
        };
    };
    grid(st, py, dev, lp, cell(st.totdircst), cell(st.tottotcst));
}

} // namespace

void tihead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    const PriceYield py = price_yield(st);
    if (py.Q == 0) {
        no_quantity(dev, lp,
                    "Net Returns could not be calculated because there is no product quantity specified.");
        return;
    }
    budt_start(ctx, st, dev, lp, title, "Estimated returns for various price/yield combinations, per", 120);
    dev.say(lp.x++, 22, std::string(47, '-') + "PERCENT" + std::string(44, '-'));
    dev.say(lp.x, 0, "PRODUCT");
    for (int k = 0; k <= 10; ++k) {
        const int p = 75 + 5 * k;
        // Two-digit percentages start one column later, so that 95 and 100 end in the same
        // position of their fields.
        dev.say(lp.x, p < 100 ? 28 + 9 * k : 27 + 9 * k, std::to_string(p));
    }
    ++lp.x;
    dev.say(lp.x, 0, std::string(20, '-'));
    dev.say(lp.x, 22, std::string(44, '-') + "PRODUCT PRICE" + std::string(41, '-'));
    ++lp.x;
    dev.say(lp.x, 0, st.prod[1].cprodname);
    for (int k = 0; k <= 10; ++k)
        dev.sayNum(lp.x, grid_col(k), (75 + 5 * k) * 0.01 * py.P, price_pic);
    ++lp.x;
    budt_rule(dev, lp);
    dev.say(lp.x, 0, "PERCENT");
    dev.say(lp.x, 9, "YIELD");
    dev.say(lp.x, 16, "UNIT");
    dev.say(lp.x, 22, dollars_line());
    lp.x += 2;
    lp.linenumber = lp.x;
    auto cell = [&](double cost) {
        // Income from the product scales with both price and yield, S stays fixed, and only the
        // idircy share of the cost follows the yield. With P = 4, Q = 100, S = 0, cost 300 and
        // idircy 50, the cell at half yield and full price is 200 - 250 - 25 = -75.
        return [&, cost](int y, int k) {
            const double f = y * 0.01, p = (75 + 5 * k) * 0.01;
            return p * f * py.P * py.Q + py.S - (cost - st.idircy) - f * st.idircy;
        };
    };
    grid(st, py, dev, lp, cell(st.totdircst), cell(st.tottotcst));
}

void tkhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    breakeven_table(ctx, st, dev, lp, title,
                    "Breakeven price above direct expenses and net returns for price/yield combinations, per",
                    st.totdircst);
}

// Differs from tkhead in title and cost base: here the bottom number of a cell reaches zero at its
// breakeven yield, there the top one.
void tlhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title) {
    breakeven_table(ctx, st, dev, lp, title,
                    "Breakeven price above total expenses and net returns for price/yield combinations, per",
                    st.tottotcst);
}

} // namespace tavo
