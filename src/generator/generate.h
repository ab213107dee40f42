// The run driver of the budget generator.
//
// GENERATE runs one budget run (budget_run 1, Budget Reports) or whole-farm
// run (budget_run 2, Whole Farm Reports) over the open tables:
//   1. the data error check of the budgets taking part; on any error it
//      returns at once (errorcheck 1) with nothing calculated and no usage
//      touched, the Data Error Report loaded into table2;
//   2. the device file is started afresh;
//   3. the budgets are walked in key order; each one taking part (units > 0:
//      budnum in a budget run, acrebud in a whole-farm run) is calculated:
//      its durable input budgets, the budget itself, its residual items;
//   4. budget run: store_sum, the usage written to the tables, then
//      printer.prtbudout for the budget; whole-farm run: store_whole_farm;
//   5. after the walk the usage is written to the tables again and the
//      printer ends the run (budget run: endbudrun, which loads the chosen
//      table or builds the spreadsheet summary; whole-farm run: prtwfout,
//      which prints and loads the chosen whole-farm table).
//
// The selection of budgets is what the calling dialog wrote into abud
// (budnum "1"/"0" for a budget run, acrebud for the plan). Which table is
// printed is known to the printer, which holds the dialog's table
// selection variables; the generator does not read them.
//
// The generator library does not depend on the reports library: the device
// file reaches it as a TextSink, and the table printers as a BudgetPrinter.
// The reports side implements both (over its DeviceFile and its table
// printers); tests use recording versions. The sink over the report road's
// device file is DeviceSink (reports/reportlines.h), and the Budget Reports
// dialog runs
//
//   DeviceFile dev; DeviceSink sink(dev, app, wa); BudTablePrinter pr(dev, sink, ...);
//   app.errorcheck = GENERATE(wa, 1, pr, sink).errorcheck;
#pragma once

#include "generator/context.h"
#include "generator/runstate.h"

#include <string>
#include <string_view>

namespace tavo {

// Row-and-column text output (the device file) as the generator uses it.
// Rows and columns count from 0; a write above the current row starts a new
// page (see reports/devicefile.h for the full rules).
class TextSink {
public:
    virtual ~TextSink() = default;
    // Starts afresh: an empty device file.
    virtual void clear() = 0;
    virtual void say(int row, int col, std::string_view text) = 0;
    // The next write starts a new page.
    virtual void newPage() = 0;
    // Closes the device file and loads its lines into the work-folder
    // report-line table `table` ("table2" for the Data Error Report), then
    // erases the device file (reportlines.h: load_device_file).
    virtual void load(const std::string& table) = 0;
};

// The table printers that the generator calls during and after a run.
class BudgetPrinter {
public:
    virtual ~BudgetPrinter() = default;
    // Budget run, after store_sum of each calculated budget: prints the
    // chosen table of this budget into the device file. The run state holds
    // the budget's figures; the usage fields already hold its quantities.
    virtual void prtbudout(const RunContext& ctx, RunState& st) = 0;
    // Budget run, after the walk: loads the device file into the chosen
    // table's report-line table, or (spreadsheet cost summary chosen) builds
    // the summary from st.sum (cdsumprt).
    virtual void endbudrun(const RunContext& ctx, RunState& st) = 0;
    // Whole-farm run, after the walk: prints the chosen whole-farm table
    // into the device file and loads it.
    virtual void prtwfout(const RunContext& ctx, RunState& st) = 0;
    // True (the default) when prtbudout may read the `usage` fields from the
    // tables: they are then written before each budget's tables print, so
    // they hold that budget's quantities. A printer that reads st.usage
    // instead may say false; the fields are then written once at the end of
    // the run, which saves a disk write per used input row and budget. The
    // end result on disk is the same.
    virtual bool reads_usage_tables() const { return true; }
};

struct GenerateResult {
    int errorcheck = 0; // 1 when the data error check found errors (nothing calculated)
    int bn = 0;         // budgets calculated (durable input budgets not counted)
};

// The whole run over a loaded context into `st` (which is sized afresh).
// Throws DbfError when a usage field cannot be written.
GenerateResult GENERATE(const RunContext& ctx, RunState& st, int budget_run, BudgetPrinter& printer,
                        TextSink& dev);

// The whole run over the tables of the work areas that open_all filled.
GenerateResult GENERATE(const WorkAreas& wa, int budget_run, BudgetPrinter& printer, TextSink& dev);

// --- pieces of the run, for the durable budgets and for tests ---

// One calculation of the budget with key st.rbud (acres, budget_dur_flag,
// calc_method and dur_share set by the caller): counts and sizes the lines,
// inputs and products, zero_each_bud, getmths, products, operations, single
// durables and, for the budget itself (budget_dur_flag 0), the durable
// budget lines and the merge.
void calcbudget(const RunContext& ctx, RunState& st);

// One budget of the run, abud record `abudrec` with `units` > 0: its
// durable input budgets, then the budget, then its residual items; storing
// the summary and printing are the caller's.
void calc_one_budget(const RunContext& ctx, RunState& st, int abudrec, double units);

// Cash-flow year of an abud row: begmth, endmth and mth.
void getmths(RunState& st, const AbudRow& bud);
// Relative month and interest time of st.opmth: relmth, relendmth, timeper.
void gettime(RunState& st);
// Relative month of calendar month m in the cash-flow year starting at
// begmth (m 0, no date, lands where December does).
int relmonth(int m, int begmth);

// Monthly flows of line st.a: machine lines, operating-input lines.
void machcflow(RunState& st);
void opcatflow(RunState& st);

// "Jan".."Dec" of a date; "" for an empty date.
std::string monthlabel(const Date& d);

} // namespace tavo
