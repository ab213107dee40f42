// Combine Budget Data Sets, driven through its dialog and the Files menu.
#include "shell_fixture.h"

#include "app/combform.h"
#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"

#include <QAccessible>
#include <QComboBox>
#include <QTimer>

#include <deque>

using namespace tavo;
using namespace tavo::shelltest;

namespace {

// Replaces the base fixture's fixed yes/no reply with a queue, so that one attempt can get
// different answers to its first and second question. Sets are built on disk by `makeSet`,
// combined through the dialog's own widgets by `combine`, and read back from disk by `titles`.
class CombFormTest : public ShellTest {
protected:
    void SetUp() override {
        // The base must run first: it starts the program under the temporary folder and installs
        // its own `hook.answer`, which the assignment below has to override.
        ShellTest::SetUp();
        // Questions are answered in turn from `answers` (No when it runs out).
        hook.answer = [this](const MsgRequest& r) {
            // A message with other buttons takes nothing from the queue, so the answers stay lined
            // up with the yes/no questions.
            if (r.buttons != MsgButtons::YesNo)
                return r.defaultAnswer;
            // `front()` on an empty deque is undefined, so an unplanned question gets No here.
            if (answers.empty())
                return MsgAnswer::No;
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    // A budget set of drive C with budgets titled as given.
    fs::path makeSet(const std::string& name, const std::vector<std::string>& titles) {
        // `create_set` opens the new set in the state it is given. Handing it a copy leaves
        // `ctx.state` without an open budget set, which the later `budgetOpen()` checks rely on.
        AppState scratch = ctx.state;
        create_set(scratch, SetKind::Budget, name);
        const fs::path f = budTree() / name;
        auto abud = Table::open(f / "abud.dbf");
        for (size_t i = 0; i < titles.size(); ++i) {
            int r = abud->appendBlank();
            // Ids count from 1 while the vector counts from 0: the second title is stored under "
            // 2".
            abud->setStr(r, "budid", *budkey(static_cast<int>(i + 1)));
            abud->setStr(r, "title1", titles[i]);
        }
        return f;
    }
    // One string per record, the id with its leading blanks and then the title: id "   1" and
    // title "A1" give "   1A1". Comparing the vector therefore checks numbering, order and content
    // at once.
    static std::vector<std::string> titles(const fs::path& f) {
        auto abud = Table::open(f / "abud.dbf");
        std::vector<std::string> v;
        // Record numbers run from 1 up to and including `recCount()`.
        for (int r = 1; r <= abud->recCount(); ++r)
            v.push_back(abud->raw(r, "budid") + abud->str(r, "title1"));
        return v;
    }
    // `findText` gives -1 for a text that is not in the list, and index -1 clears the box, so an
    // empty `set` leaves it unchosen.
    static void choose(QWidget* dlg, const char* box, const QString& set) {
        auto* c = child<QComboBox>(dlg, box);
        if (c)
            c->setCurrentIndex(c->findText(set));
    }
    // The click runs the dialog's OK handler before it returns, so the result can be read at once.
    // A refused attempt leaves the result at Rejected and the function returns false.
    bool combine(CombForm& dlg, const QString& s1, const QString& s2, const QString& name) {
        choose(&dlg, "old_set1", s1);
        choose(&dlg, "old_set2", s2);
        type(&dlg, "new_set", name);
        click(&dlg, "ok");
        return dlg.result() == QDialog::Accepted;
    }
    std::deque<MsgAnswer> answers;
};

} // namespace

TEST_F(CombFormTest, OpensOnDriveCWithBothListsUnchosen) {
    makeSet("b2", {"B"});
    makeSet("a1", {"A"});
    fs::create_directories(tmp / "mnt/e/tavo60/input_data");
    fs::create_directories(tmp / "mnt/e/tavo60/bud_data");
    ctx.state.alt_data_drive = "E";
    use_drive_choice(ctx.state, 2);
    CombForm dlg(ctx, &mainForm());
    EXPECT_EQ(dlg.windowTitle(), "Combine Budget Data Sets");
    EXPECT_EQ(ctx.state.bud_drv, "c:\\");
    EXPECT_EQ(ctx.state.budget_path, budTree());
    auto* s1 = child<QComboBox>(&dlg, "old_set1");
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->count(), 2);
    // The sets were made as b2 and then a1, so the list is in name order, not in order of
    // creation.
    EXPECT_EQ(s1->itemText(0), "a1");
    EXPECT_EQ(s1->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(&dlg, "old_set2")->currentIndex(), -1);
}

TEST_F(CombFormTest, RefusedNamesAndUnchosenSetsWriteNothing) {
    makeSet("a", {"A1"});
    makeSet("b", {"B1"});
    const auto before = listing(tmp.path());
    // `boxAfter` is what the name box holds after the refusal. A blank inside the name empties it,
    // a missing name leaves ten blanks, and the other refusals keep the typed text: "../../x"
    // stays "../../x".
    struct Case {
        QString s1, s2, name;
        const char* text;
        QString boxAfter;
    } cases[] = {
        {"a", "b", "a b", "New Name Cannot Include Blank Spaces", ""},
        {"a", "b", "", "New Data Set Name Not Given", QString(10, ' ')},
        {"a", "b", "   ", "New Data Set Name Not Given", QString(10, ' ')},
        {"a", "b", "..", "Name Cannot Include \\ / : or ..", ".."},
        {"a", "b", "../../x", "Name Cannot Include \\ / : or ..", "../../x"},
        {"a", "b", ".a.999.new", "Name Cannot Include \\ / : or ..", ".a.999.new"},
        {"a", "b", ".hid", "Name Cannot Include \\ / : or ..", ".hid"},
        {"a", "", "ab", "Choose Budget Set 1 and Budget Set 2", "ab"},
        {"", "b", "ab", "Choose Budget Set 1 and Budget Set 2", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Messages pile up in the hook; without this the check for exactly one would fail from the
        // second case on.
        hook.shown.clear();
        CombForm dlg(ctx, &mainForm());
        dlg.show();
        EXPECT_FALSE(combine(dlg, c.s1, c.s2, c.name));
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, "ERROR");
        EXPECT_EQ(last().icon, MsgIcon::Stop);
        EXPECT_EQ(child<QLineEdit>(&dlg, "new_set")->text(), c.boxAfter);
    }
    // Compared once after the loop, so a file or folder left behind by any of the cases shows up
    // here.
    EXPECT_EQ(listing(tmp.path()), before);
    EXPECT_FALSE(ctx.state.budgetOpen());
}

TEST_F(CombFormTest, NewNameCombinesAndOpensTheResult) {
    MainForm& mf = mainForm();
    makeSet("a", {"A1", "A2", "A3"});
    makeSet("b", {"B1", "B2"});
    CombForm dlg(ctx, &mf);
    dlg.show();
    // Blanks around the name are dropped and the set becomes "ab", whereas a blank inside it is
    // refused.
    ASSERT_TRUE(combine(dlg, "a", "b", "  ab  "));
    EXPECT_TRUE(hook.shown.empty());
    // Set 1 keeps ids 1 to 3 and set 2 is numbered on from there: B1 goes from 1 to 4 and B2 from
    // 2 to 5.
    EXPECT_EQ(titles(budTree() / "ab"),
              (std::vector<std::string>{"   1A1", "   2A2", "   3A3", "   4B1", "   5B2"}));
    EXPECT_EQ(ctx.state.budget_sub_dir, "ab");
    // The test never refreshes the main window itself, so the new name and the enabled menu must
    // come from the combine.
    EXPECT_EQ(child<QLineEdit>(&mf, "budget_set_name")->text().toStdString(),
              (budTree() / "ab").string() + "/");
    EXPECT_TRUE(mf.item("pad_wholefarm")->isEnabled());
}

TEST_F(CombFormTest, AnExistingSetAsksOnceOrTwice) {
    makeSet("a", {"A1"});
    makeSet("b", {"B1", "B2"});
    makeSet("other", {"O1"});
    const auto before = listing(tmp.path());
    // `listing` sees names only, so the content of the target set needs its own snapshot.
    const auto otherBefore = titles(budTree() / "other");

    // The target is another set: No to the first question, then Yes and No.
    for (auto seq :
         {std::deque<MsgAnswer>{MsgAnswer::No}, std::deque<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No}}) {
        answers = seq;
        hook.shown.clear();
        CombForm dlg(ctx, &mainForm());
        dlg.show();
        EXPECT_FALSE(combine(dlg, "a", "b", "other"));
        // Each queued answer stands for one question: {No} gives one message, {Yes, No} two.
        // Stopping here on a mismatch also protects the indexing below.
        ASSERT_EQ(hook.shown.size(), seq.size());
        EXPECT_EQ(hook.shown[0].text, "Data Set Already Exists: Replace it?");
        EXPECT_EQ(hook.shown[0].title, "CAUTION");
        EXPECT_EQ(hook.shown[0].defaultAnswer, MsgAnswer::No);
        if (seq.size() == 2) {
            EXPECT_EQ(hook.shown[1].text, "Are You Sure About the Names: Replace it?");
            EXPECT_EQ(hook.shown[1].defaultAnswer, MsgAnswer::No);
        }
        EXPECT_EQ(child<QLineEdit>(&dlg, "new_set")->text(), "");
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(titles(budTree() / "other"), otherBefore);
    EXPECT_EQ(listing(tmp.path()), before);

    // Confirmed twice: the other set holds set 1 and then set 2.
    answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    {
        CombForm dlg(ctx, &mainForm());
        dlg.show();
        EXPECT_TRUE(combine(dlg, "a", "b", "other"));
    }
    // The old content is gone: O1 no longer appears, and B1 and B2 follow A1 as 2 and 3.
    EXPECT_EQ(titles(budTree() / "other"), (std::vector<std::string>{"   1A1", "   2B1", "   3B2"}));

    // Set 2's name asks once and grows set 2 in place.
    answers = {MsgAnswer::Yes};
    hook.shown.clear();
    {
        CombForm dlg(ctx, &mainForm());
        dlg.show();
        EXPECT_TRUE(combine(dlg, "a", "b", "b"));
    }
    EXPECT_EQ(hook.shown.size(), 1u);
    // With set 2 as the target the order turns round: B1 and B2 keep ids 1 and 2, and A1 is added
    // as 3. Set 1 itself stays as it was.
    EXPECT_EQ(titles(budTree() / "b"), (std::vector<std::string>{"   1B1", "   2B2", "   3A1"}));
    EXPECT_EQ(titles(budTree() / "a"), (std::vector<std::string>{"   1A1"}));
}

TEST_F(CombFormTest, ThroughTheMenuAndCancelClosesTheTables) {
    register_dataset_commands(reg);
    MainForm& mf = mainForm();
    mf.show();
    makeSet("a", {"A1"});
    ctx.areas.open(area::abud, budTree() / "a/abud.dbf");
    bool ran = false;
    // `trigger()` does not return while the modal dialog is open, so the steps are queued first
    // and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->objectName(), "combform");
        ran = true;
        click(dlg, "cancel");
        // Closes the dialog even if the Cancel click did not, or `trigger()` would never return
        // and the test would hang.
        if (dlg->isVisible())
            dlg->close();
    });
    mf.item("bar_combform")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ctx.areas.at(area::abud), nullptr);
    EXPECT_FALSE(ctx.state.budgetOpen());
}

