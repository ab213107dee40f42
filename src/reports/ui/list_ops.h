// The Budget Lists dialog (list_ops, "Budget Data List"): the user selects
// one or more budgets and presses OK, which marks them in `budnum` of
// `abud`, lists them into Ops_table (reports/budlist_printer.h: ptbudop) and
// runs the output step with the output choice dialog opsrepo_print and the
// layout "list_ops", also when no budget is chosen (the list is then empty).
// After each OK every mark is "N" again and the dialog stays open with no
// budget selected, for the user to choose anew. Exit and the close box set
// every mark to "N" and close all tables.
//
//   open_all(ctx.state, ctx.areas);           // done by run_list_ops
//   ListOpsDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/ui/selectdialog.h"

#include <functional>
#include <string>
#include <vector>

namespace tavo {

class ListOpsDialog : public SelectDialog {
    Q_OBJECT
public:
    // The tables of open_all must be open (abud in area 1).
    explicit ListOpsDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* budgetList() const { return list_; }

    // OK, Exit and the other ways out are SelectDialog's: OK writes the
    // marks from the list's selection, then lists and runs the output step.
    // `output` (SelectDialog) defaults to run_output_step with opsrepo_print.

    // Budgets listed by the last OK (0 when none was selected or it failed).
    int lastListed() const { return lastListed_; }
    // Record numbers of abud behind the list's rows, in list order.
    const std::vector<int>& rowRecords() const { return recs_; }

private:
    void fillList(); // abud in key order, nothing selected
    std::vector<int> selectedRecords() const;
    bool writeMarks() override; // budnum "Y" on the selected budgets, "N" on the others
    bool startRun(const std::vector<int>& rows) override;
    void build() override;
    void refill(const std::vector<int>& rows) override;
    void clearMarks() override;

    std::vector<int> recs_;
    int lastListed_ = 0;
};

// The menu command "Budget Lists": opens both data sets (open_all) and runs
// the dialog. A store error is shown and nothing is run. `exec` runs the
// dialog (tests drive it; default QDialog::exec). When the dialog ends
// without Exit, its marks are cleared and the tables closed all the same.
void run_list_ops(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
