// The Whole Farm Reports dialog driven offscreen over the sample data set:
// its face, the marks, OK with and without a usable choice, the dialog's
// state during a run, every way out, the menu command, and the whole road to
// a text file through wfrepo_print.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/ui/fwfselect.h"
#include "reports/ui/outputstep.h"
#include "reports/ui/wf_commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using selecttest::MsgHookGuard;

// Exercises the choice among four whole farm tables over a temporary copy of the sample data, from
// the selected row to the marks in whichwftab.dbf, the built report lines and the output step.
// Sample puts a second budget in the farm plan before it opens the tables, and the dialog is built
// on top of that. Two hooks keep the tests from waiting on a user: output replaces the whole
// output step, while prepareSinks keeps the real output dialogs and replaces just the way they are
// run. The tests also hold the dialog to its ending: leaving clears the marks and closes the
// tables, but is refused during a run.
struct Sample {
    Sample() {
        fixture::install_sample(dir.path());
        selecttest::use_sample(ctx.state, dir.path(), true);
        // The plan: budget 1 on 100 acres (as shipped), budget 3 on 2 units.
        Table::open(dir / "bud_data" / "sample" / "abud.dbf")->setStr(3, "acrebud", "2");
        // Opened after the change to abud, so the tables the dialog works on already have 2 units
        // for budget 3; the text file test finds them as "2.0".
        open_all(ctx.state, ctx.areas);
    }
    // A handle of its own, opened by path, which works whether or not the work areas are open.
    std::shared_ptr<Table> whichwftab() { return Table::open(ctx.state.work_path / "whichwftab.dbf"); }
    std::string marks() { return selecttest::marks_of(ctx.state.work_path / "whichwftab.dbf"); }
    // Declared before ctx, so the directory outlives the tables that ctx holds open in it.
    fixture::TempDir dir;
    AppContext ctx;
    MsgHookGuard msgs;
};

// Records the output steps the dialog asks for and the dialog's state then.
struct OutputRecorder {
    std::vector<std::string> layouts;
    // This flag and the next start at the opposite of what a run should show, so a run that never
    // reaches the output step fails both checks.
    bool controlsEnabled = true;
    bool processingLit = false;
    void attach(FwfSelectDialog& dlg) {
        // The callback refers to the recorder and the dialog by address; both must outlive the
        // last press of OK.
        dlg.output = [this, &dlg](AppContext&, const std::string& layout) {
            layouts.push_back(layout);
            // True if even one of the three controls is enabled, so the expected false covers both
            // buttons and the list.
            controlsEnabled = dlg.okButton()->isEnabled() || dlg.exitButton()->isEnabled() ||
                              dlg.reportList()->isEnabled();
            processingLit = dlg.processingLabel()->isEnabled();
            return OutputResult::Cancelled;
        };
    }
};

// Leaves exactly the given row selected, or none for a negative row such as -1. The row must be
// below the list's count, since item() returns null beyond it.
void select_only(QListWidget* list, int row) {
    list->clearSelection();
    if (row >= 0)
        list->item(row)->setSelected(true);
}

TEST(FwfSelect, FaceOfTheDialog) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    EXPECT_EQ(dlg.objectName(), "fwfselect");
    EXPECT_EQ(dlg.windowTitle(), "Whole Farm Reports");
    EXPECT_TRUE(dlg.isModal());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dlg.property("helpTopic").toInt(), 540);
    QListWidget* list = dlg.reportList();
    // Stops the test on a wrong count, because the loop below uses item(0) to item(3) without a
    // null check.
    ASSERT_EQ(list->count(), 4);
    auto sel = s.whichwftab();
    // Record r is list row r - 1, so record 4 is compared with row 3.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(list->item(r - 1)->text().toStdString(), sel->str(r, "title"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // The list opens on its first row.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), 0);
    // The label texts are gathered first and then searched, so a missing one is reported by its
    // text whatever order the labels come in.
    std::vector<std::string> texts;
    for (auto* l : dlg.findChildren<QLabel*>()) {
        texts.push_back(l->text().toStdString());
        if (l->text() == "Which Report ?") {
            EXPECT_EQ(l->buddy(), list);
        }
    }
    // The comparison is exact, so the leading, doubled and trailing blanks in these texts count.
    for (const char* t :
         {"Which Report ?", " * First , list the number of budget units for each Enterprise Budget  ",
          "   through the ", "Whole Farm", "main menu bar.", "* Then select the Whole Farm Report  below.",
          "Processing"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // The label is present from the start and dimmed while idle, so its enabled state tells
    // whether a run is going on.
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    EXPECT_EQ(dlg.okButton()->text(), "OK");
    EXPECT_EQ(dlg.exitButton()->text(), "Exit");
}

TEST(FwfSelect, OkWithNothingChosenBuildsNothing) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    // The list opens with its first row selected, so having no choice must be brought about by
    // clearing it.
    select_only(dlg.reportList(), -1);
    dlg.okButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    EXPECT_TRUE(s.msgs.hook.shown.empty());
    // Nothing was opened for report lines, which shows that the build itself was not started.
    EXPECT_FALSE(s.ctx.areas.at(area::reportlines));
    EXPECT_EQ(s.marks(), "NNNN");
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    // Set to 2 even though no report was built; the Budget Reports dialog leaves 1 in the same
    // field.
    EXPECT_EQ(s.ctx.state.budget_run, 2);
}

