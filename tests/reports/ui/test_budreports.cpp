// The Budget Reports dialog driven offscreen over the sample data set: its
// face, the marks taken from the lists at Continue, Continue with nothing
// chosen, the dialog during a run, Exit and the close box, the menu command,
// and the whole road to a text file through repo_print.
#include "app/common/msgbox.h"
#include "app/core/command_opens.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/manybudgets.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/ui/budreport_commands.h"
#include "reports/ui/budreports.h"
#include "reports/ui/outputstep.h"
#include "support/msg_hook_guard.h"
#include "test_select_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using MsgGuard = testsupport::MsgHookGuard;

struct Sample {
    Sample() {
        fixture::install_sample(dir.path());
        auto& st = ctx.state;
        fixture::use_sample(st, dir.path());
        open_for_command(st, ctx.areas, CommandId::BudgetReports);
    }
    std::string budnums() { return field_of(dir / "bud_data" / "sample" / "abud.dbf", "budnum"); }
    std::string yorns() { return field_of(ctx.state.work_path / "whichtab.dbf", "yorn"); }
    static std::string field_of(const fs::path& f, const char* field) {
        auto t = Table::open(f);
        std::string s;
        for (int r = 1; r <= t->recCount(); ++r)
            s += trim(t->str(r, field)).substr(0, 1);
        return s;
    }
    fixture::TempDir dir;
    AppContext ctx;
    MsgGuard msgs;
};

struct OutputRecorder {
    std::vector<std::string> layouts;
    // Both flags start at the opposite of what a run should show, so the checks on them also fail
    // when output is never called.
    bool controlsEnabled = true;
    bool processingLit = false;
    void attach(BudSelectDialog& dlg) {
        dlg.output = [this, &dlg](AppContext&, const std::string& layout) {
            // Stored before the nested proceed() below, so a second run started from inside the
            // first would add another name and break the exact comparison of layouts.
            layouts.push_back(layout);
            controlsEnabled = dlg.continueButton()->isEnabled() || dlg.exitButton()->isEnabled() ||
                              dlg.budgetList()->isEnabled() || dlg.reportList()->isEnabled();
            processingLit = dlg.processingLabel()->isEnabled();
            // A second press during the run starts nothing.
            dlg.proceed();
            return OutputResult::Cancelled;
        };
    }
};

void select_rows(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

TEST(BudSelect, FaceOfTheDialog) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    EXPECT_EQ(dlg.objectName(), "budselect");
    EXPECT_EQ(dlg.windowTitle(), "Budget Reports");
    EXPECT_TRUE(dlg.isModal());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dlg.property("helpTopic").toInt(), 530);
    QListWidget* buds = dlg.budgetList();
    ASSERT_EQ(buds->count(), 3);
    EXPECT_EQ(buds->item(0)->text().toStdString(),
              "   1 Corn after soybeans, Irrigated, conventional tillage");
    EXPECT_EQ(buds->selectionMode(), QAbstractItemView::ExtendedSelection);
    QListWidget* reps = dlg.reportList();
    ASSERT_EQ(reps->count(), 15);
    auto wt = Table::open(s.ctx.state.work_path / "whichtab.dbf");
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(reps->item(r - 1)->text().toStdString(), wt->str(r, "title"));
    EXPECT_EQ(reps->selectionMode(), QAbstractItemView::SingleSelection);
    std::vector<std::string> texts;
    for (auto* l : dlg.findChildren<QLabel*>()) {
        texts.push_back(l->text().toStdString());
        if (l->text() == "Which Budgets ?") {
            EXPECT_EQ(l->buddy(), buds);
        }
        if (l->text() == "Which Report ?") {
            EXPECT_EQ(l->buddy(), reps);
        }
    }
    for (const char* t :
         {"Which Budgets ?", "Which Report ?", "Select", "one or more", "Budgets and", "one", "Report.",
          "Hold down Ctrl  and click budget name to select multiple budgets.", "Processing"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    EXPECT_EQ(dlg.continueButton()->text(), "Continue");
    EXPECT_EQ(dlg.exitButton()->text(), "Exit");
}

TEST(BudSelect, ContinueWithNothingChosenShowsTheMessage) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    // A budget is chosen, so the missing report is the only reason left for the message.
    select_rows(dlg.budgetList(), {0});
    select_rows(dlg.reportList(), {});
    dlg.continueButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    ASSERT_EQ(s.msgs.hook.shown.size(), 1u);
    EXPECT_EQ(s.msgs.hook.shown[0].text, "No Table Format Selected!");
    EXPECT_EQ(s.msgs.hook.shown[0].title, "ERROR");
    EXPECT_EQ(s.msgs.hook.shown[0].icon, MsgIcon::Stop);
    EXPECT_EQ(s.msgs.hook.shown[0].buttons, MsgButtons::Ok);
    // A chosen row with a negative order number counts as nothing chosen.
    Table::open(s.ctx.state.work_path / "whichtab.dbf")->setNum(4, "taborder", -1);
    // Row 3 is record 4, the one just given the order number -1. It is selected in the list and
    // still has to bring up the same message.
    select_rows(dlg.reportList(), {3});
    dlg.continueButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    // The hook keeps the first message, so two in all means this press added exactly one.
    EXPECT_EQ(s.msgs.hook.shown.size(), 2u);
    // table4 belongs to the row just refused, and no lines in it shows that the run stopped before
    // building anything.
    EXPECT_EQ(Table::open(s.ctx.state.work_path / "table4.dbf")->recCount(), 0);
}

