// The Budget Lists dialog driven offscreen over the sample sets: its face,
// OK listing the selected budgets into Ops_table with the marks set while
// it runs and cleared after, the selection cleared for the user to choose
// anew, nothing selected outputting the empty list, input queued during a
// run dropped, and Exit and the close box clearing the marks.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/devicefile.h"
#include "reports/reportlines.h"
#include "reports/ui/list_ops.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using selecttest::MsgHookGuard;

// A snapshot taken inside the output step. It keeps all the report lines, because the tests check
// where each budget begins as well as the heading.
struct Seen {
    std::string layout;
    std::vector<ReportLine> lines;
    // The budnum mark of each record of abud, in record order: {"Y", "N", "Y"} means that the
    // first and third budgets are being listed.
    std::vector<std::string> marks;
    bool okEnabled = true;
};

class ListOps : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppContext ctx;
    MsgHookGuard msgs;
    std::vector<Seen> seen;
    // Kept as a member because the tests reach into the budget set below it, to read the marks or
    // to remove a table.
    fs::path base;

    void SetUp() override {
        base = dir / "tavo60";
        fixture::install_sample(base);
        selecttest::use_sample(ctx.state, base, true);
    }
    // Opens a new handle on the file itself, so marks() sees what has reached the table, both
    // while the dialog is up and after Exit has closed the areas.
    std::shared_ptr<Table> abud() { return Table::open(base / "bud_data" / "sample" / "abud.dbf"); }
    std::vector<std::string> marks() {
        auto a = abud();
        std::vector<std::string> m;
        for (int r = 1; r <= a->recCount(); ++r)
            m.push_back(a->str(r, "budnum"));
        return m;
    }

    void run(const std::function<void(ListOpsDialog&)>& drive) {
        auto prepare = [&](ListOpsDialog& dlg) {
            dlg.output = [&, p = &dlg](AppContext& c, const std::string& layout) {
                Seen s;
                s.layout = layout;
                // Without an open reportlines area, lines stays empty, the same as for an empty
                // list; tests that expect lines therefore assert that there are some before using
                // front().
                if (auto rpt = c.areas.at(area::reportlines))
                    s.lines = read_report_lines(*rpt);
                // The marks have to be read here: before OK they are not yet written, and once the
                // run is over they are "N" again.
                s.marks = marks();
                s.okEnabled = p->okButton()->isEnabled();
                seen.push_back(s);
                return OutputResult::Cancelled;
            };
        };
        selecttest::drive_command<ListOpsDialog>(run_list_ops, ctx, prepare, drive);
    }
};

TEST_F(ListOps, Face) {
    run([](ListOpsDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Budget Data List");
        EXPECT_EQ(dlg.objectName(), "list_ops");
        // Unlike the Input Lists dialog, this one has a close box, so closing the window is a
        // further way out that must clear the marks too.
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
        auto* list = dlg.findChild<QListWidget*>("budnum");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        ASSERT_EQ(list->count(), 3);
        // A budget number of one digit stands after three blanks, in four places, then one blank
        // and the title.
        EXPECT_EQ(list->item(0)->text(), "   1 Corn after soybeans, Irrigated, conventional tillage");
        EXPECT_EQ(list->item(1)->text(), "   2 Grain bin, 20,000 bushels");
        EXPECT_EQ(list->item(2)->text(), "   3 Pivot establishment, 130 acre center pivot");
        auto* which = dlg.findChild<QLabel*>("which_label");
        ASSERT_NE(which, nullptr);
        EXPECT_EQ(which->text(), "Which Budgets ?");
        EXPECT_EQ(which->buddy(), list);
        std::vector<std::string> texts;
        for (auto* l : dlg.findChildren<QLabel*>())
            texts.push_back(l->text().toStdString());
        // Each text must match a whole label exactly, including the blank at the end of the fourth
        // one.
        for (const char* t : {"Select", "one or more", "Budgets for Data Listing.",
                              "Hold down Ctrl and click budget name to select ", "multiple budgets."})
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    });
}

