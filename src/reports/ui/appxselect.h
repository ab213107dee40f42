// The Input Reports dialog (appxselect): the user picks one of the eleven
// input reports of `whichappx` and presses OK, which builds it into its
// report-line table (reports/inrep_print.h: appx_run) and runs the output
// step with the output choice dialog appxrepo_print. The dialog stays open
// for further reports; Exit (and any other way of closing it) sets every
// mark of `whichappx` back to "N" and closes all tables.
//
//   open_appx(ctx.state, ctx.areas);          // done by run_appxselect
//   AppxSelectDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/ui/selectdialog.h"

#include <functional>
#include <string>

namespace tavo {

class AppxSelectDialog : public SelectDialog {
    Q_OBJECT
public:
    // The tables of open_appx must be open (whichappx in area 16).
    explicit AppxSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* reportList() const { return list_; }

    // OK, Exit and the other ways out are SelectDialog's: OK writes the
    // marks from the list's selection, then builds and runs the output step.
    // `output` (SelectDialog) defaults to run_output_step with appxrepo_print.

    // What the last OK did: the layout built ("" when nothing was chosen or
    // the build failed) and the output step's result.
    const std::string& lastLayout() const { return lastLayout_; }

private:
    void fillList();            // titles of whichappx, selection from the marks
    bool writeMarks() override; // yorn "Y" on the selected row, "N" on the others
    bool startRun(const std::vector<int>& rows) override;
    void build() override;
    void refill(const std::vector<int>& rows) override;
    void clearMarks() override;

    std::string lastLayout_;
};

// The menu command: opens the tables (open_appx), checks that whichappx has
// its eleven rows and runs the dialog. A store error is shown and nothing
// is run. `exec` runs the dialog (tests drive it; default QDialog::exec).
// When the dialog ends without Exit, its marks are cleared and the tables
// closed all the same.
void run_appxselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
