// The Qt side of the report road: printing to PDF, the output choice dialog,
// printtofile, the "Print Job Cancelled" window and the order grids, driven
// through the real windows offscreen.
#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "reports/devicefile.h"
#include "reports/reportlines.h"
#include "reports/ui/ordergrid.h"
#include "reports/ui/outputdialogs.h"
#include "reports/ui/outputstep.h"
#include "reports/ui/renderer.h"
#include "reports/ui/road_commands.h"
#include "support/msg_hook_guard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Counts page objects in the raw bytes of the file, without a PDF reader, so it depends on the
// page dictionaries standing in the file as plain text. The tests set this count beside the one
// render_report returns: one tells what the renderer believes, the other what reached the disk.
int pdf_pages(const fs::path& pdf) {
    const std::string s = fixture::read_file(pdf);
    // The class [^s] keeps the page tree's own node out of the count: "/Type /Page" followed by a
    // line end matches, "/Type /Pages" does not. Without it a report of three pages would count at
    // least four.
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(s.begin(), s.end(), page), std::sregex_iterator()));
}

// Only names the target; the paper and its orientation come from configure_printer. The step tests
// also call this from their printerDialog hook, where it plays the part of the user choosing a
// printer.
void pdf_printer(QPrinter& p, const fs::path& file) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(file.string()));
}

// Three budgets of table A, each a device-file page of ten lines.
std::vector<ReportLine> three_budgets() {
    DeviceFile d;
    for (int b = 1; b <= 3; ++b) {
        // Each budget goes back to row 0, which starts its new page in the device file; the rows 1
        // to 9 below fill it up to ten lines.
        d.say(0, 0, "Table " + std::to_string(b) + ".A  Resource Use for Field Operations acre");
        for (int r = 1; r < 10; ++r)
            d.say(r, 2, "line " + std::to_string(r));
    }
    std::vector<ReportLine> out;
    int tn = 0;
    for (int i = 0; i < d.lineCount(); ++i) {
        // A title line raises tn before the line is stored, so the title already belongs to its
        // own group: the first ten lines carry "1", the next ten "2", the last ten "3". A line
        // ahead of the first title would get "0".
        if (opens_group(d.line(i), LoadRule::TableGroups))
            ++tn;
        // The page mark and the change of tn fall on the same line here. A renderer that broke the
        // page once for each of them would give more than three pages.
        out.push_back({d.line(i), std::to_string(tn), d.pageStart(i)});
    }
    return out;
}

using testsupport::MsgHookGuard;

// --- renderer ---------------------------------------------------------------

TEST(Renderer, EachBudgetOnItsOwnPdfPage) {
    fixture::TempDir dir;
    const auto lines = three_budgets();
    QPrinter printer(QPrinter::HighResolution);
    pdf_printer(printer, dir / "a.pdf");
    // The printer is configured from the same lines that are then drawn, because their width
    // decides the orientation. Drawing comes after it, as the page layout has to be settled before
    // the first page begins.
    configure_printer(printer, lines);
    EXPECT_EQ(render_report(printer, lines, layout_named("table2")), 3);
    EXPECT_EQ(pdf_pages(dir / "a.pdf"), 3);
}

TEST(Renderer, LongPlainReportFillsLetterPages) {
    // 150 lines of 40 columns: 10 point DejaVu Sans Mono spaces lines about
    // 11.6 points apart; 10 inches (720 points) less two footer lines hold
    // 59 lines, so the report takes 59 + 59 + 32 lines on three pages.
    fixture::TempDir dir;
    // With an empty tn on every line and a page mark on the first line alone, nothing but the
    // height of the paper can break this report.
    std::vector<ReportLine> lines(150, ReportLine{std::string(40, 'x'), "", false});
    lines[0].pageStart = true;
    QPrinter printer(QPrinter::HighResolution);
    pdf_printer(printer, dir / "b.pdf");
    configure_printer(printer, lines);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(render_report(printer, lines, layout_named("apxprod")), 3);
    EXPECT_EQ(pdf_pages(dir / "b.pdf"), 3);
}

