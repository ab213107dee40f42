// The file choice of the output step under faults, through the real dialogs
// offscreen: a full disk and a link planted in the reports folder leave
// every file as it was, and the user reads why.
#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/smalldisk.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"
#include "reports/devicefile.h"
#include "reports/reportlines.h"
#include "reports/ui/outputdialogs.h"
#include "reports/ui/outputstep.h"
#include "reports/ui/road_commands.h"
#include "support/msg_hook_guard.h"

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

using Answers = testsupport::MsgHookGuard;

using fixture::FailingWrites;

// Works on the real output step with scripted button presses. Each test calls prepare() itself and
// not from SetUp, because the reports folder may have to lie on a small disk that is mounted
// first.
class FileOutput : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppContext ctx;
    OutputState st;
    // The exact bytes of corn.txt before the test; comparing the file with it afterwards shows
    // that a failed write neither shortened nor changed it.
    std::string old;

    // `reports` is the reports folder; it holds the old report corn.txt.
    void prepare(const fs::path& reports) {
        // The work tables always go under dir, even when the reports folder is on a small disk, so
        // a full disk hits the report file and not the tables it is made from.
        ctx.state.work_path = dir / "work";
        ctx.state.file_path = reports;
        fs::create_directories(ctx.state.work_path);
        fs::create_directories(reports);
        DeviceFile d;
        d.say(0, 0, "Table 1.A  Title");
        // Starts at row 2, so row 1 stays blank. The finished report therefore begins with the
        // title and two line ends, which the full disk test looks for.
        for (int r = 2; r < 200; ++r)
            d.say(r, 3, "line " + std::to_string(r) + std::string(40, '.'));
        load_device_file(d, ctx.state, ctx.areas, "table2");
        for (int i = 0; i < 121; ++i)
            old += "old report line " + std::string(43, 'o') + "\n";
        // The unnamed stream is closed at the end of this statement, so the whole file is written
        // before anything reads it.
        std::ofstream(reports / "corn.txt", std::ios::binary) << old;
        // Each line has 16 + 43 characters and a line end, 60 bytes, and 121 of them make 7260.
        ASSERT_EQ(old.size(), 7260u);
    }
    // Output choice "File", then `typed` in the print-to-file dialog; a
    // dialog that stays open after OK is cancelled.
    OutputResult fileAs(const std::string& typed) {
        QtOutputSinks s(nullptr, ctx.state.file_path, {});
        // Takes the place of running the dialogs modally. The output step calls it once for each
        // dialog, and the object name tells which one is up: the output choice first, then the
        // print-to-file dialog.
        s.exec = [typed](QDialog& d) {
            d.show();
            auto press = [&d](const char* name) {
                if (auto* b = d.findChild<QPushButton*>(name))
                    QTest::mouseClick(b, Qt::LeftButton);
            };
            if (d.objectName() == "repo_print") {
                press("file");
            } else {
                d.findChild<QLineEdit*>("printfilename")->setText(QString::fromStdString(typed));
                press("ok");
                // Still visible after OK means that the dialog did not accept the name. Cancelling
                // gives the step a result to go on with, which the link test sees as
                // FileCancelled.
                if (d.isVisible())
                    press("cancel");
            }
            return d.result();
        };
        // The name "table2" has to match the one prepare() loaded the lines under.
        return run_output_step(ctx, s, OutputForm::repo_print, "table2", st);
    }
};

