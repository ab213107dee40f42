// Create New and Save As, driven through their dialogs.
#include "shell_fixture.h"

#include "app/core/setops.h"
#include "app/setdialogs.h"
#include "datasets/dbf.h"
#include "fixture/files.h"

#include <QRadioButton>

#include <sys/stat.h>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// The inode number tells whether a file is still the same one on disk, which equal content cannot
// show: a newly made copy put in its place under the same name has a different number. A path that
// stat cannot read gives 0, because s starts zeroed.
ino_t inode(const fs::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_ino;
}

// Drives the two Create New dialogs. Messages do not block a test: the hook collects them in
// hook.shown, and answerYes decides what a yes/no question gets, so both have to be set as needed
// before OK is clicked.
class SetDialogs : public ShellTest {
protected:
    // Runs Create New for one name through the dialog; true when it closed.
    bool createNew(SetKind kind, const QString& name) {
        // The dialog is shown, not run modally, so click returns here with the outcome already in
        // result(). A refused name leaves the dialog open, and it is destroyed at the end of this
        // call.
        NewSetDialog dlg(ctx, kind, &mainForm());
        dlg.show();
        type(&dlg, kind == SetKind::Input ? "new_input_set" : "new_budget_set", name);
        click(&dlg, "ok");
        return dlg.result() == QDialog::Accepted;
    }
};

} // namespace

TEST_F(SetDialogs, CreateNewCaptionsAndTheUntouchedBox) {
    NewSetDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "New Input Data Set");
    auto* box = child<QLineEdit>(&dlg, "new_input_set");
    ASSERT_TRUE(box);
    // The box starts as ten blanks, not empty, so OK on an untouched box is refused for its blank
    // spaces. The not-given message belongs to a box that is really empty.
    EXPECT_EQ(box->text(), QString(10, ' '));
    EXPECT_EQ(box->maxLength(), 10);
    click(&dlg, "ok");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_EQ(last().title, "ERROR");
    EXPECT_EQ(last().icon, MsgIcon::Stop);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(fs::is_empty(inputTree()));

    NewSetDialog bud(ctx, SetKind::Budget, &mainForm());
    EXPECT_EQ(bud.windowTitle(), "New Budget Set ");
}

TEST_F(SetDialogs, RefusedNamesWriteNothing) {
    // The whole temporary tree is listed before the first attempt and compared after the last, so
    // a folder or a temporary file left by a refused name would show.
    const auto before = listing(tmp.path());
    struct Case {
        QString name;
        const char* text;
        const char* title;
    } cases[] = {
        {"a b", "Name Cannot Include Blank Spaces", "ERROR"},
        {"..", "Name Cannot Include \\ / : or ..", "ERROR"},
        {"a/b", "Name Cannot Include \\ / : or ..", "ERROR"},
        {"../../x", "Name Cannot Include \\ / : or ..", "ERROR"},
        {".b.998.new", "Name Cannot Include \\ / : or ..", "ERROR"},
        {".hid", "Name Cannot Include \\ / : or ..", "ERROR"},
        {"", "Input Set Name Not Given!", "WARNING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The list is emptied for each name, so the size check below counts this attempt's
        // messages alone. A leading dot is refused with the same text as a slash or two dots, as
        // .hid shows.
        hook.shown.clear();
        EXPECT_FALSE(createNew(SetKind::Input, c.name));
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, c.title);
    }
    hook.shown.clear();
    EXPECT_FALSE(createNew(SetKind::Budget, ""));
    EXPECT_EQ(last().text, "Budget Set Name Not Given!");
    hook.shown.clear();
    EXPECT_FALSE(createNew(SetKind::Budget, ".b.998.new"));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Name Cannot Include \\ / : or ..");
    EXPECT_EQ(listing(tmp.path()), before);
    EXPECT_FALSE(ctx.state.inputOpen());
    EXPECT_FALSE(ctx.state.budgetOpen());
}

TEST_F(SetDialogs, CreateNewMakesTheSetFromTemplatesAndShowsIt) {
    MainForm& mf = mainForm();
    ASSERT_TRUE(createNew(SetKind::Input, "farm1"));
    EXPECT_TRUE(hook.shown.empty());
    const fs::path folder = inputTree() / "farm1";
    // A new set is a byte-for-byte copy of the templates: param.dbf in the set, for example, has
    // to equal blank_param.dbf. Nothing in a table may be stamped or changed while it is created.
    for (const auto& t : create_order(SetKind::Input))
        EXPECT_EQ(fixture::read_file(folder / (t + ".dbf")),
                  fixture::read_file(templates() / ("blank_" + t + ".dbf")))
            << t;
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text().toStdString(), folder.string() + "/");
    EXPECT_TRUE(mf.item("pad_inputs")->isEnabled());
    EXPECT_FALSE(mf.item("pad_budgets")->isEnabled());

    ASSERT_TRUE(createNew(SetKind::Budget, "farm1"));
    EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text().toStdString(),
              (budTree() / "farm1").string() + "/");
    EXPECT_TRUE(mf.item("pad_budgets")->isEnabled());
    EXPECT_TRUE(mf.item("pad_reports")->isEnabled());
}

