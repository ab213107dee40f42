// Set names, Create New from the templates, Save As, Open and Close, and the
// options row, against a laid-out installation in a temporary home folder.
#include "app/core/setops.h"
#include "core/folderlock.h"

#include "app/core/combine.h"
#include "app/core/delsets.h"
#include "app/core/import5.h"
#include "app/core/startup.h"
#include "datasets/dbf.h"
#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"
#include "fixture/tempdir.h"
#include "start_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// Runs the set commands on real table files and judges them by the bytes, folder listings and
// AppState they leave. The SetOps fixture starts the program on a fresh home folder, so a test
// finds the trees, templates and options row laid out and makes its own sets through create_set.
// Most failure tests follow one path: build a set, copy the state or the bytes, make one step
// fail, then compare again. Failures come from a removed file or from a hook shared by the whole
// process, which the test that sets it must clear. The listing helpers skip a lock file this
// process holds, so exact counts work while a set is open.
ino_t inode(const fs::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_ino;
}

// Walks subfolders too and returns paths relative to dir, so a count taken from it also catches a
// stray folder or a temporary file left by a failed command.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        // The lock file of a set this process holds open is no file of the set.
        if (e.path().filename() == FolderLock::fileName && FolderLock::held(e.path().parent_path()))
            continue;
        names.push_back(fs::relative(e.path(), dir).string());
    }
    // Directory iteration has no set order; sorting makes the result comparable from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

class SetOps : public ::testing::Test {
protected:
    // The drive map is kept so that a test can start a second AppState on the same folders, as a
    // later run of the program would.
    void SetUp() override { drives = apptest::start_under(st, tmp.path()); }
    fs::path inputTree() const { return tmp / "home/tavo60/input_data"; }
    fs::path budTree() const { return tmp / "home/tavo60/bud_data"; }
    fs::path templates() const { return tmp / "home/tavo60/base_files"; }

    // Members are destroyed in reverse order, so the folder tree outlives the drive map and the
    // state that point into it.
    fixture::TempDir tmp;
    DriveMap drives;
    AppState st;
};

} // namespace

// The cases also fix the order of the tests: outer blanks go first, so " .. " is judged as "..",
// and an inner space or tab is Blank while an inner newline is Unsafe. Ten spaces give Blank, not
// Empty; only a string of no characters gives Empty.
TEST(SetNames, TableOfNames) {
    const std::pair<std::string, NameCheck> cases[] = {
        {"farm1", NameCheck::Ok},
        {"  farm1   ", NameCheck::Ok}, // outer blanks are dropped
        {"farm.v2", NameCheck::Ok},
        {"a b", NameCheck::Blank},
        {"a\tb", NameCheck::Blank},
        {std::string(10, ' '), NameCheck::Blank}, // a box left as it opened
        {"", NameCheck::Empty},
        {".", NameCheck::Unsafe},
        {"..", NameCheck::Unsafe},
        {" .. ", NameCheck::Unsafe},
        // A hidden folder, never listed; the last two have the form of the
        // program's own scratch folders, which start-up clears away.
        {".hid", NameCheck::Unsafe},
        {" .a.999.new", NameCheck::Unsafe},
        {".b.998.new", NameCheck::Unsafe},
        {"farm.", NameCheck::Ok},
        {"a/b", NameCheck::Unsafe},
        {"/tmp", NameCheck::Unsafe},
        {"a\\b", NameCheck::Unsafe},
        {"c:farm", NameCheck::Unsafe},
        {"a\nb", NameCheck::Unsafe},
        {std::string("a\x01", 2), NameCheck::Unsafe},
    };
    for (const auto& [name, expect] : cases) {
        // Puts the name in the failure message, since the loop would otherwise not tell which case
        // failed. The brackets make outer blanks visible.
        SCOPED_TRACE("name [" + name + "]");
        EXPECT_EQ(check_set_name(name), expect);
    }
    // check_set_name only judges the text as typed; the trimmed name that becomes the folder comes
    // from set_name_of.
    EXPECT_EQ(set_name_of("  farm1  "), "farm1");
    EXPECT_STREQ(msg_name_unsafe, "Name Cannot Include \\ / : or ..");
}

