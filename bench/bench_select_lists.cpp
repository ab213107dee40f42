// Budget Reports list benchmark (offscreen): a budget set of N budgets, all
// marked, and the time the dialog takes to show the marks as the list's
// selection, once when it is built and once after a run (Continue with no
// report chosen, which rebuilds the lists as every run does). The target is
// well under half a second for 5,000 marks, growing no faster than N.
//
//   bench_select_lists [N ...]      (default 1000 5000)
#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "app/core/command_opens.h"
#include "datasets/workareas.h"
#include "fixture/manybudgets.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "reports/ui/budreports.h"
#include "support/msg_hook_guard.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavo;

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void bench(int n) {
    fixture::TempDir dir;
    fixture::install_sample(dir.path());
    fixture::write_many_budgets(dir / "bud_data" / "sample" / "abud.dbf", n, [](int) { return true; });
    AppContext ctx;
    auto& st = ctx.state;
    fixture::use_sample(st, dir.path());
    open_for_command(st, ctx.areas, CommandId::BudgetReports);

    testsupport::MsgHookGuard msgs;

    auto t0 = std::chrono::steady_clock::now();
    BudSelectDialog dlg(ctx);
    const double built = ms_since(t0);
    dlg.show();
    QApplication::processEvents();
    const auto first = dlg.budgetList()->selectionModel()->selectedRows().size();

    dlg.reportList()->clearSelection(); // no report: the run stops at its message
    t0 = std::chrono::steady_clock::now();
    dlg.proceed();
    QApplication::processEvents();
    const double rerun = ms_since(t0);
    const auto again = dlg.budgetList()->selectionModel()->selectedRows().size();

    std::printf("%5d marks: dialog built %8.1f ms, after a run %8.1f ms (%.1f us per mark); "
                "selected %lld / %lld%s\n",
                n, built, rerun, 1000.0 * rerun / n, static_cast<long long>(first),
                static_cast<long long>(again), first == n && again == n ? "" : "  WRONG");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 5000};
    for (int n : sizes)
        bench(n);
    return 0;
}