TEST_F(FileOutput, failedWriteKeepsTheOldReportAndTellsTheUser) {
    prepare(dir / "reports");
    Answers yes(MsgAnswer::Yes); // "Replace it ?"
    // Made after prepare(), so the old report and the work table are written before the fault
    // begins.
    FailingWrites fault;
    EXPECT_EQ(fileAs("corn"), OutputResult::WriteFailed);
    EXPECT_EQ(fixture::read_file(ctx.state.file_path / "corn.txt"), old);
    // The first message is the question whether to replace the file, the second the error, so the
    // error is read from shown[1].
    ASSERT_EQ(yes.hook.shown.size(), 2u);
    const MsgRequest& m = yes.hook.shown[1];
    EXPECT_EQ(m.title, "ERROR");
    EXPECT_NE(m.text.find("corn.txt"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("No space left on device"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("the file there before is kept"), std::string::npos) << m.text;
    // Only the part up to the first line end is compared. Should there be none, find() gives npos
    // and substr() takes the whole text.
    EXPECT_EQ(m.text.substr(0, m.text.find('\n')),
              "The report file corn.txt cannot be written: No space left on device (the file there before is "
              "kept).");
}

TEST_F(FileOutput, fullDiskKeepsTheOldReportAndANewNameStaysAbsent) {
    fixture::SmallDisk disk(64 * 1024);
    // Where such a disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    prepare(disk / "reports");
    // The disk is filled only after prepare() has put the old report on it; a fill of 0 bytes
    // would mean that the disk was not usable to begin with.
    ASSERT_GT(disk.fill(), 0u);
    {
        // Each guard lives in its own block, so the messages are counted from zero for the next
        // step.
        Answers yes(MsgAnswer::Yes);
        EXPECT_EQ(fileAs("corn"), OutputResult::WriteFailed);
        EXPECT_EQ(fixture::read_file(ctx.state.file_path / "corn.txt"), old);
        ASSERT_EQ(yes.hook.shown.size(), 2u);
        EXPECT_NE(yes.hook.shown[1].text.find("No space left on device"), std::string::npos)
            << yes.hook.shown[1].text;
    }
    {
        Answers ok(MsgAnswer::Ok);
        EXPECT_EQ(fileAs("fresh"), OutputResult::WriteFailed);
        EXPECT_FALSE(fs::exists(ctx.state.file_path / "fresh.txt"));
        // No fresh.txt exists, so there is no question about replacing it and the error is the
        // only message.
        ASSERT_EQ(ok.hook.shown.size(), 1u);
        EXPECT_NE(ok.hook.shown[0].text.find("fresh.txt"), std::string::npos);
    }
    // Room again: the report replaces the old one.
    disk.unfill();
    Answers yes(MsgAnswer::Yes);
    EXPECT_EQ(fileAs("corn"), OutputResult::Written);
    // rfind() with position 0 can match only at the very start, so this checks how the file
    // begins.
    EXPECT_EQ(fixture::read_file(ctx.state.file_path / "corn.txt").rfind("Table 1.A  Title\n\n", 0), 0u);
}

TEST_F(FileOutput, aLinkPlantedInTheReportsFolderIsRefusedBeforeReplaceIsAsked) {
    prepare(dir / "reports");
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "system.cfg") << "not a report\n";
    fs::create_symlink(dir / "outside" / "system.cfg", ctx.state.file_path / "cfg.txt");
    // This link points to a file that does not exist. A plain exists() follows links and would
    // call the name free, and writing through it would create new.cfg outside the folder.
    fs::create_symlink(dir / "outside" / "new.cfg", ctx.state.file_path / "dangle.txt");
    for (const char* typed : {"cfg", "dangle"}) {
        SCOPED_TRACE(typed);
        Answers yes(MsgAnswer::Yes);
        EXPECT_EQ(fileAs(typed), OutputResult::FileCancelled);
        ASSERT_EQ(yes.hook.shown.size(), 1u); // no "Replace it ?"
        EXPECT_EQ(yes.hook.shown[0].title, "ERROR");
        EXPECT_NE(yes.hook.shown[0].text.find(std::string(typed) + ".txt"), std::string::npos)
            << yes.hook.shown[0].text;
        EXPECT_NE(yes.hook.shown[0].text.find("link"), std::string::npos);
    }
    EXPECT_EQ(fixture::read_file(dir / "outside" / "system.cfg"), "not a report\n");
    EXPECT_FALSE(fs::exists(dir / "outside" / "new.cfg"));
    // The link itself must also remain: it is neither replaced by a report nor removed.
    EXPECT_TRUE(fs::is_symlink(ctx.state.file_path / "cfg.txt"));
}

TEST_F(FileOutput, aLinkPlantedAfterTheDialogIsRefusedByTheWrite) {
    prepare(dir / "reports");
    std::ofstream(dir / "system.cfg") << "not a report\n";
    Answers ok(MsgAnswer::Ok);
    // Calls the write step directly, passing by the checks of the dialog. The first write, to a
    // plain name, must succeed without a message, so the failure below comes from the link and
    // nothing else.
    EXPECT_TRUE(write_report_file(nullptr, ctx.state.file_path / "late.txt", "x"));
    EXPECT_TRUE(ok.hook.shown.empty());
    fs::remove(ctx.state.file_path / "late.txt");
    fs::create_symlink(dir / "system.cfg", ctx.state.file_path / "late.txt");
    EXPECT_FALSE(write_report_file(nullptr, ctx.state.file_path / "late.txt", "y"));
    ASSERT_EQ(ok.hook.shown.size(), 1u);
    EXPECT_NE(ok.hook.shown[0].text.find("late.txt"), std::string::npos);
    EXPECT_EQ(ok.hook.shown[0].text,
              "The report file late.txt cannot be written: it is a link or a folder, not a plain file.\n(" +
                  (ctx.state.file_path / "late.txt").string() + ")");
    EXPECT_EQ(fixture::read_file(dir / "system.cfg"), "not a report\n");
}

// Print with the printer's output file (Print to File, PDF) on a full
// disk: the PDF writer says nothing of the failed writes, so the step checks
// the document itself; the old file stays and the user reads why.
class PrintToPdf : public FileOutput {
protected:
    OutputResult printTo(const fs::path& pdf) {
        QtOutputSinks s(nullptr, ctx.state.file_path, {});
        s.exec = [](QDialog& d) {
            d.show();
            if (auto* b = d.findChild<QPushButton*>("print"))
                QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        };
        // Stands in for the system's printer dialog: it sets the printer to write a PDF to the
        // given path and returns true, as if the user had accepted.
        s.printerDialog = [pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
        return run_output_step(ctx, s, OutputForm::repo_print, "table2", st);
    }
};

TEST_F(PrintToPdf, fullDiskKeepsTheOldDocumentAndSaysSo) {
    fixture::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    // The reports folder stays off the small disk, so the PDF is the only thing that competes for
    // its room.
    prepare(dir / "reports");
    Answers ok(MsgAnswer::Ok);
    const fs::path pdf = disk / "report.pdf";
    ASSERT_EQ(printTo(pdf), OutputResult::Printed);
    const std::string old = fixture::read_file(pdf);
    // A PDF ends with the %%EOF marker, so finding it shows that the document used for comparison
    // is complete.
    ASSERT_NE(old.rfind("%%EOF"), std::string::npos);
    EXPECT_TRUE(ok.hook.shown.empty());
    // Room for part of a document only: the writer cuts it short.
    const std::size_t room = disk.fill("probe");
    disk.unfill("probe");
    ASSERT_GT(room, old.size());
    // Leaves room for about half a document: with 200000 bytes free and a document of 40000, the
    // filler takes 180000 and 20000 remain. The check above keeps the unsigned subtraction from
    // wrapping round.
    std::ofstream(disk / "filler", std::ios::binary) << std::string(room - old.size() / 2, 'f');
    EXPECT_NE(printTo(pdf), OutputResult::Printed);
    ASSERT_EQ(ok.hook.shown.size(), 1u);
    EXPECT_EQ(ok.hook.shown[0].title, "ERROR");
    EXPECT_NE(ok.hook.shown[0].text.find("report.pdf"), std::string::npos) << ok.hook.shown[0].text;
    EXPECT_EQ(fixture::read_file(pdf), old);
    // No partly written document may be left beside the old one under this name.
    EXPECT_FALSE(fs::exists(disk / ".report.pdf.part"));
}

TEST_F(PrintToPdf, aLinkAsTheOutputFileIsNotFollowed) {
    prepare(dir / "reports");
    std::ofstream(dir / "system.cfg") << "not a report\n";
    fs::create_symlink(dir / "system.cfg", dir / "out.pdf");
    Answers ok(MsgAnswer::Ok);
    // Any result but Printed will do here; the message and the untouched target below are what is
    // pinned down.
    EXPECT_NE(printTo(dir / "out.pdf"), OutputResult::Printed);
    ASSERT_EQ(ok.hook.shown.size(), 1u);
    EXPECT_NE(ok.hook.shown[0].text.find("link"), std::string::npos);
    EXPECT_EQ(ok.hook.shown[0].text,
              "The file out.pdf cannot be written: it is a link or a folder, not a plain "
              "file.\n(" +
                  (dir / "out.pdf").string() + ")");
    EXPECT_EQ(fixture::read_file(dir / "system.cfg"), "not a report\n");
}

} // namespace
