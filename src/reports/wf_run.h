// One press of OK in the Whole Farm Reports dialog, without the dialog: the
// chosen row of `whichwftab` is read into the selection variables, and its
// table is built into its report-line table (work area 25):
//
//   row 1  table 1 straight from abud and param (no generator run), loaded
//          into wftable1;
//   row 2-4  a whole-farm generator run (budget_run 2) over the tables that
//          open_all opened; after the walk the generator calls prtwfout,
//          which prints the table and loads it into wftable2..wftable4. When
//          the data error check finds errors the run stops and the Data
//          Error Report is in table2.
//
//   open_all(ctx.state, ctx.areas);
//   WfBuild b = wf_build(ctx.state, ctx.areas);
//   if (b.built()) run_output_step(..., OutputForm::wfrepo_print, b.layout, ...);
//
// A row counts as chosen when its `yorn` is "Y" and its order number is
// above 0; a press with nothing chosen (or the chosen row's number 0 or
// negative) builds nothing and starts no run. The dialog marks one row; a
// table that holds several marks builds the last of them.
#pragma once

#include "generator/generate.h"
#include "reports/devicefile.h"
#include "reports/selection.h"
#include "reports/wf_tables.h"

#include <string>

namespace tavo {

class WorkAreas;
struct AppState;

// The whole-farm printers as the generator calls them. prtwfout prints, for
// rows 2, 3 and 4 in this order, each table whose selection variable is
// above 0 (wftn = the variable), then loads the device file into the
// report-line table of the last row printed. A budget run never reaches it.
class WfPrinter : public BudgetPrinter {
public:
    WfPrinter(DeviceFile& dev, TextSink& sink, const WfTabs& tabs) : dev_(dev), sink_(sink), tabs_(tabs) {}
    // The cost-per-hour tables table 4 rewrites (none unless set).
    void setCostFiles(WfCostFiles files) { costs_ = std::move(files); }
    void prtbudout(const RunContext&, RunState&) override {}
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext& ctx, RunState& st) override;
    // The printers read st.usage, which holds the same values as the tables.
    bool reads_usage_tables() const override { return false; }

    // Row printed last by prtwfout (0 when none).
    int printedRow() const { return printed_; }

private:
    DeviceFile& dev_;
    TextSink& sink_;
    WfTabs tabs_;
    WfCostFiles costs_;
    int printed_ = 0;
};

// What one OK built.
struct WfBuild {
    int row = 0;        // whichwftab row built (0: nothing chosen, nothing built)
    int errorcheck = 0; // 1 when the generator's data error check found errors
    std::string layout; // "wftable1".."wftable4", or "table2" for the Data Error Report
    bool built() const { return row > 0; }
};

// The row that a press of OK builds from the selection variables: the last
// of rows 1 to 4 whose variable is above 0; 0 when none.
int wf_chosen_row(const WfTabs& t);

// The OK of the dialog over the tables open_all opened (whichwftab in area
// 15). Sets st.budget_run to 2 and, after a generator run, st.errorcheck.
// Throws DbfError from the store (SelectionTableError when whichwftab has
// fewer than four rows).
WfBuild wf_build(AppState& st, WorkAreas& wa);

} // namespace tavo
