// The Input Lists dialog driven offscreen over the sample input set: its
// face, OK at once building Parameters, Parameters chosen again after each
// list, nothing chosen building nothing, Exit and Escape clearing the
// marks, and the menu commands.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/ui/inputselect.h"
#include "reports/ui/list_commands.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using selecttest::MsgHookGuard;

// What one output step saw.
struct Seen {
    // Filled while the list is being output, before the dialog takes control back; firstLine stays
    // empty when reportlines is not open or has no records.
    std::string layout;
    std::string firstLine;
    // Both flags start as true, so a run that failed to grey the buttons cannot pass by default.
    bool okEnabled = true;
    bool exitEnabled = true;
    // One entry per record of whichinptab. Records count from 1 and this vector from 0, so
    // marks[6] is record 7, which is also row 6 of the list on screen.
    std::vector<std::string> marks;
};

// Every test gets its own fixture object and so its own installed sample set, which is why tests
// below may delete tables or records without restoring them.
class InputSelect : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppContext ctx;
    MsgHookGuard msgs;
    // Gains one entry each time the output step is reached, so its size is the number of lists
    // that were built and passed on.
    std::vector<Seen> seen;

    void SetUp() override {
        const fs::path base = dir / "tavo60";
        fixture::install_sample(base);
        selecttest::use_sample(ctx.state, base, false);
    }

    // Opens the table from disk instead of through ctx.areas, because the command has closed its
    // areas by the time a test looks at the marks after run().
    std::shared_ptr<Table> whichinptab() { return Table::open(ctx.state.work_path / "whichinptab.dbf"); }

    // Runs the command; `drive` works the dialog, then it is left by Exit
    // unless `drive` ended it.
    void run(const std::function<void(InputSelectDialog&)>& drive) {
        auto prepare = [&](InputSelectDialog& dlg) {
            // The function is stored in the dialog and called after prepare has returned, so the
            // dialog is held as a pointer copied into p.
            dlg.output = [&, p = &dlg](AppContext& c, const std::string& layout) {
                Seen s;
                s.layout = layout;
                auto rpt = c.areas.at(area::reportlines);
                if (rpt && rpt->recCount() > 0)
                    s.firstLine = rpt->str(1, "rptline");
                s.okEnabled = p->okButton()->isEnabled();
                s.exitEnabled = p->exitButton()->isEnabled();
                auto sel = c.areas.at(area::whichinptab);
                // With no table open the condition is false at once and marks stays empty, which
                // the size check in a test then catches.
                for (int n = 1; sel && n <= sel->recCount(); ++n)
                    s.marks.push_back(sel->str(n, "yorn"));
                seen.push_back(s);
                // Ends the step as if the user had cancelled the output choice, so no further
                // dialog opens and nothing is printed.
                return OutputResult::Cancelled;
            };
        };
        selecttest::drive_command<InputSelectDialog>(run_inputselect, ctx, prepare, drive);
    }
};

TEST_F(InputSelect, Face) {
    run([](InputSelectDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Input Lists");
        EXPECT_EQ(dlg.objectName(), "inputselect");
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
        auto* list = dlg.findChild<QListWidget*>("yorn");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 11);
        EXPECT_EQ(list->item(0)->text(), "Universal Parameters");
        EXPECT_EQ(list->item(10)->text(), "Products");
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        auto* which = dlg.findChild<QLabel*>("which_label");
        ASSERT_NE(which, nullptr);
        EXPECT_EQ(which->text(), "Which File ?");
        EXPECT_EQ(which->buddy(), list);
        bool hint = false;
        // The hint is looked for by its text among all the labels, so its place in the dialog does
        // not matter.
        for (auto* l : dlg.findChildren<QLabel*>())
            hint = hint || l->text() == "Select the Input List that you want.";
        EXPECT_TRUE(hint);
        EXPECT_EQ(dlg.findChild<QPushButton*>("ok")->text(), "OK");
        EXPECT_EQ(dlg.findChild<QPushButton*>("exit")->text(), "Exit");
    });
}

TEST_F(InputSelect, OkAtOnceBuildsParametersThenExitClearsMarks) {
    // Written before the command opens the table. Record 7 is marks[6], expected as "N" below: a
    // mark left in the table must not count as a choice in the new run.
    whichinptab()->setStr(7, "yorn", "Y"); // a stale mark from before
    run([](InputSelectDialog& dlg) { dlg.okButton()->click(); });
    // An ASSERT, since going on would index an empty vector if the output step had never run.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].layout, "paramtab");
    EXPECT_EQ(seen[0].firstLine, "Table 1.  Parameters");
    // Buttons are greyed while the list is built and output.
    EXPECT_FALSE(seen[0].okEnabled);
    EXPECT_FALSE(seen[0].exitEnabled);
    ASSERT_EQ(seen[0].marks.size(), 11u);
    EXPECT_EQ(seen[0].marks[0], "Y");
    EXPECT_EQ(seen[0].marks[6], "N");
    // Exit: every mark "N" and every table closed.
    auto sel = whichinptab();
    for (int n = 1; n <= sel->recCount(); ++n)
        EXPECT_EQ(sel->str(n, "yorn"), "N") << n;
    EXPECT_EQ(ctx.areas.at(area::whichinptab), nullptr);
    EXPECT_EQ(ctx.areas.at(area::labor), nullptr);
    EXPECT_EQ(ctx.areas.at(area::reportlines), nullptr);
}

