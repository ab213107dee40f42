/*
 * Runs a budget build from the selection table to the name of the layout to show. `bud_build`
 * reads the chosen rows, connects a device file, a sink and a printer, and passes the last two to
 * `GENERATE`. The printer's `prtbudout` writes the chosen tables to the device file, and
 * `endbudrun` loads them into a single report-line table and writes the summary when it is asked
 * for.
 */
#include "reports/stmt_run.h"

#include "core/appstate.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "generator/context.h"
#include "reports/budt_summary.h"
#include "reports/budt_tables.h"
#include "reports/reportlines.h"
#include "reports/stmt_tables.h"

#include <system_error>

namespace tavo {

void BudTablePrinter::prtbudout(const RunContext& ctx, RunState& st) {
    // One `LinePrinter` serves all tables of this call, so what a table changes in it is seen by
    // the next; only `tn` is set anew before each.
    LinePrinter lp;
    lp.tbn = st.prtinitab;
    lp.locat = st.locat;
    lp.comatend = st.comatend;
    const TitleBlockFn title = budt_titleprt;
    auto run = [&](int n, auto&& print) {
        if (n <= 0)
            return;
        lp.tn = n;
        print();
    };
    run(tabs_.tabmicro, [&] { tjhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabtech, [&] { tahead(ctx, st, dev_, lp, title); });
    run(tabs_.tabcostfo, [&] { tbhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabincost, [&] { tchead(ctx, st, dev_, lp, title); });
    run(tabs_.tabincsum, [&] { tdhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabcost, [&] { tehead(ctx, st, dev_, lp, title); });
    run(tabs_.tabcostsum, [&] { tfhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabslprc, [&] { tghead(ctx, st, dev_, lp, title); });
    run(tabs_.tabflows, [&] { thhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabprcyld, [&] { tihead(ctx, st, dev_, lp, title); });
    run(tabs_.tabbrkevnd, [&] { tkhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabbrkevnt, [&] { tlhead(ctx, st, dev_, lp, title); });
    run(tabs_.tabincostcd, [&] { cdtchead(ctx, st, dev_, lp); });
    run(tabs_.tabcostcd, [&] { cdtehead(ctx, st, dev_, lp); });
    ++printed_;
}

// The highest chosen row wins: with rows 3 and 13 chosen the result is 13. Row 15 is left out
// because it has no report-line table.
int bud_chosen_row(const BudgetTabs& t) {
    int row = 0;
    for (int n = 1; n <= 14; ++n)
        if (t.row(n) > 0)
            row = n;
    return row;
}

void BudTablePrinter::endbudrun(const RunContext& ctx, RunState& st) {
    const int row = bud_chosen_row(tabs_);
    // The sink loads the whole device file, so all tables printed in the run land in this one
    // table, not just those of `row`.
    if (row > 0)
        sink_.load(budget_table_of_row(row));
    if (tabs_.tab_sum_cd > 0 && askXls_) {
        xlsAttempted_ = true;
        std::error_code ec;
        // The error code overload keeps a missing file from throwing.
        std::filesystem::remove(reports_ / sum_tempfile_name, ec);
        xls_ = cdsumprt(ctx, st, reports_, askXls_);
    }
}

BudBuild bud_build(AppState& st, WorkAreas& wa, const XlsNameFn& askXls) {
    // Set before the checks, so it stays 1 even when nothing is chosen or the table is not open.
    st.budget_run = 1;
    BudBuild out;
    auto sel = wa.at(area::whichtab);
    if (!sel)
        throw DbfError(work_table(st, "whichtab"), "table is not open");
    BudgetTabs tabs;
    prnttabs(*sel, tabs);
    // Only a variable above 0 asks for a table; a negative order number
    // does not start a run that would print nothing.
    bool any = false;
    // Row 15 counts here, so the summary alone starts a run, with `out.row` left at 0.
    for (int n = 1; n <= BudgetTabs::rows; ++n)
        if (tabs.row(n) > 0)
            any = true;
    if (!any)
        return out;

    // Declared before the sink, which keeps a reference to it.
    DeviceFile dev;
    DeviceSink sink(dev, st, wa);
    BudTablePrinter printer(dev, sink, tabs, st.file_path, askXls);
    const GenerateResult res = GENERATE(wa, 1, printer, sink);
    st.errorcheck = res.errorcheck;
    out.ran = true;
    out.errorcheck = res.errorcheck;
    out.summary = tabs.tab_sum_cd > 0;
    out.row = bud_chosen_row(tabs);
    out.xls = printer.xlsFile();
    // The layout is named by row, not by loaded table: row 13 gives "table13", which
    // `layout_named` maps to the lines in "table4".
    if (res.errorcheck)
        out.layout = "table2"; // the Data Error Report, for the summary too
    else if (out.row > 0)
        out.layout = "table" + std::to_string(out.row);
    return out;
}

} // namespace tavo
