// Headless work of the budget utilities and of the editor's Single Durables
// and Durable Budgets pages: the budget selection marks, Apply To More
// Budgets (`apply_across`, `apply_sd`, `apply_bd`), Copy Budgets
// (`copy_bud`), Increase Dates One Year (`add_year`), the list of durable
// input budgets, the linked budget of a durable budget row and the
// reciprocal unit fields. No Qt here.
#pragma once

#include "budgets/core/budcore.h"
#include "datasets/dbf.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct AppState;
class WorkAreas;

// ---- budget selection marks (`budnum` of `abud`) -----------------------------

// True when a budget's mark, without blanks, is "Y".
bool marked(const Table& abud, int recno);
// Writes `mark` into `budnum` of every budget (rows marked deleted left out).
// Only rows whose mark differs are written.
void set_all_marks(Table& abud, std::string_view mark);
// Rewrites the marks from a list of budgets: `rows[i]` gets "Y" when
// `selected[i]`, "N" otherwise.
void set_marks(Table& abud, const std::vector<int>& rows, const std::vector<bool>& selected);

// ---- copying rows ----------------------------------------------------------------

// Appends a copy of record `recno` of `src` to `dst`, field by field by name,
// each value as stored (fields `dst` lacks are skipped, the others left
// blank). The copy is not marked deleted. Returns the new record number.
int copy_record(const Table& src, int recno, Table& dst);

// ---- Apply To More Budgets ----------------------------------------------------------

// Copies row `row` of `child` to every budget marked "Y" other than the
// budget being edited (`wantedbud`), in budget-key order: each copy keeps
// every field as stored and gets the target's key. Every mark is "N"
// afterwards. Returns the number of copies; 0 when `row` is no row of
// `child`.
int apply_to_marked(Table& abud, Table& child, int row, std::string_view wantedbud);
int apply_across(BudgetTables& t, int row, std::string_view wantedbud); // bbud
int apply_sd(BudgetTables& t, int row, std::string_view wantedbud);     // dbud
int apply_bd(BudgetTables& t, int row, std::string_view wantedbud);     // ebud
// The routine that `which_bud_tab` names ("operations", "singledur",
// "budgetdur"); -1 for any other value (nothing is done).
int apply_by_tab(BudgetTables& t, std::string_view which_bud_tab, int row, std::string_view wantedbud);

// ---- Copy Budgets ------------------------------------------------------------------

enum class CopyStatus {
    Copied,
    NoneSelected, // "No Budget Selected"
    Full,         // the new number would pass 9999
};
struct CopyOutcome {
    CopyStatus status = CopyStatus::NoneSelected;
    int number = 0; // the new budget's number
    int source = 0; // the number of the budget copied
};

// `copy_bud`: copies the first budget marked "Y" (in key order) to the end of
// the open budget set (areas 1, 2, 13, 14, 16) as budget "highest number +
// 1", with copies of all its rows of `bbud`, `cbud`, `dbud` and `ebud` in
// their tables' order (durable budget links keep the budget they charge).
// The copied budget's mark and the copy's `budnum` become "N". The five
// tables are rewritten together, so a failure (DbfError) leaves the set as
// it was. Afterwards area 1 holds `abud` in key order.
CopyOutcome copy_bud(const AppState& st, WorkAreas& wa);

// ---- Increase Dates One Year -------------------------------------------------------

// The same month and day of the following year; 29 February becomes
// 28 February. An empty date stays empty; a date in the year 9999 is kept.
Date add_one_year(const Date& d);

// `add_year`: moves every date of the budgets marked "Y" one year on:
// `bdpddate` of `cbud`, `bdopdate` of `bbud` and `ebud`, `bdopdate` and
// `bdopdate1`..`bdopdate8` of `dbud`. The child tables are rewritten
// together (a failure throws DbfError and changes nothing). Returns the
// number of dates moved.
int add_year(const AppState& st, WorkAreas& wa);

// ---- Durable Budgets page -------------------------------------------------------------

// One entry of the list of durable input budgets.
struct DurBudEntry {
    std::string text; // key and title1, each trimmed, joined by one blank
    std::string key;  // budid_array: the budget key
    std::string unit; // bud_unit_array: its budget unit
    int recno = 0;
};
// The budgets, in key order, that are not `curbud`, not enterprise budgets
// (type other than 1) and not marked deleted.
std::vector<DurBudEntry> durable_budget_list(const Table& abud, std::string_view curbud);

// `durbud_title` and `durbud_unit` of a link: the `abud` row at the position
// that `bdodbudid` gives (the budget of that key under contiguous
// numbering). Blank when the link reads 0, lies past `abud` or names a row
// marked deleted.
struct LinkedBudget {
    std::string title, unit;
};
LinkedBudget linked_budget(const Table& abud, std::string_view link);

// ---- Single Durables and Durable Budgets pages ---------------------------------------

// The reciprocal written into the partner of a units field: 1 divided by the
// text's value with five decimals, at most ten characters, without leading
// blanks (4 gives "0.25000", 3 gives "0.33333"). nullopt when the value is 0
// or less, or when its reciprocal cannot be written in ten characters.
std::optional<std::string> reciprocal(std::string_view text);

// True when `bdopodi` names a row of `durinv` (1 to its record count) whose
// operation time per unit `transftn` reads 0: its applications have no cost.
bool durable_without_application_cost(const Table& durinv, std::string_view bdopodi);

} // namespace tavo
