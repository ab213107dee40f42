// The report dialogs as a user works them. What the five dialogs on
// SelectDialog share, tested over all five: input queued during a run is
// dropped, every way out ends the dialog, and Enter presses the focused
// button or, from the list, the run button. Enter in the output dialogs
// presses the focused button; in an order grid it never closes the window,
// on the grid's focused OK it does. The grid's titles read as normal text.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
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
#include "support/model_check.h"

#include <QAccessible>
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

// One report dialog on SelectDialog: its menu command, and what to choose
// in it so that its run button builds a report.
struct SelectCase {
    const char* name;
    Command command;
    void (*choose)(SelectDialog&);
};

void choose_first_row(SelectDialog& dlg) {
    dlg.selectList()->setCurrentRow(0);
    dlg.selectList()->item(0)->setSelected(true);
}

void choose_budget_and_table(SelectDialog& d) {
    auto& dlg = dynamic_cast<BudSelectDialog&>(d);
    dlg.budgetList()->item(0)->setSelected(true);
    dlg.reportList()->setCurrentRow(4); // summary of costs and returns
}

const SelectCase select_cases[] = {
    {"Budget Reports", run_budselect, choose_budget_and_table},
    {"Input Lists", run_inputselect, choose_first_row},
    {"Input Reports", run_appxselect, choose_first_row},
    {"Budget Lists", run_list_ops, choose_first_row},
    {"Whole Farm Reports", run_fwfselect, choose_first_row},
};

enum class Where { OnRunButton, InList, OnExit };

