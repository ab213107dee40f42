// Report selection tables and table selection variables.
//
// `whichtab` (15 rows), `whichwftab` (4), `whichinptab` (11) and `whichappx`
// (11) hold one row per report of a family, its meaning fixed by record
// number, with `title`, `yorn` ("Y" chosen) and `taborder` (the table order
// number the report prints). A family's reader zeroes the family's
// variables, then for each row whose `yorn` is "Y" sets the row's variable to
// the row's `taborder`. A variable above 0 means "build this report, with
// this number"; 0 (or less) means not chosen.
//
//   BudgetTabs t;
//   prnttabs(*wa.at(area::whichtab), t);   // throws SelectionTableError when short
//   if (t.sum() == 0) ... "No Table Format Selected!"
#pragma once

#include "datasets/dbf.h"
#include "datasets/inputtables.h"

#include <array>
#include <string>
#include <string_view>

namespace tavo {

// A selection table with fewer rows than its reader reads. Names the file.
class SelectionTableError : public DbfError {
public:
    SelectionTableError(const fs::path& file, int rows, int needed);
    int rows() const { return rows_; }
    int needed() const { return needed_; }

private:
    int rows_, needed_;
};

// Budget Reports, rows 1..15 of `whichtab`.
struct BudgetTabs {
    int tabmicro = 0, tabtech = 0, tabcostfo = 0, tabincost = 0, tabincsum = 0, tabcost = 0, tabcostsum = 0,
        tabslprc = 0, tabflows = 0, tabprcyld = 0, tabbrkevnd = 0, tabbrkevnt = 0, tabincostcd = 0,
        tabcostcd = 0, tab_sum_cd = 0;
    static constexpr int rows = 15;
    int& row(int n); // variable of row n (1-based); throws out_of_range
    int row(int n) const;
    int sum() const;
    void zero() { *this = BudgetTabs{}; }
};

// Whole Farm Reports, rows 1..4 of `whichwftab`.
struct WfTabs {
    int tabwflst = 0, tabwfis = 0, tabwfcf = 0, tabwfru = 0;
    static constexpr int rows = 4;
    int& row(int n);
    int row(int n) const;
    int sum() const;
    void zero() { *this = WfTabs{}; }
};

// Input Lists, rows 1..11 of `whichinptab` (param .. products).
struct InputListTabs {
    int tabparam = 0, tablabor = 0, tabtrac = 0, tabself = 0, tabimpl = 0, tabdur = 0, tabopnames = 0,
        tabopcat = 0, tabopin = 0, tabresid = 0, tabprod = 0;
    static constexpr int rows = 11;
    int& row(int n);
    int row(int n) const;
    int sum() const;
    void zero() { *this = InputListTabs{}; }
};

// Input Reports, rows 1..11 of `whichappx` (param .. products; row 6 is
// `tabodur`).
struct AppxTabs {
    int tabparam = 0, tablabor = 0, tabtrac = 0, tabself = 0, tabimpl = 0, tabodur = 0, tabopnames = 0,
        tabopcat = 0, tabopin = 0, tabresid = 0, tabprod = 0;
    static constexpr int rows = 11;
    int& row(int n);
    int row(int n) const;
    int sum() const;
    void zero() { *this = AppxTabs{}; }
};

// The family readers. Each zeroes its variables, then reads the rows.
// A table with fewer rows than the family has throws SelectionTableError.
void prnttabs(const Table& whichtab, BudgetTabs& t);
void prntwftabs(const Table& whichwftab, WfTabs& t);
void prntinputs(const Table& whichinptab, InputListTabs& t);
void prntappx(const Table& whichappx, AppxTabs& t);

// Throws SelectionTableError when `sel` has fewer than `needed` rows.
void require_rows(const Table& sel, int needed);

// Record number of the last row (1..rows) whose `yorn` is "Y"; 0 when none.
int last_chosen_row(const Table& sel, int rows);

// Sets `yorn` of every row to "N" (the dialogs' Exit).
void clear_marks(Table& sel);

// The report-line tables and layouts of the families, in row order.
inline constexpr std::array<const char*, 11> input_list_tables = input_table_column(
    &InputTableDef::listTable);
inline constexpr std::array<const char*, 11> input_report_tables = input_table_column(
    &InputTableDef::reportTable);
// Report-line table loaded by whichtab row 1..14 ("" for row 15).
std::string budget_table_of_row(int row);

} // namespace tavo
