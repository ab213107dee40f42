// What the report-family selection dialogs share (Budget Reports, Input
// Reports, Input Lists, Budget Lists, Whole Farm Reports): a list whose selection is kept
// as marks in a table, an OK that writes the marks from the list and runs
// the family's build and output with OK, Exit and the list disabled, the
// list refilled after the run, and Exit, Escape and the close box setting
// every mark back to "N" and closing all tables. A run cannot be left or
// started twice: Exit, Escape, the close box and OK do nothing meanwhile.
//
// A family's dialog derives from SelectDialog, lays out its own face with
// makeList and makeButtons, and supplies the hooks:
//
//   class FooDialog : public SelectDialog {
//       bool writeMarks() override;                  // list -> marks
//       void build() override;                       // build and output
//       void refill(const std::vector<int>& rows) override;
//       void clearMarks() override;                  // every mark "N"
//   };
//   FooDialog::FooDialog(...) { ...; output = <the output step with foo's form>; }
// A "Processing" label that lights during the output (as in Whole Farm
// Reports) wraps the output step's sinks in ProcessingSinks.
//
//   void run_foo(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
//       run_select_dialog<FooDialog>(ctx, [&] { open_foo(ctx.state, ctx.areas); }, exec);
//   }
#pragma once

#include "app/common/commands.h"
#include "datasets/dbf.h"
#include "reports/output.h"

#include <QAbstractItemView>
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo {

class SelectDialog : public QDialog {
    Q_OBJECT
public:
    QListWidget* selectList() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

    // OK: when startRun accepts the selection, the controls are disabled,
    // the marks written and (when that worked) the family built and output;
    // then the list is refilled, the input that queued up meanwhile dropped,
    // and the controls come back with the focus on the list.
    void ok();
    // Exit: every mark "N" (a store error is shown), all tables closed, the
    // dialog closed. Nothing happens during a run or a second time.
    void exitDialog();
    bool ended() const { return ended_; }
    bool running() const { return running_; }

    // The output step of a built report: the report-line table of `layout`
    // printed, previewed or written through the family's output choice
    // dialog. Each dialog sets its default; tests replace it.
    using OutputStep = std::function<OutputResult(AppContext&, const std::string& layout)>;
    OutputStep output;

protected:
    explicit SelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    // The list, named `name`, with `buddy` as its caption (also its
    // accessible name). Leaving it writes the marks.
    QListWidget* makeList(const char* name, QAbstractItemView::SelectionMode mode, QLabel* buddy);
    // A further list of the dialog (one of reports beside one of budgets,
    // say), made as makeList makes the list; leaving it writes the marks as
    // well.
    QListWidget* addList(const char* name, QAbstractItemView::SelectionMode mode, QLabel* buddy);
    // The run button (OK, named "ok", unless told otherwise) and Exit (named
    // "exit"). Enter presses the one that has the focus; with the focus
    // elsewhere the run button is the default.
    void makeButtons(const char* runName = "ok", const char* runText = "OK");

    // Rows of the list (0-based, in list order) that are selected.
    std::vector<int> selectedRows() const;
    // Shows a store error in the family's message box.
    void showError(const DbfError& e);

    // Called by OK with the selected rows before anything runs; false leaves
    // OK without effect. Resets the results of the last run.
    virtual bool startRun(const std::vector<int>& rows);
    // Writes the marks from the list; false (after showing why) skips the
    // build.
    virtual bool writeMarks() = 0;
    // Builds the chosen reports and runs their output step.
    virtual void build() = 0;
    // Fills the list again after a run, while the controls are still
    // disabled; `rows` were selected when OK was pressed.
    virtual void refill(const std::vector<int>& rows) = 0;
    // Sets every mark to "N"; may throw DbfError.
    virtual void clearMarks() = 0;
    // Enables or disables the controls around a run.
    virtual void setBusy(bool busy);

    void reject() override; // Escape ends the dialog as Exit does
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    AppContext& ctx_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;

private:
    std::vector<QListWidget*> watched_;
    bool running_ = false;
    bool ended_ = false;
};

// The output step's dialogs with a dialog's "Processing" label dimmed while
// the output choice is shown and lit again while the chosen output is
// produced; everything else goes to `inner` unchanged.
class ProcessingSinks : public OutputSinks {
public:
    ProcessingSinks(OutputSinks& inner, QLabel* processing) : inner_(inner), label_(processing) {}
    int choose(OutputForm form) override;
    bool print(const std::vector<ReportLine>& l, const ReportLayout& lay) override;
    void preview(const std::vector<ReportLine>& l, const ReportLayout& lay) override;
    std::optional<std::string> fileName() override;
    bool writeFile(const std::filesystem::path& f, const std::string& text) override;

private:
    OutputSinks& inner_;
    QLabel* label_;
};

// Delivers the input that queued up while a run kept the program busy
// (clicks, keys, the close box), to be called while the dialog's controls
// are still disabled and its run still under way: the input is then
// dropped, instead of pressing the enabled buttons afterwards and starting
// another run.
void drop_queued_input();

// Helpers for the selection tables with one `yorn` row per report
// (whichappx, whichinptab, whichwftab, whichtab).

// Fills `list` with the `title` of rows 1..rows of `sel` (fewer when the
// table is shorter). Returns the list row (0-based) of the first row marked
// "Y", -1 when none is.
int fill_titles(QListWidget& list, const Table& sel, int rows);
// Makes `row` (0-based) the list's current and selected row.
void select_row(QListWidget& list, int row);
// Selects exactly the rows (0-based) whose flag in `on` is set, in one
// change of the list's selection: each run of adjacent rows is one range, so
// restoring thousands of marks costs no more than the rows themselves.
// Rows beyond `on` are left unselected.
void set_selected_rows(QListWidget& list, const std::vector<char>& on);
// Whether each row of the list is selected, read in one pass over the
// selection's ranges.
std::vector<char> selected_flags(const QListWidget& list);
// Sets `yorn` of records 1..rows of `sel` to "Y" where the record's list
// row (record - 1) is in `selected`, "N" elsewhere; unchanged values are not
// written.
void write_yorn_marks(Table& sel, const std::vector<int>& selected, int rows);

// The frame of a selection dialog's menu command: `open` opens (and checks)
// the tables; a store error is shown, all tables are closed and nothing is
// run. Otherwise the dialog runs through `exec` (tests drive it; default
// QDialog::exec) and, however it ended, its marks are cleared and the
// tables closed.
bool open_select_tables(AppContext& ctx, const std::function<void()>& open);
void exec_select_dialog(SelectDialog& dlg, const std::function<int(QDialog&)>& exec);

template <class Dialog>
void run_select_dialog(AppContext& ctx, const std::function<void()>& open,
                       const std::function<int(QDialog&)>& exec) {
    if (!open_select_tables(ctx, open))
        return;
    Dialog dlg(ctx, ctx.mainWindow);
    exec_select_dialog(dlg, exec);
}

} // namespace tavo