// Runs the dialog of `c`, makes its choice, puts the focus `where` and
// presses Return. Returns the number of runs; `ended` tells whether the
// dialog was left.
int press_return(const SelectCase& c, Where where, bool& ended) {
    Install in;
    int runs = 0;
    ended = false;
    c.command(in.ctx, [&](QDialog& d) {
        auto& dlg = dynamic_cast<SelectDialog&>(d);
        dlg.output = [&runs](AppContext&, const std::string&) {
            ++runs;
            return OutputResult::Cancelled;
        };
        dlg.show();
        c.choose(dlg);
        QListWidget* list = dlg.selectList();
        QWidget* target = where == Where::OnRunButton ? static_cast<QWidget*>(dlg.okButton())
                          : where == Where::OnExit    ? static_cast<QWidget*>(dlg.exitButton())
                                                      : static_cast<QWidget*>(list);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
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
        EXPECT_EQ(press_return(c, Where::OnRunButton, ended), 1) << c.name;
        EXPECT_FALSE(ended) << c.name;
    }
}

TEST(DialogKeys, ReturnInTheListPressesTheDefaultButton) {
    for (const SelectCase& c : select_cases) {
        bool ended = false;
        EXPECT_EQ(press_return(c, Where::InList, ended), 1) << c.name;
        EXPECT_FALSE(ended) << c.name;
    }
}

TEST(DialogKeys, ReturnOnTheFocusedExitLeaves) {
    for (const SelectCase& c : select_cases) {
        bool ended = false;
        EXPECT_EQ(press_return(c, Where::OnExit, ended), 0) << c.name;
        EXPECT_TRUE(ended) << c.name;
    }
}

// Assistive technology names a list by the list alone, not by the label
// beside it: every list of the five dialogs carries its caption as its name.
TEST(SelectDialogs, ListsCarryTheirCaptionsAsNames) {
    const std::pair<const char*, QStringList> captions[] = {
        {"Budget Reports", {"Which Budgets ?", "Which Report ?"}},
        {"Input Lists", {"Which File ?"}},
        {"Input Reports", {"Which Report ?"}},
        {"Budget Lists", {"Which Budgets ?"}},
        {"Whole Farm Reports", {"Which Report ?"}},
    };
    ASSERT_EQ(std::size(captions), std::size(select_cases));
    for (std::size_t i = 0; i < std::size(select_cases); ++i) {
        const SelectCase& c = select_cases[i];
        ASSERT_STREQ(captions[i].first, c.name);
        Install in;
        c.command(in.ctx, [&](QDialog& d) {
            auto& dlg = dynamic_cast<SelectDialog&>(d);
            QStringList names;
            for (QListWidget* l : dlg.findChildren<QListWidget*>()) {
                QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(l);
                EXPECT_NE(ai, nullptr) << c.name;
                if (ai)
                    names << ai->text(QAccessible::Name);
            }
            names.sort();
            QStringList want = captions[i].second;
            want.sort();
            EXPECT_EQ(names, want) << c.name;
            dlg.exitButton()->click();
            return 0;
        });
    }
}

// Clicks and keys that wait in the queue while a run keeps the program busy
// are dropped when it ends: they start no second run, in every dialog.
TEST(SelectDialogs, InputQueuedDuringARunStartsNoSecondRun) {
    for (const SelectCase& c : select_cases) {
        Install in;
        int runs = 0, later = 0;
        c.command(in.ctx, [&](QDialog& d) {
            auto& dlg = dynamic_cast<SelectDialog&>(d);
            dlg.show();
            c.choose(dlg);
            dlg.output = [&](AppContext&, const std::string&) {
                ++runs;
                selecttest::post_clicks(dlg.okButton());
                return OutputResult::Cancelled;
            };
            dlg.okButton()->setFocus();
            dlg.okButton()->click();
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            later = runs;
            EXPECT_TRUE(dlg.okButton()->isEnabled()) << c.name;
            dlg.output = {};
            dlg.exitButton()->click();
            return 0;
        });
        EXPECT_EQ(later, 1) << c.name;
    }
}

// Exit, the close box and Escape end every dialog the same way: all tables
// closed, and a second way out or a run afterwards does nothing.
TEST(SelectDialogs, EveryWayOutEndsTheDialog) {
    for (const SelectCase& c : select_cases)
        for (selecttest::WayOut way : selecttest::ways_out) {
            Install in;
            int runs = 0;
            c.command(in.ctx, [&](QDialog& d) {
                auto& dlg = dynamic_cast<SelectDialog&>(d);
                dlg.output = [&runs](AppContext&, const std::string&) {
                    ++runs;
                    return OutputResult::Cancelled;
                };
                c.choose(dlg);
                selecttest::leave(dlg, way);
                EXPECT_TRUE(dlg.ended()) << c.name << " " << static_cast<int>(way);
                EXPECT_EQ(dlg.result(), QDialog::Rejected) << c.name;
                dlg.ok(); // nothing happens once the dialog has ended
                return 0;
            });
            EXPECT_EQ(runs, 0) << c.name;
            EXPECT_EQ(in.ctx.areas.at(area::abud), nullptr) << c.name;
            EXPECT_EQ(in.ctx.areas.at(area::reportlines), nullptr) << c.name;
            EXPECT_EQ(in.ctx.areas.at(area::labor), nullptr) << c.name;
        }
}

TEST(DialogKeys, OutputChoiceTakesTheFocusedButton) {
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
        QTest::keyClick(dlg.nameField(), Qt::Key_Return);
        EXPECT_EQ(dlg.fileName(), std::optional<std::string>("corn.txt"));
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        PrintToFileDialog dlg(dir.path());
        dlg.show();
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
    const QVariant fg = grid->model()->data(title, Qt::ForegroundRole);
    if (fg.isValid()) {
        EXPECT_EQ(fg.value<QBrush>().color(), grid->palette().color(QPalette::Active, QPalette::Text));
    }
    // Drawn: the title's pixels include the normal text colour.
    const QImage shot = grid->viewport()->grab(grid->visualRect(title)).toImage();
    const QColor text = grid->palette().color(QPalette::Active, QPalette::Text);
    bool found = false;
    for (int y = 0; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixelColor(x, y) == text;
    EXPECT_TRUE(found);
}

} // namespace

namespace {

// The order grid's model stays consistent through its edits, taken and
// refused, as QAbstractItemModelTester checks it.
TEST(OrderGridModel, PassesTheModelTester) {
    Install in;
    auto t = Table::open(in.ctx.state.work_path / "whichtab.dbf");
    OrderGridDialog dlg(OrderGridKind::whichtabord, t);
    OrderModel* m = dlg.model();
    testsupport::ModelCheck check(m);
    ASSERT_GE(m->rowCount(), 2);
    EXPECT_EQ(m->rowCount(), t->recCount());
    EXPECT_TRUE(m->setData(m->index(1, 1), "42", Qt::EditRole));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole), QVariant(42));
    EXPECT_TRUE(m->setData(m->index(0, 1), "", Qt::EditRole)); // blank is 0
    EXPECT_DOUBLE_EQ(t->num(1, "taborder"), 0);
    EXPECT_FALSE(m->setData(m->index(0, 1), "-1", Qt::EditRole));
    EXPECT_FALSE(m->setData(m->index(0, 0), "Renamed", Qt::EditRole));
    EXPECT_EQ(m->flags(m->index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_DOUBLE_EQ(t->num(2, "taborder"), 42);
    EXPECT_EQ(check.faults(), std::vector<std::string>{});
}

} // namespace
