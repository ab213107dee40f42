// Enter in the report dialogs, as a keyboard user works them: it presses the
// button that has the focus, and the dialog's default button (Continue, OK)
// when the focus is in a list. In an order grid Enter never closes the
// window; on its focused OK it does. The grid's titles read as normal text.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/ui/appxselect.h"
#include "reports/ui/budreports.h"
#include "reports/ui/fwfselect.h"
#include "reports/ui/inputselect.h"
#include "reports/ui/list_ops.h"
#include "reports/ui/ordergrid.h"
#include "reports/ui/outputdialogs.h"
#include "reports/ui/road_commands.h"

#include <QBrush>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the hook guard and the context go before the folder
// their tables lie in. Keep dir first when adding members.
struct Install {
    fixture::TempDir dir;
    AppContext ctx;
    selecttest::MsgHookGuard msgs;
    Install() {
        fixture::install_sample(dir.path());
        selecttest::use_sample(ctx.state, dir.path(), true);
    }
};

using Command = void (*)(AppContext&, const std::function<int(QDialog&)>&);

// The name serves only to tell the cases apart in failure messages. The dialog itself is reached
// through the command.
struct SelectCase {
    const char* name;
    Command command;
    int row; // the list row chosen before the run
};

const SelectCase select_cases[] = {
    {"Input Lists", run_inputselect, 0},
    {"Input Reports", run_appxselect, 0},
    {"Budget Lists", run_list_ops, 0},
    {"Whole Farm Reports", run_fwfselect, 0},
};

enum class Where { OnRunButton, InList, OnExit };

// Runs the dialog of `c`, chooses its row, puts the focus `where` and
// presses Return. Returns the number of runs; `ended` tells whether the
// dialog was left.
int press_return(const SelectCase& c, Where where, bool& ended) {
    // A new data set for each call, so marks written by one case cannot choose a row for the next.
    Install in;
    int runs = 0;
    ended = false;
    // The command hands its dialog to this callback instead of running it modally. The locals
    // captured by reference are still alive because the callback is called before the command
    // returns.
    c.command(in.ctx, [&](QDialog& d) {
        // The cast to a reference throws if a command hands over another kind of dialog, so a
        // wrong entry in the table of cases fails here.
        auto& dlg = dynamic_cast<SelectDialog&>(d);
        // Replaces the output step, so a run ends in the counter and no print dialog opens to wait
        // for an answer.
        dlg.output = [&runs](AppContext&, const std::string&) {
            ++runs;
            return OutputResult::Cancelled;
        };
        // The dialog must be visible before setFocus, since a widget in a hidden window does not
        // get the focus and the default button is looked for among visible buttons.
        dlg.show();
        QListWidget* list = dlg.selectList();
        list->setCurrentRow(c.row);
        list->item(c.row)->setSelected(true);
        // Both operands of a conditional need a common type, hence the casts of the button and
        // list pointers to QWidget.
        QWidget* target = where == Where::OnRunButton ? static_cast<QWidget*>(dlg.okButton())
                          : where == Where::OnExit    ? static_cast<QWidget*>(dlg.exitButton())
                                                      : static_cast<QWidget*>(list);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Read before the clean-up click below. Taken after it, the answer would be true in all
        // three cases.
        ended = dlg.ended();
        if (!ended)
            dlg.exitButton()->click();
        return 0;
    });
    return runs;
}

TEST(DialogKeys, ReturnOnTheFocusedRunButtonRuns) {
    for (const SelectCase& c : select_cases) {
        bool ended = false;
        // This call also sets ended, so it has to come before the check of that flag.
        EXPECT_EQ(press_return(c, Where::OnRunButton, ended), 1) << c.name;
        EXPECT_FALSE(ended) << c.name;
    }
}

TEST(DialogKeys, ReturnInTheListPressesTheDefaultButton) {
    for (const SelectCase& c : select_cases) {
        bool ended = false;
        // The list does not consume Return, so the key travels up to the dialog, which clicks its
        // default button. A count of exactly one also shows that list and dialog do not both act
        // on it.
        EXPECT_EQ(press_return(c, Where::InList, ended), 1) << c.name;
        EXPECT_FALSE(ended) << c.name;
    }
}

TEST(DialogKeys, ReturnOnTheFocusedExitLeaves) {
    for (const SelectCase& c : select_cases) {
        bool ended = false;
        // A row is selected here too, so a Return that reached the default button would be counted
        // as a run.
        EXPECT_EQ(press_return(c, Where::OnExit, ended), 0) << c.name;
        EXPECT_TRUE(ended) << c.name;
    }
}

