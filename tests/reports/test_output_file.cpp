// The report files written into the reports folder: whole or not at all,
// never through a link, and a failed write says why while the old file stays.
#include "reports/devicefile.h"
#include "reports/output.h"
#include "reports/xls_writer.h"

#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/smalldisk.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Directory order is unspecified, so the names are sorted to compare equal with a literal list.
// Names that begin with a dot are listed too, which is how a leftover ".corn.txt.part" would show
// up.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A report of n lines like the ones the output step writes.
std::string report_of(int n, char mark) {
    // Each line is 58 characters plus the digits of its number, line end included. 120 lines make
    // 10 * 59 + 90 * 60 + 20 * 61 = 7,210 bytes. Different marks keep an old and a new report
    // apart in every line.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "  Line " + std::to_string(i) + std::string(50, mark) + "\n";
    return s;
}

// One way for a write to fail: `what` becomes the test's name, and `err` is both the error
// injected and the one whose text the exception must carry.
struct WriteFault {
    const char* what;
    int err;
};

class FailedReportWrite : public ::testing::TestWithParam<WriteFault> {};

// A failed save must throw a DbfError that names the report itself, not a temporary, and must
// leave the folder exactly as it was.
TEST_P(FailedReportWrite, keepsTheOldReportByteForByteAndSaysWhy) {
    fixture::TempDir dir;
    const fs::path file = dir / "corn.txt";
    const std::string old = report_of(120, 'o');
    fixture::write_file(file, old);
    // Set up only after the old report is on disk, so that the fault is meant for the save alone.
    // As a later local than `dir` it is also destroyed first, before the folder is removed.
    fixture::FailingWrites fault(1, GetParam().err);
    try {
        save_output_file(file, report_of(200, 'n'));
        // FAIL returns from the test at once, so a save that wrongly succeeds is reported here and
        // the checks below are not reached.
        FAIL() << "the write claimed success";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_EQ(e.reason(), std::strerror(GetParam().err));
        EXPECT_NE(std::string(e.what()).find("corn.txt"), std::string::npos);
    }
    EXPECT_EQ(fixture::read_file(file), old);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"corn.txt"}); // no temporary left
}

