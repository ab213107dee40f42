// The Budget Reports dialog (budselect): the user marks budgets and one
// budget table and presses Continue, which writes the marks (budnum "1"/"0"
// of abud, yorn of whichtab) from the lists' selections, runs the table
// (reports/stmt_run.h: bud_build) and the output step with repo_print.
// The dialog stays open for further runs; Exit and the close box set every
// mark back to "N" and close all tables.
//
//   BudSelectDialog dlg(ctx, ctx.mainWindow);   // abud in 1, whichtab in 22 open
//   dlg.exec();
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/stmt_run.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace tavo {

class QtOutputSinks;

class BudSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit BudSelectDialog(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* budgetList() const { return budgets_; }
    QListWidget* reportList() const { return reports_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* processingLabel() const { return processing_; }

    // Continue: marks from the selections, build, output, lists rebuilt.
    void proceed();
    // Exit: every budnum and yorn "N", all tables closed, dialog closed.
    void exitDialog();

    // The output step of a built report (default: the real one with
    // repo_print); tests replace it or adjust its dialogs via prepareSinks.
    std::function<OutputResult(AppContext&, const std::string& layout)> output;
    std::function<void(QtOutputSinks&)> prepareSinks;
    // Asks for the spreadsheet summary's file name. Until it is set the
    // summary row says that it is not available yet.
    XlsNameFn askXlsName;

    const std::string& lastLayout() const { return lastLayout_; }
    OutputResult lastResult() const { return lastResult_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void openTables();
    void fillLists();
    void fitLists();
    bool writeMarks();
    void setBusy(bool busy);
    OutputResult defaultOutput(AppContext& c, const std::string& layout);

    AppContext& ctx_;
    QListWidget* budgets_ = nullptr;
    QListWidget* reports_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* processing_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    std::string lastLayout_;
    OutputResult lastResult_ = OutputResult::Cancelled;
};

// The menu command "Budget Reports": opens abud (area 1, budget-number
// order) and whichtab (area 22), sets every budnum to "0" and runs the
// dialog. A store error is shown and nothing is run. `exec` runs the dialog
// (tests drive it; default QDialog::exec).
void run_budselect(AppContext& ctx, const std::function<int(QDialog&)>& exec = {});

inline constexpr const char* no_table_msg = "No Table Format Selected!";
inline constexpr const char* summary_unavailable_msg =
    "The spreadsheet cost summary is not available yet.";

} // namespace tavo