TEST(FwfSelect, ChosenRowWithANegativeOrderNumberStartsNoRun) {
    Sample s;
    // Record 3 is row 2 of the list, the row chosen below. It is changed before the dialog is
    // built, so the dialog cannot have read the old number.
    s.whichwftab()->setNum(3, "taborder", -2);
    FwfSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_only(dlg.reportList(), 2);
    dlg.okButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    // wftable3 is the report table of this row; no records in it means that the build did not run.
    EXPECT_EQ(Table::open(s.ctx.state.work_path / "wftable3.dbf")->recCount(), 0);
    // The mark is stored although no run follows, so a Y in the table says that a row was chosen,
    // not that its report was built.
    EXPECT_EQ(s.marks(), "NNYN");
}

TEST(FwfSelect, OkBuildsTheChosenTableAndStaysOpen) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_only(dlg.reportList(), 1); // summary of costs and returns
    dlg.okButton()->click();
    ASSERT_EQ(rec.layouts, (std::vector<std::string>{"wftable2"}));
    EXPECT_FALSE(rec.controlsEnabled); // greyed during the run
    EXPECT_TRUE(rec.processingLit);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.exitButton()->isEnabled());
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    // Row 1 is record 2, hence the Y in second place and the layout "wftable2".
    EXPECT_EQ(s.marks(), "NYNN");
    auto rpt = s.ctx.areas.at(area::reportlines);
    ASSERT_TRUE(rpt);
    const auto lines = read_report_lines(*rpt);
    // Guards lines[0] below, which must not be read from an empty result.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "Table 2.  Summary of estimated costs and returns for the whole farm");
    // The rebuilt list keeps the choice selected.
    ASSERT_EQ(dlg.reportList()->selectedItems().size(), 1);
    EXPECT_EQ(dlg.reportList()->row(dlg.reportList()->selectedItems().front()), 1);
    // A second table in the same dialog.
    select_only(dlg.reportList(), 3);
    dlg.okButton()->click();
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"wftable2", "wftable4"}));
    // The Y has moved from the second place to the fourth: the second run took the first mark
    // away.
    EXPECT_EQ(s.marks(), "NNNY");
    // 0 is the value a QDialog has before it is ended; accept() would have set 1.
    EXPECT_EQ(dlg.result(), 0); // not ended by OK
}

TEST(FwfSelect, DataErrorsOutputTheDataErrorReport) {
    Sample s;
    // Puts a code in the first bbud record that the run reports as a data error.
    Table::open(s.dir / "bud_data" / "sample" / "bbud.dbf")->setStr(1, "bdoptrac", "99");
    FwfSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    select_only(dlg.reportList(), 2);
    dlg.okButton()->click();
    select_only(dlg.reportList(), 0);
    dlg.okButton()->click();
    // Row 2 ends in the error layout "table2" instead of "wftable3", while row 0 still gives
    // "wftable1": the bad code does not hold up the list of budgets and units.
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"table2", "wftable1"}));
}

TEST(FwfSelect, MarksAreReadFromTheTableWhenTheDialogOpens) {
    Sample s;
    // With a Y in record 3 the dialog opens on row 2 and not on the first row.
    s.whichwftab()->setStr(3, "yorn", "Y");
    FwfSelectDialog dlg(s.ctx);
    ASSERT_EQ(dlg.reportList()->selectedItems().size(), 1);
    EXPECT_EQ(dlg.reportList()->row(dlg.reportList()->selectedItems().front()), 2);
}