TEST(BudSelect, ContinueTakesTheMarksFromTheListsAndStaysOpen) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_rows(dlg.budgetList(), {0, 2});
    select_rows(dlg.reportList(), {3}); // costs and returns
    dlg.continueButton()->click();
    ASSERT_EQ(rec.layouts, (std::vector<std::string>{"table4"}));
    EXPECT_FALSE(rec.controlsEnabled);
    EXPECT_TRUE(rec.processingLit);
    EXPECT_TRUE(s.msgs.hook.shown.empty());
    EXPECT_EQ(s.budnums(), "101");
    EXPECT_EQ(s.yorns(), "NNNYNNNNNNNNNNN");
    EXPECT_TRUE(dlg.continueButton()->isEnabled());
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    EXPECT_EQ(s.ctx.state.budget_run, 1);
    // Two budgets, each a table group of its own.
    const auto lines = read_report_lines(*Table::open(s.ctx.state.work_path / "table4.dbf"));
    int titles = 0;
    for (const auto& l : lines)
        if (l.text.rfind("Table ", 0) == 0)
            ++titles;
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(lines.back().tn, "2");
    // The rebuilt lists show the same selections.
    EXPECT_TRUE(dlg.budgetList()->item(0)->isSelected());
    EXPECT_FALSE(dlg.budgetList()->item(1)->isSelected());
    EXPECT_TRUE(dlg.budgetList()->item(2)->isSelected());
    ASSERT_EQ(dlg.reportList()->selectedItems().size(), 1);
    EXPECT_EQ(dlg.reportList()->row(dlg.reportList()->selectedItems().front()), 3);
    // Another table in the same dialog.
    select_rows(dlg.budgetList(), {1});
    select_rows(dlg.reportList(), {12});
    dlg.continueButton()->click();
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"table4", "table13"}));
    EXPECT_EQ(s.budnums(), "010");
}

TEST(BudSelect, DataErrorsOutputTheDataErrorReport) {
    Sample s;
    // Puts a value in the first bbud.dbf record that the run reports as a data error, so the
    // output step gets table2 and not the chosen report's own layout.
    Table::open(s.dir / "bud_data" / "sample" / "bbud.dbf")->setStr(1, "bdoptrac", "99");
    BudSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_rows(dlg.budgetList(), {0});
    select_rows(dlg.reportList(), {5});
    dlg.continueButton()->click();
    // The budget is not selected again, because the lists keep their selection after a run. With
    // sound data this row ends in a message and no layout, as the next test shows, so here the
    // data errors are dealt with before the summary is tried.
    select_rows(dlg.reportList(), {14}); // the spreadsheet summary as well
    dlg.continueButton()->click();
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"table2", "table2"}));
}

