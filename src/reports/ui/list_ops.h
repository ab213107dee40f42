// The Budget Lists dialog (list_ops, "Budget Data List"): the user selects
// one or more budgets and presses OK, which marks them in `budnum` of
// `abud`, lists them into Ops_table (reports/budlist_printer.h: ptbudop) and
// runs the output step with the output choice dialog opsrepo_print and the
// layout "list_ops". After each OK every mark is "N" again; the dialog stays
// open with the same budgets selected. Exit and the close box set every mark
// to "N" and close all tables.
//
//   open_all(ctx.state, ctx.areas);           // done by run_list_ops
//   ListOpsDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace tavo {

class ListOpsDialog : public QDialog {
    Q_OBJECT
public:
    // The tables of open_all must be open (abud in area 1).
    explicit ListOpsDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* budgetList() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

    // OK: the marks from the list's selection, then list and output.
    void ok();
    // Exit: every mark "N", all tables closed, the dialog closed.
    void exitDialog();
    bool ended() const { return ended_; }

    // The output step of a built list (defaults to run_output_step with
    // opsrepo_print); tests replace it.
    std::function<OutputResult(AppContext&, const std::string& layout)> output;

    // Budgets listed by the last OK (0 when none was selected or it failed).
    int lastListed() const { return lastListed_; }
    // Record numbers of abud behind the list's rows, in list order.
    const std::vector<int>& rowRecords() const { return recs_; }

protected:
    void reject() override; // Escape ends the dialog as Exit does
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillList(const std::vector<int>& select); // abud in key order; selects these records
    std::vector<int> selectedRecords() const;
    void writeMarks(); // budnum "Y" on the selected budgets, "N" on the others
    void setBusy(bool busy);

    AppContext& ctx_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
    std::vector<int> recs_;
    bool running_ = false;
    bool ended_ = false;
    int lastListed_ = 0;
};

// The menu command "Budget Lists": opens both data sets (open_all) and runs
// the dialog. A store error is shown and nothing is run. `exec` runs the
// dialog (tests drive it; default QDialog::exec). When the dialog ends
// without Exit, its marks are cleared and the tables closed all the same.
void run_list_ops(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
