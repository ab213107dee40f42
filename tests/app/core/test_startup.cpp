// Start-up: state values, folders, options with U0, the data drive choice.
#include "app/core/startup.h"

#include "datasets/install.h"
#include "datasets/replaceset.h"
#include "datasets/worktables.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tavo {
namespace {

// Starts the program's state on temporary folders standing for the drives, and checks the values,
// paths and tables that come out. init_state alone sets the fixed start values; tavow_start also
// lays out the work folder, brings the options table up to date, picks the data drive and clears
// up after killed runs. Tests prepare the disk first and then start, some of them twice, to show
// what carries over from run to run. The drive choice stored in the options row and the one in use
// are checked apart, since a start may fall back to drive C without storing that.
struct Drives {
    fixture::TempDir home, mnt;
    // Drive C lies in the home folder, and another letter in a small-letter folder under mnt:
    // "E:\" leads to mnt/e.
    DriveMap map() const {
        DriveMap m;
        m.home = home.path();
        m.mnt = mnt.path();
        return m;
    }
};

TEST(Startup, StartValuesAndFolders) {
    Drives d;
    AppState st;
    // An old value, to show that init_state overwrites a used state and does not count on a fresh
    // one.
    st.input_sub_dir = "leftover";
    init_state(st, d.map());
    EXPECT_EQ(st.def_drv, "c:\\");
    EXPECT_EQ(st.base_path, d.home / "tavo60");
    EXPECT_EQ(st.work_path, d.home / "tavo60" / "work_data");
    EXPECT_EQ(st.file_path, d.home / "tavo60" / "reports");
    EXPECT_EQ(st.help_file, d.home / "tavo60" / "work_data" / "TAVOv60.chm");
    // The text fields start as blanks of a fixed width, ten here and seven for which_bud_tab,
    // while input_set_name starts empty. Comparing these fields with "" would therefore not find
    // them unset.
    EXPECT_EQ(st.input_sub_dir, std::string(10, ' '));
    EXPECT_EQ(st.budget_sub_dir, std::string(10, ' '));
    EXPECT_EQ(st.budform, std::string(10, ' '));
    EXPECT_EQ(st.import_path, std::string(10, ' '));
    EXPECT_EQ(st.which_bud_tab, std::string(7, ' '));
    EXPECT_TRUE(st.input_set_name.empty());
    EXPECT_EQ(st.budget_run, 1);
    EXPECT_EQ(st.errorcheck, 0);
    EXPECT_EQ(st.rec_no, 0);
    EXPECT_FALSE(st.inputOpen());
    EXPECT_FALSE(st.budgetOpen());
    st.input_sub_dir = std::string(15, ' ');
    EXPECT_FALSE(st.inputOpen()); // fifteen blanks are no set
    st.input_sub_dir = "farm";
    EXPECT_TRUE(st.inputOpen());
}

TEST(Startup, FuelArrayTexts) {
    EXPECT_STREQ(fuelarray[0], "Diesel (gal)    ");
    EXPECT_STREQ(fuelarray[1], "Electricity(kwh)");
    EXPECT_STREQ(fuelarray[2], "Gasoline (gal)  ");
    EXPECT_STREQ(fuelarray[3], "LP Gas (gal)    ");
    EXPECT_STREQ(fuelarray[4], "Natural Gas(thou cu ft)");
    // The first four texts are padded to one width of 16. The fifth has 23 characters and is left
    // out of the loop.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(fuelarray[i]).size(), 16u);
}

TEST(Startup, FirstStartOnAnEmptyHome) {
    Drives d;
    AppState st;
    tavow_start(st, d.map());
    EXPECT_TRUE(fs::exists(d.home / "tavo60" / "work_data" / "options.dbf"));
    EXPECT_EQ(st.drv_button, 1);
    EXPECT_EQ(st.input_drv, "c:\\");
    EXPECT_EQ(st.bud_drv, "c:\\");
    EXPECT_EQ(st.input_path, d.home / "tavo60" / "input_data");
    EXPECT_EQ(st.budget_path, d.home / "tavo60" / "bud_data");
    EXPECT_EQ(st.pic_name, "");
    EXPECT_EQ(st.alt_data_drive, "");
}

TEST(Startup, U0AddsDriveFieldsOnceAndKeepsTheWallpaper) {
    Drives d;
    const fs::path work = d.home / "tavo60" / "work_data";
    fs::create_directories(work);
    {
        // An options table from before the drive fields, with the wallpaper as its only field.
        auto t = Table::create(work / "options.dbf", {{"walpaper", 'C', 40, 0}});
        t->setStr(t->appendBlank(), "walpaper", "barn.bmp   ");
    }
    // The first pass has to add two fields to the one there; the second has to find all three and
    // add none.
    for (int pass = 0; pass < 2; ++pass) {
        AppState st;
        tavow_start(st, d.map());
        auto t = Table::open(work / "options.dbf");
        ASSERT_EQ(t->fieldCount(), 3) << pass;
        EXPECT_EQ(t->field("alt_drive").type, 'C');
        EXPECT_EQ(t->field("alt_drive").width, 1);
        EXPECT_EQ(t->field("drv_but").type, 'N');
        EXPECT_EQ(t->field("drv_but").width, 1);
        EXPECT_EQ(t->recCount(), 1);
        // The row was written with blanks after the name, and the state gets it without them.
        EXPECT_EQ(st.pic_name, "barn.bmp");
        EXPECT_EQ(st.drv_button, 1); // no input tree on drive E
        if (pass == 0) {
            EXPECT_EQ(t->num(1, "drv_but"), 1.0);
            // Written between the two starts. The second pass then reads choice 2 with letter e
            // but still runs on drive C, as there is no tree on E.
            t->setNum(1, "drv_but", 2); // a second start keeps what is stored
            t->setStr(1, "alt_drive", "e");
        } else {
            EXPECT_EQ(t->str(1, "alt_drive"), "e");
            EXPECT_EQ(st.alt_data_drive, "e");
        }
    }
    auto t = Table::open(work / "options.dbf");
    EXPECT_EQ(t->num(1, "drv_but"), 2.0); // the fall-back does not store 1
}

TEST(Startup, OptionsWithoutARowGetsOne) {
    Drives d;
    const fs::path work = d.home / "tavo60" / "work_data";
    fs::create_directories(work);
    // The right fields but no row: reading row 1 for the options would have nothing to read unless
    // start-up adds it.
    Table::create(work / "options.dbf", work_schema_of("options").fields);
    AppState st;
    tavow_start(st, d.map());
    auto t = Table::open(work / "options.dbf");
    ASSERT_EQ(t->recCount(), 1);
    EXPECT_EQ(t->num(1, "drv_but"), 1.0);
    EXPECT_EQ(st.drv_button, 1);
}

void store_choice(const DriveMap& m, int choice, const char* letter) {
    // The installation comes first, because the row written below has to exist. The choice goes in
    // unchecked, which lets a test store values such as 0 or 3.
    install(m.home / "tavo60");
    auto t = Table::open(m.home / "tavo60" / "work_data" / "options.dbf");
    t->setNum(1, "drv_but", choice);
    t->setStr(1, "alt_drive", letter);
}

TEST(Startup, AlternateDriveWithItsInputTree) {
    Drives d;
    store_choice(d.map(), 2, "E");
    // Only the input tree is made. Finding it is enough for choice 2 to hold, and the budget path
    // then follows the same drive.
    fs::create_directories(d.mnt / "e" / "tavo60" / "input_data");
    AppState st;
    tavow_start(st, d.map());
    EXPECT_EQ(st.drv_button, 2);
    EXPECT_EQ(st.alt_data_drive, "E");
    // The drive text keeps the letter as stored, while the folder below is mnt/e in small letters.
    EXPECT_EQ(st.input_drv, "E:\\");
    EXPECT_EQ(st.bud_drv, "E:\\");
    EXPECT_EQ(st.input_path, d.mnt / "e" / "tavo60" / "input_data");
    EXPECT_EQ(st.budget_path, d.mnt / "e" / "tavo60" / "bud_data"); // not tested
}

TEST(Startup, FallsBackToDriveCForTheRunOnly) {
    // makeTree lays out the input tree on E. In all but the first case it exists, so there the
    // fall-back must come from the choice or the letter and not from a missing folder.
    struct Case {
        int choice;
        const char* letter;
        bool makeTree;
    };
    // clang-format off
    const Case cases[] = {
        {2, "e", false},  // no input_data on drive E
        {2, "", true},    // no letter
        {3, "e", true},   // a choice that is neither 1 nor 2
        {0, "e", true},
        {1, "e", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        // New folders for each case, so that a tree or a stored choice from one case cannot decide
        // the next.
        Drives d;
        store_choice(d.map(), c.choice, c.letter);
        if (c.makeTree)
            fs::create_directories(d.mnt / "e" / "tavo60" / "input_data");
        AppState st;
        tavow_start(st, d.map());
        EXPECT_EQ(st.drv_button, 1) << c.choice << c.letter;
        EXPECT_EQ(st.input_drv, "c:\\") << c.choice << c.letter;
        EXPECT_EQ(st.bud_drv, "c:\\");
        EXPECT_EQ(st.input_path, d.home / "tavo60" / "input_data");
        auto t = Table::open(d.home / "tavo60" / "work_data" / "options.dbf");
        // With choice 3 the run uses 1 but the row still says 3. A drive that is only absent for
        // now is thus taken up again by a later start.
        EXPECT_EQ(t->num(1, "drv_but"), c.choice); // stored choice unchanged
    }
}

TEST(Startup, PrintFilesEmptiedAndOtherTablesKept) {
    Drives d;
    const fs::path work = d.home / "tavo60" / "work_data";
    install(d.home / "tavo60");
    {
        // Both tables are closed at the end of this block, before the start opens them itself.
        auto pf = Table::open(work / "print_files.dbf");
        pf->setStr(pf->appendBlank(), "filename", "old.txt");
        pf->setStr(pf->appendBlank(), "filename", "older.txt");
        auto w = Table::open(work / "whichtab.dbf");
        // A value unlike the installed one would be lost if the start laid the table out anew; 42
        // coming back shows that it did not.
        w->setNum(3, "taborder", 42);
    }
    AppState st;
    tavow_start(st, d.map());
    EXPECT_EQ(Table::open(work / "print_files.dbf")->recCount(), 0);
    EXPECT_EQ(Table::open(work / "whichtab.dbf")->num(3, "taborder"), 42.0);
}

TEST(AppStateTest, DriveHelpers) {
    Drives d;
    AppState st;
    init_state(st, d.map());
    st.alt_data_drive = "f";
    EXPECT_EQ(st.driveFor(1), "c:\\");
    EXPECT_EQ(st.driveFor(2), "f:\\");
    EXPECT_EQ(st.installOn("c:\\"), d.home / "tavo60");
    EXPECT_EQ(st.inputTreeOn("f:\\"), d.mnt / "f" / "tavo60" / "input_data");
    EXPECT_EQ(st.budgetTreeOn("c:\\"), d.home / "tavo60" / "bud_data");
    // An empty drive gives an empty path, not a relative one that would lead into the current
    // folder.
    EXPECT_TRUE(st.installOn("").empty());
    st.budform = "open";
    EXPECT_TRUE(st.budgetEditorOpen());
    // Only the word "open" counts, so any other text, including the blanks set at start, means
    // that no editor is open.
    st.budform = "closed";
    EXPECT_FALSE(st.budgetEditorOpen());
}

} // namespace
} // namespace tavo

