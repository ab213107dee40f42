// The Open dialog and Close, driven through the dialog and the menu.
#include "shell_fixture.h"

#include "app/core/setops.h"
#include "app/open_sets.h"
#include "core/folderlock.h"
#include "datasets/dbf.h"
#include "datasets/setlock.h"
#include "fixture/child.h"

#include <QComboBox>
#include <QRadioButton>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// Each test starts with the same three set names on disk for both kinds and with neither kind
// open. Most tests then work an OpenSetsDialog that is shown rather than run modally, so the test
// keeps control between clicks. Results are read in three places: the dialog itself, ctx.state,
// and the main window's fields and pads.
class OpenSets : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The names go in out of order and with mixed case, so a sorted list cannot come from
        // creation order. Capital Z (90) comes before f (102) in character code, which is why the
        // tests expect Zed, farm1, farm2; a case-blind sort would put Zed last.
        for (const char* n : {"farm2", "farm1", "Zed"}) {
            create_set(ctx.state, SetKind::Input, n);
            create_set(ctx.state, SetKind::Budget, n);
        }
        close_sets(ctx.state);
    }
    static QStringList items(QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // findText gives -1 for a name that is not in the list, and setCurrentIndex(-1) clears the
    // choice. A wrong name therefore acts as no pick, and the test fails later, at its check of
    // the opened set.
    static void pick(QWidget* dlg, const char* name, const QString& text) {
        auto* c = child<QComboBox>(dlg, name);
        if (c)
            c->setCurrentIndex(c->findText(text));
    }
};

} // namespace

TEST_F(OpenSets, ListsSortedFoldersAndOpensBothPicks) {
    MainForm& mf = mainForm();
    OpenSetsDialog dlg(ctx, &mf);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Open Input and Budget Sets");
    auto* in = child<QComboBox>(&dlg, "input_sub_dir");
    auto* bud = child<QComboBox>(&dlg, "budget_sub_dir");
    ASSERT_TRUE(in && bud);
    EXPECT_EQ(items(in), (QStringList{"Zed", "farm1", "farm2"}));
    EXPECT_EQ(items(bud), (QStringList{"Zed", "farm1", "farm2"}));
    EXPECT_EQ(in->currentIndex(), -1);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    pick(&dlg, "input_sub_dir", "farm1");
    pick(&dlg, "budget_sub_dir", "farm2");
    click(&dlg, "ok");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.state.input_sub_dir, "farm1");
    EXPECT_EQ(ctx.state.input_set_name, (inputTree() / "farm1").string() + "/");
    EXPECT_EQ(ctx.state.budget_set_name, (budTree() / "farm2").string() + "/");
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text().toStdString(),
              (inputTree() / "farm1").string() + "/");
    EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text().toStdString(),
              (budTree() / "farm2").string() + "/");
    for (const char* pad : {"pad_inputs", "pad_budgets", "pad_wholefarm", "pad_reports", "pad_utilities"})
        EXPECT_TRUE(mf.item(pad)->isEnabled()) << pad;
}

// Another program (another installation on a shared drive) has the budget
// set open: OK says so by the set's name, leaves that kind closed and keeps
// the dialog open for another pick; the input set opens.
TEST_F(OpenSets, ASetAnotherProgramHoldsIsRefusedByNameAndTheDialogStays) {
    const fs::path farm2 = budTree() / "farm2";
    // The lock object l lives until the child's function returns, so the folder stays held for as
    // long as the child is paused.
    fixture::Child other([farm2](const fixture::Child::Pause& pause) {
        auto l = hold_folder(farm2);
        pause();
        return 0;
    });
    // Without this check the dialog could reach farm2 before the child holds it, and the refusal
    // would depend on timing.
    ASSERT_TRUE(other.paused());
    MainForm& mf = mainForm();
    OpenSetsDialog dlg(ctx, &mf);
    dlg.show();
    pick(&dlg, "input_sub_dir", "farm1");
    pick(&dlg, "budget_sub_dir", "farm2");
    click(&dlg, "ok");
    const MsgRequest m = last();
    EXPECT_EQ(m.text.substr(0, m.text.find('\n')),
              "The budget data set \"farm2\" is in use by another program.");
    EXPECT_EQ(m.text.find(farm2.string()), std::string::npos) << m.text;
    EXPECT_EQ(m.title, "WARNING");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.state.inputOpen());
    EXPECT_FALSE(ctx.state.budgetOpen());
    EXPECT_TRUE(FolderLock::held(inputTree() / "farm1"));

    // Another budget set is picked and OK goes through.
    pick(&dlg, "budget_sub_dir", "farm1");
    click(&dlg, "ok");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.state.budgetOpen());
    EXPECT_EQ(ctx.state.budget_set_name, (budTree() / "farm1").string() + "/");
}

