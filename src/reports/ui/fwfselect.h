// The Whole Farm Reports dialog (fwfselect): the user picks one of the four
// whole-farm tables of `whichwftab` and presses OK, which builds it
// (reports/wf_run.h: wf_build; tables 2 to 4 through a whole-farm generator
// run) and runs the output step with the output choice dialog wfrepo_print.
// The dialog stays open for further reports; Exit, the close box and Escape
// set every mark of `whichwftab` back to "N" and close all tables.
//
//   open_all(ctx.state, ctx.areas);          // done by run_fwfselect
//   FwfSelectDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/ui/selectdialog.h"

#include <functional>
#include <string>

class QLabel;

namespace tavo {

class QtOutputSinks;

class FwfSelectDialog : public SelectDialog {
    Q_OBJECT
public:
    // The tables of open_all must be open (whichwftab in area 15).
    explicit FwfSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* reportList() const { return list_; }
    QLabel* processingLabel() const { return processing_; }

    // OK, Exit and the other ways out are SelectDialog's: OK writes the
    // marks from the list's selection, then builds and runs the output step.
    // `output` (SelectDialog) defaults to the real output step with
    // wfrepo_print, "Processing" dimmed while the output choice is shown and
    // lit while the output is produced; tests replace it, or keep it and
    // adjust its dialogs through prepareSinks.
    std::function<void(QtOutputSinks&)> prepareSinks;

    // What the last OK built: its layout ("" when nothing was built) and
    // the output step's result.
    const std::string& lastLayout() const { return lastLayout_; }
    OutputResult lastResult() const { return lastResult_; }

private:
    void fillList();            // titles of whichwftab, selection from the marks
    bool writeMarks() override; // yorn "Y" on the selected row, "N" on the others
    bool startRun(const std::vector<int>& rows) override;
    void build() override;
    void refill(const std::vector<int>& rows) override;
    void clearMarks() override;
    void setBusy(bool busy) override; // "Processing" lit during a run
    OutputResult defaultOutput(AppContext& c, const std::string& layout);

    QLabel* processing_ = nullptr;
    std::string lastLayout_;
    OutputResult lastResult_ = OutputResult::Cancelled;
};

// The menu command "Whole Farm Reports": opens the tables (open_all), checks
// that whichwftab has its four rows and runs the dialog. A store error is
// shown and nothing is run. `exec` runs the dialog (tests drive it; default
// QDialog::exec).
void run_fwfselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