// The dialog is active again once the output step is done, and then the
// Parameters list is chosen again: a second OK builds Parameters, and only
// that list.
TEST_F(InputSelect, ParametersIsChosenAgainAfterEachList) {
    run([](InputSelectDialog& dlg) {
        auto* list = dlg.fileList();
        // Rows count from 0, so row 4 is the fifth list: its report is headed "Table 5." and its
        // mark is in record 5.
        list->setCurrentRow(4); // Implements
        dlg.okButton()->click();
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_FALSE(list->item(4)->isSelected());
        EXPECT_EQ(list->selectedItems().size(), 1);
        EXPECT_TRUE(dlg.okButton()->isEnabled());
        dlg.okButton()->click();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].layout, "impltab");
    EXPECT_EQ(seen[0].firstLine, "Table 5.  Implements");
    EXPECT_EQ(seen[1].layout, "paramtab");
    EXPECT_EQ(seen[1].firstLine, "Table 1.  Parameters");
    // All 11 marks are compared for both runs. The first has "Y" at index 4 alone, the second at
    // index 0 alone, so the second run must have taken back the mark of the first.
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const int chosen = k == 0 ? 4 : 0;
        for (int n = 0; n < 11; ++n)
            EXPECT_EQ(seen[k].marks[static_cast<std::size_t>(n)], n == chosen ? "Y" : "N") << k << " " << n;
    }
}

TEST_F(InputSelect, NothingChosenBuildsNothing) {
    run([](InputSelectDialog& dlg) {
        // Clearing the selection leaves the current row where it was, so this also shows that OK
        // goes by what is selected and not by the current row.
        dlg.fileList()->clearSelection();
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastLayout(), "");
    });
    EXPECT_TRUE(seen.empty());
}

TEST_F(InputSelect, FocusLeavingTheListWritesTheMarks) {
    run([this](InputSelectDialog& dlg) {
        dlg.fileList()->setCurrentRow(10);
        // The event is sent straight to the list, so the test does not depend on the offscreen
        // window being active or on another widget taking the focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dlg.fileList(), &out);
        // Read through the command's own open area while the dialog is still up; after Exit the
        // marks would all be "N" again.
        auto sel = ctx.areas.at(area::whichinptab);
        EXPECT_EQ(sel->str(11, "yorn"), "Y");
        EXPECT_EQ(sel->str(1, "yorn"), "N");
    });
}

TEST_F(InputSelect, EscapeEndsAsExitDoes) {
    run([](InputSelectDialog& dlg) {
        dlg.fileList()->setCurrentRow(2);
        // The key ends the dialog inside the drive function, so the checks after run() see what
        // Escape did and not the Exit that run() would otherwise press.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.ended());
    });
    auto sel = whichinptab();
    for (int n = 1; n <= sel->recCount(); ++n)
        EXPECT_EQ(sel->str(n, "yorn"), "N") << n;
    EXPECT_EQ(ctx.areas.at(area::whichinptab), nullptr);
}

TEST_F(InputSelect, ShortSelectionTableIsReportedAndNothingRuns) {
    {
        // Deleting record 11 only flags it; pack() then removes it, leaving 10 records for 11
        // lists. The block lets go of this handle before the command opens the table.
        auto sel = whichinptab();
        sel->setDeleted(11, true);
        sel->pack();
    }
    bool ran = false;
    // This callback stands where the dialog would be run, so ran staying false shows that the
    // command gave up before that point.
    run_inputselect(ctx, [&](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(msgs.hook.shown.size(), 1u);
    EXPECT_EQ(msgs.hook.shown[0].title, "ERROR");
    EXPECT_NE(msgs.hook.shown[0].text.find("whichinptab"), std::string::npos);
    EXPECT_EQ(ctx.areas.at(area::labor), nullptr);
}

TEST_F(InputSelect, MissingInputTableIsReported) {
    // The table of the last list, Products, is taken away. The command must notice before the
    // dialog runs, not when that list is chosen.
    fs::remove(fs::path(ctx.state.input_set_name) / "products.dbf");
    bool ran = false;
    run_inputselect(ctx, [&](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(msgs.hook.shown.size(), 1u);
    EXPECT_NE(msgs.hook.shown[0].text.find("products"), std::string::npos);
}

TEST_F(InputSelect, DefaultOutputStepOpensInprepoPrint) {
    std::string form;
    run_inputselect(ctx, [&](QDialog& d) {
        auto& dlg = dynamic_cast<InputSelectDialog&>(d);
        // Answer the output choice dialog with Cancel once it is up.
        selecttest::cancel_next_modal(form);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.lastLayout(), "paramtab");
        dlg.exitButton()->click();
        return 0;
    });
    EXPECT_EQ(form, "inprepo_print");
    EXPECT_EQ(ctx.output.print_loc, 0);
}

// Needs no sample set, as only the names in the registry are looked at, hence a plain TEST without
// the fixture.
TEST(ListCommands, Registered) {
    CommandRegistry reg;
    register_list_commands(reg);
    EXPECT_TRUE(reg.has("Input Lists"));
    EXPECT_TRUE(reg.has("Budget Lists"));
}

} // namespace
