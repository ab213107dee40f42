// Set commands and editing on a really full data drive (a small tmpfs):
// each write that does not fit is refused with a message naming a table,
// and every table of the open sets opens afterwards with its old contents.
#include "app/core/setops.h"
#include "app/core/startup.h"
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/smalldisk.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace tavo;
namespace fs = std::filesystem;

// Every file under a folder with its bytes.
std::map<fs::path, std::string> tree(const fs::path& dir) {
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir)] = e.is_regular_file() ? fixture::read_file(e.path()) : "<folder>";
    return out;
}

class FullDataDrive : public ::testing::Test {
protected:
    fixture::SmallDisk disk{4 * 1024 * 1024};
    DriveMap drives;
    AppState st;
    fs::path farm1, crops;

    void SetUp() override {
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        drives = apptest::start_under(st, disk.path());
        create_set(st, SetKind::Input, "farm1");
        create_set(st, SetKind::Budget, "crops");
        farm1 = disk / "home/tavo60/input_data/farm1";
        crops = disk / "home/tavo60/bud_data/crops";
        ASSERT_TRUE(fs::exists(farm1 / "labor.dbf"));
        // Some rows, so a copy needs more than the templates' room.
        auto labor = Table::open(farm1 / "labor.dbf");
        for (int k = 0; k < 200; ++k)
            labor->setStr(labor->appendBlank(), "name", "worker " + std::to_string(k));
        labor.reset();
        ASSERT_GT(disk.fill(), 0u);
    }
    static void expectNamesATable(const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find(".dbf"), std::string::npos) << e.what();
    }
};

TEST_F(FullDataDrive, saveAsIsRefusedAndTheOpenSetStays) {
    const auto before = tree(farm1);
    const AppState was = st;
    try {
        save_set_as(st, SetKind::Input, "c:\\", "farm2");
        FAIL() << "Save As claimed success on a full disk";
    } catch (const DbfError& e) {
        expectNamesATable(e);
        EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_EQ(st.input_set_name, was.input_set_name);
    EXPECT_EQ(tree(farm1), before);
    // Nothing half made is left where Open would list it.
    const auto sets = list_set_folders(disk / "home/tavo60/input_data");
    EXPECT_EQ(std::count(sets.begin(), sets.end(), "farm2"), 0);
}

TEST_F(FullDataDrive, createNewIsRefusedAndLeavesNoFolder) {
    const AppState was = st;
    for (SetKind kind : {SetKind::Input, SetKind::Budget}) {
        try {
            create_set(st, kind, "fresh");
            FAIL() << "Create New claimed success on a full disk";
        } catch (const DbfError& e) {
            expectNamesATable(e);
        }
        EXPECT_EQ(st.input_set_name, was.input_set_name);
        EXPECT_EQ(st.budget_set_name, was.budget_set_name);
    }
    EXPECT_FALSE(fs::exists(disk / "home/tavo60/input_data/fresh"));
    EXPECT_FALSE(fs::exists(disk / "home/tavo60/bud_data/fresh"));
}

TEST_F(FullDataDrive, createNewOverAnExistingSetKeepsIt) {
    const auto before = tree(farm1);
    EXPECT_THROW(create_set(st, SetKind::Input, "farm1"), DbfError);
    EXPECT_EQ(tree(farm1), before);
}

TEST_F(FullDataDrive, editsThatNeedRoomAreRefusedAndTheTableStays) {
    const fs::path file = farm1 / "labor.dbf";
    auto labor = Table::open(file);
    const int rows = labor->recCount();
    // Adding rows grows the file: refused once the disk is full.
    bool refused = false;
    for (int k = 0; k < 2000 && !refused; ++k) {
        try {
            labor->setStr(labor->appendBlank(), "name", "more");
        } catch (const DbfError& e) {
            refused = true;
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
        }
    }
    ASSERT_TRUE(refused);
    // A rewrite (new column) needs a whole copy: refused, table whole.
    const std::string grown = fixture::read_file(file);
    const int grownRows = labor->recCount();
    EXPECT_THROW(labor->addFields({{"extra", 'C', 200, 0}}), DbfError);
    EXPECT_EQ(fixture::read_file(file), grown);
    EXPECT_EQ(labor->recCount(), grownRows);
    labor.reset();
    auto again = Table::open(file);
    EXPECT_EQ(again->recCount(), grownRows);
    EXPECT_GE(grownRows, rows);
    EXPECT_EQ(again->str(1, "name"), "worker 0");
    // An edit in place needs no room and goes through.
    again->setStr(1, "name", "edited");
    EXPECT_EQ(Table::open(file)->str(1, "name"), "edited");
}

} // namespace
