// The Input Lists dialog (inputselect): the user picks one of the eleven
// input lists of `whichinptab` and presses OK, which builds it into its
// report-line table (reports/inlist_printers.h: build_input_lists) and runs
// the output step with the output choice dialog inprepo_print. The dialog
// stays open for further lists; Exit (and any other way of closing it) sets
// every mark of `whichinptab` back to "N" and closes all tables.
//
//   open_inp(ctx.state, ctx.areas);           // done by run_inputselect
//   InputSelectDialog dlg(ctx, ctx.mainWindow);
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"

#include <QDialog>

#include <functional>
#include <string>

class QListWidget;
class QPushButton;

namespace tavo {

class InputSelectDialog : public QDialog {
    Q_OBJECT
public:
    // The tables of open_inp must be open (whichinptab in area 16). The
    // dialog opens with the first list (Parameters) chosen.
    explicit InputSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* fileList() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

    // OK: the marks from the list's selection, then build and output.
    void ok();
    // Exit: every mark "N", all tables closed, the dialog closed.
    void exitDialog();
    bool ended() const { return ended_; }

    // The output step of a built list (defaults to run_output_step with
    // inprepo_print); tests replace it.
    std::function<OutputResult(AppContext&, const std::string& layout)> output;

    // The layout the last OK built ("" when nothing was chosen or the build
    // failed).
    const std::string& lastLayout() const { return lastLayout_; }

protected:
    void reject() override; // Escape ends the dialog as Exit does
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillList(int selectRow); // titles of whichinptab; selects row (1-based) when > 0
    int selectedRow() const;      // 1-based, 0 when none
    void writeMarks();            // yorn "Y" on the selected row, "N" on the others
    void setBusy(bool busy);

    AppContext& ctx_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    std::string lastLayout_;
};

// The menu command "Input Lists": opens the tables (open_inp), checks that
// whichinptab has its eleven rows and runs the dialog. A store error is shown
// and nothing is run. `exec` runs the dialog (tests drive it; default
// QDialog::exec). When the dialog ends without Exit, its marks are cleared and
// the tables closed all the same.
void run_inputselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