TEST_F(SetOps, CreateNewCopiesEveryTemplateAndOpensTheSet) {
    create_set(st, SetKind::Input, "farm1");
    const fs::path folder = inputTree() / "farm1";
    for (const auto& t : create_order(SetKind::Input))
        EXPECT_EQ(fixture::read_file(folder / (t + ".dbf")),
                  fixture::read_file(templates() / ("blank_" + t + ".dbf")))
            << t;
    // The loop above shows that the tables are there; the exact count shows that nothing else is,
    // such as a temporary file or a mark.
    EXPECT_EQ(listing(folder).size(), 11u);
    EXPECT_EQ(st.input_sub_dir, "farm1");
    // The state holds a set twice: the bare folder name in input_sub_dir, and the full path with a
    // closing slash in input_set_name. Code that joins a file name to the latter relies on that
    // slash.
    EXPECT_EQ(st.input_set_name, folder.string() + "/");
    EXPECT_TRUE(st.inputOpen());

    // The same name is no clash here, because input and budget sets live in separate trees.
    create_set(st, SetKind::Budget, "farm1");
    const fs::path bfolder = budTree() / "farm1";
    for (const auto& t : {"abud", "bbud", "cbud", "dbud", "ebud"})
        EXPECT_EQ(fixture::read_file(bfolder / (std::string(t) + ".dbf")),
                  fixture::read_file(templates() / ("blank_" + std::string(t) + ".dbf")));
    EXPECT_EQ(st.budget_set_name, bfolder.string() + "/");
    EXPECT_EQ(st.budget_sub_dir, "farm1");
}

