// The Budget Reports dialog (budselect): the user marks budgets and one
// budget table and presses Continue, which writes the marks (budnum "1"/"0"
// of abud, yorn of whichtab) from the lists' selections, runs the table
// (reports/stmt_run.h: bud_build) and the output step with repo_print.
// The dialog stays open for further runs; Exit and the close box set every
// mark back to "N" and close all tables. Runs, ways out and the marks
// written on leaving a list are SelectDialog's; the budget list is its
// list, the report list a second watched list.
//
//   BudSelectDialog dlg(ctx, ctx.mainWindow);   // abud in 1, whichtab in 22 open
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/stmt_run.h"
#include "reports/ui/selectdialog.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo {

class QtOutputSinks;

class BudSelectDialog : public SelectDialog {
    Q_OBJECT
public:
    explicit BudSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* budgetList() const { return list_; }
    QListWidget* reportList() const { return reports_; }
    QPushButton* continueButton() const { return ok_; }
    QLabel* processingLabel() const { return processing_; }

    // Continue: marks from the selections, build, output, lists rebuilt.
    void proceed() { ok(); }
    // Exit (SelectDialog::exitDialog): every budnum and yorn "N", all
    // tables closed, dialog closed.

    // `output` (SelectDialog) defaults to the real output step with
    // repo_print; tests replace it or adjust its dialogs via prepareSinks.
    std::function<void(QtOutputSinks&)> prepareSinks;
    // Asks for the spreadsheet summary's file name. Until it is set the
    // summary row says that it is not available yet.
    XlsNameFn askXlsName;

    const std::string& lastLayout() const { return lastLayout_; }
    OutputResult lastResult() const { return lastResult_; }

private:
    void openTables();
    void fillLists();
    void fitLists();
    bool startRun(const std::vector<int>& rows) override;
    bool writeMarks() override;
    void build() override;
    void refill(const std::vector<int>& rows) override;
    void clearMarks() override;
    void setBusy(bool busy) override;
    OutputResult defaultOutput(AppContext& c, const std::string& layout);

    QListWidget* reports_ = nullptr;
    QLabel* processing_ = nullptr;
    std::string lastLayout_;
    OutputResult lastResult_ = OutputResult::Cancelled;
};

// The menu command "Budget Reports": opens abud (area 1, budget-number
// order) and whichtab (area 22), sets every budnum to "0" and runs the
// dialog. A store error is shown and nothing is run. `exec` runs the dialog
// (tests drive it; default QDialog::exec).
void run_budselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

inline constexpr const char* no_table_msg = "No Table Format Selected!";
inline constexpr const char* summary_unavailable_msg = "The spreadsheet cost summary is not available yet.";

} // namespace tavo
