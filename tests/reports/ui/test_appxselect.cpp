// The Input Reports dialog driven offscreen over the sample data set: its
// face, the marks, OK with and without a choice, Exit and the other ways of
// closing it, and the whole road to a text file through appxrepo_print.
#include "test_select_fixture.h"

#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/tempdir.h"
#include "reports/reportlines.h"
#include "reports/ui/appxselect.h"
#include "reports/ui/inrep_commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using selecttest::MsgHookGuard;

// Drives the choice of an input report over a throwaway copy of the sample data, either on a
// dialog built directly or through run_appxselect with a callback in place of the modal loop.
// Sample has to come first in a test, because the dialog fills its list from the tables opened
// there. A test then picks rows and presses buttons, and checks the Y/N marks in whichappx.dbf,
// the work areas left open and the layout names given to the output callback. OutputRecorder
// replaces the output step and answers Cancelled; the tests of the real output dialogs use
// ModalDriver, which answers them from a timer.
struct Sample {
    Sample() {
        fixture::install_sample(dir.path());
        selecttest::use_sample(ctx.state, dir.path(), false);
        // The order matters: the files are installed and the state is pointed at them before the
        // work areas are opened from that state.
        open_appx(ctx.state, ctx.areas);
    }
    // Opens the table by its path and not through the work areas, so a test can still read or
    // change it after closeAll().
    std::shared_ptr<Table> whichappx() { return Table::open(ctx.state.work_path / "whichappx.dbf"); }
    std::string marks() { return selecttest::marks_of(ctx.state.work_path / "whichappx.dbf"); }
    // Members are destroyed in reverse order, so ctx and the tables it holds open go before the
    // directory with their files.
    fixture::TempDir dir;
    AppContext ctx;
    MsgHookGuard msgs;
};

// Records the output steps the dialog asks for.
struct OutputRecorder {
    std::vector<std::string> layouts;
    // Starts as true so that a run that never reaches the output step fails a check for false.
    bool buttonsEnabled = true;
    // The callback keeps the addresses of the recorder and the dialog, so both must be alive
    // whenever OK is pressed.
    void attach(AppxSelectDialog& dlg) {
        dlg.output = [this, &dlg](AppContext&, const std::string& layout) {
            layouts.push_back(layout);
            // Joined with "or", so one control left enabled is enough to give true; false means
            // that both buttons and the list were greyed.
            buttonsEnabled = dlg.okButton()->isEnabled() || dlg.exitButton()->isEnabled() ||
                             dlg.reportList()->isEnabled();
            return OutputResult::Cancelled;
        };
    }
};