// Exit, the close box and Escape each set every mark to "N" and close all
// tables.
TEST(FwfSelect, EveryWayOutClearsTheMarksAndClosesTheTables) {
    for (int way = 0; way < 3; ++way) {
        // Built anew for each way out, as the one before has closed its tables and cleared its
        // marks.
        Sample s;
        FwfSelectDialog dlg(s.ctx);
        OutputRecorder rec;
        rec.attach(dlg);
        select_only(dlg.reportList(), 0);
        dlg.okButton()->click();
        // Makes sure there is a mark to clear, so that "NNNN" below means something.
        ASSERT_EQ(s.marks(), "YNNN") << way;
        selecttest::leave(dlg, selecttest::ways_out[way]);
        EXPECT_EQ(s.marks(), "NNNN") << way;
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << way;
        // Takes in budget, input and selection tables and also reportlines, which is opened by the
        // run, to show that leaving closes more than the dialog's own table.
        for (int a : {area::whichwftab, area::whichtab, area::abud, area::param, area::reportlines})
            EXPECT_FALSE(s.ctx.areas.at(a)) << "way " << way << " area " << a;
    }
}

TEST(FwfSelect, CloseWhileRunningIsRefused) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    // Starts as true, so the check below also fails if the callback is never called.
    bool accepted = true;
    // The output callback is called in the middle of a run, which makes it the place to try to
    // leave.
    dlg.output = [&](AppContext&, const std::string&) {
        // A new event counts as accepted, so the dialog must actively ignore it. sendEvent()
        // delivers it at once, so it can live on the stack and be read on the next line.
        QCloseEvent e;
        QApplication::sendEvent(&dlg, &e);
        accepted = e.isAccepted();
        dlg.exitDialog(); // ignored as well
        return OutputResult::Cancelled;
    };
    select_only(dlg.reportList(), 0);
    dlg.okButton()->click();
    EXPECT_FALSE(accepted);
    // The mark and the open table show that neither attempt did the clean-up of a real exit, which
    // would have taken the tables away from the run.
    EXPECT_EQ(s.marks(), "YNNN");
    EXPECT_TRUE(s.ctx.areas.at(area::whichwftab));
}