TEST_F(OpenSets, OnlyABudgetPickEnablesWholeFarmAlone) {
    MainForm& mf = mainForm();
    OpenSetsDialog dlg(ctx, &mf);
    dlg.show();
    pick(&dlg, "budget_sub_dir", "farm1");
    click(&dlg, "ok");
    EXPECT_FALSE(ctx.state.inputOpen());
    // A budget set alone is enough for Whole Farm. Budgets stays off as well, since it needs an
    // input set beside the budget set.
    EXPECT_TRUE(mf.item("pad_wholefarm")->isEnabled());
    for (const char* pad : {"pad_inputs", "pad_budgets", "pad_reports", "pad_utilities"})
        EXPECT_FALSE(mf.item(pad)->isEnabled()) << pad;
}

TEST_F(OpenSets, CloseBoxClosesBothKindsAndClearsTheWindow) {
    MainForm& mf = mainForm();
    open_picked(ctx.state, SetKind::Input, inputTree(), "farm1");
    open_picked(ctx.state, SetKind::Budget, budTree(), "farm1");
    // open_picked works on ctx.state without the dialog, so the window has to be refreshed to show
    // the two sets before the test can see its fields being cleared.
    mf.refresh();
    // A budget table is left open in a work area so that the later nullptr check shows that
    // closing the sets also releases their tables.
    ctx.areas.open(area::abud, budTree() / "farm1/abud.dbf");
    {
        OpenSetsDialog dlg(ctx, &mf);
        dlg.show();
        // While the dialog is up no set counts as open.
        EXPECT_FALSE(ctx.state.inputOpen());
        EXPECT_FALSE(mf.item("pad_inputs")->isEnabled());
        // This pick is made without OK, so the close box has to drop it: farm2 must not be open
        // afterwards, and farm1 is not brought back either.
        pick(&dlg, "input_sub_dir", "farm2");
        dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(ctx.state.inputOpen());
    EXPECT_FALSE(ctx.state.budgetOpen());
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text(), "");
    EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text(), "");
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    for (const char* pad : {"pad_inputs", "pad_budgets", "pad_wholefarm", "pad_reports", "pad_utilities"})
        EXPECT_FALSE(mf.item(pad)->isEnabled()) << pad;
}

TEST_F(OpenSets, MissingAlternateTreeWarnsAndFallsBackToC) {
    // This test makes no folder for drive E, so choosing the alternate drive finds no tree there.
    // drv_button then returns to 1 (drive C), while the stored options row keeps the 2 that was
    // written first.
    ctx.state.alt_data_drive = "E";
    OpenSetsDialog dlg(ctx, &mainForm());
    dlg.show();
    click(&dlg, "drv_alt");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Drive Not Ready!");
    EXPECT_EQ(last().title, "WARNING");
    EXPECT_EQ(last().icon, MsgIcon::Stop);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    EXPECT_EQ(ctx.state.drv_button, 1);
    EXPECT_EQ(ctx.state.input_drv, "c:\\");
    // The choice was stored before the test.
    EXPECT_EQ(read_options_row(ctx.state).drv_but, 2);
    EXPECT_EQ(read_options_row(ctx.state).alt_drive, "");
    pick(&dlg, "input_sub_dir", "farm1");
    click(&dlg, "ok");
    EXPECT_EQ(ctx.state.input_set_name, (inputTree() / "farm1").string() + "/");
}