TEST_F(ListOps, OkListsTheSelectedBudgetsAndClearsTheMarks) {
    run([](ListOpsDialog& dlg) {
        auto* list = dlg.budgetList();
        // Items 0 and 2 leave a gap on purpose: the marks must come out as Y, N, Y, and the second
        // budget listed is number 3, so position and budget number can be told apart.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastListed(), 2);
        // The marks are "N" again and nothing is selected: the user chooses
        // anew for the next list.
        EXPECT_EQ(list->count(), 3);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_FALSE(list->item(i)->isSelected()) << i;
        EXPECT_TRUE(dlg.okButton()->isEnabled());
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].layout, "list_ops");
    EXPECT_FALSE(seen[0].okEnabled);
    EXPECT_EQ(seen[0].marks, (std::vector<std::string>{"Y", "N", "Y"}));
    ASSERT_FALSE(seen[0].lines.empty());
    EXPECT_EQ(seen[0].lines.front().text, "Budget #:   1");
    // tn counts the budgets within the list and is not the budget number: budget 1 has tn "1",
    // while budget 3, listed second, has tn "2" below.
    EXPECT_EQ(seen[0].lines.front().tn, "1");
    int second = -1;
    for (std::size_t i = 0; i < seen[0].lines.size(); ++i)
        if (seen[0].lines[i].text == "Budget #:   3")
            second = static_cast<int>(i);
    // One check covers two failures: -1 means that the heading of budget 3 was not found, and 0
    // would put it at the very start, ahead of budget 1.
    ASSERT_GT(second, 0);
    EXPECT_EQ(seen[0].lines[static_cast<std::size_t>(second)].tn, "2");
    EXPECT_TRUE(seen[0].lines[static_cast<std::size_t>(second)].pageStart);
    // The last line still belongs to the second budget, so nothing follows its part of the list.
    EXPECT_EQ(seen[0].lines.back().tn, "2");
    EXPECT_EQ(marks(), (std::vector<std::string>{"N", "N", "N"}));
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr); // Exit closed all tables
}

// Space alone lists the highlighted budget, the first one on opening.
TEST_F(ListOps, SpaceChoosesTheHighlightedBudget) {
    run([](ListOpsDialog& dlg) {
        QListWidget* list = dlg.budgetList();
        // Space acts on the current item, and the test never sets one: row 0 must already be
        // current when the dialog opens.
        list->setFocus();
        EXPECT_EQ(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Space);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastListed(), 1);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].marks, (std::vector<std::string>{"Y", "N", "N"}));
}

// Each OK lists the budgets chosen for it: a second OK without a new choice
// outputs the empty list, a third lists what was chosen for it.
TEST_F(ListOps, EachOkListsTheBudgetsChosenAnew) {
    run([](ListOpsDialog& dlg) {
        dlg.budgetList()->item(1)->setSelected(true);
        dlg.okButton()->click();
        // Nothing is selected here, since the first OK cleared the selection. The run still
        // reaches the output step and leaves a second entry in seen, with no marks and no lines.
        dlg.okButton()->click();
        dlg.budgetList()->item(2)->setSelected(true);
        dlg.okButton()->click();
        // Counts the last run alone: 1, not the 2 budgets listed over the three runs.
        EXPECT_EQ(dlg.lastListed(), 1);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].marks, (std::vector<std::string>{"N", "Y", "N"}));
    ASSERT_FALSE(seen[0].lines.empty());
    EXPECT_EQ(seen[0].lines.front().text, "Budget #:   2");
    EXPECT_EQ(seen[1].marks, (std::vector<std::string>{"N", "N", "N"}));
    EXPECT_TRUE(seen[1].lines.empty());
    EXPECT_EQ(seen[2].marks, (std::vector<std::string>{"N", "N", "Y"}));
    ASSERT_FALSE(seen[2].lines.empty());
    EXPECT_EQ(seen[2].lines.front().text, "Budget #:   3");
}

// With no budget chosen the list is empty: the lines of the last list are
// gone from Ops_table and the output step still runs on it.
TEST_F(ListOps, NothingSelectedOutputsTheEmptyList) {
    {
        // Uses work areas of its own and closes them with the block, so the earlier line is left
        // in the Ops_table file and the command starts with nothing open from here.
        WorkAreas wa;
        DeviceFile dev;
        dev.say(0, 0, "Budget #:   7 earlier");
        load_device_file(dev, ctx.state, wa, "Ops_table");
    }
    run([](ListOpsDialog& dlg) {
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastListed(), 0);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].layout, "list_ops");
    EXPECT_TRUE(seen[0].lines.empty());
    EXPECT_FALSE(seen[0].okEnabled);
    // Read from the file after the dialog has ended: the earlier line must be gone from the table
    // itself, not merely missing from what the output step was given.
    EXPECT_EQ(Table::open(ctx.state.work_path / "Ops_table.dbf")->recCount(), 0);
}