TEST_F(SetOps, CreateNewOverAnExistingSetEmptiesItsTablesAndKeepsOtherFiles) {
    create_set(st, SetKind::Budget, "crops");
    const fs::path folder = budTree() / "crops";
    {
        // The added row makes abud.dbf differ from its template. Without it the byte comparison
        // below would pass even if create_set had left the old table in place.
        auto abud = Table::open(folder / "abud.dbf");
        abud->appendBlank();
        ASSERT_EQ(abud->recCount(), 1);
    }
    // A file that is not one of the set's tables, to show that create_set replaces tables one by
    // one and does not clear the folder.
    std::ofstream(folder / "notes.txt") << "keep me";
    create_set(st, SetKind::Budget, "crops");
    EXPECT_EQ(fixture::read_file(folder / "abud.dbf"), fixture::read_file(templates() / "blank_abud.dbf"));
    EXPECT_EQ(fixture::read_file(folder / "notes.txt"), "keep me");
    // No temporary file is left behind.
    for (auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

TEST_F(SetOps, MissingTemplateLeavesNothingAndTheStateUnchanged) {
    fs::remove(templates() / "blank_opnames.dbf");
    // A full copy of the state, because create_set is handed st itself and could have changed it
    // before it failed.
    const AppState before = st;
    try {
        create_set(st, SetKind::Input, "farm1");
        FAIL() << "expected DbfError";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("blank_opnames.dbf"), std::string::npos) << e.what();
    }
    // Tables whose templates were found must not show up either: the folder appears complete or
    // not at all.
    EXPECT_FALSE(fs::exists(inputTree() / "farm1"));
    EXPECT_EQ(st.input_sub_dir, before.input_sub_dir);
    EXPECT_EQ(st.input_set_name, before.input_set_name);
}

TEST_F(SetOps, MissingTemplateOverAnExistingSetReplacesNone) {
    create_set(st, SetKind::Input, "farm1");
    const fs::path folder = inputTree() / "farm1";
    auto labor = Table::open(folder / "labor.dbf");
    labor->appendBlank();
    // Closes the table before its bytes are read and before create_set works on the same file.
    labor.reset();
    const std::string laborBefore = fixture::read_file(folder / "labor.dbf");
    // With the last template gone, the failure comes as late as it can, after the other templates
    // have been found. A command that replaced tables as it went would have emptied labor.dbf by
    // then.
    fs::remove(templates() / "blank_residual.dbf"); // the last one copied
    EXPECT_THROW(create_set(st, SetKind::Input, "farm1"), DbfError);
    EXPECT_EQ(fixture::read_file(folder / "labor.dbf"), laborBefore);
    // Still eleven entries, so the refused command left no half-made copies beside the tables.
    EXPECT_EQ(listing(folder).size(), 11u);
}

TEST_F(SetOps, SaveAsGivesIdenticalTableFilesAndKeepsTheSetName) {
    create_set(st, SetKind::Input, "farm1");
    {
        auto labor = Table::open(inputTree() / "farm1/labor.dbf");
        int r = labor->appendBlank();
        // A row of real data, so that the copy is compared with something other than a blank
        // template.
        labor->setStr(r, "name", "Operator labor");
    }
    EXPECT_TRUE(save_set_as(st, SetKind::Input, "c:\\", "farm2"));
    for (const auto& t : saveas_order(SetKind::Input))
        EXPECT_EQ(fixture::read_file(inputTree() / "farm2" / (t + ".dbf")),
                  fixture::read_file(inputTree() / "farm1" / (t + ".dbf")))
            << t;
    // The full path moves to the copy while input_sub_dir keeps the name the set was opened under.
    // After this call the two fields name different folders, so neither can be worked out from the
    // other.
    EXPECT_EQ(st.input_set_name, (inputTree() / "farm2").string() + "/");
    EXPECT_EQ(st.input_sub_dir, "farm1");
}

TEST_F(SetOps, SaveAsToAnotherDriveMakesItsTree) {
    create_set(st, SetKind::Budget, "crops");
    // Only the drive's root is made. The tavo60/bud_data/crops part below it is left for Save As
    // to create.
    fs::create_directories(tmp / "mnt/e");
    st.alt_data_drive = "E";
    EXPECT_TRUE(save_set_as(st, SetKind::Budget, "e:\\", "crops"));
    const fs::path target = tmp / "mnt/e/tavo60/bud_data/crops";
    EXPECT_EQ(fixture::read_file(target / "ebud.dbf"), fixture::read_file(budTree() / "crops/ebud.dbf"));
    EXPECT_EQ(st.budget_set_name, target.string() + "/");
}

TEST_F(SetOps, SaveAsOntoItsOwnFolderCopiesNothing) {
    create_set(st, SetKind::Input, "farm1");
    const fs::path file = inputTree() / "farm1/param.dbf";
    // Copying a file onto itself through a temporary file and a rename would leave the same bytes
    // but a new inode, so the inode is what shows that no copy took place.
    const ino_t before = inode(file);
    // The same folder reached through another spelling of its path.
    st.input_set_name = (inputTree() / "." / "farm1").string() + "/";
    // False means that nothing was copied, not that the command failed: the state still takes the
    // plain spelling of the path.
    EXPECT_FALSE(save_set_as(st, SetKind::Input, "c:\\", "farm1"));
    EXPECT_EQ(inode(file), before); // not replaced by a copy
    EXPECT_EQ(st.input_set_name, (inputTree() / "farm1").string() + "/");
}

TEST_F(SetOps, SaveAsUnderANameDifferingInCaseIsAnotherFolder) {
    create_set(st, SetKind::Input, "farm1");
    // The true result matters here. Had the two names been taken for one folder, the call would
    // have returned false, as it does for a set saved onto itself.
    EXPECT_TRUE(save_set_as(st, SetKind::Input, "c:\\", "FARM1"));
    EXPECT_TRUE(fs::exists(inputTree() / "FARM1/param.dbf"));
    EXPECT_TRUE(fs::exists(inputTree() / "farm1/param.dbf"));
}

// The files directly in a folder, by name (but the lock file of a set this
// process holds open, as listing() leaves it out).
std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) {
        // Entries come straight from dir, so the lock is looked up for dir itself, where listing()
        // has to ask for each entry's parent.
        if (e.path().filename() == FolderLock::fileName && FolderLock::held(dir))
            continue;
        v.push_back(e.path().filename().string());
    }
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> budget_files() {
    // Already in sorted order, so it can be compared with files_in() as it stands.
    return {"abud.dbf", "bbud.dbf", "cbud.dbf", "dbud.dbf", "ebud.dbf"};
}