// The same faults with no old file to fall back on: neither a partial report nor a temporary may
// stay, so the folder must be empty again.
TEST_P(FailedReportWrite, leavesNoFileUnderANewName) {
    fixture::TempDir dir;
    fixture::FailingWrites fault(1, GetParam().err);
    EXPECT_THROW(save_output_file(dir / "new.txt", report_of(3, 'n')), DbfError);
    EXPECT_TRUE(names_in(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedReportWrite,
                         ::testing::Values(WriteFault{"full disk", ENOSPC}, WriteFault{"io error", EIO},
                                           WriteFault{"quota", EDQUOT}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "full disk" becomes "full_disk".
                             std::string n = info.param.what;
                             for (char& c : n)
                                 if (c == ' ')
                                     c = '_';
                             return n;
                         });

TEST(ReportFile, replacesTheOldReportAndKeepsItsPermissions) {
    fixture::TempDir dir;
    const fs::path file = dir / "corn.txt";
    fixture::write_file(file, report_of(300, 'o'));
    ::chmod(file.c_str(), 0600);
    // Far shorter than the 300 lines it replaces: a save that wrote over the old bytes without
    // cutting the file would leave their tail, and the comparison below would catch it.
    const std::string text = report_of(4, 'n');
    save_output_file(file, text);
    EXPECT_EQ(fixture::read_file(file), text);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds. 0600 is narrower than what a
    // newly created file usually gets, so a replacement that did not take over the old mode would
    // show.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"corn.txt"});
}

TEST(ReportFile, aTemporaryLeftByAKilledWriteIsNotFollowed) {
    fixture::TempDir dir;
    fs::create_directories(dir / "reports");
    fixture::write_file(dir / "outside.txt", "keep me");
    // The link stands at the name the save uses for its temporary. Opening that name without care
    // would put the new text into outside.txt.
    fs::create_symlink(dir / "outside.txt", dir / "reports" / ".corn.txt.part");
    save_output_file(dir / "reports" / "corn.txt", "new");
    EXPECT_EQ(fixture::read_file(dir / "outside.txt"), "keep me");
    EXPECT_EQ(fixture::read_file(dir / "reports" / "corn.txt"), "new");
    // The planted link must be gone as well, not just left unused beside the finished report.
    EXPECT_EQ(names_in(dir / "reports"), std::vector<std::string>{"corn.txt"});
}

// What may stand under the name in the reports folder instead of a report.
struct Planted {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table below capture nothing.
    // It gets the report's own path and the outside file's path, and puts something other than a
    // file at the first.
    void (*plant)(const fs::path& reports, const fs::path& outside);
    bool targetExists; // the outside file is there before the write
};

class PlantedName : public ::testing::TestWithParam<Planted> {};

// Both writers must refuse the name before they touch anything: the outside file, the list of
// names in the folder and the planted entry itself are compared afterwards.
TEST_P(PlantedName, isRefusedForTextAndSpreadsheetAndNothingOutsideChanges) {
    for (const char* name : {"corn.txt", "corn.xls"}) {
        SCOPED_TRACE(name);
        // A new folder for each name, so the entry planted for corn.txt cannot influence the
        // corn.xls round.
        fixture::TempDir dir;
        const fs::path reports = dir / "reports";
        fs::create_directories(reports);
        const fs::path outside = dir / "outside" / "precious.dat";
        // The outside folder is made even when the file in it is not. A write through the dangling
        // link could then really create the file, and the exists check below would notice it.
        fs::create_directories(outside.parent_path());
        if (GetParam().targetExists)
            fixture::write_file(outside, "precious bytes");
        GetParam().plant(reports / name, outside);
        EXPECT_TRUE(unusable_output_name(reports / name));
        // Taken after planting, so the planted name belongs to the expected list and a stray
        // temporary would be the difference.
        const auto before = names_in(reports);
        try {
            if (std::string(name).ends_with(".xls")) {
                XlsSheet s;
                s.name = "tempfile";
                s.rows = {{XlsCell::txt("Name1"), XlsCell::num(1.5)}};
                write_xls(reports / name, s);
            } else {
                save_output_file(reports / name, "the report\n");
            }
            FAIL() << "written through " << GetParam().what;
        } catch (const DbfError& e) {
            EXPECT_EQ(e.file(), reports / name);
            // The reason is the writer's own wording and not an operating system text, so only the
            // telling part of it is compared.
            EXPECT_NE(e.reason().find("link or a folder"), std::string::npos) << e.reason();
        }
        if (GetParam().targetExists)
            EXPECT_EQ(fixture::read_file(outside), "precious bytes");
        else
            EXPECT_FALSE(fs::exists(outside));
        EXPECT_EQ(names_in(reports), before);
        EXPECT_TRUE(unusable_output_name(reports / name)); // left as it was
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedName,
    ::testing::Values(
        Planted{"link to a file outside",
                [](const fs::path& n, const fs::path& o) { fs::create_symlink(o, n); }, true},
        Planted{"dangling link", [](const fs::path& n, const fs::path& o) { fs::create_symlink(o, n); },
                false},
        Planted{"link to a folder outside",
                [](const fs::path& n, const fs::path& o) {
                    // Links to the folder that holds precious.dat, so here the name leads to a
                    // directory and not to a file.
                    fs::create_directory_symlink(o.parent_path(), n);
                },
                true},
        Planted{"relative link",
                [](const fs::path& n, const fs::path&) { fs::create_symlink("../outside/precious.dat", n); },
                true},
        Planted{"folder", [](const fs::path& n, const fs::path&) { fs::create_directory(n); }, true}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

// The device file's copy has its own temporary name, tempfile_name plus ".part" with no leading
// dot, so it needs its own check against a link left there.
TEST(ReportFile, theDeviceFileCopyDoesNotWriteThroughALeftLink) {
    fixture::TempDir dir;
    fixture::write_file(dir / "outside.txt", "keep me");
    fs::create_symlink(dir / "outside.txt", dir / (std::string(DeviceFile::tempfile_name) + ".part"));
    DeviceFile dev;
    dev.say(0, 0, "line");
    dev.writeTempfile(dir.path());
    EXPECT_EQ(fixture::read_file(dir / "outside.txt"), "keep me");
    EXPECT_EQ(fixture::read_file(dir / DeviceFile::tempfile_name), "line\n");
    // Reading the text back would also succeed through a link, so the finished copy is checked to
    // be a file of its own.
    EXPECT_FALSE(fs::is_symlink(dir / DeviceFile::tempfile_name));
}

// The counterpart of the refusals: a name that is still free and one held by an ordinary file must
// both stay usable, or no report could be written or replaced.
TEST(ReportFile, aPlainFileOrNothingIsAUsableName) {
    fixture::TempDir dir;
    EXPECT_FALSE(unusable_output_name(dir / "none.txt"));
    fixture::write_file(dir / "old.txt", "x");
    EXPECT_FALSE(unusable_output_name(dir / "old.txt"));
}

// The real thing: a small file system filled up. The old report and the old
// workbook stay byte for byte; a new name leaves nothing behind.
TEST(ReportFileOnFullDisk, oldTextReportAndWorkbookStayWhole) {
    // Small enough to fill quickly. Where such a disk cannot be mounted the test is skipped with
    // the fixture's reason and does not fail.
    fixture::SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const std::string old = report_of(120, 'o'); // 7,200 bytes or so
    fixture::write_file(disk / "corn.txt", old);
    XlsSheet oldSheet;
    oldSheet.name = "tempfile";
    oldSheet.rows = {{XlsCell::txt("Name1"), XlsCell::txt("Total")},
                     {XlsCell::txt("corn"), XlsCell::num(360.9)}};
    write_xls(disk / "sum.xls", oldSheet);
    const std::string oldXls = fixture::read_file(disk / "sum.xls");
    ASSERT_FALSE(oldXls.empty());
    // Both old files are written before this point. The fill must have taken some room, otherwise
    // the refusals below would prove nothing.
    ASSERT_GT(disk.fill(), 0u);

    EXPECT_THROW(save_output_file(disk / "corn.txt", report_of(150, 'n')), DbfError);
    EXPECT_EQ(fixture::read_file(disk / "corn.txt"), old);
    EXPECT_THROW(save_output_file(disk / "fresh.txt", report_of(150, 'n')), DbfError);
    EXPECT_FALSE(fs::exists(disk / "fresh.txt"));

    // Starts from the old sheet and adds 3,000 rows, so the new workbook needs far more room than
    // the old one.
    XlsSheet big = oldSheet;
    for (int r = 0; r < 3000; ++r)
        big.rows.push_back({XlsCell::txt("row " + std::to_string(r)), XlsCell::num(r)});
    EXPECT_THROW(write_xls(disk / "sum.xls", big), DbfError);
    EXPECT_EQ(fixture::read_file(disk / "sum.xls"), oldXls);
    // "filler" is the file that takes up the room; apart from it only the two old files may be
    // there, with no temporary beside them.
    EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"corn.txt", "filler", "sum.xls"}));

    // The device file copy in the work folder fails the same way.
    DeviceFile dev;
    for (int r = 0; r < 400; ++r)
        dev.say(r, 2, "device line " + std::to_string(r));
    EXPECT_THROW(dev.writeTempfile(disk.path()), DbfError);
    EXPECT_FALSE(fs::exists(disk / DeviceFile::tempfile_name));

    // With room again the same writes go through.
    disk.unfill();
    // Shows that the failures came from the lack of room and that nothing they left behind blocks
    // a later save under the same name.
    save_output_file(disk / "corn.txt", report_of(150, 'n'));
    EXPECT_EQ(fixture::read_file(disk / "corn.txt"), report_of(150, 'n'));
}

// A write-protected reports drive: the report and the workbook are refused
// with the operating system's reason, and the old files stay.
TEST(ReportFileOnReadOnlyDrive, isRefusedAndTheOldFilesStay) {
    fixture::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    fixture::write_file(disk / "corn.txt", "old report\n");
    XlsSheet sheet;
    sheet.rows = {{XlsCell::txt("Name1"), XlsCell::num(2)}};
    write_xls(disk / "sum.xls", sheet);
    const std::string oldXls = fixture::read_file(disk / "sum.xls");
    // The old files must be in place before this, as nothing can be written afterwards. If the
    // switch fails the test stops, since the writes below would then succeed.
    ASSERT_TRUE(disk.setReadOnly(true));
    try {
        save_output_file(disk / "corn.txt", "new report\n");
        FAIL() << "written on a read-only drive";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.reason(), std::strerror(EROFS));
    }
    EXPECT_THROW(write_xls(disk / "sum.xls", sheet), DbfError);
    EXPECT_EQ(fixture::read_file(disk / "corn.txt"), "old report\n");
    EXPECT_EQ(fixture::read_file(disk / "sum.xls"), oldXls);
    disk.setReadOnly(false);
}

} // namespace
