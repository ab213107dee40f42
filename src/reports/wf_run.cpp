#include "reports/wf_run.h"

#include "core/appstate.h"
#include "datasets/workareas.h"
#include "generator/context.h"
#include "reports/reportlines.h"
#include "reports/wf_tables.h"

namespace tavo {

void WfPrinter::prtwfout(const RunContext& ctx, RunState& st) {
    printed_ = 0;
    LinePrinter lp;
    lp.locat = st.locat;
    lp.comatend = st.comatend;
    for (int row = 2; row <= 4; ++row) {
        const int n = tabs_.row(row);
        if (n <= 0)
            continue;
        lp.wftn = n;
        if (row == 2)
            wftahead(dev_, lp, ctx, st);
        else if (row == 3)
            wftbhead(dev_, lp, ctx, st);
        else
            wftdhead(dev_, lp, ctx, st, &costs_);
        printed_ = row;
    }
    if (printed_ > 0)
        sink_.load(wf_table_of_row(printed_));
}

int wf_chosen_row(const WfTabs& t) {
    int row = 0;
    for (int n = 1; n <= WfTabs::rows; ++n)
        if (t.row(n) > 0)
            row = n;
    return row;
}

WfBuild wf_build(AppState& st, WorkAreas& wa) {
    st.budget_run = 2;
    WfBuild out;
    auto sel = wa.at(area::whichwftab);
    if (!sel)
        throw DbfError(work_table(st, "whichwftab"), "table is not open");
    WfTabs tabs;
    prntwftabs(*sel, tabs);
    const int row = wf_chosen_row(tabs);
    if (row == 0)
        return out; // nothing chosen: nothing is built, no run starts

    DeviceFile dev;
    if (row == 1) {
        // Table 1 lists the plan as entered; the generator does not run.
        const RunContext ctx = RunContext::load(wa);
        LinePrinter lp;
        lp.wftn = tabs.tabwflst;
        wftchead(dev, lp, ctx);
        load_device_file(dev, st, wa, wf_table_of_row(1));
        out.row = 1;
        out.layout = wf_table_of_row(1);
        return out;
    }

    // Only the chosen row reaches the printer, so one run builds one table.
    WfTabs one;
    one.row(row) = tabs.row(row);
    DeviceSink sink(dev, st, wa);
    WfPrinter printer(dev, sink, one);
    // Table 4 leaves each cost-per-hour table with the rows of the last
    // machine of its kind that it priced, as the machine editors do.
    printer.setCostFiles(
        {work_table(st, "traccost"), work_table(st, "selfcost"), work_table(st, "implcost")});
    const GenerateResult res = GENERATE(wa, 2, printer, sink);
    st.errorcheck = res.errorcheck;
    out.row = row;
    out.errorcheck = res.errorcheck;
    out.layout = res.errorcheck ? "table2" : wf_table_of_row(row);
    return out;
}

} // namespace tavo