// Clicks and keys that wait in the queue while a run keeps the program busy
// are dropped when it ends: they start no second run.
TEST_F(ListOps, InputQueuedDuringARunStartsNoSecondRun) {
    int runs = 0;
    // Calls the command directly instead of through run(), because the output step here has to
    // queue clicks while the run is still going on.
    run_list_ops(ctx, [&](QDialog& d) {
        auto& dlg = dynamic_cast<ListOpsDialog&>(d);
        dlg.show();
        dlg.output = [&](AppContext&, const std::string&) {
            ++runs;
            // The clicks must wait in the queue and not be delivered at once. Delivered now, they
            // would meet a greyed button and prove nothing; the risk is that they arrive after it
            // is enabled again.
            selecttest::post_clicks(dlg.okButton());
            return OutputResult::Cancelled;
        };
        dlg.okButton()->setFocus();
        dlg.okButton()->click();
        // Several rounds, so that clicks still waiting, and events that they might post in turn,
        // get their chance to start a second run before the count is checked.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(dlg.okButton()->isEnabled());
        dlg.exitButton()->click();
        return 0;
    });
    EXPECT_EQ(runs, 1);
}

TEST_F(ListOps, FocusLeavingTheListWritesTheMarksAndKeepsTheSelection) {
    run([this](ListOpsDialog& dlg) {
        dlg.budgetList()->item(2)->setSelected(true);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dlg.budgetList(), &out);
        EXPECT_EQ(marks(), (std::vector<std::string>{"N", "N", "Y"}));
        // Leaving the list only records the choice. The selection must outlast it, or moving the
        // focus to the OK button would lose what the user had chosen.
        EXPECT_TRUE(dlg.budgetList()->item(2)->isSelected());
    });
    EXPECT_EQ(marks(), (std::vector<std::string>{"N", "N", "N"}));
}

TEST_F(ListOps, CloseBoxEndsAsExitDoes) {
    run([this](ListOpsDialog& dlg) {
        dlg.budgetList()->item(0)->setSelected(true);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dlg.budgetList(), &out);
        // Shows that there is a mark to clear; without it the check for three "N" after the close
        // would pass even if closing did nothing.
        EXPECT_EQ(marks()[0], "Y");
        dlg.close();
        EXPECT_TRUE(dlg.ended());
    });
    EXPECT_EQ(marks(), (std::vector<std::string>{"N", "N", "N"}));
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    EXPECT_EQ(ctx.areas.at(area::opinputs), nullptr);
}

TEST_F(ListOps, DefaultOutputStepOpensOpsrepoPrint) {
    std::string form;
    run_list_ops(ctx, [&](QDialog& d) {
        auto& dlg = dynamic_cast<ListOpsDialog&>(d);
        // Set up ahead of the click, which blocks while the output choice dialog is open. The
        // dialog's output function is left as the command set it, so the real step runs.
        selecttest::cancel_next_modal(form);
        dlg.budgetList()->item(0)->setSelected(true);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastListed(), 1);
        dlg.exitButton()->click();
        return 0;
    });
    EXPECT_EQ(form, "opsrepo_print");
    EXPECT_EQ(marks(), (std::vector<std::string>{"N", "N", "N"}));
}

TEST_F(ListOps, MissingBudgetSetIsReported) {
    // Removes ebud and not abud, which holds the titles and marks: the command must check the
    // other tables of the set as well before it runs the dialog.
    fs::remove(base / "bud_data" / "sample" / "ebud.dbf");
    bool ran = false;
    run_list_ops(ctx, [&](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(msgs.hook.shown.size(), 1u);
    EXPECT_NE(msgs.hook.shown[0].text.find("ebud"), std::string::npos);
}

TEST_F(ListOps, BudgetTitlesAreShownWhole) {
    run([](ListOpsDialog& dlg) {
        // The widths mean nothing until the dialog is shown and laid out, so it is shown and its
        // events are handled before measuring.
        dlg.show();
        QApplication::processEvents();
        QListWidget* list = dlg.budgetList();
        ASSERT_EQ(list->count(), 3);
        // A maximum of 0 means that there is nothing to scroll sideways. The loop then measures
        // each title against the visible width, which would also catch text that is cut short
        // without a scroll bar.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        for (int r = 0; r < list->count(); ++r)
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(r)->text()), list->viewport()->width())
                << list->item(r)->text().toStdString();
    });
}

} // namespace