TEST_F(OpenSets, MissingAlternateBudgetTreeWarnsToo) {
    // Just the input tree exists on E. The alternate drive needs both trees, so the missing
    // bud_data alone sends the dialog back to C, for the input list too.
    fs::create_directories(tmp / "mnt/e/tavo60/input_data/east");
    ctx.state.alt_data_drive = "E";
    OpenSetsDialog dlg(ctx, &mainForm());
    dlg.show();
    click(&dlg, "drv_alt");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Drive Not Ready!");
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    EXPECT_EQ(ctx.state.bud_drv, "c:\\");
    // The lists are drive C's again, so a pick can only be a drive C set.
    EXPECT_EQ(items(child<QComboBox>(&dlg, "input_sub_dir")), (QStringList{"Zed", "farm1", "farm2"}));
}

TEST_F(OpenSets, AlternateDriveListsThatDrivesSets) {
    fs::create_directories(tmp / "mnt/f/tavo60/input_data/east");
    fs::create_directories(tmp / "mnt/f/tavo60/bud_data/eastbud");
    OpenSetsDialog dlg(ctx, &mainForm());
    dlg.show();
    // The letter is typed in lower case and comes out as a capital F in the state's drive. Both
    // trees exist on this drive, so no message appears.
    type(&dlg, "alt_data_drive", "f");
    click(&dlg, "drv_alt");
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(items(child<QComboBox>(&dlg, "input_sub_dir")), QStringList{"east"});
    EXPECT_EQ(items(child<QComboBox>(&dlg, "budget_sub_dir")), QStringList{"eastbud"});
    EXPECT_EQ(ctx.state.input_drv, "F:\\");
    EXPECT_EQ(read_options_row(ctx.state).drv_but, 2);
    EXPECT_EQ(read_options_row(ctx.state).alt_drive, ""); // the letter is not stored
    pick(&dlg, "input_sub_dir", "east");
    click(&dlg, "ok");
    EXPECT_EQ(ctx.state.input_set_name, (tmp / "mnt/f/tavo60/input_data/east").string() + "/");
    EXPECT_FALSE(ctx.state.budgetOpen());
}

TEST_F(OpenSets, ShowsTheDriveItLists) {
    // Save As may leave drv_button at 1 while the sets in force lie on E.
    fs::create_directories(tmp / "mnt/e/tavo60/input_data/east");
    fs::create_directories(tmp / "mnt/e/tavo60/bud_data");
    // Three values disagree: the letter says G, drv_button says C, and the drives in force say E.
    // The dialog has to follow the drives in force and then set the letter box to E and drv_button
    // to 2.
    ctx.state.alt_data_drive = "G";
    ctx.state.input_drv = ctx.state.bud_drv = "e:\\";
    ctx.state.drv_button = 1;
    OpenSetsDialog dlg(ctx, &mainForm());
    dlg.show();
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_alt")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&dlg, "alt_data_drive")->text(), "E");
    EXPECT_EQ(items(child<QComboBox>(&dlg, "input_sub_dir")), QStringList{"east"});
    EXPECT_EQ(ctx.state.drv_button, 2);
}

TEST_F(OpenSets, MenuCloseBlanksBothKinds) {
    MainForm& mf = mainForm();
    open_picked(ctx.state, SetKind::Input, inputTree(), "farm1");
    mf.refresh();
    ASSERT_TRUE(mf.item("bar_close")->isEnabled());
    int closed = 0;
    // The callback stands in for an open editor. The count must end at exactly 1: 0 would leave an
    // editor on a closed set, 2 would close it twice.
    ctx.editors.add([&] { ++closed; });
    mf.item("bar_close")->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ctx.state.inputOpen());
    EXPECT_EQ(ctx.state.input_set_name, "");
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text(), "");
    EXPECT_FALSE(mf.item("bar_close")->isEnabled());
    EXPECT_FALSE(mf.item("pad_inputs")->isEnabled());
}
