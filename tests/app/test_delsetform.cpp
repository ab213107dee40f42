// Delete Input / Budget Data Sets, driven through their dialogs and the
// Files menu: the chosen folders go to the trash.
#include "shell_fixture.h"

#include "app/core/setops.h"
#include "app/delsetform.h"

#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// Works with the base fixture's message hook, so `answerYes` decides the reply to the
// confirmation. The helpers make sets on disk and read or change the dialog's list by the text of
// its entries.
class DelSetFormTest : public ShellTest {
protected:
    // The desktop trash folder under the test's own home: `files` holds what was moved there and
    // `info` a .trashinfo record for each entry.
    fs::path trash() const { return home() / ".local/share/Trash"; }
    void makeSets(SetKind kind, std::initializer_list<const char*> names) {
        for (auto n : names) {
            // A copy takes the opening of the new set, so `ctx.state` has no set open because of
            // this helper.
            AppState scratch = ctx.state;
            create_set(scratch, kind, n);
        }
    }
    static QListWidget* list(QWidget* d) { return child<QListWidget>(d, "sel_file"); }
    // Changes one entry and leaves the others as they are, so repeated calls build up a selection.
    // The name must match exactly one entry; otherwise the assertion ends this helper, though not
    // the test that called it.
    static void select(QWidget* d, const QString& name, bool on = true) {
        auto items = list(d)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        items[0]->setSelected(on);
    }
    // Keeps the order of the list, so a comparison checks the sorting as well: b and a, made in
    // that order, must read a, b.
    static QStringList entries(QWidget* d) {
        QStringList v;
        for (int i = 0; i < list(d)->count(); ++i)
            v << list(d)->item(i)->text();
        return v;
    }
};

} // namespace

TEST_F(DelSetFormTest, OpensOnTheKindsDriveWithItsSets) {
    makeSets(SetKind::Input, {"b", "a"});
    makeSets(SetKind::Budget, {"z"});
    DelSetForm dlg(ctx, SetKind::Input, &mainForm());
    EXPECT_EQ(dlg.windowTitle(), "Delete Input Data Sets");
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&dlg, "drv_a")->isChecked());
    EXPECT_EQ(entries(&dlg), (QStringList{"a", "b"}));
    EXPECT_EQ(list(&dlg)->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(ctx.state.input_path, inputTree());

    DelSetForm bud(ctx, SetKind::Budget, &mainForm());
    EXPECT_EQ(bud.windowTitle(), "Delete Budget Data Sets");
    EXPECT_EQ(entries(&bud), (QStringList{"z"}));

    // A drive that is none of the four options checks none.
    ctx.state.input_drv = "e:\\";
    // The dialog takes its drive from the state when it is built. E has no option and no data tree
    // here, so nothing is checked and the list is empty.
    DelSetForm other(ctx, SetKind::Input, &mainForm());
    for (auto n : {"drv_a", "drv_b", "drv_c", "drv_d"})
        EXPECT_FALSE(child<QRadioButton>(&other, n)->isChecked()) << n;
    EXPECT_TRUE(entries(&other).isEmpty());
}

TEST_F(DelSetFormTest, OkMovesExactlyTheSelectedSetsToTheTrash) {
    makeSets(SetKind::Input, {"a", "b", "c"});
    DelSetForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    select(&dlg, "c");
    select(&dlg, "a");
    select(&dlg, "b");
    select(&dlg, "b", false); // chosen, then unchosen
    click(&dlg, "ok");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "   Are you sure?");
    EXPECT_EQ(last().title, "Delete Files");
    EXPECT_EQ(last().icon, MsgIcon::Question);
    EXPECT_EQ(last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(inputTree() / "a"));
    EXPECT_FALSE(fs::exists(inputTree() / "c"));
    // Looks for a file inside b, since a folder left behind empty would pass a check on the folder
    // alone.
    EXPECT_TRUE(fs::exists(inputTree() / "b/param.dbf"));
    // Set a is looked up by its moved file and set c by its record, so both halves of the trash
    // are covered.
    EXPECT_TRUE(fs::exists(trash() / "files/a/param.dbf"));
    EXPECT_TRUE(fs::exists(trash() / "info/c.trashinfo"));
}

