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

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo {

class QtOutputSinks;

class FwfSelectDialog : public QDialog {
    Q_OBJECT
public:
    // The tables of open_all must be open (whichwftab in area 15).
    explicit FwfSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* reportList() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* processingLabel() const { return processing_; }

    // OK: the marks from the list's selection, then build and output.
    void ok();
    // Exit: every mark "N", all tables closed, the dialog closed.
    void exitDialog();

    // The output step of a built report. It defaults to the real output
    // step with wfrepo_print, "Processing" dimmed while the output choice
    // is shown and lit while the output is produced; tests replace it, or
    // keep it and adjust its dialogs through prepareSinks.
    std::function<OutputResult(AppContext&, const std::string& layout)> output;
    std::function<void(QtOutputSinks&)> prepareSinks;

    // What the last OK built: its layout ("" when nothing was built) and
    // the output step's result.
    const std::string& lastLayout() const { return lastLayout_; }
    OutputResult lastResult() const { return lastResult_; }

protected:
    void reject() override;            // Escape ends the dialog as Exit does
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillList();     // titles of whichwftab, selection from the marks
    bool writeMarks();   // yorn "Y" on the selected row, "N" on the others
    void setBusy(bool busy);
    OutputResult defaultOutput(AppContext& c, const std::string& layout);

    AppContext& ctx_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* processing_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    std::string lastLayout_;
    OutputResult lastResult_ = OutputResult::Cancelled;
};

// The menu command "Whole Farm Reports": opens the tables (open_all), checks
// that whichwftab has its four rows and runs the dialog. A store error is
// shown and nothing is run. `exec` runs the dialog (tests drive it; default
// QDialog::exec).
void run_fwfselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
