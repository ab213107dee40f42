// Import v5.x Files, driven through its dialogs: name checks, the per-file
// error report with the import going on, and an application state that
// does not change.
#include "shell_fixture.h"

#include "app/core/setops.h"
#include "app/ximpform.h"
#include "datasets/dbf.h"
#include "fixture/files.h"

#include <QComboBox>
#include <QTimer>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// Each test works on temporary folders: oldInputSet() plants a set to import, and import() fills
// in the dialog and presses OK as a user would. The messages the dialog raises are read back from
// hook.shown, so a refusal shows up both there and as false from import().
class XimpFormTest : public ShellTest {
protected:
    // An older input set: a 13-field tractors table with an eight-character
    // size, a damaged OPINCATS.DBF and an 8-field opinputs.
    void oldInputSet(const std::string& name) {
        // The old set lies directly under inputTree(), which is where the dialog finds it and
        // offers it under this folder name.
        const fs::path f = inputTree() / name;
        fs::create_directories(f);
        std::vector<FieldDef> tr = {{"name", 'C', 20, 0},   {"size", 'C', 8, 0},   {"purprice", 'C', 11, 0},
                                    {"ftcode", 'C', 2, 0},  {"fcrate", 'C', 8, 0}, {"ltcode", 'C', 4, 0},
                                    {"lmult", 'C', 8, 0},   {"svrate", 'C', 8, 0}, {"rmrate", 'C', 8, 0},
                                    {"uselife", 'C', 8, 0}, {"annuse", 'C', 8, 0}, {"disptrac", 'C', 1, 0},
                                    {"usage", 'N', 10, 2}};
        // The file names are in capitals while the tests open the imported tables in lower case,
        // so on a case-sensitive file system the import has to match the old names whatever their
        // case.
        auto t = Table::create(f / "TRACTORS.DBF", tr);
        // Only the name is filled in. The other fields stay blank, so a value found in them after
        // the import, such as ltcode, was supplied by the import.
        for (auto n : {"One", "Two", "Three"})
            t->setStr(t->appendBlank(), "name", n);
        // Plain text takes the place of a table here. The temporary stream closes at the end of
        // the statement, so the file is complete before any import reads it.
        std::ofstream(f / "OPINCATS.DBF", std::ios::binary) << "no table here";
        // clang-format off
        auto oi = Table::create(f / "OPINPUTS.DBF", {{"name", 'C', 20, 0}, {"unit", 'C', 6, 0},
                                                     {"price", 'C', 8, 0}, {"catnum", 'C', 4, 0},
                                                     {"costyld", 'C', 1, 0}, {"comment", 'C', 40, 0},
                                                     {"dispopin", 'C', 1, 0}, {"usage", 'N', 10, 2}});
        // clang-format on
        oi->setStr(oi->appendBlank(), "name", "Nitrogen");
    }
    // `box` is the object name of the name field, which differs by kind: new_input_set or
    // new_bud_set. The result is true only if OK closed the dialog as accepted; after a refusal
    // the dialog can be filled in again and the call repeated.
    bool import(XimpForm& dlg, const char* box, const QString& old, const QString& name) {
        auto* c = child<QComboBox>(&dlg, "old_set");
        // An empty `old` leaves the combo box alone, which in a fresh dialog means index -1, no
        // old set chosen. An unknown name would end there too, since findText() then returns -1.
        if (c && !old.isEmpty())
            c->setCurrentIndex(c->findText(old));
        type(&dlg, box, name);
        click(&dlg, "ok");
        return dlg.result() == QDialog::Accepted;
    }
};

} // namespace

// Neither dialog is shown, so all that is checked here is the work of the constructor.
TEST_F(XimpFormTest, OpensWithTheOldSetsAndABlankName) {
    oldInputSet("old5");
    XimpForm dlg(ctx, SetKind::Input, &mainForm());
    EXPECT_EQ(dlg.windowTitle(), "Import Input Data Files");
    auto* c = child<QComboBox>(&dlg, "old_set");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count(), 1);
    // Nothing is preselected, even though there is just one set to choose from.
    EXPECT_EQ(c->currentIndex(), -1);
    EXPECT_FALSE(c->isEditable());
    // The box starts with ten blanks, not with an empty text. Leaving it untouched therefore
    // counts as a name made of blanks, which the later tests rely on.
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_input_set")->text(), QString(10, ' '));
    EXPECT_EQ(ctx.state.import_path, inputTree().string());
    XimpForm bud(ctx, SetKind::Budget, &mainForm());
    EXPECT_EQ(bud.windowTitle(), "Import Budget Data Files");
    // import_path follows the dialog built last: it moves to the budget tree while the input
    // dialog still exists.
    EXPECT_EQ(ctx.state.import_path, budTree().string());
}

