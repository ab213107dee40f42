// Report runs with the whole installation on a really full drive (a small
// tmpfs): the run stops with a message naming the table it could not
// write, an old spreadsheet summary stays byte for byte, and every table of
// both sets opens afterwards.
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/smalldisk.h"
#include "reports/stmt_run.h"
#include "reports/wf_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

class FullDiskRun : public ::testing::Test {
protected:
    // Declared before wa, so it is destroyed after it: members go in reverse order, and the work
    // areas are gone before the disk is.
    fixture::SmallDisk disk{4 * 1024 * 1024};
    AppState st;
    WorkAreas wa;
    fs::path base, in, bud;

    void SetUp() override {
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        base = disk / "tavo60";
        fixture::install_sample(base);
        in = base / "input_data" / "sample";
        bud = base / "bud_data" / "sample";
        fixture::use_sample(st, base);
        fs::create_directories(st.file_path);
        auto a = Table::open(bud / "abud.dbf");
        for (int rec = 1; rec <= a->recCount(); ++rec)
            a->setStr(rec, "budnum", rec == 1 ? "1" : "0");
    }
    void choose(int row) {
        auto w = Table::open(st.work_path / "whichtab.dbf");
        for (int rec = 1; rec <= w->recCount(); ++rec)
            w->setStr(rec, "yorn", rec == row ? "Y" : "N");
        w->setNum(row, "taborder", row);
    }
    void everyTableOpens() {
        wa.closeAll();
        for (const fs::path& folder : {in, bud, st.work_path})
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().extension() == ".dbf") {
                    EXPECT_NO_THROW(Table::open(e.path())) << e.path();
                }
    }
};

TEST_F(FullDiskRun, budgetStatementStopsNamingTheReportTable) {
    choose(4);
    // Has to follow choose(), which itself writes to whichtab on this disk.
    ASSERT_GT(disk.fill(), 0u);
    try {
        open_all(st, wa);
        bud_build(st, wa);
        FAIL() << "the run claimed success on a full disk";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find(".dbf"), std::string::npos) << e.what();
        EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
    }
    everyTableOpens();
}

// The first run needs free space to produce sum.xls; its bytes are kept in memory and compared
// after the second run has failed.
TEST_F(FullDiskRun, spreadsheetSummaryKeepsTheOldWorkbook) {
    choose(15);
    // A first summary while there is room.
    open_all(st, wa);
    BudBuild b = bud_build(st, wa, [] { return std::optional<std::string>("sum"); });
    ASSERT_TRUE(b.xls);
    wa.closeAll();
    const std::string old = fixture::read_file(st.file_path / "sum.xls");
    ASSERT_FALSE(old.empty());
    ASSERT_GT(disk.fill(), 0u);
    try {
        open_all(st, wa);
        bud_build(st, wa, [] { return std::optional<std::string>("sum"); });
        FAIL() << "the summary claimed success on a full disk";
    } catch (const DbfError& e) {
        EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fixture::read_file(st.file_path / "sum.xls"), old);
    everyTableOpens();
}

// The disk fills up after the summary table is built, while the name is
// asked for: the workbook alone cannot be written, and the message gives
// the reason.
TEST_F(FullDiskRun, spreadsheetSummaryOnAFullDiskSaysWhy) {
    choose(15);
    open_all(st, wa);
    ASSERT_TRUE(bud_build(st, wa, [] { return std::optional<std::string>("sum"); }).xls);
    wa.closeAll();
    const std::string old = fixture::read_file(st.file_path / "sum.xls");
    try {
        open_all(st, wa);
        bud_build(st, wa, [this] {
            EXPECT_GT(disk.fill(), 0u);
            return std::optional<std::string>("sum");
        });
        FAIL() << "the summary claimed success on a full disk";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), st.file_path / "sum.xls") << e.what();
        EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fixture::read_file(st.file_path / "sum.xls"), old);
    disk.unfill();
    everyTableOpens();
}

} // namespace
