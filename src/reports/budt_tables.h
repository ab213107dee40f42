// Budget tables A, B, J (line items), G, H (selected prices, monthly flows)
// and I, K, L (price/yield and breakeven grids).
//
// Each printer writes one budget's table into the device file from row 0 of
// a new page, using the line printer values of `lp` (x, ts, t2, linenumber)
// and the run state of the budget just calculated:
//
//   tjhead  J  "Estimated resource use and costs for field operations, per"  ts 144
//   tahead  A  "Estimated resource use for field operations, per"            ts 105
//   tbhead  B  "Estimated costs for field operations, per"                   ts 105
//   tghead  G  "Estimated returns at selected prices, per"          ts 44 + 9 x kinds
//   thhead  H  "Estimated monthly income and expense flows per"              ts 130
//   tihead  I  "Estimated returns for various price/yield combinations, per" ts 120
//   tkhead  K  "Breakeven price above direct expenses and net ..."           ts 120
//   tlhead  L  "Breakeven price above total expenses and net ..."            ts 120
//
// The title block (rows 0 to 3: "Table <tbn>.<letter>", the title with the
// budget unit, title1, title2 + locat, the title rule) is written through
// the `title` callback, which must leave lp.x on the row after the rule.
// The caller sets lp.tn (the table's order number) and lp.tbn (the budget
// number) before calling; budt_titleprt below is a callback that writes the
// block from the budget's abud row. Every table closes with the title rule
// and the run's footnote (st.comatend) at column 0.
//
//   LinePrinter lp; lp.tn = tabs.tabtech; lp.tbn = st.prtinitab;
//   tahead(ctx, st, dev, lp, budt_titleprt);
//
// Printers that fill values into the run state (J: fopcst and tfopcst; G:
// the zero alternative prices of the included kinds; H: nitd) take it by
// non-const reference; nothing after the budget's printing reads them.
#pragma once

#include "reports/devicefile.h"

#include <functional>
#include <string>

namespace tavo {

struct RunContext;
struct RunState;

// Writes the title block of a budget table from row 0 and leaves lp.x on the
// first row after the title rule.
using TitleBlockFn = std::function<void(const RunContext&, const RunState&, DeviceFile&, LinePrinter&)>;

// The title block as the character tables print it: letter from lp.tn
// (1 "A" .. 12 "L", 13 "D", 14 "F"; another number prints "?"), row 0
// "Table " + lp.tbn + "." + letter + " " then, one column further, lp.t2 and
// the budget unit; rows 1 and 2 title1 and title2 + st.locat at the same
// column; row 3 the rule of lp.ts underscores; lp.x = 4. The abud row is
// the one whose key is st.rbud.
void budt_titleprt(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp);
// Table letter of an order number as budt_titleprt prints it.
std::string budt_letter(int tn);

// How every table opens: lp.t2 and lp.ts set to the table's title and
// width, a new page, and the title block written through `title`.
void budt_start(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                const TitleBlockFn& title, const char* t2, int ts);
// The title rule, lp.ts underscores (none when lp.ts < 1), at column 0 of
// row lp.x; lp.x moves to the next row.
void budt_rule(DeviceFile& dev, LinePrinter& lp);

// --- line-item tables -------------------------------------------------------
void reportahead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title);
void reportbhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title);
void reportjhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
                 const TitleBlockFn& title);
void tahead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tbhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
// Fills every zero fopcst of lines 1..a with the line's power-unit,
// equipment, allocated labour and input costs and sets st.tfopcst to the
// sum of the lines' fopcst (set, not added, so a second print of the same
// budget gives the same total).
void tjhead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp, const TitleBlockFn& title);

// --- selected prices and monthly flows --------------------------------------
// Prints nothing at all when no product line has an alternative price.
void tghead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp, const TitleBlockFn& title);
void thhead(const RunContext& ctx, RunState& st, DeviceFile& dev, LinePrinter& lp, const TitleBlockFn& title);

// --- price/yield and breakeven grids ----------------------------------------
// Q, the quantity of the first product line's products record in this
// budget, is read from the run's usage accumulators (st.usage). When Q is
// 0 the printer writes only its message line, at row 1, column 1 of a new
// page.
void tihead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tkhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tlhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);

// The working values of tables I, K and L, for tests and for the printers.
struct PriceYield {
    double P = 0; // budget price of product line 1
    double Q = 0; // quantity of its products record in the budget
    double S = 0; // income not attributed to the first product
    // Breakeven price at yield y percent for cost base T.
    double breakeven(double T, double idircy, double y) const;
};
PriceYield price_yield(const RunState& st);

} // namespace tavo