TEST_F(SetDialogs, CreateNewIsOnDriveCWhateverTheDataDrive) {
    fs::create_directories(tmp / "mnt/e/tavo60/input_data");
    ctx.state.alt_data_drive = "E";
    // Choice 2 makes E the data drive, and its input tree exists, so a set made there would be
    // possible. The new set still has to land in drive C's tree.
    use_drive_choice(ctx.state, 2);
    ASSERT_TRUE(createNew(SetKind::Input, "farm1"));
    EXPECT_TRUE(fs::exists(inputTree() / "farm1/param.dbf"));
    EXPECT_FALSE(fs::exists(tmp / "mnt/e/tavo60/input_data/farm1"));
}

TEST_F(SetDialogs, CreateNewOverAnExistingSetAsksAndYesReplaces) {
    ASSERT_TRUE(createNew(SetKind::Budget, "crops"));
    const fs::path folder = budTree() / "crops";
    {
        // The inner block destroys the table object before the file is read as raw bytes below.
        // The added row makes abud differ from its template, so keeping the old set and replacing
        // it give different content.
        auto abud = Table::open(folder / "abud.dbf");
        abud->appendBlank();
    }
    std::ofstream(folder / "notes.txt") << "keep";
    const std::string withRow = fixture::read_file(folder / "abud.dbf");

    // No: the question defaults to No, the box is cleared, nothing changes.
    answerYes = false;
    hook.shown.clear();
    {
        NewSetDialog dlg(ctx, SetKind::Budget, &mainForm());
        dlg.show();
        type(&dlg, "new_budget_set", "crops");
        click(&dlg, "ok");
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(last().text, "Data Set Already Exists: Replace it ?");
        EXPECT_EQ(last().title, "CAUTION");
        EXPECT_EQ(last().buttons, MsgButtons::YesNo);
        EXPECT_EQ(last().defaultAnswer, MsgAnswer::No);
        EXPECT_EQ(last().icon, MsgIcon::Question);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(child<QLineEdit>(&dlg, "new_budget_set")->text(), "");
    }
    EXPECT_EQ(fixture::read_file(folder / "abud.dbf"), withRow);

    // Yes: every table back to its template; other files stay.
    answerYes = true;
    ASSERT_TRUE(createNew(SetKind::Budget, "crops"));
    EXPECT_EQ(fixture::read_file(folder / "abud.dbf"), fixture::read_file(templates() / "blank_abud.dbf"));
    EXPECT_EQ(fixture::read_file(folder / "notes.txt"), "keep");
}

TEST_F(SetDialogs, CreateNewCopyFailureNamesTheTemplateAndChangesNothing) {
    // One template is missing, so the copy fails. The budget folder must not exist afterwards,
    // even if other tables were copied before dbud was reached.
    fs::remove(templates() / "blank_dbud.dbf");
    EXPECT_FALSE(createNew(SetKind::Budget, "crops"));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(last().text.find("blank_dbud.dbf"), std::string::npos) << last().text;
    EXPECT_EQ(last().text.substr(0, last().text.find('\n')),
              "The blank template of the table dbud cannot be copied: the file is missing.");
    EXPECT_EQ(last().title, "ERROR");
    EXPECT_FALSE(fs::exists(budTree() / "crops"));
    EXPECT_FALSE(ctx.state.budgetOpen());
    EXPECT_EQ(child<QLineEdit>(&mainForm(), "budget_set_name")->text(), "");
}

// ---------------------------------------------------------------------------

namespace {
// Starts with the input set farm1 open and one labor row in it. The row makes labor differ from
// its blank template, so a Save As that copied templates in place of the open set's tables would
// be noticed. Budget tests have to create their own set and work their own dialog, because saveAs
// handles the input kind.
class SaveAs : public SetDialogs {
protected:
    void SetUp() override {
        SetDialogs::SetUp();
        ASSERT_TRUE(createNew(SetKind::Input, "farm1"));
        auto labor = Table::open(inputTree() / "farm1/labor.dbf");
        int r = labor->appendBlank();
        labor->setStr(r, "name", "Operator labor");
        hook.shown.clear();
    }
    bool saveAs(const QString& name) {
        SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
        dlg.show();
        type(&dlg, "new_in_sub_dir", name);
        click(&dlg, "ok");
        return dlg.result() == QDialog::Accepted;
    }
};
} // namespace