// Every set a command makes anew appears with its tables alone: the mark of
// a set being made is not carried into it, nor into a copy of it.
TEST_F(SetOps, NewSetsCarryOnlyTheirTables) {
    create_set(st, SetKind::Budget, "crops");
    EXPECT_EQ(files_in(budTree() / "crops"), budget_files());
    ASSERT_TRUE(save_set_as(st, SetKind::Budget, "c:\\", "copy"));
    EXPECT_EQ(files_in(budTree() / "copy"), budget_files());
    // By now crops was made by Create New and copy by Save As, so the combined set draws on both
    // kinds.
    combine_sets(combine_plan(budTree(), "crops", "copy", "both"));
    EXPECT_EQ(files_in(budTree() / "both"), budget_files());
    const ImportResult imp = import_set(st, SetKind::Budget, "", "fresh",
                                        [](const std::string&, const std::string&) {});
    EXPECT_EQ(files_in(imp.folder), budget_files());
    EXPECT_EQ(list_set_folders(budTree()), (std::vector<std::string>{"both", "copy", "crops", "fresh"}));
}

// A process ended just after it put a new set in place and before it took
// the mark out: the set is listed, opened, copied, combined and deleted as
// any other; a copy of it carries no mark, and the next start takes the
// mark out and keeps the set.
TEST_F(SetOps, ASetLeftWithItsMarkIsASetLikeAnyOther) {
    create_set(st, SetKind::Budget, "crops");
    const fs::path crops = budTree() / "crops";
    // A child makes the set because the mark carries its maker's process id, and that process has
    // to be gone by the time the second start looks at it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        StagedFolder f(budTree() / "left");
        for (const auto& n : budget_files())
            fs::copy_file(crops / n, f.path() / n);
        // Moves the staged folder into place by hand and stops there. The _exit that follows runs
        // no destructors, so StagedFolder gets no chance to tidy up and the mark stays in the set.
        fs::rename(f.path(), f.target());
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::waitpid(pid, nullptr, 0);
    const fs::path left = budTree() / "left";
    // The mark names the child that made the set, and it alone.
    std::vector<std::string> marked = files_in(left);
    ASSERT_EQ(marked.size(), budget_files().size() + 1);
    const std::string head = ".tavo-new-set." + std::to_string(pid) + "-";
    // The mark comes first because "." sorts before the letters of the table names. For a child
    // with id 4711 it begins ".tavo-new-set.4711-"; rfind with position 0 tests for just that
    // beginning.
    EXPECT_EQ(marked.front().rfind(head, 0), 0u) << marked.front();
    EXPECT_EQ(std::vector<std::string>(marked.begin() + 1, marked.end()), budget_files());

    EXPECT_EQ(list_set_folders(budTree()), (std::vector<std::string>{"crops", "left"}));
    open_picked(st, SetKind::Budget, budTree(), "left");
    EXPECT_EQ(open_folder(st, SetKind::Budget), left);
    EXPECT_EQ(Table::open(left / "abud.dbf")->recCount(), Table::open(crops / "abud.dbf")->recCount());
    ASSERT_TRUE(save_set_as(st, SetKind::Budget, "c:\\", "copy"));
    EXPECT_EQ(files_in(budTree() / "copy"), budget_files());
    combine_sets(combine_plan(budTree(), "left", "crops", "both"));
    EXPECT_EQ(files_in(budTree() / "both"), budget_files());
    // The target is also the first source, so the set is rewritten where it stands. Its mark must
    // survive this, as only a start takes it out.
    combine_sets(combine_plan(budTree(), "left", "crops", "left")); // grows in place
    EXPECT_EQ(files_in(left), marked);

    // A second state on the same drive map stands for the next run; st keeps its own values.
    AppState next;
    tavow_start(next, drives);
    EXPECT_EQ(files_in(left), budget_files());

    const DeleteResult del = delete_sets(budTree(), {"left"}, tmp / "trash");
    EXPECT_EQ(del.deleted, std::vector<std::string>{"left"});
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(list_set_folders(budTree()), (std::vector<std::string>{"both", "copy", "crops"}));
}

