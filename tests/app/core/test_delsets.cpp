// Delete of data sets: the drive options, and folders moved into the trash
// rather than removed.
#include "app/core/delsets.h"

#include "app/core/startup.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder that stands for the whole machine: drive C lies under home,
// drive D under mnt/d, and the trash under home/.local/share. The tests can therefore move folders
// without touching the user's own.
class DelSets : public ::testing::Test {
protected:
    void SetUp() override { apptest::start_under(st, tmp.path()); }
    fs::path tree() const { return tmp / "home/tavo60/input_data"; }
    fs::path trash() const { return tmp / "home/.local/share/Trash"; }
    // Makes a set of two small text files whose contents name the file and the set, so a test can
    // tell after a move which folder it is looking at.
    fs::path makeSet(const std::string& name) {
        fs::path f = tree() / name;
        fs::create_directories(f);
        std::ofstream(f / "param.dbf") << "param of " << name;
        std::ofstream(f / "labor.dbf") << "labor of " << name;
        return f;
    }
    fixture::TempDir tmp;
    AppState st;
};

} // namespace

TEST_F(DelSets, DriveOptionsAndTheirTrees) {
    // The result is the position of the drive in the option list, counted from 0 for A, whatever
    // the case of the letter. A drive that is not offered gives -1.
    EXPECT_EQ(delete_drive_option("c:\\"), 2);
    EXPECT_EQ(delete_drive_option("C:\\"), 2);
    EXPECT_EQ(delete_drive_option("a:\\"), 0);
    EXPECT_EQ(delete_drive_option("E:\\"), -1);

    EXPECT_EQ(delete_begin(st, SetKind::Input), tree());
    EXPECT_EQ(st.input_path, tree());
    EXPECT_EQ(trash_dir(st), trash());

    // Drive D has no tree: nothing changes.
    EXPECT_FALSE(delete_choose_drive(st, SetKind::Input, "d:\\"));
    // A refused choice leaves both the drive and the path as they were, so the two still belong
    // together.
    EXPECT_EQ(st.input_drv, "c:\\");
    EXPECT_EQ(st.input_path, tree());

    // Drive D with a budget tree only: the budget option takes it, the input
    // option still does not.
    fs::create_directories(tmp / "mnt/d/tavo60/bud_data");
    EXPECT_FALSE(delete_choose_drive(st, SetKind::Input, "d:\\"));
    EXPECT_TRUE(delete_choose_drive(st, SetKind::Budget, "d:\\"));
    EXPECT_EQ(st.bud_drv, "d:\\");
    EXPECT_EQ(st.budget_path, tmp / "mnt/d/tavo60/bud_data");
    // The input and budget drives are kept apart: choosing D for budgets leaves inputs on C.
    EXPECT_EQ(st.input_drv, "c:\\");
}

TEST_F(DelSets, MoveToTrashKeepsTheFolderWithItsInfo) {
    const fs::path f = makeSet("farm1");
    const fs::path dest = move_to_trash(f, trash());
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(dest, trash() / "files/farm1");
    EXPECT_EQ(fixture::read_file(dest / "param.dbf"), "param of farm1");
    const std::string info = fixture::read_file(trash() / "info/farm1.trashinfo");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the info file begins with these lines in this order.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + f.string() + "\nDeletionDate=", 0), 0u) << info;
    // DeletionDate=YYYY-MM-DDThh:mm:ss
    const size_t at = info.find("DeletionDate=") + 13;
    ASSERT_GE(info.size(), at + 19);
    EXPECT_EQ(info[at + 4], '-');
    EXPECT_EQ(info[at + 10], 'T');

    // A second set of the same name gets the next free name.
    makeSet("farm1");
    // The folder and its info file must take the same free name, or the trash could not pair them.
    // The first farm1 keeps its contents.
    EXPECT_EQ(move_to_trash(f, trash()), trash() / "files/farm1.2");
    EXPECT_TRUE(fs::exists(trash() / "info/farm1.2.trashinfo"));
    EXPECT_EQ(fixture::read_file(trash() / "files/farm1/param.dbf"), "param of farm1");
}

TEST_F(DelSets, PathIsPercentEncoded) {
    const fs::path f = makeSet("a%b");
    move_to_trash(f, trash());
    const std::string info = fixture::read_file(trash() / "info/a%b.trashinfo");
    // Only the Path value is encoded: % becomes %25 while slashes stay. The info file's own name
    // keeps the plain a%b.
    EXPECT_NE(info.find("Path=" + tree().string() + "/a%25b\n"), std::string::npos) << info;
}

TEST_F(DelSets, ATrashThatCannotBeMadeRemovesNothing) {
    const fs::path f = makeSet("farm1");
    fs::create_directories(trash().parent_path());
    // A regular file at this path makes it impossible to create the files and info folders below
    // it.
    std::ofstream(trash()) << "a file where the trash folder should be";
    EXPECT_THROW(move_to_trash(f, trash()), DbfError);
    EXPECT_EQ(fixture::read_file(f / "param.dbf"), "param of farm1");
    EXPECT_EQ(fixture::read_file(f / "labor.dbf"), "labor of farm1");
}

TEST_F(DelSets, DeleteSetsMovesEachChosenSetAndRefusesOtherNames) {
    makeSet("a");
    makeSet("b");
    makeSet("c");
    // Two good names stand among three that must be refused: the parent folder, a missing set and
    // a path with a slash. A refusal does not stop the rest, and deleted keeps the order asked
    // for, c before a.
    DeleteResult r = delete_sets(tree(), {"c", "..", "a", "nosuch", "x/y"}, trash());
    EXPECT_EQ(r.deleted, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(r.failed.size(), 3u);
    EXPECT_FALSE(fs::exists(tree() / "a"));
    EXPECT_FALSE(fs::exists(tree() / "c"));
    EXPECT_TRUE(fs::exists(tree() / "b/param.dbf"));
    EXPECT_TRUE(fs::exists(tree()));
    EXPECT_TRUE(fs::exists(trash() / "files/a/param.dbf"));
    EXPECT_TRUE(fs::exists(trash() / "files/c/labor.dbf"));
    // Had ".." been taken as a set, the parent folder would have gone and the budget tree with it.
    EXPECT_TRUE(fs::exists(tmp / "home/tavo60/bud_data"));
}

TEST_F(DelSets, ATrashOnAnotherFileSystemGetsACopyAndTheFolderGoes) {
    // /dev/shm is a file system of its own on most Linux systems; the test
    // has nothing to show where it is not.
    struct stat a {
    }, b{};
    // A rename cannot cross file systems, so the device numbers must differ for the copy to be
    // needed at all.
    if (::stat("/dev/shm", &b) != 0 || ::stat(tmp.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // The process number keeps test runs going on at the same time out of each other's folder.
    const fs::path other = fs::path("/dev/shm") / ("tavo-trash-test-" + std::to_string(::getpid()));
    fs::remove_all(other);
    const fs::path f = makeSet("farm1");
    fs::create_directories(f / "sub");
    // A file one level down shows that the copy goes into subfolders.
    std::ofstream(f / "sub/x.txt") << "deep";
    const fs::path dest = move_to_trash(f, other);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(fixture::read_file(dest / "param.dbf"), "param of farm1");
    EXPECT_EQ(fixture::read_file(dest / "sub/x.txt"), "deep");
    EXPECT_TRUE(fs::exists(other / "info/farm1.trashinfo"));
    // This folder lies outside the fixture's temporary folder, so it has to be removed here.
    fs::remove_all(other);
}