TEST(DialogKeys, BudgetReportsContinueAndExit) {
    // Failure messages print the place as a number: 0 is the run button, 1 the list, 2 Exit.
    for (Where where : {Where::OnRunButton, Where::InList, Where::OnExit}) {
        Install in;
        int runs = 0;
        BudSelectDialog dlg(in.ctx);
        dlg.output = [&runs](AppContext&, const std::string&) {
            ++runs;
            return OutputResult::Cancelled;
        };
        dlg.show();
        dlg.budgetList()->item(0)->setSelected(true);
        dlg.reportList()->setCurrentRow(4);
        QWidget* target = where == Where::OnRunButton ? static_cast<QWidget*>(dlg.continueButton())
                          : where == Where::OnExit    ? static_cast<QWidget*>(dlg.exitButton())
                                                      : static_cast<QWidget*>(dlg.budgetList());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Over the three rounds the expected runs are 1, 1, 0 and the expected visibility is true,
        // true, false.
        EXPECT_EQ(runs, where == Where::OnExit ? 0 : 1) << static_cast<int>(where);
        EXPECT_EQ(dlg.isVisible(), where != Where::OnExit) << static_cast<int>(where);
        dlg.exitDialog();
    }
}

TEST(DialogKeys, OutputChoiceTakesTheFocusedButton) {
    // Each button with the printLoc it must leave. If Return went to one fixed default button, all
    // four rounds would give the same number. Only 0, from "cancel", goes with Rejected.
    const std::pair<const char*, int> buttons[] = {{"print", 1}, {"preview", 2}, {"file", 3}, {"cancel", 0}};
    for (const auto& [name, loc] : buttons) {
        OutputChoiceDialog dlg(OutputForm::repo_print);
        dlg.show();
        auto* b = dlg.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible()) << name;
        EXPECT_EQ(dlg.printLoc(), loc) << name;
        EXPECT_EQ(dlg.result(), loc == 0 ? QDialog::Rejected : QDialog::Accepted) << name;
    }
}

TEST(DialogKeys, PrintToFileReturnInTheFieldIsOkOnCancelIsCancel) {
    fixture::TempDir dir;
    {
        PrintToFileDialog dlg(dir.path());
        dlg.show();
        dlg.nameField()->setText("corn");
        // The key goes straight to the field. The typed "corn" comes back as "corn.txt", so the
        // dialog adds the extension.
        QTest::keyClick(dlg.nameField(), Qt::Key_Return);
        EXPECT_EQ(dlg.fileName(), std::optional<std::string>("corn.txt"));
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        PrintToFileDialog dlg(dir.path());
        dlg.show();
        // The same usable name as above, so the empty result below is due to Cancel and not to a
        // missing name.
        dlg.nameField()->setText("corn");
        auto* cancel = dlg.findChild<QPushButton*>("cancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        EXPECT_EQ(dlg.fileName(), std::nullopt);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

TEST(DialogKeys, OrderGridClosesOnItsOkNotInTheGrid) {
    Install in;
    auto t = Table::open(in.ctx.state.work_path / "whichtab.dbf");
    OrderGridDialog dlg(OrderGridKind::whichtabord, t);
    dlg.show();
    QTableView* grid = dlg.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0)); // a title cell, not editable
    QTest::keyClick(grid, Qt::Key_Return);
    // This check must come before OK is tried, as the later one only proves something if the
    // window was still open here.
    EXPECT_TRUE(dlg.isVisible());
    auto* ok = dlg.findChild<QPushButton*>("ok");
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The titles of an order grid are read-only but drawn as normal text, not
// greyed as if disabled.
TEST(OrderGridFace, TitlesInTheNormalTextColour) {
    Install in;
    auto t = Table::open(in.ctx.state.work_path / "whichtab.dbf");
    OrderGridDialog dlg(OrderGridKind::whichtabord, t);
    dlg.show();
    QTableView* grid = dlg.grid();
    const QModelIndex title = grid->model()->index(3, 0);
    EXPECT_FALSE(grid->model()->flags(title) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->flags(title) & Qt::ItemIsEnabled);
    // A model may leave this role unset, and the view then draws with its palette. The colour is
    // compared only when the model gives one.
    const QVariant fg = grid->model()->data(title, Qt::ForegroundRole);
    if (fg.isValid())
        EXPECT_EQ(fg.value<QBrush>().color(), grid->palette().color(QPalette::Active, QPalette::Text));
    // Drawn: the title's pixels include the normal text colour.
    const QImage shot = grid->viewport()->grab(grid->visualRect(title)).toImage();
    // The pixels must match this colour exactly. Smoothed glyph edges are blends, so one full
    // match is enough, and both loops stop at it.
    const QColor text = grid->palette().color(QPalette::Active, QPalette::Text);
    bool found = false;
    for (int y = 0; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixelColor(x, y) == text;
    EXPECT_TRUE(found);
}

} // namespace