TEST_F(SaveAs, DialogStartsWithTheOpenSetOnDriveC) {
    // The drive choice is set to the alternate drive first, so the check for 1 at the end shows
    // that the dialog itself puts it back to C.
    ctx.state.drv_button = 2;
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Save Input Data Set  As");
    EXPECT_EQ(child<QLineEdit>(&dlg, "input_sub_dir")->text(), "farm1");
    EXPECT_TRUE(child<QLineEdit>(&dlg, "input_sub_dir")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_in_sub_dir")->text(), "farm1");
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_in_sub_dir")->maxLength(), 10);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "exportdrv_c")->isChecked());
    EXPECT_EQ(ctx.state.drv_button, 1);
}

TEST_F(SaveAs, ToANewNameGivesIdenticalFilesAndKeepsTheOldName) {
    ASSERT_TRUE(saveAs("farm2"));
    EXPECT_TRUE(hook.shown.empty());
    for (const auto& t : saveas_order(SetKind::Input))
        EXPECT_EQ(fixture::read_file(inputTree() / "farm2" / (t + ".dbf")),
                  fixture::read_file(inputTree() / "farm1" / (t + ".dbf")))
            << t;
    EXPECT_EQ(child<QLineEdit>(&mainForm(), "input_set_name")->text().toStdString(),
              (inputTree() / "farm2").string() + "/");
    // After Save As the two fields point at different folders: input_set_name is the path of farm2
    // and input_sub_dir is still farm1. Code that reads them together must not take them to match.
    EXPECT_EQ(ctx.state.input_sub_dir, "farm1");
    // The next Save As still shows the old name.
    SaveAsDialog next(ctx, SetKind::Input, &mainForm());
    EXPECT_EQ(child<QLineEdit>(&next, "input_sub_dir")->text(), "farm1");
}

TEST_F(SaveAs, OntoItsOwnFolderAsksAndCopiesNothing) {
    // Copying a file onto itself could destroy it. Content alone would not reveal a needless copy,
    // so the test compares the inode: the same number means labor.dbf was not replaced by a new
    // file.
    const ino_t before = inode(inputTree() / "farm1/labor.dbf");
    ASSERT_TRUE(saveAs("farm1"));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Data Set Already Exists: Replace it ?");
    EXPECT_EQ(inode(inputTree() / "farm1/labor.dbf"), before);
    EXPECT_TRUE(ctx.state.inputOpen());
}

TEST_F(SaveAs, ExistingTargetAndNoKeepsItAndBlanksTheBox) {
    fs::create_directories(inputTree() / "farm2");
    std::ofstream(inputTree() / "farm2/param.dbf") << "old";
    answerYes = false;
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "new_in_sub_dir", "farm2");
    click(&dlg, "ok");
    EXPECT_EQ(last().title, "CAUTION");
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_in_sub_dir")->text(), QString(10, ' '));
    EXPECT_EQ(fixture::read_file(inputTree() / "farm2/param.dbf"), "old");
    EXPECT_EQ(ctx.state.input_set_name, (inputTree() / "farm1").string() + "/");
}

TEST_F(SaveAs, RefusedNames) {
    const auto before = listing(tmp.path());
    struct Case {
        QString name;
        const char* text;
    } cases[] = {{"a b", "Name Cannot Include Blank Spaces"},
                 {"", "Input Set Name Not Given!"},
                 {"..", "Name Cannot Include \\ / : or .."},
                 {".a.999.new", "Name Cannot Include \\ / : or .."},
                 {".hid", "Name Cannot Include \\ / : or .."},
                 {"x/y", "Name Cannot Include \\ / : or .."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        hook.shown.clear();
        EXPECT_FALSE(saveAs(c.name));
        ASSERT_FALSE(hook.shown.empty());
        EXPECT_EQ(last().text, c.text);
    }
    EXPECT_EQ(listing(tmp.path()), before);
}

// The budget set saved under a hidden name: refused, so nothing is copied
// and the open set stays the one the edits go to.
TEST_F(SaveAs, BudgetSetUnderAHiddenNameIsRefused) {
    ASSERT_TRUE(createNew(SetKind::Budget, "crops"));
    hook.shown.clear();
    const auto before = listing(tmp.path());
    const std::string open = ctx.state.budget_set_name;
    for (const QString& name : {QString(".a.999.new"), QString(".hid")}) {
        SCOPED_TRACE(name.toStdString());
        hook.shown.clear();
        SaveAsDialog dlg(ctx, SetKind::Budget, &mainForm());
        dlg.show();
        type(&dlg, "new_bud_sub_dir", name);
        click(&dlg, "ok");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(last().text, "Name Cannot Include \\ / : or ..");
        EXPECT_EQ(last().title, "ERROR");
    }
    EXPECT_EQ(listing(tmp.path()), before);
    EXPECT_EQ(ctx.state.budget_set_name, open);
}

TEST_F(SaveAs, LeavingTheBoxWithABlankInsideBlanksIt) {
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "new_in_sub_dir", "my farm");
    // leaveName is called directly, in place of moving the focus out of the box. The name with the
    // blank is replaced by ten blanks, the same state as after answering No.
    dlg.leaveName();
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_in_sub_dir")->text(), QString(10, ' '));
}