// Assistive technology reads a set box by its caption, also once a set is
// chosen; the chosen set is its value.
TEST_F(CombFormTest, SetBoxesKeepTheirCaptionsAsNames) {
    makeSet("a1", {"A"});
    makeSet("b2", {"B"});
    CombForm dlg(ctx, &mainForm());
    choose(&dlg, "old_set1", "b2");
    QAccessibleInterface* one = QAccessible::queryAccessibleInterface(child<QComboBox>(&dlg, "old_set1"));
    QAccessibleInterface* two = QAccessible::queryAccessibleInterface(child<QComboBox>(&dlg, "old_set2"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->text(QAccessible::Name).toStdString(), "Budget Set 1");
    EXPECT_EQ(one->text(QAccessible::Value).toStdString(), "b2");
    EXPECT_EQ(two->text(QAccessible::Name).toStdString(), "Budget Set 2");
    choose(&dlg, "old_set2", "a1");
    EXPECT_EQ(two->text(QAccessible::Name).toStdString(), "Budget Set 2");
    EXPECT_EQ(two->text(QAccessible::Value).toStdString(), "a1");
}

// A damaged table of set 2 stops the combine before anything is written; the
// message names the table and its set in its first line, and gives the path
// only on its last.
TEST_F(CombFormTest, ADamagedTableIsNamedWithoutItsPathAndNothingIsWritten) {
    makeSet("a", {"A1"});
    const fs::path b = makeSet("b", {"B1"});
    std::string bytes = fixture::read_file(b / "bbud.dbf");
    // Bytes 8 and 9 of a dbf header hold its length, low byte first.
    bytes[8] = char(static_cast<unsigned char>(bytes[8]) + 1); // the header length one too large
    fixture::write_file(b / "bbud.dbf", bytes);
    // Taken after the damage and with the files' contents, so a write into an existing table would
    // show as well as a new file.
    const auto before = fixture::folder_bytes({budTree()});
    CombForm dlg(ctx, &mainForm());
    dlg.show();
    EXPECT_FALSE(combine(dlg, "a", "b", "ab"));
    ASSERT_EQ(hook.shown.size(), 1u);
    const std::string& text = last().text;
    EXPECT_EQ(last().title, "ERROR");
    // `rfind(text, 0)` can match at position 0 only, which makes this a "starts with" check on the
    // first line.
    EXPECT_EQ(text.substr(0, text.find('\n'))
                  .rfind("The table bbud of the budget data set \"b\": the table is damaged", 0),
              0u)
        << text;
    EXPECT_EQ(text.substr(0, text.find('\n')).find('/'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "(" + (b / "bbud.dbf").string() + ")");
    EXPECT_EQ(fixture::folder_bytes({budTree()}), before);
    EXPECT_FALSE(ctx.state.budgetOpen());
}
