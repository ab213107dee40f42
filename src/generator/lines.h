// The line routines of a calculation. Each appends its line (or lines) at
// index st.a + 1 onward, adds every field it sets into the budget total of
// the same column, and hands the line to the flow rules (machcflow or
// opcatflow, and in a whole-farm run their whole-farm twins) and the usage
// accumulators. The caller has set firstop and the month state of the row.
//
//   implg   implement 1 of an operation row with its power unit
//   implg2  implement 2, drawn by the same power unit (not charged again)
//   selfg   the self-propelled machine of the row
//   splab   the special labour of the row
//   oping   one operating input of the row
//   prodg   one product sold
//   odurg   one single durable input (with durdircost per application)
//   resdg   one residual item of the budget (budget run)
#pragma once

#include "generator/context.h"
#include "generator/runstate.h"

namespace tavo {

// A new line at st.a + 1 (the line family grows when a count fell short),
// with aitemfrst from firstop (which it clears).
BudgetLine& newline(RunState& st);

// Adds every money and hour field of `ln` into the budget totals.
void add_line_totals(RunState& st, const BudgetLine& ln);

// Price of a fuel code ("DI", "EL", "GA", "LP", "NG"); 0 for any other.
double fuel_price(const RunState& st, int fuelIndex);

// A labour amount: hours x wage of labour record k, to the cent.
double labor_amount(const RunContext& ctx, int k, double hours);

void implg(const RunContext& ctx, RunState& st, const BbudRow& row, int implnum, int trcnum, double ulm);
void implg2(const RunContext& ctx, RunState& st, const BbudRow& row, int implnum);
void selfg(const RunContext& ctx, RunState& st, const BbudRow& row, int selfnum, double ulm);
void splab(const RunContext& ctx, RunState& st, const BbudRow& row, int splabornum, double splabquan);
void oping(const RunContext& ctx, RunState& st, const BbudRow& row, int opinnum, double opinquan);
// prdmth: calendar month of the sale, 0 for an empty date.
void prodg(const RunContext& ctx, RunState& st, int prodnum, double prodquan, int prdmth);
void odurg(const RunContext& ctx, RunState& st, const DbudRow& row, int odurnum);
void resdg(const RunContext& ctx, RunState& st, int resdnum);

} // namespace tavo