TEST(Renderer, WideReportsTurnLandscapeAndShrinkTheFont) {
    // 90 and 91 columns stand on the two sides of the limit: the last width that stays upright and
    // the first that turns the paper.
    std::vector<ReportLine> narrow{{std::string(90, 'x'), "", true}};
    std::vector<ReportLine> wide{{std::string(91, 'x'), "", true}};
    QPrinter a(QPrinter::HighResolution), b(QPrinter::HighResolution);
    configure_printer(a, narrow);
    configure_printer(b, wide);
    EXPECT_EQ(a.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(b.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(b.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_NEAR(b.pageLayout().margins(QPageLayout::Inch).left(), 0.5, 1e-6);
    // 144 columns across 10 inches (720 points): 720 / (144 * 0.602) = 8.3.
    const QFont f = report_font(144, 720);
    // The bounds sit around the computed 8.3 points: the lower one leaves room for a size rounded
    // down by up to half a point, the upper one hardly any for a larger font, which would run past
    // the right margin.
    EXPECT_GT(f.pointSizeF(), 7.8);
    EXPECT_LE(f.pointSizeF(), 8.4);
    // The columns of a report are lined up with blanks, so they hold only in a font whose
    // characters all have the same width. QFontInfo tells about the font actually found, not the
    // one asked for.
    EXPECT_TRUE(QFontInfo(f).fixedPitch());
    // By width alone 20 columns in 540 points would allow 540 / (20 * 0.602), about 44.9 points,
    // so a short report shows the upper limit at work.
    EXPECT_DOUBLE_EQ(report_font(20, 540).pointSizeF(), 10.0); // capped
}

TEST(Renderer, TableOf144ColumnsPrintsLandscapeOneBudgetAPage) {
    // Two budgets of a 144-column table, 20 lines each, without page marks:
    // all 40 would fit one landscape page (7.5 inches less the footer hold
    // over 50 lines at about 8 point), so only the change of tn starts the
    // second page.
    fixture::TempDir dir;
    std::vector<ReportLine> lines;
    // The title has no page mark either: both groups pass false for all their lines, which leaves
    // tn, "1" and then "2", as the one thing that tells them apart.
    for (int b = 1; b <= 2; ++b)
        for (int i = 0; i < 20; ++i)
            lines.push_back({i == 0 ? "Table " + std::to_string(b) + ".J" : std::string(144, '9'),
                             std::to_string(b), false});
    QPrinter printer(QPrinter::HighResolution);
    pdf_printer(printer, dir / "w.pdf");
    configure_printer(printer, lines);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(render_report(printer, lines, layout_named("table1")), 2);
    EXPECT_EQ(pdf_pages(dir / "w.pdf"), 2);
    // The same 40 lines under another layout stay on one page, so it is the layout that decides
    // whether a change of tn breaks the page. This also proves that the two pages above did not
    // come from a lack of height.
    QPrinter plain(QPrinter::HighResolution);
    pdf_printer(plain, dir / "p.pdf");
    configure_printer(plain, lines);
    EXPECT_EQ(render_report(plain, lines, layout_named("wftable1")), 1);
}

TEST(Renderer, EmptyReportPrintsOneEmptyPage) {
    fixture::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    pdf_printer(printer, dir / "e.pdf");
    configure_printer(printer, {});
    // No lines still means one page and not zero, so a caller can count on a document being there
    // after an empty report.
    EXPECT_EQ(render_report(printer, {}, layout_named("list_ops")), 1);
    EXPECT_EQ(pdf_pages(dir / "e.pdf"), 1);
}

// --- output choice -------------------------------------------------------------

TEST(OutputChoice, FaceAndButtons) {
    // The number beside each button is what printLoc() reports and what the output step later
    // keeps in print_loc, with 0 for cancel. A click closes the dialog, so each button gets a new
    // one.
    for (auto [button, loc] : {std::pair{"print", 1}, {"preview", 2}, {"file", 3}, {"cancel", 0}}) {
        OutputChoiceDialog dlg(OutputForm::wfrepo_print);
        EXPECT_EQ(dlg.objectName(), "wfrepo_print");
        EXPECT_EQ(dlg.windowTitle(), "Print, Preview or File");
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        dlg.show();
        QStringList texts;
        // Only QLabel texts are gathered, so "Print", "Preview" and "File" must be there as labels
        // of their own; a caption on a button would not satisfy the check. A text that occurs more
        // than once is fine, since contains() asks for one.
        for (auto* l : dlg.findChildren<QLabel*>())
            texts << l->text();
        for (const char* t :
             {"Report is Finished.", "Click", "to send output to the printer.",
              "to view output on the screen.", "to send output to a file.", "Print", "Preview", "File"})
            EXPECT_TRUE(texts.contains(t)) << t;
        auto* b = dlg.findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.printLoc(), loc) << button;
    }
}

TEST(OutputChoice, ClosingByTheFrameIsCancel) {
    OutputChoiceDialog dlg(OutputForm::repo_print);
    dlg.show();
    // QDialog turns a close into a reject, so the dialog has to report 0 without any of its
    // buttons having been pressed.
    dlg.close();
    EXPECT_EQ(dlg.printLoc(), 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// --- print to file ----------------------------------------------------------------

struct FileDialogTest : ::testing::Test {
    // The dialog's callback counts into refreshed through this fixture. Members are destroyed in
    // reverse order, so dlg, declared last, goes before the counter and the folder it refers to.
    fixture::TempDir dir;
    int refreshed = 0;
    std::unique_ptr<PrintToFileDialog> dlg;
    void SetUp() override {
        dlg = std::make_unique<PrintToFileDialog>(dir.path(), [this] { ++refreshed; });
        dlg->show();
    }
    // The text is set in one go, not key by key, and OK is then clicked with the mouse. The ASSERT
    // in here leaves only this helper; the calling test goes on to its own checks.
    void type_and_ok(const QString& text) {
        auto* f = dlg->findChild<QLineEdit*>("printfilename");
        ASSERT_TRUE(f);
        f->setText(text);
        QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }
    QString field() const { return dlg->findChild<QLineEdit*>("printfilename")->text(); }
};

TEST_F(FileDialogTest, Face) {
    // The blank at the end of the title belongs to the expected text. The spreadsheet face further
    // down has the same title without it.
    EXPECT_EQ(dlg->windowTitle(), "Print To File ");
    auto* f = dlg->findChild<QLineEdit*>("printfilename");
    // The ten characters are for the name alone: the extension stands in a label of its own and is
    // added on OK, so it takes nothing from this length.
    EXPECT_EQ(f->maxLength(), 10);
    EXPECT_TRUE(f->text().isEmpty());
    auto* where = dlg->findChild<QLabel*>("file_path");
    ASSERT_TRUE(where);
    EXPECT_EQ(where->text().toStdString(), dir.path().string() + "/");
    QStringList texts;
    for (auto* l : dlg->findChildren<QLabel*>())
        texts << l->text();
    for (const char* t : {"Print File Name", "File Location:", "(without extension)", ".txt"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(FileDialogTest, BlanksAroundTheNameAreRemoved) {
    MsgHookGuard g;
    type_and_ok(" x ");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The blanks go before the extension is added, which gives "x.txt" and not " x .txt". An
    // accepted name calls the refresh callback once and, with no such file in the folder, asks
    // nothing.
    EXPECT_EQ(dlg->fileName(), "x.txt");
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(g.hook.shown.empty());
}

TEST_F(FileDialogTest, NamesOutsideTheFolderOrEmptyAreRefused) {
    // One dialog takes all the names in turn, which works because a refusal leaves it open with an
    // empty field. The list covers a step to the parent folder, both kinds of slash, a drive
    // prefix, and a name of blanks, which is empty once trimmed.
    for (const char* bad : {"../a", "a/b", "", "   ", "a\\b", "c:x"}) {
        // A new guard for each name starts with no messages, so the count of one below belongs to
        // this name and not to an earlier one.
        MsgHookGuard g;
        type_and_ok(bad);
        EXPECT_TRUE(dlg->isVisible()) << bad;
        EXPECT_FALSE(dlg->fileName()) << bad;
        ASSERT_EQ(g.hook.shown.size(), 1u) << bad;
        EXPECT_EQ(g.hook.shown[0].text, "Invalid File Name");
        EXPECT_EQ(g.hook.shown[0].title, "ERROR");
        EXPECT_TRUE(field().isEmpty());
    }
    // Checked after the whole loop: none of the six refusals may have called the callback.
    EXPECT_EQ(refreshed, 0);
}

TEST_F(FileDialogTest, ExistingFileAnsweredNoEmptiesTheField) {
    // The stream is a temporary that closes at the end of this statement, so the old text is on
    // disk before the dialog looks for the file.
    std::ofstream(dir / "corn.txt") << "old\n";
    MsgHookGuard g(MsgAnswer::No);
    type_and_ok("corn");
    ASSERT_EQ(g.hook.shown.size(), 1u);
    const MsgRequest& q = g.hook.shown[0];
    EXPECT_EQ(q.text, "File Already Exists: Replace it ?");
    EXPECT_EQ(q.title, "CAUTION");
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    // With No as the default answer, a bare Enter on the question keeps the old file.
    EXPECT_EQ(q.defaultAnswer, MsgAnswer::No);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(field().isEmpty());
    EXPECT_FALSE(dlg->fileName());
    EXPECT_EQ(fixture::read_file(dir / "corn.txt"), "old\n");
}

TEST_F(FileDialogTest, CancelGivesNoName) {
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->fileName());
}

TEST(PrintFileTwin, SpreadsheetFaceUsesItsExtension) {
    fixture::TempDir dir;
    // The last argument replaces the object name, the title and the extension together. The
    // refresh callback is empty here, and OK has to work without one.
    PrintToFileDialog dlg(dir.path(), {}, nullptr, {"printtoxlsfile", "Print To File", ".xls"});
    dlg.show();
    EXPECT_EQ(dlg.objectName(), "printtoxlsfile");
    EXPECT_EQ(dlg.windowTitle(), "Print To File");
    EXPECT_EQ(dlg.findChild<QLabel*>("extension")->text(), ".xls");
    // The search for an existing file uses the full name. "sum" becomes "sum.xls", so sum.txt with
    // the same stem raises no question and the guard stays empty.
    std::ofstream(dir / "sum.txt") << "a text report of that name is no conflict\n";
    MsgHookGuard g;
    dlg.nameField()->setText("sum");
    QTest::mouseClick(dlg.findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.fileName(), "sum.xls");
    EXPECT_TRUE(g.hook.shown.empty());
}

// --- the output step end to end -------------------------------------------------------

struct StepTest : ::testing::Test {
    fixture::TempDir dir;
    AppContext ctx;
    OutputState st;
    int refreshed = 0;
    void SetUp() override {
        // Tables and reports get separate folders, so a test can look at the reports folder alone
        // and find it empty when nothing was written.
        ctx.state.work_path = dir / "work";
        ctx.state.file_path = dir / "reports";
        fs::create_directories(ctx.state.work_path);
        fs::create_directories(ctx.state.file_path);
        ctx.refresh = [this] { ++refreshed; };
        DeviceFile d;
        // The sample covers three details of the text output: the blanks after the title are cut,
        // row 1, never written, becomes an empty line, and column 3 puts three blanks before
        // "body". The file is therefore "Table 1.A  Title\n\n   body\n".
        d.say(0, 0, "Table 1.A  Title   ");
        d.say(2, 3, "body");
        load_device_file(d, ctx.state, ctx.areas, "table2");
    }
    // Sinks whose dialogs are driven by `drive`, one call per dialog.
    std::unique_ptr<QtOutputSinks> sinks(std::function<void(QDialog&)> drive) {
        auto s = std::make_unique<QtOutputSinks>(nullptr, ctx.state.file_path, ctx.refresh);
        // The hook takes the place of the dialog's own event loop: it shows the window, lets drive
        // press its buttons and returns the result left behind. It holds drive by value, since the
        // parameter is gone once this function returns.
        s->exec = [drive](QDialog& d) {
            d.show();
            drive(d);
            return d.result();
        };
        return s;
    }
    // Static, so that the drive lambdas can call it without capturing the test.
    static void click(QDialog& d, const char* name) {
        auto* b = d.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(StepTest, ExistingFileAnsweredYesIsReplaced) {
    // The old text is longer than the new one, so a write that did not cut the file first would
    // leave a tail behind and fail the comparison below.
    std::ofstream(ctx.state.file_path / "corn.txt") << "old text that is longer\n";
    MsgHookGuard g(MsgAnswer::Yes);
    auto s = sinks([](QDialog& d) {
        // The choice dialog and the file dialog come one after the other through the same hook,
        // and the object name tells which one is open. Whatever is not "repo_print" is taken for
        // the file dialog.
        if (d.objectName() == "repo_print") {
            click(d, "file");
        } else {
            d.findChild<QLineEdit*>("printfilename")->setText("corn");
            click(d, "ok");
        }
    });
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::Written);
    EXPECT_EQ(st.print_loc, 3);
    EXPECT_EQ(st.printfilename, "corn.txt");
    EXPECT_EQ(fixture::read_file(ctx.state.file_path / "corn.txt"), "Table 1.A  Title\n\n   body\n");
    // The one message is the question whether to replace the file; a successful write adds none of
    // its own.
    EXPECT_EQ(g.hook.shown.size(), 1u);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(StepTest, OutputTakesTheTableInArea25WhateverTheLayout) {
    // A run stopped at data errors loads table2 and still names its layout;
    // the file holds what area 25 holds.
    MsgHookGuard g;
    auto s = sinks([](QDialog& d) {
        if (d.objectName() == "repo_print") {
            click(d, "file");
        } else {
            d.findChild<QLineEdit*>("printfilename")->setText("err");
            click(d, "ok");
        }
    });
    // SetUp loaded the lines under "table2", yet asking for "table13" must give the same text.
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table13", st), OutputResult::Written);
    EXPECT_EQ(fixture::read_file(ctx.state.file_path / "err.txt"), "Table 1.A  Title\n\n   body\n");
}

TEST_F(StepTest, UnknownLayoutIsReported) {
    MsgHookGuard g;
    // The layout is looked up before the user is asked anything, so any dialog at all fails this
    // test. The one thing shown is the error message.
    auto s = sinks([](QDialog&) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table99", st), OutputResult::Cancelled);
    ASSERT_EQ(g.hook.shown.size(), 1u);
    EXPECT_EQ(g.hook.shown[0].title, "ERROR");
}

TEST_F(StepTest, CancelInTheFileDialogWritesNothing) {
    auto s = sinks([](QDialog& d) { click(d, d.objectName() == "repo_print" ? "file" : "cancel"); });
    // Leaving the second dialog has a result of its own, FileCancelled, which a caller can tell
    // from the Cancelled of the unknown layout above.
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::FileCancelled);
    EXPECT_TRUE(fs::is_empty(ctx.state.file_path));
}

TEST_F(StepTest, FailedWriteIsReportedAndNotDone) {
    MsgHookGuard g;
    // Taken away after SetUp made it, so the name "x" still passes the dialog and the failure
    // comes only at the write. The message must name the file, and it is the only one.
    fs::remove_all(ctx.state.file_path); // the reports folder is gone
    auto s = sinks([](QDialog& d) {
        if (d.objectName() == "repo_print") {
            click(d, "file");
        } else {
            d.findChild<QLineEdit*>("printfilename")->setText("x");
            click(d, "ok");
        }
    });
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::WriteFailed);
    ASSERT_EQ(g.hook.shown.size(), 1u);
    EXPECT_EQ(g.hook.shown[0].title, "ERROR");
    EXPECT_NE(g.hook.shown[0].text.find("x.txt"), std::string::npos);
}

TEST_F(StepTest, PrintGoesToThePrinterChosen) {
    auto s = sinks([](QDialog& d) { click(d, "print"); });
    const fs::path pdf = dir / "p.pdf";
    // The hook stands where the system's printer dialog would open: it sets up the printer it is
    // given, and true means the user accepted. The step then draws on that same printer.
    s->printerDialog = [&pdf](QPrinter& p) {
        pdf_printer(p, pdf);
        return true;
    };
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::Printed);
    EXPECT_EQ(st.print_loc, 1);
    EXPECT_EQ(pdf_pages(pdf), 1);
}

TEST_F(StepTest, PrinterThatCannotBeDrawnOnIsReportedNotPrinted) {
    MsgHookGuard g;
    auto s = sinks([](QDialog& d) { click(d, "print"); });
    const fs::path pdf = dir / "missing" / "p.pdf"; // its folder does not exist
    s->printerDialog = [&pdf](QPrinter& p) {
        pdf_printer(p, pdf);
        return true;
    };
    // Only Printed is ruled out here; the test does not fix which other result comes back. What it
    // does fix is one error naming the file, and no file left behind.
    EXPECT_NE(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::Printed);
    ASSERT_EQ(g.hook.shown.size(), 1u);
    EXPECT_EQ(g.hook.shown[0].title, "ERROR");
    EXPECT_NE(g.hook.shown[0].text.find("p.pdf"), std::string::npos) << g.hook.shown[0].text;
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(StepTest, CancelledPrinterDialogShowsTheWaitWindow) {
    std::vector<std::string> shown;
    // Built by hand and not through sinks(), because that hook never runs an event loop, and the
    // window for a cancelled job needs one for its timer to end it.
    auto s = std::make_unique<QtOutputSinks>(nullptr, ctx.state.file_path);
    // Shortened from the window's usual sixty seconds, because the test waits for the timer to run
    // out.
    s->cancelledTimeout = std::chrono::milliseconds(30);
    s->printerDialog = [](QPrinter&) { return false; };
    s->exec = [&shown](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        if (d.objectName() == "repo_print") {
            d.show();
            click(d, "print");
            return d.result();
        }
        auto* w = qobject_cast<PrintCancelledWindow*>(&d);
        EXPECT_TRUE(w);
        EXPECT_EQ(w->findChild<QLabel*>("message")->text(), "Print Job Cancelled");
        return d.exec(); // returns when the timer runs out
    };
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::PrintCancelled);
    // The order counts as well: the choice comes first, and the window follows only after the
    // printer dialog has returned false.
    EXPECT_EQ(shown, (std::vector<std::string>{"repo_print", "printcancelled"}));
}

TEST(PrintCancelled, SixtySecondsOrAKey) {
    PrintCancelledWindow w;
    EXPECT_EQ(w.timer()->interval(), 60000);
    w.show();
    EXPECT_TRUE(w.timer()->isActive());
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_FALSE(w.isVisible());
    // Closing by a key must stop the timer too, or it would still fire later for a window that is
    // already gone from the screen.
    EXPECT_FALSE(w.timer()->isActive());

    // The first window is closed by now, so the mouse click needs one of its own.
    PrintCancelledWindow c;
    c.show();
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_FALSE(c.isVisible());
}

TEST_F(StepTest, PreviewDrawsThroughTheRenderer) {
    DeviceFile d;
    for (int b = 1; b <= 3; ++b) {
        d.say(0, 0, "Table " + std::to_string(b) + ".A  x"); // one page each
        d.say(1, 0, "body");
    }
    // Takes the place of the table SetUp loaded: three budgets with a page each, so that a count
    // of 3 cannot come from the single page of the usual sample.
    load_device_file(d, ctx.state, ctx.areas, "table2");
    // Starts at a value no page count can have, so the check at the end also fails if the preview
    // never opened.
    int pages = -1;
    auto s = sinks([&pages](QDialog& d) {
        if (d.objectName() == "repo_print") {
            click(d, "preview");
            return;
        }
        EXPECT_EQ(d.objectName(), "preview");
        auto* w = d.findChild<QPrintPreviewWidget*>();
        EXPECT_TRUE(w);
        if (w) {
            // Makes the widget ask for its pages again, which runs the drawing code at once. The
            // count is read only after that and before the dialog is rejected.
            w->updatePreview();
            QApplication::processEvents();
            pages = w->pageCount();
        }
        d.reject();
    });
    EXPECT_EQ(run_output_step(ctx, *s, OutputForm::repo_print, "table2", st), OutputResult::Previewed);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(st.print_loc, 2);
}

// --- order grids ------------------------------------------------------------------

struct GridTest : ::testing::Test {
    fixture::TempDir dir;
    AppContext ctx;
    void SetUp() override {
        ctx.state.work_path = dir.path();
        // One table for each kind of grid, all with the same columns. The N field is three digits
        // wide, which is where the limit of 999 in the grid comes from.
        for (const char* name : {"whichtab", "whichwftab", "whichappx"}) {
            auto t = Table::create(dir / (std::string(name) + ".dbf"),
                                   {{"title", 'C', 60, 0}, {"yorn", 'C', 1, 0}, {"taborder", 'N', 3, 0}});
            for (int i = 1; i <= 4; ++i) {
                int r = t->appendBlank();
                t->setStr(r, "title", "Report " + std::to_string(i));
                t->setStr(r, "yorn", "N");
                // The order number equals the record number at the start, so an untouched record n
                // still reads n. Records count from 1 and model rows from 0: row 2 of the grid is
                // record 3.
                t->setNum(r, "taborder", i);
            }
        }
    }
};

TEST_F(GridTest, TypedNumberReachesTheTable) {
    MsgHookGuard g;
    run_order_grid(ctx, OrderGridKind::whichtabord, [this, &g](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), "Budget Report  Order ");
        EXPECT_EQ(d.findChild<QLabel*>("prompt")->text(), "Enter the Budget Report Order Numbers");
        auto* view = d.findChild<QTableView*>("whichtab");
        EXPECT_TRUE(view);
        // A plain return, because gtest's ASSERT macros do not compile in a lambda that returns a
        // value.
        if (!view)
            return 0;
        auto* m = view->model();
        EXPECT_EQ(m->rowCount(), 4);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Table");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Number");
        EXPECT_EQ(m->data(m->index(1, 0)).toString(), "Report 2");
        EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);
        // Type into the Number cell of row 3 and leave it: a text that is
        // no whole number is kept as typed and refused whole, never cut to
        // the digits in it.
        const QModelIndex cell = m->index(2, 1);
        auto t = ctx.areas.at(area::whichtab_order);
        const double before = t->num(3, "taborder");
        // The refused text goes first, so the second round also shows that the cell can be edited
        // again after a refusal.
        for (const char* typed : {"42x", "42"}) {
            view->setCurrentIndex(cell);
            view->edit(cell);
            auto* editor = view->findChild<QLineEdit*>("taborder");
            EXPECT_TRUE(editor);
            if (editor) {
                editor->selectAll();
                QTest::keyClicks(editor, typed);
                // The letter has to reach the field. If the editor swallowed it, "42x" would turn
                // into a valid 42 and be stored without a word.
                EXPECT_EQ(editor->text(), typed);
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents(); // the view commits the editor queued
                // The view deletes a closed editor later, not at once. Without this the old line
                // edit could still be found by the name "taborder" in the next round and take the
                // keys meant for the new one.
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            if (std::string(typed) == "42x") {
                EXPECT_DOUBLE_EQ(t->num(3, "taborder"), before);
                EXPECT_EQ(g.hook.shown.size(), 1u);
                if (!g.hook.shown.empty()) {
                    // Only the first line of the message is compared. If it has no line break,
                    // find() gives npos and substr() takes the whole text.
                    EXPECT_EQ(g.hook.shown[0].text.substr(0, g.hook.shown[0].text.find('\n')),
                              "Number takes a whole number up to 999.");
                }
                g.hook.shown.clear();
            }
        }
        EXPECT_DOUBLE_EQ(t->num(3, "taborder"), 42);
        EXPECT_TRUE(g.hook.shown.empty());
        // Out of range or not whole: refused with what the cell takes, the
        // table keeps its number.
        for (const char* bad : {"1000", "2.5", "12.5", "-1"}) {
            // Goes straight to the model, past any editor, so the rule is shown to hold in setData
            // itself. 1000 is one above the highest number allowed, and 2.5 is refused rather than
            // rounded.
            EXPECT_FALSE(m->setData(m->index(0, 1), bad, Qt::EditRole)) << bad;
            EXPECT_EQ(g.hook.shown.size(), 1u) << bad;
            g.hook.shown.clear();
        }
        EXPECT_FALSE(m->setData(m->index(0, 0), "x", Qt::EditRole));
        // 0 is the lower end of the range and is taken, while -1 above is not. Record 1 still has
        // its first number after the refusals.
        EXPECT_TRUE(m->setData(m->index(3, 1), "0", Qt::EditRole));
        EXPECT_DOUBLE_EQ(t->num(1, "taborder"), 1);
        EXPECT_DOUBLE_EQ(t->num(4, "taborder"), 0);
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(ctx.areas.at(area::whichtab_order), nullptr); // OK closed all tables
    // The table is opened by its file name and reloaded after the grid has closed its own, so the
    // 42 has to come from what was saved.
    auto again = Table::open(dir / "whichtab.dbf");
    again->reload();
    EXPECT_DOUBLE_EQ(again->num(3, "taborder"), 42);
}

TEST_F(GridTest, FrameCloseOfTheWholeFarmGridLeavesItsTableOpen) {
    run_order_grid(ctx, OrderGridKind::whichfmord, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Whole Farm  Report  Order");
        EXPECT_EQ(d.findChild<QLabel*>("prompt")->text(), "Enter the Whole Farm Report Order Numbers.");
        d.show();
        d.close();
        return d.result();
    });
    // The same close by the frame ends differently for the two grids: the whole farm table stays
    // in its work area, the input report table below does not. Code that makes the grids alike
    // would fail here.
    EXPECT_NE(ctx.areas.at(area::whichwftab_order), nullptr);
    run_order_grid(ctx, OrderGridKind::whichapxord, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Input Report Order ");
        EXPECT_NE(d.findChild<QTableView*>("whichappx"), nullptr);
        d.show();
        d.close();
        return d.result();
    });
    EXPECT_EQ(ctx.areas.at(area::whichappx_order), nullptr);
}

TEST_F(GridTest, MissingTableIsReported) {
    fs::remove(dir / "whichappx.dbf");
    MsgHookGuard g;
    bool ran = false;
    // The hook must not be called at all: the missing table is noticed before a window exists, and
    // a single error message takes its place.
    run_order_grid(ctx, OrderGridKind::whichapxord, [&ran](QDialog&) {
        ran = true;
        return 0;
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(g.hook.shown.size(), 1u);
    EXPECT_EQ(g.hook.shown[0].title, "ERROR");
}

TEST(RoadCommands, RegistersTheThreeGrids) {
    CommandRegistry reg;
    register_road_commands(reg);
    // Commands are found by their text, so these strings must match the registered names exactly.
    // Only their presence is checked; none of them is run.
    EXPECT_TRUE(reg.has("Budget Report Order"));
    EXPECT_TRUE(reg.has("Whole Farm Report Order"));
    EXPECT_TRUE(reg.has("Input Report Order"));
}

} // namespace