TEST_F(DelSetFormTest, NoSelectionClosesWithoutAskingAndNoKeepsEverything) {
    makeSets(SetKind::Budget, {"a"});
    {
        DelSetForm dlg(ctx, SetKind::Budget, &mainForm());
        dlg.show();
        select(&dlg, "a");
        select(&dlg, "a", false);
        click(&dlg, "ok");
        // With nothing selected, OK asks no question and still ends the dialog as accepted.
        EXPECT_TRUE(hook.shown.empty());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // From here on the hook answers No to "Are you sure?".
    answerYes = false;
    {
        DelSetForm dlg(ctx, SetKind::Budget, &mainForm());
        dlg.show();
        select(&dlg, "a");
        click(&dlg, "ok");
        EXPECT_EQ(last().text, "   Are you sure?");
        // After No the dialog stays open, so the user can change the selection.
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(fs::exists(budTree() / "a/abud.dbf"));
    // Not even an empty trash folder may appear when nothing was deleted.
    EXPECT_FALSE(fs::exists(trash()));
}

TEST_F(DelSetFormTest, DriveOptions) {
    makeSets(SetKind::Input, {"c1"});
    DelSetForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    // This choice on C must not outlive the change of drive: the last check wants c1 still on disk
    // after OK on D.
    select(&dlg, "c1");

    // A drive without the tree: the warning, and nothing changes.
    click(&dlg, "drv_a");
    EXPECT_EQ(last().text, "No Data on Specified Drive!");
    EXPECT_EQ(last().title, "WARNING");
    EXPECT_EQ(last().icon, MsgIcon::Stop);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&dlg, "drv_a")->isChecked());
    EXPECT_EQ(entries(&dlg), (QStringList{"c1"}));
    EXPECT_EQ(ctx.state.input_drv, "c:\\");

    // Drive D with sets: its list, nothing chosen, and only what is chosen
    // there counts.
    fs::create_directories(tmp / "mnt/d/tavo60/input_data/d1");
    // Made while the dialog is already open, so D counts as having data only if the drive is
    // looked at when its option is clicked.
    fs::create_directories(tmp / "mnt/d/tavo60/input_data/d2");
    click(&dlg, "drv_d");
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_d")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&dlg, "drv_c")->isChecked());
    EXPECT_EQ(entries(&dlg), (QStringList{"d1", "d2"}));
    EXPECT_TRUE(list(&dlg)->selectedItems().isEmpty());
    EXPECT_EQ(ctx.state.input_drv, "d:\\");
    EXPECT_EQ(ctx.state.input_path, tmp / "mnt/d/tavo60/input_data");
    // The two kinds keep separate drives: moving the input sets to D leaves the budget sets on C.
    EXPECT_EQ(ctx.state.bud_drv, "c:\\");
    select(&dlg, "d2");
    click(&dlg, "ok");
    EXPECT_FALSE(fs::exists(tmp / "mnt/d/tavo60/input_data/d2"));
    EXPECT_TRUE(fs::exists(tmp / "mnt/d/tavo60/input_data/d1"));
    EXPECT_TRUE(fs::exists(inputTree() / "c1/param.dbf"));
}

TEST_F(DelSetFormTest, TheMenuBarClosesItsKindEvenOnCancel) {
    register_dataset_commands(reg);
    MainForm& mf = mainForm();
    mf.show();
    // These calls get the real state, unlike `makeSets`, so that both sets are open and the
    // commands below have something to close.
    create_set(ctx.state, SetKind::Input, "farm1");
    create_set(ctx.state, SetKind::Budget, "farm1");
    mf.refresh();

    // Runs a menu command and hands its modal dialog to `act`. The timer is set before
    // `trigger()`, which returns only after the dialog has closed; `ran` shows that the dialog
    // really came up and `act` was carried out.
    auto run = [&](const char* bar, std::function<void(QWidget*)> act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_TRUE(dlg) << bar;
            act(dlg);
            ran = true;
            if (dlg->isVisible())
                dlg->close();
        });
        mf.item(bar)->trigger();
        EXPECT_TRUE(ran) << bar;
    };
    run("bar_del_bud_form", [&](QWidget* d) {
        // The budget set is already closed while its dialog is still open, before anything is
        // chosen, and Cancel does not open it again.
        EXPECT_EQ(d->objectName(), "del_bud_form");
        // The main window no longer shows the budget set.
        EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text(), "");
        click(d, "cancel");
    });
    EXPECT_FALSE(ctx.state.budgetOpen());
    // The budget command closes its own kind only; the input set stays open for the second run.
    EXPECT_TRUE(ctx.state.inputOpen());
    EXPECT_TRUE(fs::exists(budTree() / "farm1"));

    // farm1 is the open input set here, so the command has to close it before its folder can go to
    // the trash.
    run("bar_del_input_form", [&](QWidget* d) {
        select(d, "farm1");
        click(d, "ok");
    });
    EXPECT_FALSE(ctx.state.inputOpen());
    EXPECT_FALSE(fs::exists(inputTree() / "farm1"));
    EXPECT_TRUE(fs::exists(trash() / "files/farm1/param.dbf"));
    EXPECT_FALSE(mf.item("pad_inputs")->isEnabled());
}

