// The whole-farm tables: the farm plan's budgets multiplied by their units
// and summed.
//
//   1 wftchead  "Budgets and units in farm plan" (no generator run)
//   2 wftahead  "Summary of estimated costs and returns for the whole farm"
//   3 wftbhead  "Estimated monthly income and direct expense flows for the whole farm"
//   4 wftdhead  "Resources used in farm plan"
//
// Each printer writes its table from row 0 of the device file, with the
// title block "Table <wftn>.  <title>" and a rule of `ts` underscores. Tables
// 2 to 4 read the whole-farm totals of a whole-farm generator run (RunState,
// wf_ family) and the usage accumulators of that run (st.usage); table 1
// reads only abud and param. Every printer takes its order number from
// lp.wftn and leaves lp.x on the row after its last line.
//
//   DeviceFile dev; LinePrinter lp; lp.wftn = 2; lp.comatend = st.comatend;
//   wftahead(dev, lp, ctx, st);
//
// Listings in name order (residual items of table 2, the sections of table
// 4) take every record whose usage is not 0, rows marked deleted included:
// a budget that points at a deleted input still uses it, and leaving it out
// would hide part of the plan's resources.
#pragma once

#include "reports/devicefile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavo {

struct RunContext;
struct RunState;

// Title rule widths and titles of the four tables.
inline constexpr int wf_ts[5] = {0, 85, 71, 118, 78};
inline constexpr const char* wf_titles[5] = {
    "", "Budgets and units in farm plan", "Summary of estimated costs and returns for the whole farm",
    "Estimated monthly income and direct expense flows for the whole farm", "Resources used in farm plan"};
// Report-line table and layout of row n: "wftable1" .. "wftable4".
std::string wf_table_of_row(int row);

// One item line of table 2: item, unit, price, quantity, amount.
struct WfItem {
    std::string y1, y2;
    double y3 = 0, y4 = 0, y5 = 0;
};

// Title block: "Table " + wftn + ". " at row 0, the title lp.t2 one column
// after it, then the rule (titwfbot) on row 1; lp.x = 2 afterwards.
void titwfprt(DeviceFile& dev, LinePrinter& lp);
// lp.ts underscores at row lp.x, column 0; lp.x + 1.
void titwfbot(DeviceFile& dev, LinePrinter& lp);

// The two item printers of table 2, at row lp.x from column lp.y.
// prtwfexp: price "###,###,###" at 32, quantity "###,###,###" at 47.
// prtwfexp1: price "#####.##" at 35, quantity "###,###,###.#" at 45.
// Both: unit at 25, amount "###,###,###" at 60.
void prtwfexp(DeviceFile& dev, LinePrinter& lp, const WfItem& it);
void prtwfexp1(DeviceFile& dev, LinePrinter& lp, const WfItem& it);

// Table 1 from abud (key order, rows marked deleted left out) and the
// parameter `location`: every budget whose acrebud reads above 0.
void wftchead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx);
// Table 2. Its allocated cost items come from the usage of `residual`.
void wftahead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st);
// Table 3. Fills st.wf_nitd (net income to date, January first).
void wftbhead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, RunState& st);
// The cost-per-hour work tables that table 4 rewrites as it prices the
// machines (an empty path: that table is not written).
struct WfCostFiles {
    std::filesystem::path traccost, selfcost, implcost;
};

// Table 4. Machine hours are priced at the total cost per hour (row 7) of
// the machine's cost-per-hour routine over the run's tables. With `costs`,
// each listed machine's rows are also written to its kind's cost table, so
// that table holds the rows of the last machine listed; a write that fails
// throws DbfError naming the file.
void wftdhead(DeviceFile& dev, LinePrinter& lp, const RunContext& ctx, const RunState& st,
              const WfCostFiles* costs = nullptr);

// The name orders of open_all over the run's tables, rows marked deleted
// included: products, categories, labour and residual items by name,
// machines by name and size, durables by name and unit, operating inputs by
// trimmed category name copy followed by name (all upper-cased; ties keep
// record order).
enum class WfList { products, tractors, selfpros, implmnts, durinv, labor, opinputs, residual };
std::vector<int> wf_name_order(const RunContext& ctx, WfList which);

} // namespace tavo