TEST(AppxSelect, FaceOfTheDialog) {
    Sample s;
    AppxSelectDialog dlg(s.ctx);
    EXPECT_EQ(dlg.objectName(), "appxselect");
    EXPECT_EQ(dlg.windowTitle(), "Input Reports");
    EXPECT_TRUE(dlg.isModal());
    // The title bar has no close box, but a close event can still arrive, which is why the test of
    // the ways out sends one.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dlg.property("helpTopic").toInt(), 350);
    QListWidget* list = dlg.reportList();
    // An assertion that stops the test, since item() returns null past the last row and the loop
    // below would use it.
    ASSERT_EQ(list->count(), 11);
    auto sel = s.whichappx();
    // Records count from 1 and list rows from 0, so record 11 is compared with row 10.
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(list->item(r - 1)->text().toStdString(), sel->str(r, "title"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // The buddy check sits inside the loop and would be skipped if the label were absent; this
    // flag proves that it was reached.
    bool which = false, hint = false;
    for (auto* l : dlg.findChildren<QLabel*>()) {
        if (l->text() == "Which Report ?") {
            which = true;
            EXPECT_EQ(l->buddy(), list);
        }
        hint = hint || l->text() == "Select the Input Report that you want.";
    }
    EXPECT_TRUE(which);
    EXPECT_TRUE(hint);
    EXPECT_EQ(dlg.okButton()->text(), "OK");
    EXPECT_EQ(dlg.exitButton()->text(), "Exit");
}

TEST(AppxSelect, OkWithNothingChosenBuildsNothing) {
    Sample s;
    AppxSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    dlg.okButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    EXPECT_TRUE(s.msgs.hook.shown.empty());
    // The area is still empty, so the run ended before the build and not just before the output.
    EXPECT_FALSE(s.ctx.areas.at(area::reportlines));
    EXPECT_EQ(s.marks(), "NNNNNNNNNNN");
}

TEST(AppxSelect, OkBuildsTheChosenReportAndStaysOpen) {
    Sample s;
    AppxSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    dlg.reportList()->item(10)->setSelected(true); // Products
    dlg.okButton()->click();
    ASSERT_EQ(rec.layouts, (std::vector<std::string>{"apxprod"}));
    EXPECT_FALSE(rec.buttonsEnabled); // greyed during the run
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.exitButton()->isEnabled());
    // Row 10 is record 11, so the Y is in the eleventh and last place.
    EXPECT_EQ(s.marks(), "NNNNNNNNNNY");
    auto rpt = s.ctx.areas.at(area::reportlines);
    ASSERT_TRUE(rpt);
    const auto lines = read_report_lines(*rpt);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "Table 11.  Products: estimated prices, Sample County");
    // The list is rebuilt with the choice still selected, ready for another.
    ASSERT_EQ(dlg.reportList()->selectedItems().size(), 1);
    EXPECT_EQ(dlg.reportList()->row(dlg.reportList()->selectedItems().front()), 10);
    // A second report in the same dialog.
    dlg.reportList()->item(10)->setSelected(false);
    dlg.reportList()->item(2)->setSelected(true); // Tractors/Harvesters
    dlg.okButton()->click();
    EXPECT_EQ(rec.layouts, (std::vector<std::string>{"apxprod", "apxtrac"}));
    // Row 2 gives the Y in third place, and the Y of the first run is gone: a run replaces the
    // earlier mark and does not add to it.
    EXPECT_EQ(s.marks(), "NNYNNNNNNNN");
    // A QDialog starts with result 0, and accept() would have made it 1.
    EXPECT_EQ(dlg.result(), 0); // not ended by OK
}

TEST(AppxSelect, MarksAreReadFromTheTableWhenTheDialogOpens) {
    Sample s;
    // Written before the dialog is built, because the constructor reads the marks. Record 9 must
    // come up as row 8.
    s.whichappx()->setStr(9, "yorn", "Y");
    AppxSelectDialog dlg(s.ctx);
    ASSERT_EQ(dlg.reportList()->selectedItems().size(), 1);
    EXPECT_EQ(dlg.reportList()->row(dlg.reportList()->selectedItems().front()), 8);
}

// Exit, the close event and Escape each set every mark to "N" and close all
// tables.
TEST(AppxSelect, EveryWayOutClearsTheMarksAndClosesTheTables) {
    for (int way = 0; way < 3; ++way) {
        // A new sample for each pass, because leaving the dialog closes the tables and clears the
        // marks that the next pass needs.
        Sample s;
        AppxSelectDialog dlg(s.ctx);
        OutputRecorder rec;
        rec.attach(dlg);
        dlg.reportList()->item(0)->setSelected(true);
        dlg.okButton()->click();
        // The Y has to be there first; otherwise the check for eleven N's below would pass with
        // nothing cleared.
        ASSERT_EQ(s.marks(), "YNNNNNNNNNN") << way;
        selecttest::leave(dlg, selecttest::ways_out[way]);
        EXPECT_EQ(s.marks(), "NNNNNNNNNNN") << way;
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << way;
        // reportlines belongs here because the run above opened it, after the tables that were
        // open from the start.
        for (int a : {area::whichappx, area::param, area::products, area::reportlines})
            EXPECT_FALSE(s.ctx.areas.at(a)) << "way " << way << " area " << a;
    }
}

