// Budget lists: the stored content of chosen budgets, for checking. For each
// budget whose selection flag `budnum` of `abud` is "Y": its title record,
// residual items, products, field operations, single durable inputs and
// durable budget links, each row with the record numbers it stores and the
// names they point to. Nothing is calculated.
//
// The dialog `list_ops` (reports/ui/list_ops.h) marks the budgets; its OK:
//
//   open_all(ctx.state, ctx.areas);            // done by the menu command
//   set_budget_marks(abud, chosenRecnos);      // "Y" chosen, "N" others
//   if (ptbudop(ctx.state, ctx.areas) > 0)     // Ops_table now in area 25
//       run_output_step(..., OutputForm::opsrepo_print, "list_ops", ...);
//   clear_budget_marks(abud);                  // every budnum back to "N"
//
// Each budget's block starts at row 0 of the device file, so each begins a
// new page; Ops_table numbers its lines by budget (`tn` "1", "2", ...).
#pragma once

#include "reports/devicefile.h"

#include <string>
#include <vector>

namespace tavo {

class Table;
class WorkAreas;
struct AppState;

inline constexpr const char* budget_list_table = "Ops_table";
inline constexpr const char* budget_list_layout = "list_ops";

// The line of a budget in the dialog's list: the key, a blank, title1 and
// title2 without their outer blanks, joined by ", ".
std::string budget_list_line(const Table& abud, int recno);

// `budnum` "Y" for the records in `chosen`, "N" for every other record.
void set_budget_marks(Table& abud, const std::vector<int>& chosen);
// `budnum` "N" for every record.
void clear_budget_marks(Table& abud);
// True when `budnum` of the record holds "Y".
bool budget_marked(const Table& abud, int recno);

// Writes the block of every marked budget, in budget-key order, into `dev`
// from the tables open_all left in their work areas. Returns the number of
// budgets written. Throws DbfError when a table it reads is not open.
int print_budget_lists(DeviceFile& dev, const WorkAreas& wa);

// The printer of one OK: when at least one budget is marked, prints them and
// loads the lines into Ops_table (area 25). Returns the number of budgets
// listed; with none marked nothing is built and Ops_table keeps its lines.
int ptbudop(const AppState& st, WorkAreas& wa);

} // namespace tavo