TEST(FwfSelect, CommandRunsTheDialogOverOpenAll) {
    Sample s;
    // Undoes the opening done by the sample, so the areas found open in the callback were opened
    // by the command.
    s.ctx.areas.closeAll();
    CommandRegistry reg;
    register_wholefarm_report_commands(reg);
    ASSERT_TRUE(reg.has("Whole Farm Reports"));
    bool ran = false;
    run_fwfselect(s.ctx, [&](QDialog& d) {
        ran = true;
        EXPECT_EQ(d.objectName(), "fwfselect");
        for (int a : {area::abud, area::ebud, area::param, area::labor, area::whichwftab, area::whichtab})
            EXPECT_TRUE(s.ctx.areas.at(a)) << a;
        // The current area is whichtab, not the whichwftab table that the dialog lists.
        EXPECT_EQ(s.ctx.areas.current, area::whichtab);
        static_cast<FwfSelectDialog&>(d).exitDialog();
        return 0;
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(s.ctx.areas.at(area::whichwftab));
}

TEST(FwfSelect, CommandClearsTheMarksHoweverTheDialogEnds) {
    Sample s;
    run_fwfselect(s.ctx, [&](QDialog& d) {
        auto& dlg = static_cast<FwfSelectDialog&>(d);
        // Without a replacement, OK would go on to the real output choice and wait there.
        dlg.output = [](AppContext&, const std::string&) { return OutputResult::Cancelled; };
        select_only(dlg.reportList(), 3);
        dlg.okButton()->click();
        EXPECT_EQ(s.marks(), "NNNY");
        // Returns with the dialog neither exited nor closed, so the command has to do the clearing
        // checked below.
        return 0; // ended without Exit
    });
    EXPECT_EQ(s.marks(), "NNNN");
    EXPECT_FALSE(s.ctx.areas.at(area::whichwftab));
}

TEST(FwfSelect, MissingOrShortTablesAreShownAndNoDialogRuns) {
    // Pass 0 removes a table of the budget set; pass 1 keeps the files but shortens the selection
    // table from four rows to three.
    for (int c = 0; c < 2; ++c) {
        Sample s;
        s.ctx.areas.closeAll();
        std::string named;
        if (c == 0) {
            fs::remove(fs::path(s.ctx.state.budget_set_name) / "ebud.dbf");
            named = "ebud.dbf";
        } else {
            // This handle ends with the block, so the shortened table is no longer held here when
            // the command opens it.
            auto t = s.whichwftab();
            t->setDeleted(4, true);
            t->pack();
            named = "whichwftab";
        }
        bool ran = false;
        run_fwfselect(s.ctx, [&](QDialog&) {
            ran = true;
            return 0;
        });
        EXPECT_FALSE(ran) << c;
        ASSERT_EQ(s.msgs.hook.shown.size(), 1u) << c;
        EXPECT_EQ(s.msgs.hook.shown[0].title, "ERROR");
        // Looks just for the table's name, so the rest of the wording is free; the whole message
        // is printed on a mismatch.
        EXPECT_NE(s.msgs.hook.shown[0].text.find(named), std::string::npos) << s.msgs.hook.shown[0].text;
    }
}

// The whole road: OK, wfrepo_print with "File", then printtofile; the
// real output dialogs, answered as each one is run.
TEST(FwfSelect, OkToATextFileThroughWfrepoPrint) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    std::vector<std::string> seen;
    std::vector<bool> lit;
    // Lets the test change the output sinks before they are used. With exec replaced, each output
    // dialog is handed to the lambda and answered directly, with no modal loop and no timer.
    dlg.prepareSinks = [&](QtOutputSinks& sinks) {
        sinks.exec = [&](QDialog& d) {
            seen.push_back(d.objectName().toStdString());
            // Taken at the moment a dialog is run, because the label changes between the two and
            // is dimmed again after the run.
            lit.push_back(dlg.processingLabel()->isEnabled());
            if (d.objectName() == "wfrepo_print") {
                EXPECT_EQ(d.windowTitle(), "Print, Preview or File");
                d.findChild<QPushButton*>("file")->click();
            } else if (d.objectName() == "printtofile") {
                // The blanks must be trimmed and the extension added, so the name ends up as
                // "plan.txt".
                d.findChild<QLineEdit*>("printfilename")->setText(" plan ");
                d.findChild<QPushButton*>("ok")->click();
            }
            // The click has already ended the dialog, so result() holds what a real exec() would
            // have returned.
            return d.result();
        };
    };
    select_only(dlg.reportList(), 0); // budgets and units in the farm plan
    dlg.okButton()->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"wfrepo_print", "printtofile"}));
    // "Processing" is dimmed while the output choice is shown, lit while
    // the output is produced.
    EXPECT_EQ(lit, (std::vector<bool>{false, true}));
    EXPECT_FALSE(dlg.processingLabel()->isEnabled());
    EXPECT_EQ(dlg.lastResult(), OutputResult::Written);
    EXPECT_EQ(s.ctx.output.print_loc, 3);
    EXPECT_EQ(s.ctx.output.printfilename, "plan.txt");
    const std::string rule(85, '_');
    // clang-format off
    const std::string want = "Table 1.  Budgets and units in farm plan\n" + rule + "\n" +
                             "BUDGET# UNIT    # UNITS      TITLE\n" + rule + "\n" + "\n" +
                             "    1" + "   " + "acre" + "    " + "  100.0" + "     " + "Corn after soybeans\n" +
                             std::string(28, ' ') + "Irrigated, conventional tillage, Sample County\n" +
                             "\n" +
                             "    3" + "   " + "system" + "  " + "    2.0" + "     " + "Pivot establishment\n" +
                             std::string(28, ' ') + "130 acre center pivot, Sample County\n" + "\n" +
                             rule + "\n";
    // clang-format on
    EXPECT_EQ(fixture::read_file(s.ctx.state.file_path / "plan.txt"), want);
}

TEST(FwfSelect, CancelInTheOutputChoiceWritesNothing) {
    Sample s;
    FwfSelectDialog dlg(s.ctx);
    std::vector<std::string> seen;
    dlg.prepareSinks = [&](QtOutputSinks& sinks) {
        sinks.exec = [&](QDialog& d) {
            seen.push_back(d.objectName().toStdString());
            // Pressed on whichever dialog comes up; the single name in seen then shows that the
            // file name dialog was never reached.
            d.findChild<QPushButton*>("cancel")->click();
            return d.result();
        };
    };
    select_only(dlg.reportList(), 2);
    dlg.okButton()->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"wfrepo_print"}));
    EXPECT_EQ(s.ctx.output.print_loc, 0);
    // The output directory has to exist, because is_empty() throws on a missing path.
    EXPECT_TRUE(fs::is_empty(s.ctx.state.file_path));
    // The layout is kept even though the output was cancelled: it names the report that was
    // offered, not one that was written.
    EXPECT_EQ(dlg.lastLayout(), "wftable3");
}

} // namespace