TEST(BudSelect, SummaryWithoutItsDialogSaysItIsNotAvailable) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_rows(dlg.budgetList(), {0});
    // Row 14 is the spreadsheet summary. The test supplies no dialog for it, so the run ends in
    // the message and the output step is never called.
    select_rows(dlg.reportList(), {14});
    dlg.continueButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    ASSERT_EQ(s.msgs.hook.shown.size(), 1u);
    EXPECT_EQ(s.msgs.hook.shown[0].text, summary_unavailable_msg);
}

// Exit and the close box set every mark to "N" and close all tables.
TEST(BudSelect, ExitAndCloseBoxClearTheMarks) {
    for (int way = 0; way < 2; ++way) {
        // Each way out needs its own data set, because leaving closes the tables and clears the
        // marks.
        Sample s;
        BudSelectDialog dlg(s.ctx);
        OutputRecorder rec;
        rec.attach(dlg);
        select_rows(dlg.budgetList(), {1});
        select_rows(dlg.reportList(), {6});
        dlg.continueButton()->click();
        // The marks must be set before leaving, or the N checks below would prove nothing.
        ASSERT_EQ(s.budnums(), "010");
        if (way == 0) {
            dlg.exitButton()->click();
        } else {
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack. The dialog has handled it by the time the checks run.
            QCloseEvent e;
            QApplication::sendEvent(&dlg, &e);
        }
        EXPECT_EQ(s.budnums(), "NNN") << way;
        EXPECT_EQ(s.yorns(), std::string(15, 'N')) << way;
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        for (int a : {area::whichtab, area::abud, area::param, area::reportlines})
            EXPECT_FALSE(s.ctx.areas.at(a)) << "way " << way << " area " << a;
    }
}

TEST(BudSelect, CommandOpensTheDialogWithMarksCleared) {
    Sample s;
    s.ctx.areas.closeAll();
    // A mark left from an earlier session. The command must clear it before the dialog comes up,
    // hence "000" inside the callback.
    Table::open(s.dir / "bud_data" / "sample" / "abud.dbf")->setStr(2, "budnum", "1");
    CommandRegistry reg;
    register_budget_reports(reg);
    ASSERT_TRUE(reg.has("Budget Reports"));
    bool ran = false;
    // The function stands in for the modal loop and returns without Exit. The marks go from 0
    // inside it to N afterwards, so clearing on opening and clearing on leaving are told apart.
    run_budselect(s.ctx, [&](QDialog& d) {
        ran = true;
        EXPECT_EQ(d.objectName(), "budselect");
        EXPECT_EQ(s.budnums(), "000");
        EXPECT_TRUE(s.ctx.areas.at(area::abud));
        EXPECT_TRUE(s.ctx.areas.at(area::whichtab));
        return 0; // ended without Exit
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.budnums(), "NNN");
    EXPECT_FALSE(s.ctx.areas.at(area::whichtab));
}

// The whole road: open, Continue, repo_print with "File", printtofile, Exit.
TEST(BudSelect, ContinueToATextFileThroughRepoPrint) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    std::vector<std::string> seen;
    // The sinks get an exec that opens no modal loop. It records the dialog's name, presses the
    // buttons directly and returns, so both dialogs are answered in line and no timer is needed.
    dlg.prepareSinks = [&](QtOutputSinks& sinks) {
        sinks.exec = [&](QDialog& d) {
            seen.push_back(d.objectName().toStdString());
            if (d.objectName() == "repo_print") {
                EXPECT_EQ(d.windowTitle(), "Print, Preview or File");
                d.findChild<QPushButton*>("file")->click();
            } else if (d.objectName() == "printtofile") {
                d.findChild<QLineEdit*>("printfilename")->setText(" corn ");
                d.findChild<QPushButton*>("ok")->click();
            }
            // The click has already ended the dialog, so its result is what a real exec would have
            // returned.
            return d.result();
        };
    };
    auto wt = Table::open(s.ctx.state.work_path / "whichtab.dbf");
    // Record 6 is list row 5. Order number 5 appears in the title as the fifth letter, which gives
    // "Table 1.E".
    wt->setNum(6, "taborder", 5);
    select_rows(dlg.budgetList(), {0});
    select_rows(dlg.reportList(), {5}); // costs, table E
    dlg.continueButton()->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"repo_print", "printtofile"}));
    EXPECT_EQ(dlg.lastResult(), OutputResult::Written);
    EXPECT_EQ(s.ctx.output.printfilename, "corn.txt");
    const std::string text = fixture::read_file(s.ctx.state.file_path / "corn.txt");
    const std::string rule(71, '_');
    // clang-format off
    const std::string head =
        "Table 1.E  Estimated costs per acre\n"
        "           Corn after soybeans\n"
        "           Irrigated, conventional tillage, Sample County\n" +
        rule + "\n" +
        "ITEM                     UNIT     PRICE   QUANTITY   AMOUNT   YOUR FARM\n" + rule + "\n" +
        "                                 dollars            dollars\n"
        "DIRECT EXPENSES\n";
    // clang-format on
    EXPECT_EQ(text.substr(0, head.size()), head);
    auto param = Table::open(s.dir / "input_data" / "sample" / "param.dbf");
    // The table field may be padded with blanks at the end, and rtrim takes them off before the
    // comparison.
    const std::string tail = rule + "\n" + rtrim(param->str(1, "comment")) + "\n";
    // Needed before the subtraction below: the sizes are unsigned, so a text shorter than the tail
    // would wrap to a huge position and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find("TOTAL SPECIFIED EXPENSES"), std::string::npos);
    dlg.exitButton()->click();
    EXPECT_EQ(s.budnums(), "NNN");
}