TEST_F(XimpFormTest, LeavingTheNameBox) {
    XimpForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    auto* box = child<QLineEdit>(&dlg, "new_input_set");
    // The untouched box of blanks is refused on leaving.
    dlg.leaveName();
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_EQ(last().title, "ERROR");
    EXPECT_EQ(box->text(), QString(10, ' '));
    // The next refusal has the same text, so without this the check could pass on the earlier
    // message.
    hook.shown.clear();
    type(&dlg, "new_input_set", "my farm");
    dlg.leaveName();
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_EQ(box->text(), QString(10, ' '));
    hook.shown.clear();
    // Blanks around a name are trimmed and not refused: "  farm6 " becomes "farm6" without a
    // message. A blank inside, as in "my farm", is refused and puts the ten blanks back.
    type(&dlg, "new_input_set", "  farm6 ");
    dlg.leaveName();
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(box->text(), "farm6");
}

// The listing is taken before the first dialog and compared after the last case, so a file or
// folder left by any one of the refusals fails the test.
TEST_F(XimpFormTest, RefusedNamesWriteNothing) {
    const auto before = listing(tmp.path());
    // `text` and `title` are the expected message; a missing name has its own wording for each
    // kind and is only a WARNING. The names ".a.999.new" and ".hid" hold no slash, colon or double
    // dot, so it is their leading dot that is refused, under the same message.
    struct Case {
        SetKind kind;
        QString name;
        const char* text;
        const char* title;
    } cases[] = {
        {SetKind::Input, "", "Input Set Name Not Given!", "WARNING"},
        {SetKind::Budget, "", "No Budget Set Name Given!", "WARNING"},
        {SetKind::Input, "a b", "Name Cannot Include Blank Spaces", "ERROR"},
        {SetKind::Budget, "..", "Name Cannot Include \\ / : or ..", "ERROR"},
        {SetKind::Input, "x/../../y", "Name Cannot Include \\ / : or ..", "ERROR"},
        {SetKind::Input, ".a.999.new", "Name Cannot Include \\ / : or ..", "ERROR"},
        {SetKind::Budget, ".hid", "Name Cannot Include \\ / : or ..", "ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        hook.shown.clear();
        XimpForm dlg(ctx, c.kind, &mainForm());
        dlg.show();
        // No old set is chosen, yet the name is what gets reported: the missing choice raises no
        // message of its own.
        EXPECT_FALSE(import(dlg, c.kind == SetKind::Input ? "new_input_set" : "new_bud_set", "", c.name));
        // Exactly one message may come up, even though a name can be checked both on leaving the
        // box and on OK.
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, c.title);
        EXPECT_EQ(last().icon, MsgIcon::Stop);
    }
    EXPECT_EQ(listing(tmp.path()), before);
}