TEST(AppxSelect, CommandRunsTheDialogOverOpenAppx) {
    Sample s;
    // The sample has already opened the tables. Closing them makes the command open them itself,
    // which the checks in the callback then prove.
    s.ctx.areas.closeAll();
    CommandRegistry reg;
    register_input_report_commands(reg);
    // The command name has two blanks between the words, unlike the window title "Input Reports".
    ASSERT_TRUE(reg.has("Input  Reports"));
    bool ran = false;
    // The callback stands where the modal loop would run, so its checks see the dialog and the
    // tables while both are in use.
    run_appxselect(s.ctx, [&](QDialog& d) {
        ran = true;
        EXPECT_EQ(d.objectName(), "appxselect");
        EXPECT_TRUE(s.ctx.areas.at(area::whichappx));
        EXPECT_TRUE(s.ctx.areas.at(area::opnames));
        EXPECT_EQ(s.ctx.areas.current, area::whichappx);
        static_cast<AppxSelectDialog&>(d).exitDialog();
        return 0;
    });
    // Without this flag the checks inside the callback would pass unnoticed if it were never
    // called.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(s.ctx.areas.at(area::whichappx));
}

TEST(AppxSelect, CommandClearsTheMarksHoweverTheDialogEnds) {
    Sample s;
    run_appxselect(s.ctx, [&](QDialog& d) {
        auto& dlg = static_cast<AppxSelectDialog&>(d);
        // Replaces the output step, which would otherwise put up a modal dialog and wait for an
        // answer.
        dlg.output = [](AppContext&, const std::string&) { return OutputResult::Cancelled; };
        dlg.reportList()->item(4)->setSelected(true);
        dlg.okButton()->click();
        EXPECT_EQ(s.marks(), "NNNNYNNNNNN");
        // Neither Exit nor a close event has happened here, so the clearing checked below has to
        // come from the command's own ending.
        return 0; // ended without Exit
    });
    EXPECT_EQ(s.marks(), "NNNNNNNNNNN");
    EXPECT_FALSE(s.ctx.areas.at(area::whichappx));
}