TEST_F(DelSetFormTest, DriveOptionsAreRadioButtonsOfOneSet) {
    makeSets(SetKind::Input, {"c1"});
    DelSetForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (auto n : {"drv_a", "drv_b", "drv_c", "drv_d"}) {
        SCOPED_TRACE(n);
        auto* b = child<QRadioButton>(&dlg, n);
        QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->role(), QAccessible::RadioButton);
        // Qt unchecks the other auto-exclusive buttons of the same parent when one is checked; the
        // arrow key test below depends on it.
        EXPECT_TRUE(b->autoExclusive());
    }
    // Checking one by the keyboard unchecks the other: an arrow key from C
    // goes to D, which has data.
    fs::create_directories(tmp / "mnt/d/tavo60/input_data/d1");
    auto* c = child<QRadioButton>(&dlg, "drv_c");
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "drv_d")->isChecked());
    EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(ctx.state.input_drv, "d:\\");
    EXPECT_EQ(entries(&dlg), (QStringList{"d1"}));
}

// The drive options from the keyboard: Tab from the list lands on the
// checked option (not on a:\), the arrows check the next option, and after
// a drive without data they go on from the option they reached.
TEST_F(DelSetFormTest, TabLandsOnTheCheckedDriveAndTheArrowsCheckTheNext) {
    makeSets(SetKind::Input, {"c1"});
    fs::create_directories(tmp / "mnt/d/tavo60/input_data/d1");
    DelSetForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    // Keyboard focus is reported for the active window only, so the focus checks below need this
    // dialog to be active first.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto drive = [&](const char* n) { return child<QRadioButton>(&dlg, n); };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list(&dlg))->text(QAccessible::Name).toStdString(),
              "Data Sets to Delete:");
    list(&dlg)->setFocus();
    QTest::keyClick(list(&dlg), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), drive("drv_c"));

    // `focus` and `checked` are separate because a drive without data takes the focus but not the
    // check mark. `warnings` is the running total of messages, not the number for this step.
    struct Step {
        Qt::Key key;
        const char* focus;
        const char* checked;
        std::size_t warnings;
    };
    const Step steps[] = {
        {Qt::Key_Down, "drv_d", "drv_d", 0}, // has data: checked, its list shown
        {Qt::Key_Down, "drv_d", "drv_d", 0}, // the last option
        {Qt::Key_Up, "drv_c", "drv_c", 0},
        {Qt::Key_Up, "drv_b", "drv_c", 1}, // no data: the warning, C stays
        {Qt::Key_Up, "drv_a", "drv_c", 2},
        {Qt::Key_Right, "drv_b", "drv_c", 3},
        {Qt::Key_Right, "drv_c", "drv_c", 3},
        {Qt::Key_Right, "drv_d", "drv_d", 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.focus) + " " + s.checked);
        // The key goes to whatever has the focus, so each step goes on from where the last one
        // ended. From C, Up reaches B with warning 1 and Up reaches A with warning 2; Right
        // returns to B with warning 3, and the next Right reaches C, which has data, so the total
        // stays at 3.
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget(), drive(s.focus));
        for (auto n : {"drv_a", "drv_b", "drv_c", "drv_d"})
            EXPECT_EQ(drive(n)->isChecked(), std::string(n) == s.checked) << n;
        EXPECT_EQ(hook.shown.size(), s.warnings);
    }
    EXPECT_EQ(ctx.state.input_drv, "d:\\");
    EXPECT_EQ(entries(&dlg), (QStringList{"d1"}));
    // Back from the buttons, Shift+Tab lands on the checked option again.
    QWidget* ok = child<QPushButton>(&dlg, "ok");
    ok->setFocus();
    QWidget* w = ok;
    // Goes back from OK one widget at a time until the checked option has the focus. The limit of
    // four presses keeps a wrong tab order from looping for ever; the check after the loop then
    // fails. Landing on C, checked earlier but not now, is an error on any of the presses.
    for (int i = 0; i < 4 && w != drive("drv_d"); ++i) {
        QTest::keyClick(w, Qt::Key_Backtab);
        w = QApplication::focusWidget();
        EXPECT_NE(w, drive("drv_c"));
    }
    EXPECT_EQ(w, drive("drv_d"));
}