// The rows of the budget list that are selected, read one row at a time.
std::string selected_pattern(QListWidget* list) {
    std::string p;
    for (int i = 0; i < list->count(); ++i)
        p += list->item(i)->isSelected() ? '1' : '0';
    return p;
}

// The marks of a budget set rewritten with the budgets marked where
// `pattern` has '1' are shown as the list's selection, exactly, and a run
// writes them back unchanged.
TEST(BudSelect, MarksComeBackAsTheSelection) {
    const std::string patterns[] = {
        std::string(12, '0'), std::string(12, '1'), "100000000000",
        "000000000001",       "101010101010",       "011100111001",
    };
    for (const std::string& pattern : patterns) {
        Sample s;
        s.ctx.areas.closeAll();
        fixture::write_many_budgets(s.dir / "bud_data" / "sample" / "abud.dbf",
                                    static_cast<int>(pattern.size()),
                                    [&](int n) { return pattern[static_cast<std::size_t>(n - 1)] == '1'; });
        BudSelectDialog dlg(s.ctx);
        ASSERT_EQ(dlg.budgetList()->count(), static_cast<int>(pattern.size()));
        EXPECT_EQ(selected_pattern(dlg.budgetList()), pattern);
        select_rows(dlg.reportList(), {});
        dlg.proceed(); // stops at "No Table Format Selected!" and rebuilds the lists
        EXPECT_EQ(s.budnums(), pattern);
        EXPECT_EQ(selected_pattern(dlg.budgetList()), pattern);
    }
}

// A set of 5,000 budgets, all marked: the list shows every one selected,
// when the dialog opens and after a run, without the wait growing with the
// square of the marks (the bound is loose; bench_select_lists measures).
TEST(BudSelect, FiveThousandMarksAreRestored) {
    constexpr int n = 5000;
    Sample s;
    s.ctx.areas.closeAll();
    fixture::write_many_budgets(s.dir / "bud_data" / "sample" / "abud.dbf", n, [](int) { return true; });
    const auto t0 = std::chrono::steady_clock::now();
    BudSelectDialog dlg(s.ctx);
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.budgetList()->count(), n);
    EXPECT_EQ(dlg.budgetList()->selectionModel()->selectedRows().size(), n);
    select_rows(dlg.reportList(), {});
    dlg.proceed();
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(dlg.budgetList()->selectionModel()->selectedRows().size(), n);
    EXPECT_TRUE(dlg.budgetList()->item(0)->isSelected());
    EXPECT_TRUE(dlg.budgetList()->item(n - 1)->isSelected());
    EXPECT_EQ(s.budnums(), std::string(n, '1'));
    EXPECT_LT(seconds, 10.0);
}