TEST(AppxSelect, MissingTableIsShownAndNoDialogRuns) {
    Sample s;
    // Closed first so that the command must open the tables again and meet the gap, and because
    // some platforms refuse to remove an open file.
    s.ctx.areas.closeAll();
    fs::remove(fs::path(s.ctx.state.input_set_name) / "durinv.dbf");
    bool ran = false;
    run_appxselect(s.ctx, [&](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(s.msgs.hook.shown.size(), 1u);
    EXPECT_EQ(s.msgs.hook.shown[0].title, "ERROR");
    EXPECT_NE(s.msgs.hook.shown[0].text.find("durinv.dbf"), std::string::npos);
}

TEST(AppxSelect, ShortSelectionTableIsShownAndNoDialogRuns) {
    Sample s;
    s.ctx.areas.closeAll();
    auto t = s.whichappx();
    // Marks record 11 and any after it as deleted; pack() then drops them, leaving ten rows where
    // the dialog shows eleven.
    for (int r = 11; r <= t->recCount(); ++r)
        t->setDeleted(r, true);
    t->pack();
    bool ran = false;
    run_appxselect(s.ctx, [&](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(s.msgs.hook.shown.size(), 1u);
    EXPECT_NE(s.msgs.hook.shown[0].text.find("whichappx"), std::string::npos);
}

// A report-line table that cannot be written: the error is shown, no output
// choice opens, and the dialog is ready again.
TEST(AppxSelect, StoreErrorDuringTheBuildIsShown) {
    Sample s;
    const fs::path rpt = s.ctx.state.work_path / "apxprod.dbf";
    fs::remove(rpt);
    // A directory now has the name of the table, so it cannot be written as a file, and the entry
    // inside keeps a plain remove from clearing it away.
    fs::create_directories(rpt / "blocked");
    AppxSelectDialog dlg(s.ctx);
    OutputRecorder rec;
    rec.attach(dlg);
    dlg.reportList()->item(10)->setSelected(true);
    dlg.okButton()->click();
    EXPECT_TRUE(rec.layouts.empty());
    ASSERT_EQ(s.msgs.hook.shown.size(), 1u);
    EXPECT_EQ(s.msgs.hook.shown[0].title, "ERROR");
    EXPECT_NE(s.msgs.hook.shown[0].text.find("apxprod"), std::string::npos);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    // Still empty, since no layout got as far as the output step.
    EXPECT_EQ(dlg.lastLayout(), "");
}

// Answers the modal dialogs of the output step as they come up.
class ModalDriver {
public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    // The modal dialogs run their own event loop inside click(), so the test cannot act until they
    // are closed. The timer ticks within that loop and gives the answers, at most one step a tick
    // and in the order listed.
    explicit ModalDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || next_ >= steps_.size() || !w->isVisible())
                return;
            // A dialog with another name is left alone and looked at again on the next tick.
            if (w->objectName() != steps_[next_].first)
                return;
            seen.push_back(w->objectName().toStdString());
            // next_ has moved on by the time the step runs, so a step is not given twice even if
            // it runs an event loop itself.
            steps_[next_++].second(w);
        });
        timer_.start(10);
    }
    std::vector<std::string> seen;

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    // Declared last and so destroyed first: no tick can reach steps_ after it is gone.
    QTimer timer_;
};

// The whole road: OK, then appxrepo_print with "File", then printtofile.
TEST(AppxSelect, OkToATextFileThroughAppxrepoPrint) {
    Sample s;
    AppxSelectDialog dlg(s.ctx);
    ModalDriver driver({{"appxrepo_print", [](QWidget* w) { w->findChild<QPushButton*>("file")->click(); }},
                        {"printtofile", [](QWidget* w) {
                             // The blanks around the name are deliberate: they must be trimmed and
                             // the extension added, giving "labor.txt".
                             w->findChild<QLineEdit*>("printfilename")->setText(" labor ");
                             w->findChild<QPushButton*>("ok")->click();
                         }}});
    dlg.reportList()->item(1)->setSelected(true); // Labor
    dlg.okButton()->click();
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"appxrepo_print", "printtofile"}));
    EXPECT_EQ(s.ctx.output.print_loc, 3);
    EXPECT_EQ(s.ctx.output.printfilename, "labor.txt");
    // Labor lists every type in record order, the deleted one left out.
    // clang-format off
    const std::string want =
        "Table 2.  Labor names, units and wage rates.\n" + std::string(70, '_') + "\n" +
        "Item name             Unit        Wage Rate\n" + std::string(50, '_') + "\n" + "\n" +
        "Operator labor        hour         15.00\n"
        "Family labor          hour         10.00\n" +
        std::string(50, '_') + "\n";
    // clang-format on
    EXPECT_EQ(fixture::read_file(s.ctx.state.file_path / "labor.txt"), want);
}

TEST(AppxSelect, CancelInTheOutputChoiceWritesNothing) {
    Sample s;
    AppxSelectDialog dlg(s.ctx);
    ModalDriver driver(
        {{"appxrepo_print", [](QWidget* w) { w->findChild<QPushButton*>("cancel")->click(); }}});
    dlg.reportList()->item(10)->setSelected(true);
    dlg.okButton()->click();
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"appxrepo_print"}));
    EXPECT_EQ(s.ctx.output.print_loc, 0);
    // is_empty() throws on a missing path, so this also needs the output directory to exist.
    EXPECT_TRUE(fs::is_empty(s.ctx.state.file_path));
}

} // namespace