namespace tavo {
namespace {

// What killed runs left: a half rewritten table in the work folder, a
// replacement in a set stopped after its journal, and a new set still
// hidden. Start-up puts each right before anything is listed or opened.
TEST(Startup, FinishesOrRemovesWhatKilledRunsLeft) {
    Drives d;
    AppState st;
    // The first start lays out the folders; the leftovers are then put in as if a later run had
    // been killed.
    tavow_start(st, d.map());
    const fs::path work = st.work_path;
    const fs::path set = st.budget_path / "farm";
    fs::create_directories(set);
    auto write = [](const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    };
    write(work / "traccost.dbf.tmp~", "half rewritten");
    write(set / "abud.dbf", "new abud");
    write(set / ".abud.dbf.old", "old abud");
    // The journal still being there marks the replacement as unfinished. The start therefore puts
    // back the table kept as .abud.dbf.old, even though the new one already stands under its final
    // name.
    write(set / ".replace.journal", "tavo replace journal 2\nE\t.abud.dbf.1.part\tabud.dbf\t8\n");
    // A new set that a process was making when it was killed.
    const pid_t maker = ::fork();
    if (maker == 0) {
        // The child leaves through _exit, which runs no destructors, so the hidden folder stays as
        // it would after a kill. It has to be another process, since the folder's name carries the
        // id of its maker.
        StagedFolder f(st.budget_path / "farm2");
        write(f.path() / "abud.dbf", "half a set");
        ::_exit(0);
    }
    ASSERT_GT(maker, 0);
    ::waitpid(maker, nullptr, 0);
    const fs::path hidden = st.budget_path / (".farm2." + std::to_string(maker) + ".new");
    // Checked before the second start, or the test below that the folder is gone would also pass
    // if it had never been made. For a child with id 4711 the folder is ".farm2.4711.new".
    ASSERT_TRUE(fs::exists(hidden / "abud.dbf"));

    AppState next;
    tavow_start(next, d.map());
    EXPECT_FALSE(fs::exists(work / "traccost.dbf.tmp~"));
    std::ifstream in(set / "abud.dbf");
    std::string abud;
    std::getline(in, abud);
    EXPECT_EQ(abud, "old abud");
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(set))
        left.push_back(e.path().filename().string());
    // The old table alone remains: the journal and the .old copy are gone, so another start has
    // nothing left to undo.
    EXPECT_EQ(left, std::vector<std::string>{"abud.dbf"});
    EXPECT_FALSE(fs::exists(hidden));
}

// Hidden folders the program did not make, even of the form of its own
// scratch folders' names, are the user's: start-up leaves them whole.
TEST(Startup, KeepsHiddenFoldersItDidNotMake) {
    Drives d;
    AppState st;
    tavow_start(st, d.map());
    auto write = [](const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    };
    // The first two have the form of a scratch folder's name but are made with create_directories
    // and not by StagedFolder. The name alone must not be enough for start-up to remove a folder.
    const fs::path kept[] = {st.budget_path / ".a.999.new", st.input_path / ".b.998.new",
                             st.budget_path / ".hid"};
    for (const fs::path& f : kept) {
        fs::create_directories(f);
        write(f / "abud.dbf", "the user's");
    }
    AppState next;
    tavow_start(next, d.map());
    // Reads the text back instead of only looking for the folder, so a folder that was emptied or
    // made again would also be noticed.
    for (const fs::path& f : kept) {
        std::ifstream in(f / "abud.dbf");
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "the user's") << f;
    }
}

} // namespace
} // namespace tavo
