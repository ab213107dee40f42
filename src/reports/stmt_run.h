// One press of Continue in the Budget Reports dialog, without the dialog:
// the chosen row of `whichtab` is read into the table selection variables
// (prnttabs), the generator runs a budget run over the tables that open_all
// opened, and for each chosen budget `prtbudout` prints the chosen table
// into the device file; after the last budget `endbudrun` loads the device
// file into the chosen table's report-line table (work area 25), or builds
// the spreadsheet cost summary.
//
//   open_all(ctx.state, ctx.areas);
//   BudBuild b = bud_build(ctx.state, ctx.areas, askXlsName);
//   if (b.needsOutput()) run_output_step(..., OutputForm::repo_print, b.layout, ...);
//
// A press counts only when some selection variable is above 0; otherwise
// nothing is opened or calculated (the dialog shows "No Table Format
// Selected!").
#pragma once

#include "generator/generate.h"
#include "reports/devicefile.h"
#include "reports/selection.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavo {

class WorkAreas;
struct AppState;

// Asks for the spreadsheet file name (nullopt: Cancel).
using XlsNameFn = std::function<std::optional<std::string>()>;

// The budget table printers as the generator calls them.
class BudTablePrinter : public BudgetPrinter {
public:
    BudTablePrinter(DeviceFile& dev, TextSink& sink, const BudgetTabs& tabs,
                    std::filesystem::path reportsFolder = {}, XlsNameFn askXls = {})
        : dev_(dev), sink_(sink), tabs_(tabs), reports_(std::move(reportsFolder)),
          askXls_(std::move(askXls)) {}

    // tbn = prtinitab; then, in the fixed order J A B C D E F G H I K L and
    // the delimited C and E, each table whose variable is above 0 is
    // printed with tn = the variable.
    void prtbudout(const RunContext& ctx, RunState& st) override;
    // Loads the device file into the report-line table of the last of rows
    // 1 to 14 whose variable is above 0; with the spreadsheet summary chosen
    // builds it instead (cdsumprt) when a name callback was given.
    void endbudrun(const RunContext& ctx, RunState& st) override;
    void prtwfout(const RunContext&, RunState&) override {}
    // The table printers read each budget's quantities from st.usage, so the
    // usage fields are written once, at the end of the run.
    bool reads_usage_tables() const override { return false; }

    int printedBudgets() const { return printed_; }
    // The spreadsheet file written, when one was.
    const std::optional<std::filesystem::path>& xlsFile() const { return xls_; }
    bool xlsAttempted() const { return xlsAttempted_; }

private:
    DeviceFile& dev_;
    TextSink& sink_;
    BudgetTabs tabs_;
    std::filesystem::path reports_;
    XlsNameFn askXls_;
    int printed_ = 0;
    bool xlsAttempted_ = false;
    std::optional<std::filesystem::path> xls_;
};

// The row whose report-line table a run loads: the last of rows 1..14 with
// a variable above 0; 0 when none.
int bud_chosen_row(const BudgetTabs& t);

// What one Continue built.
struct BudBuild {
    bool ran = false;                         // false: nothing chosen, no run
    bool summary = false;                     // the spreadsheet cost summary was chosen
    int errorcheck = 0;                       // 1 when the data error check found errors
    int row = 0;                              // whichtab row loaded (1..14), 0 for none
    std::string layout;                       // "table<n>", or "table2" for the Data Error Report
    std::optional<std::filesystem::path> xls; // spreadsheet written
    // True when the output step is to run: a table was loaded, or the Data
    // Error Report replaces the chosen table (also the summary's).
    bool needsOutput() const { return ran && !layout.empty(); }
};

// Continue over the tables of open_all (whichtab in area 22): st.budget_run
// = 1, prnttabs, and when some variable is above 0 a generator run; sets
// st.errorcheck. The layout is named after the last `whichtab` row whose
// yorn is "Y" (its row 1..14), "table2" when the data error check found
// errors. Throws DbfError from the store (SelectionTableError when whichtab
// has fewer than 15 rows).
BudBuild bud_build(AppState& st, WorkAreas& wa, const XlsNameFn& askXls = {});

} // namespace tavo