// Clicks and keys that wait in the queue while a run keeps the program busy
// are dropped when it ends: they start no second run.
TEST(BudSelect, InputQueuedDuringARunStartsNoSecondRun) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    dlg.show();
    int runs = 0;
    dlg.output = [&](AppContext&, const std::string&) {
        ++runs;
        selecttest::post_clicks(dlg.continueButton());
        return OutputResult::Cancelled;
    };
    select_rows(dlg.budgetList(), {0});
    select_rows(dlg.reportList(), {4});
    dlg.continueButton()->setFocus();
    dlg.continueButton()->click();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dlg.continueButton()->isEnabled());
    // The button still answers a click made after the run.
    selecttest::post_clicks(dlg.continueButton());
    QApplication::processEvents();
    EXPECT_GE(runs, 2);
}

// The keyboard alone: on opening the first budget is the highlighted one,
// Space marks exactly it (not the next row, though every row begins with a
// blank), and Home and End go to the ends of the list.
TEST(BudSelect, SpaceHomeAndEndChooseBudgetsFromTheKeyboard) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QListWidget* buds = dlg.budgetList();
    QListWidget* reps = dlg.reportList();
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    auto keys = [&](QListWidget* list, const Keys& ks) {
        list->setFocus();
        for (auto [k, m] : ks)
            QTest::keyClick(list, k, m);
    };
    EXPECT_EQ(buds->currentRow(), 0);
    keys(buds, {{Qt::Key_Space, Qt::NoModifier}});
    keys(reps, {{Qt::Key_Home, Qt::NoModifier},
                {Qt::Key_Down, Qt::NoModifier},
                {Qt::Key_Down, Qt::NoModifier},
                {Qt::Key_Down, Qt::NoModifier}}); // costs and returns
    dlg.continueButton()->setFocus();
    dlg.continueButton()->click();
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"table4"}));
    EXPECT_EQ(s.budnums(), "100");
    EXPECT_EQ(s.yorns(), "NNNYNNNNNNNNNNN");
    // After the run the first row is highlighted again: End chooses the last
    // budget alone, Home the first, and Ctrl+End with Space adds the last.
    // clang-format off
    const std::pair<Keys, const char*> runs[] = {
        {{{Qt::Key_End, Qt::NoModifier}}, "001"},
        {{{Qt::Key_Home, Qt::NoModifier}}, "100"},
        {{{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Space, Qt::NoModifier}},
         "101"},
        {{{Qt::Key_Space, Qt::NoModifier}}, "001"}}; // the first off again
    // clang-format on
    for (const auto& [ks, marked] : runs) {
        SCOPED_TRACE(marked);
        EXPECT_EQ(buds->currentRow(), 0);
        keys(buds, ks);
        dlg.continueButton()->setFocus();
        dlg.continueButton()->click();
        EXPECT_EQ(s.budnums(), marked);
    }
}

// The dialog shows every budget title whole and all fifteen report rows
// without scrolling.
TEST(BudSelect, TitlesWholeAndEveryReportRowShown) {
    Sample s;
    BudSelectDialog dlg(s.ctx);
    dlg.show();
    QApplication::processEvents();
    QListWidget* reps = dlg.reportList();
    ASSERT_EQ(reps->count(), 15);
    EXPECT_EQ(reps->verticalScrollBar()->maximum(), 0);
    for (int r = 0; r < reps->count(); ++r)
        EXPECT_TRUE(reps->viewport()->rect().contains(reps->visualItemRect(reps->item(r))))
            << reps->item(r)->text().toStdString();
    QListWidget* buds = dlg.budgetList();
    EXPECT_EQ(buds->horizontalScrollBar()->maximum(), 0);
    for (int r = 0; r < buds->count(); ++r)
        EXPECT_LE(buds->fontMetrics().horizontalAdvance(buds->item(r)->text()), buds->viewport()->width())
            << buds->item(r)->text().toStdString();
}

} // namespace