TEST_F(XimpFormTest, DamagedFileIsReportedAndTheRestImported) {
    oldInputSet("old5");
    create_set(ctx.state, SetKind::Input, "open1"); // an open set stays open
    // The copy is made after create_set(), so it holds the names of open1. Made earlier, it would
    // make the checks at the end compare against a state without that set.
    const AppState before = ctx.state;
    XimpForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    ASSERT_TRUE(import(dlg, "new_input_set", "old5", "new6"));
    // The order matters: first the report on the damaged file, then the completion message, which
    // shows that the error did not end the run.
    ASSERT_EQ(hook.shown.size(), 2u);
    // rfind() with position 0 matches only at the start of the text, so this checks the beginning
    // of the message and leaves the details after it free.
    EXPECT_EQ(hook.shown[0].text.rfind("ERROR was encountered importing file OPINCATS.DBF", 0), 0u)
        << hook.shown[0].text;
    EXPECT_EQ(hook.shown[0].title, "Continue");
    EXPECT_EQ(hook.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(hook.shown[1].text, "Import Complete");
    EXPECT_EQ(hook.shown[1].title, "DONE");
    EXPECT_EQ(hook.shown[1].icon, MsgIcon::None);

    auto tr = Table::open(inputTree() / "new6/tractors.dbf");
    EXPECT_EQ(tr->recCount(), 3);
    // ltcode was blank in the old rows, so this "1" was filled in by the import. Looking at the
    // last of the three rows shows that the filling did not stop at the first.
    EXPECT_EQ(tr->str(3, "ltcode"), "1");
    EXPECT_EQ(Table::open(inputTree() / "new6/opinputs.dbf")->str(1, "name"), "Nitrogen");
    // The unreadable file still yields a table in the new set, an empty one, so the set can be
    // opened with that table present.
    EXPECT_EQ(Table::open(inputTree() / "new6/opincats.dbf")->recCount(), 0);

    // The fields are compared one by one because import_path may differ: building the dialog sets
    // it.
    EXPECT_EQ(ctx.state.input_sub_dir, before.input_sub_dir);
    EXPECT_EQ(ctx.state.input_set_name, before.input_set_name);
    EXPECT_EQ(ctx.state.budget_sub_dir, before.budget_sub_dir);
}

TEST_F(XimpFormTest, AnExistingSetAsksAndNoKeepsIt) {
    oldInputSet("old5");
    // The set is created through a copy of the state, so new6 exists on disk but is not open in
    // ctx.state.
    AppState scratch = ctx.state;
    create_set(scratch, SetKind::Input, "new6");
    const std::string tractors = fixture::read_file(inputTree() / "new6/tractors.dbf");
    // The question is answered by this flag, so it must be set before OK is pressed.
    answerYes = false;
    XimpForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    EXPECT_FALSE(import(dlg, "new_input_set", "old5", "new6"));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Data Set Already Exists: Replace it?");
    EXPECT_EQ(last().title, "CAUTION");
    EXPECT_EQ(last().defaultAnswer, MsgAnswer::No);
    // No keeps the dialog usable but empties the name box back to its blanks, so the name has to
    // be typed again for another try.
    EXPECT_EQ(child<QLineEdit>(&dlg, "new_input_set")->text(), QString(10, ' '));
    EXPECT_EQ(fixture::read_file(inputTree() / "new6/tractors.dbf"), tractors);

    // Yes replaces it.
    answerYes = true;
    hook.shown.clear();
    EXPECT_TRUE(import(dlg, "new_input_set", "old5", "new6"));
    // Three rows are the tractors of old5, so the set in place was really replaced.
    EXPECT_EQ(Table::open(inputTree() / "new6/tractors.dbf")->recCount(), 3);
}

// An import without a source still succeeds: each budget table is then byte for byte its blank
// template. The new set is left closed, as after any other import.
TEST_F(XimpFormTest, NoOldSetChosenGivesTheTemplates) {
    XimpForm dlg(ctx, SetKind::Budget, &mainForm());
    dlg.show();
    ASSERT_TRUE(import(dlg, "new_bud_set", "", "empty"));
    EXPECT_EQ(last().text, "Import Complete");
    for (auto t : {"abud", "bbud", "cbud", "dbud", "ebud"})
        EXPECT_EQ(fixture::read_file(budTree() / "empty" / (std::string(t) + ".dbf")),
                  fixture::read_file(templates() / ("blank_" + std::string(t) + ".dbf")))
            << t;
    EXPECT_FALSE(ctx.state.budgetOpen());
}

// This test goes through real focus changes, where LeavingTheNameBox calls leaveName() itself.
// That way it catches a check that runs twice for one departure.
TEST_F(XimpFormTest, TabbingOutOfTheUntouchedBoxRefusesItOnce) {
    XimpForm dlg(ctx, SetKind::Input, &mainForm());
    dlg.show();
    dlg.activateWindow();
    // Qt gives a widget the focus only within an active window. Without this wait, hasFocus()
    // could be false and no leaving would take place.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* box = child<QLineEdit>(&dlg, "new_input_set");
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");

    // A click on OK from the untouched box: that message alone.
    hook.shown.clear();
    // The focus goes back to the box so that the click on OK leaves it once more. Two checks could
    // then speak, the one on leaving and the one on OK, and only one message may appear.
    box->setFocus(Qt::TabFocusReason);
    click(&dlg, "ok");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(last().text, "Name Cannot Include Blank Spaces");
    EXPECT_TRUE(dlg.isVisible());

    // Cancel from the box asks nothing.
    hook.shown.clear();
    // A turn of the event loop lets work still queued by the refused OK run now, so that it cannot
    // show up in the Cancel step.
    QTest::qWait(1);
    box->setFocus(Qt::TabFocusReason);
    // Cancel also takes the focus from a box of blanks, but a user giving up must not be held back
    // by the name check.
    click(&dlg, "cancel");
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(XimpFormTest, ThroughTheMenuTheOpenSetsStayOpen) {
    register_dataset_commands(reg);
    MainForm& mf = mainForm();
    mf.show();
    oldInputSet("old5");
    create_set(ctx.state, SetKind::Input, "farm1");
    create_set(ctx.state, SetKind::Budget, "farm1");
    // The sets were created behind the form's back. Its input_set_name box is compared with the
    // state at the end, so it has to be brought up to date first.
    mf.refresh();
    const std::string inPath = ctx.state.input_set_name;
    bool ran = false;
    // trigger() does not return while the modal dialog is open. The steps are therefore queued
    // beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        // A failed ASSERT leaves only this lambda, not the test. `ran` then stays false, and the
        // check after trigger() reports it.
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->objectName(), "ximp_input_form");
        auto* c = dlg->findChild<QComboBox*>("old_set");
        c->setCurrentIndex(c->findText("old5"));
        type(dlg, "new_input_set", "farm6");
        click(dlg, "ok");
        ran = true;
        // If OK was refused the dialog is still open and trigger() would wait for ever. Closing it
        // turns a hang into a failed check.
        if (dlg->isVisible())
            dlg->close();
    });
    mf.item("bar_ximp_input_form")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(last().text, "Import Complete");
    EXPECT_TRUE(fs::exists(inputTree() / "farm6/tractors.dbf"));
    EXPECT_EQ(ctx.state.input_sub_dir, "farm1");
    EXPECT_EQ(ctx.state.input_set_name, inPath);
    EXPECT_EQ(child<QLineEdit>(&mf, "input_set_name")->text().toStdString(), inPath);
    EXPECT_TRUE(ctx.state.budgetOpen());
}