TEST_F(SaveAs, ReturnInTheBoxWithABlankShowsOneMessage) {
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "new_in_sub_dir", "my farm");
    // Return can both leave the box and press OK, and both paths check the name. The user must
    // still get one message, not two.
    QTest::keyClick(child<QLineEdit>(&dlg, "new_in_sub_dir"), Qt::Key_Return);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_TRUE(dlg.isVisible());
    QApplication::processEvents();
    // A later OK runs again.
    type(&dlg, "new_in_sub_dir", "farm2");
    click(&dlg, "ok");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(SaveAs, CopyFailureLeavesStateAndTargetAlone) {
    // The source lacks one table, so the save has to fail as a whole: no farm2 folder remains and
    // the path of the open set is unchanged.
    fs::remove(inputTree() / "farm1/opinputs.dbf");
    const std::string path = ctx.state.input_set_name;
    EXPECT_FALSE(saveAs("farm2"));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(last().text.find("opinputs.dbf"), std::string::npos) << last().text;
    EXPECT_EQ(last().text.substr(0, last().text.find('\n')),
              "The table opinputs of the input data set \"farm1\" cannot be copied: the file is missing.");
    EXPECT_EQ(ctx.state.input_set_name, path);
    EXPECT_FALSE(fs::exists(inputTree() / "farm2"));
}

TEST_F(SaveAs, AlternateDriveNotReadyGoesBackToC) {
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "alt_data_drive", "q");
    EXPECT_EQ(ctx.state.alt_data_drive, "Q"); // the letter is kept for the run
    click(&dlg, "exportdrv_alt");
    EXPECT_EQ(last().text, "Drive Not Ready!");
    EXPECT_EQ(last().title, "WARNING");
    EXPECT_TRUE(child<QRadioButton>(&dlg, "exportdrv_c")->isChecked());
    EXPECT_EQ(ctx.state.drv_button, 1);
}

TEST_F(SaveAs, DriveGoneByOkIsRefusedToo) {
    // For Save As the bare drive folder is enough to be ready; the Open dialog also needs both
    // data trees on it.
    fs::create_directories(tmp / "mnt/e");
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "alt_data_drive", "e");
    click(&dlg, "exportdrv_alt");
    ASSERT_TRUE(hook.shown.empty());
    // The drive passed the test when it was chosen and goes away afterwards, so OK has to test it
    // again. Without that second test the save could create mnt/e as an ordinary folder, which the
    // last checks rule out.
    fs::remove_all(tmp / "mnt/e");
    type(&dlg, "new_in_sub_dir", "farm2");
    click(&dlg, "ok");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Drive Not Ready!");
    EXPECT_TRUE(child<QRadioButton>(&dlg, "exportdrv_c")->isChecked());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(fs::exists(tmp / "mnt/e"));
    EXPECT_EQ(ctx.state.input_set_name, (inputTree() / "farm1").string() + "/");
}

TEST_F(SaveAs, ToTheAlternateDrive) {
    fs::create_directories(tmp / "mnt/e");
    SaveAsDialog dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    type(&dlg, "alt_data_drive", "e");
    click(&dlg, "exportdrv_alt");
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(ctx.state.drv_button, 2);
    type(&dlg, "new_in_sub_dir", "farm1");
    click(&dlg, "ok");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // tavo60/input_data did not exist on E, so the save makes the folders above the set itself.
    // The same name on another drive is another folder, so farm1 is copied and not treated as a
    // save onto itself.
    const fs::path target = tmp / "mnt/e/tavo60/input_data/farm1";
    EXPECT_EQ(fixture::read_file(target / "labor.dbf"), fixture::read_file(inputTree() / "farm1/labor.dbf"));
    EXPECT_EQ(ctx.state.input_set_name, target.string() + "/");
    EXPECT_EQ(ctx.state.input_drv, "c:\\"); // the open sets' drives stay
}

TEST_F(SaveAs, BudgetNameHasNoFixedWidth) {
    ASSERT_TRUE(createNew(SetKind::Budget, "crops"));
    SaveAsDialog dlg(ctx, SetKind::Budget, &mainForm());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Save Budget Data Set  As");
    // This name has 16 characters, more than the 10 that the input box allows, and it has to reach
    // the folder name uncut.
    type(&dlg, "new_bud_sub_dir", "crops_2026_final");
    click(&dlg, "ok");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(budTree() / "crops_2026_final/abud.dbf"));
    EXPECT_EQ(ctx.state.budget_sub_dir, "crops");
}