TEST_F(SetOps, SaveAsCopyFailureLeavesTargetAndStateUnchanged) {
    create_set(st, SetKind::Input, "farm1");
    // A table missing from the source makes the copy fail partway, where the Create New tests
    // remove a template.
    fs::remove(inputTree() / "farm1/products.dbf");
    const AppState before = st;
    try {
        save_set_as(st, SetKind::Input, "c:\\", "farm2");
        FAIL() << "expected DbfError";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("products.dbf"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(inputTree() / "farm2"));
    EXPECT_EQ(st.input_set_name, before.input_set_name);

    // Onto an existing set: its files stay as they were.
    create_set(st, SetKind::Input, "farm3");
    {
        auto t = Table::open(inputTree() / "farm3/tractors.dbf");
        t->appendBlank();
    }
    const std::string tractors = fixture::read_file(inputTree() / "farm3/tractors.dbf");
    // create_set made farm3 the open set. Without going back to farm1, Save As to farm3 would be a
    // save onto its own folder, which copies nothing and does not throw.
    st.input_set_name = before.input_set_name;
    EXPECT_THROW(save_set_as(st, SetKind::Input, "c:\\", "farm3"), DbfError);
    EXPECT_EQ(fixture::read_file(inputTree() / "farm3/tractors.dbf"), tractors);
    EXPECT_EQ(listing(inputTree() / "farm3").size(), 11u);
}

TEST_F(SetOps, ListsFoldersSortedWithoutFiles) {
    for (const char* n : {"zeta", "alpha", "Mid"})
        fs::create_directories(inputTree() / n);
    std::ofstream(inputTree() / "stray.dbf") << "x";
    // The order is by character code, so the capital M comes before the small letters.
    EXPECT_EQ(list_set_folders(inputTree()), (std::vector<std::string>{"Mid", "alpha", "zeta"}));
    // A tree that does not exist, or an empty path, gives an empty list and no exception, so a
    // caller need not check the drive first.
    EXPECT_TRUE(list_set_folders(tmp / "nowhere").empty());
    EXPECT_TRUE(list_set_folders(fs::path()).empty());
}

TEST_F(SetOps, OpenPickedAndClose) {
    // No farm1 folder has been made in this test: open_picked fills the state from the tree and
    // the name alone.
    open_picked(st, SetKind::Input, inputTree(), "farm1");
    open_picked(st, SetKind::Budget, budTree(), "");
    EXPECT_EQ(st.input_set_name, (inputTree() / "farm1").string() + "/");
    EXPECT_EQ(st.input_sub_dir, "farm1");
    EXPECT_FALSE(st.budgetOpen());
    close_sets(st);
    EXPECT_FALSE(st.inputOpen());
    EXPECT_EQ(st.input_set_name, "");
    // A closed set leaves ten blanks here, not an empty string, so test for an open set with
    // inputOpen() and not with empty().
    EXPECT_EQ(st.input_sub_dir, std::string(10, ' '));
}

TEST_F(SetOps, DriveChoiceSetsBothDrivesAndTrees) {
    st.alt_data_drive = "e";
    // Choice 2 takes the letter in alt_data_drive and choice 1 is drive C; drives and trees of
    // both kinds change together.
    use_drive_choice(st, 2);
    EXPECT_EQ(st.drv_button, 2);
    EXPECT_EQ(st.input_drv, "e:\\");
    EXPECT_EQ(st.bud_drv, "e:\\");
    EXPECT_EQ(st.input_path, tmp / "mnt/e/tavo60/input_data");
    EXPECT_EQ(st.budget_path, tmp / "mnt/e/tavo60/bud_data");
    use_drive_choice(st, 1);
    EXPECT_EQ(st.input_drv, "c:\\");
    EXPECT_EQ(st.input_path, inputTree());

    // The state and the options row are separate: st was just set to choice 1, and the row now
    // holds 2.
    store_drive_choice(st, 2);
    EXPECT_EQ(read_options_row(st).drv_but, 2);
}

TEST_F(SetOps, ApplyStoresANewLetterWithDriveCAndKeepsTheRunsDrives) {
    store_drive_choice(st, 2);
    st.input_drv = st.bud_drv = "e:\\";
    // The row held choice 2, and the new letter puts it back to 1, so the next start does not go
    // to a drive nobody has chosen yet. The letter is stored as a capital, and the drives of the
    // current run stay on E.
    apply_setup(st, "", "f");
    const OptionsRow row = read_options_row(st);
    EXPECT_EQ(row.alt_drive, "F");
    EXPECT_EQ(row.drv_but, 1);
    EXPECT_EQ(st.alt_data_drive, "F");
    EXPECT_EQ(st.input_drv, "e:\\");

    // The same letter in the other case is no change: drv_but stays.
    store_drive_choice(st, 2);
    apply_setup(st, "", "F");
    EXPECT_EQ(read_options_row(st).drv_but, 2);
}

TEST_F(SetOps, ApplyWithoutAPickKeepsTheStoredWallpaper) {
    auto opt = Table::open(st.work_path / "options.dbf");
    opt->setStr(1, "walpaper", "fields.bmp");
    opt.reset();
    // Start-up read the row in SetUp, before the row was changed here, so the state has to be
    // brought into line by hand.
    st.pic_name = "fields.bmp";
    apply_setup(st, "", "");
    EXPECT_EQ(read_options_row(st).walpaper, "fields.bmp");
    EXPECT_EQ(st.pic_name, "fields.bmp");
    apply_setup(st, "barn.bmp", "");
    EXPECT_EQ(read_options_row(st).walpaper, "barn.bmp");
    EXPECT_EQ(st.pic_name, "barn.bmp");
}

TEST(DriveLetters, TableOfLetters) {
    // No letter at all is allowed, typed as nothing or as a blank, and "e " passes as a letter
    // with a blank after it. A colon is refused, even after a good letter.
    for (const char* ok : {"", " ", "a", "Z", "e "})
        EXPECT_TRUE(valid_drive_letter(ok)) << ok;
    for (const char* bad : {"1", "%", "ab", ":", "e:"})
        EXPECT_FALSE(valid_drive_letter(bad)) << bad;
}

TEST_F(SetOps, WallpaperFilesAreTheBitmapsOfTheWorkFolder) {
    std::ofstream(st.work_path / "b.BMP") << "x";
    std::ofstream(st.work_path / "a.bmp") << "x";
    std::ofstream(st.work_path / "c.png") << "x";
    const auto names = wallpaper_files(st.work_path);
    // The work folder may hold other bitmaps, so the two made here are picked out before
    // comparing. The loop keeps their order, so the test still covers sorting and the capital
    // extension.
    std::vector<std::string> bmps;
    for (const auto& n : names)
        if (n == "a.bmp" || n == "b.BMP")
            bmps.push_back(n);
    EXPECT_EQ(bmps, (std::vector<std::string>{"a.bmp", "b.BMP"}));
    for (const auto& n : names)
        EXPECT_NE(n, "c.png");
}

TEST_F(SetOps, AFailedSecondRenameLeavesTheTargetAsItWas) {
    create_set(st, SetKind::Input, "farm1");
    create_set(st, SetKind::Input, "farm3");
    {
        auto t = Table::open(inputTree() / "farm3/tractors.dbf");
        t->appendBlank();
    }
    std::map<std::string, std::string> before;
    for (auto& e : fs::directory_iterator(inputTree() / "farm3"))
        before[e.path().filename().string()] = fixture::read_file(e.path());
    // Creating farm3 left it as the open set; Save As has to start from farm1 for there to be
    // anything to copy.
    st.input_set_name = (inputTree() / "farm1").string() + "/";
    int calls = 0;
    // The hook is asked at each rename and its result is taken as an errno, 0 letting the rename
    // go ahead. The first rename goes through and the second fails as on a full disk, which leaves
    // one table already replaced and in need of undoing.
    replace_rename_hook() = [&calls](const fs::path&, const fs::path&) { return ++calls == 2 ? ENOSPC : 0; };
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"save as onto a set", [&] { save_set_as(st, SetKind::Input, "c:\\", "farm3"); }},
        {"create new over a set", [&] { create_set(st, SetKind::Input, "farm3"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        EXPECT_THROW(c.run(), DbfError);
        // Exactly two calls: one rename went through, the next failed, and no further rename asked
        // the hook after that.
        EXPECT_EQ(calls, 2);
        std::map<std::string, std::string> now;
        for (auto& e : fs::directory_iterator(inputTree() / "farm3"))
            now[e.path().filename().string()] = fixture::read_file(e.path());
        EXPECT_EQ(now, before);
    }
    // A new set is not made at all.
    calls = 0;
    EXPECT_THROW(save_set_as(st, SetKind::Input, "c:\\", "farm4"), DbfError);
    EXPECT_FALSE(fs::exists(inputTree() / "farm4"));
    // The hook holds a reference to the local variable calls and belongs to the whole process, so
    // leaving it set would reach into a dead stack frame from a later test.
    replace_rename_hook() = nullptr;
}

// A table that another program (a process of its own) changes while Save As
// copies it could be copied half old, half new: Save As is refused naming
// it, and nothing is made.
TEST_F(SetOps, SaveAsOfATableChangedWhileItIsCopiedIsRefused) {
    create_set(st, SetKind::Input, "farm1");
    {
        auto labor = Table::open(inputTree() / "farm1/labor.dbf");
        for (int k = 0; k < 3; ++k)
            labor->setStr(labor->appendBlank(), "name", "Labor " + std::to_string(k));
    }
    const fs::path labor = inputTree() / "farm1/labor.dbf";
    const AppState before = st;
    // Runs when the temporary copy of labor.dbf, whose name begins ".labor.dbf.", is about to be
    // written, which places the change in the middle of the copy. The done flag lets it happen
    // once; returning 0 lets the write itself go on.
    Table::writeFaultHook() = [&, done = false](const fs::path& to) mutable {
        if (!done && to.filename().string().rfind(".labor.dbf.", 0) == 0) {
            done = true;
            // The result is checked because a change that never took place would make the outcome
            // below meaningless.
            EXPECT_EQ(fixture::meddle({"swap", labor.string(), "1", "3", "inplace"}), 0);
        }
        return 0;
    };
    try {
        save_set_as(st, SetKind::Input, "c:\\", "farm2");
        ADD_FAILURE() << "the set was saved";
    } catch (const TableChangedError& e) {
        EXPECT_EQ(e.table(), "labor");
    }
    Table::writeFaultHook() = nullptr;
    EXPECT_FALSE(fs::exists(inputTree() / "farm2"));
    EXPECT_EQ(st.input_set_name, before.input_set_name);
    // Once the other program is done, Save As copies the table as it is.
    EXPECT_TRUE(save_set_as(st, SetKind::Input, "c:\\", "farm2"));
    // Compared with labor.dbf as the other process left it: the refusal does not bring back the
    // earlier rows.
    EXPECT_EQ(fixture::read_file(inputTree() / "farm2/labor.dbf"), fixture::read_file(labor));
}
