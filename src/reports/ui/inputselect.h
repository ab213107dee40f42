// The Input Lists dialog (inputselect): the user picks one of the eleven
// input lists of `whichinptab` and presses OK, which builds it into its
// report-line table (reports/inlist_printers.h: build_input_lists) and runs
// the output step with the output choice dialog inprepo_print. The dialog
// stays open for further lists, with Parameters chosen again after each.
// Exit (and any other way of closing it) sets every mark of `whichinptab`
// back to "N" and closes all tables.
//
//   open_inp(ctx.state, ctx.areas);           // done by run_inputselect
//   InputSelectDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/ui/selectdialog.h"

#include <functional>
#include <string>

namespace tavo {

class InputSelectDialog : public SelectDialog {
    Q_OBJECT
public:
    // The tables of open_inp must be open (whichinptab in area 16). The
    // dialog opens with the first list (Parameters) chosen.
    explicit InputSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* fileList() const { return list_; }

    // OK, Exit and the other ways out are SelectDialog's: OK writes the
    // marks from the list's selection, then builds and runs the output step.
    // `output` (SelectDialog) defaults to run_output_step with inprepo_print.

    // The layout the last OK built ("" when nothing was chosen or the build
    // failed).
    const std::string& lastLayout() const { return lastLayout_; }

private:
    void fillList(int selectRow); // titles of whichinptab; selects row (1-based) when > 0
    bool writeMarks() override;   // yorn "Y" on the selected row, "N" on the others
    bool startRun(const std::vector<int>& rows) override;
    void build() override;
    void refill(const std::vector<int>& rows) override;
    void clearMarks() override;

    std::string lastLayout_;
};

// The menu command "Input Lists": opens the tables (open_inp), checks that
// whichinptab has its eleven rows and runs the dialog. A store error is shown
// and nothing is run. `exec` runs the dialog (tests drive it; default
// QDialog::exec). When the dialog ends without Exit, its marks are cleared and
// the tables closed all the same.
void run_inputselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
