// Whole-farm accumulation and the per-budget summary.
//
// A whole-farm run adds each costed line to calendar-month flows
// (wfmcflow, wfopcflow), each budget's totals, categories and products to
// the farm totals (store_whole_farm), and each residual item's dollars to
// the usage of its residual record (resdwfg). A budget run keeps one
// summary row per calculated budget (store_sum) for the spreadsheet cost
// summary. The wf_ and sum_ families live in RunState.
#pragma once

namespace tavo {

struct RunState;
struct RunContext;
struct BudgetLine;

// total += amount for a whole-farm money total: exact in cents (add_money
// of money.h), so a farm total is as exact as one amount.
void add_to(double& total, double amount);

// Calendar month of a line for the whole-farm flows: opmth when 1..12;
// a line without a date (0) goes to December.
int wf_month(int opmth);

// Machine, special-labour and single-durable lines, right after machcflow,
// whole-farm run only: the line's labour, fuel, repair, interest, direct and
// lease cost at calendar month rs.opmth. Nothing while a capital-recovery
// durable input budget is calculated; while another durable input budget
// is calculated, each amount x rs.dur_share to the cent.
void wfmcflow(RunState& rs, const BudgetLine& line);
// Operating-input lines, after opcatflow: interest and direct cost, and the
// input cost to category `catenum` of the month.
void wfopcflow(RunState& rs, const BudgetLine& line, int catenum);

// After each budget of a whole-farm run: categories, products (by products
// record) and totals into the wf_ family; nothing rounded, money added in
// exact cents.
void store_whole_farm(RunState& rs);

// Whole-farm run, each set r1num..r4num of the budget: the residual item's
// dollars (by calnum, from the budget's totals and acres) into the usage of
// residual record `resdnum`, rounded half away from zero to whole dollars
// at each addition. rprice, rquan, ramount are set. A reference outside the
// table adds nothing.
void resdwfg(RunState& rs, const RunContext& ctx, int resdnum);

// After each budget of a budget run: the next summary row from the budget's
// titles (abud record `abudrec`) and its totals. Every labour record's cost
// is kept, deleted or not.
void store_sum(RunState& rs, const RunContext& ctx, int abudrec);

} // namespace tavo
