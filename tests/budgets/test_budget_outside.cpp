// The budget editor while another program (a process of its own,
// tests/tools/dbf_meddle) changes a budget table it has open.
#include "budgets/editor_fixture.h"

#include "datasets/replaceset.h"
#include "fixture/files.h"
#include "fixture/meddle.h"

#include <QPointer>

using namespace tavo;

namespace {

class BudgetOutside : public budtest::BudgetEditor {
protected:
    void TearDown() override {
        replace_rename_hook() = nullptr;
        BudgetEditor::TearDown();
    }
    // A fresh reader's view of a budget table on disk (a copy, so that no
    // instance the editor holds is reached).
    std::shared_ptr<Table> onDisk(const std::string& table) {
        const fs::path copy = dir / "copy.dbf";
        fixture::write_file(copy, fixture::read_file(bud / (table + ".dbf")));
        return Table::open(copy);
    }
    int outsideMessages(const std::string& table) const {
        int n = 0;
        for (const auto& m : hook.shown)
            n += m.text.rfind("Another program changed the table " + table, 0) == 0;
        return n;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

// A date field of a page, the field the test leaves it for, and a field of
// the same row that another program changes meanwhile.
struct DateCase {
    int tab;
    const char* page;
    const char* table;
    const char* date;
    const char* caption; // the date's caption, as the message names it
    const char* next;
    const char* theirs;
};

const DateCase dateCases[] = {
    {1, "products", "cbud", "bdpddate", "Date Sold", "bdpdquan", "bdpdquan"},
    {2, "operations", "bbud", "bdopdate", "Date Performed", "bdoptimes", "bdoptimes"},
    {3, "durables", "dbud", "bdopdate2", "2nd Application", "bdopodiq2", "bdoptimes"},
};

} // namespace

// The close packs and renumbers after a deletion; bbud cut by another program
// while that is under way is kept, and the message names it.
TEST_F(BudgetOutside, TheCloseKeepsATableChangedMeanwhileAndSaysWhichOne) {
    budget(1, "A");
    budget(2, "B");
    for (int k = 0; k < 4; ++k)
        child("bbud", 1 + k % 2, "20240301", "b" + std::to_string(k));
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    click(f, "title", "delete"); // budget 1, answered Yes
    const fs::path file = bud / "bbud.dbf";
    std::string theirs;
    replace_rename_hook() = [&](const fs::path&, const fs::path& final) {
        if (final.filename() == "bbud.dbf" && theirs.empty()) {
            EXPECT_EQ(fixture::meddle({"cut", file.string(), "3", "inplace"}), 0);
            theirs = fixture::read_file(file);
        }
        return 0;
    };
    hook.shown.clear();
    click(f, "title", "exit");
    ASSERT_FALSE(theirs.empty());
    ASSERT_EQ(hook.shown.size(), 1u);
    const std::string& text = hook.shown[0].text;
    EXPECT_EQ(
        text.substr(0, text.find('\n')),
        "Another program changed the table bbud since this program read it; nothing was written to it.");
    EXPECT_EQ(fixture::read_file(file), theirs);
    EXPECT_EQ(ctx.state.budform, "closed");
    EXPECT_TRUE(btab("abud")->deleted(1)); // the next close packs it
}

// The pages write through the same field binder: a Title page entry refused
// because another program changed abud reads abud again, shows the budget
// as it is now, and stores the typed title at the next leave.
TEST_F(BudgetOutside, ATitleRefusedAfterAnOutsideChangeIsShownAgainAndStoredAtTheNextLeave) {
    budget(1, "A");
    budget(2, "B");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    const fs::path file = bud / "abud.dbf";
    ASSERT_EQ(fixture::meddle({"put", file.string(), "1", "title2", "theirs", "rename"}), 0);
    hook.shown.clear();
    QLineEdit* title1 = in<QLineEdit>(f, "title", "title1");
    type(title1, "Corn");
    leaveTo(in<QLineEdit>(f, "title", "title2"));
    int told = 0;
    for (const auto& m : hook.shown)
        told += m.text.rfind("Another program changed the table abud", 0) == 0;
    ASSERT_EQ(told, 1);
    EXPECT_EQ(in<QLineEdit>(f, "title", "title2")->text(), "theirs");
    EXPECT_EQ(title1->text(), "Corn");
    EXPECT_EQ(btab("abud")->str(1, "title1"), "A");
    leaveTo(title1);
    leaveTo(in<QLineEdit>(f, "title", "title2"));
    EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
    EXPECT_EQ(btab("abud")->str(1, "title2"), "theirs");
    EXPECT_EQ(hook.shown.size(), 1u);
}

// The budget pages' dates write the table on their own, but a write refused
// because another program changed the table goes the way of every field:
// the table is read again, the row shown as it is now (the same row), the
// user told once, and the typed date is stored at the next leave.
TEST_F(BudgetOutside, ADateRefusedAfterAnOutsideChangeIsShownAgainAndStoredAtTheNextLeave) {
    for (const DateCase& c : dateCases) {
        for (const char* how : {"rename", "inplace"}) {
            SCOPED_TRACE(std::string(c.page) + " " + how);
            budget(1, "A");
            child(c.table, 1, "20240301", "3");
            child(c.table, 2, "20240301", "4");
            BudgetForm* f = open();
            ASSERT_TRUE(f);
            tab(f, c.tab);
            const fs::path file = bud / (std::string(c.table) + ".dbf");
            const Date before = onDisk(c.table)->date(1, c.date);
            ASSERT_EQ(fixture::meddle({"put", file.string(), "1", c.theirs, "9", how}), 0);
            hook.shown.clear();

            QLineEdit* date = in<QLineEdit>(f, c.page, c.date);
            type(date, "04/15/24");
            leaveTo(in<QLineEdit>(f, c.page, c.next));
            ASSERT_EQ(outsideMessages(c.table), 1) << (hook.shown.empty() ? "" : hook.shown[0].text);
            EXPECT_EQ(hook.shown.size(), 1u);
            EXPECT_NE(hook.shown[0].text.find(std::string("What you typed in ") + c.caption +
                                              " was not stored"),
                      std::string::npos)
                << hook.shown[0].text;
            // The row as the other program left it, the typed date still in
            // its field, back in the field, and not stored yet.
            EXPECT_EQ(in<QLineEdit>(f, c.page, c.theirs)->text(), "9");
            EXPECT_EQ(date->text(), "04/15/24");
            EXPECT_EQ(QApplication::focusWidget(), date);
            EXPECT_EQ(onDisk(c.table)->date(1, c.date), before);

            // Left again, it is stored into the table as read anew; nothing
            // else is asked.
            QTest::keyClick(date, Qt::Key_Tab);
            settle();
            EXPECT_EQ(hook.shown.size(), 1u);
            auto now = onDisk(c.table);
            EXPECT_EQ(now->date(1, c.date), (Date{2024, 4, 15}));
            EXPECT_EQ(now->str(1, c.theirs), "9");
            EXPECT_EQ(now->str(2, c.theirs), "4");
            EXPECT_EQ(date->text(), "04/15/24");
            click(f, c.page, "exit");
            settle();
            for (const char* t : {"abud", "bbud", "cbud", "dbud", "ebud"})
                Table::create(bud / (std::string(t) + ".dbf"),
                              schema_of(t).fields); // the next case starts afresh
        }
    }
}

// A button after the refusal (Next) stores the date kept in the field
// first, as it stores any text being typed, and then moves.
TEST_F(BudgetOutside, TheNextButtonStoresTheDateKeptInItsField) {
    budget(1, "A");
    child("bbud", 1, "20240301", "3");
    child("bbud", 1, "20240501", "4");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    ASSERT_EQ(counter(f, "operations", "op_recno"), "1 of 2");
    ASSERT_EQ(fixture::meddle({"put", (bud / "bbud.dbf").string(), "2", "bdoptimes", "9", "rename"}), 0);
    hook.shown.clear();
    QLineEdit* date = in<QLineEdit>(f, "operations", "bdopdate");
    type(date, "04/01/24");
    leaveTo(in<QLineEdit>(f, "operations", "bdoptimes"));
    ASSERT_EQ(outsideMessages("bbud"), 1);
    EXPECT_EQ(counter(f, "operations", "op_recno"), "1 of 2"); // the same row in view
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdoptimes")->text(), "3");
    EXPECT_EQ(onDisk("bbud")->date(1, "bdopdate"), (Date{2024, 3, 1}));
    click(f, "operations", "next");
    settle();
    EXPECT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(onDisk("bbud")->date(1, "bdopdate"), (Date{2024, 4, 1}));
    EXPECT_EQ(counter(f, "operations", "op_recno"), "2 of 2");
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdoptimes")->text(), "9");
}

// Left by a switch to another window, the date is written without a word;
// refused then, nothing is read or told until the field is really left,
// which tells once and keeps the date; the next leave stores it.
TEST_F(BudgetOutside, ADateRefusedWhileTheWindowIsAwayIsToldAtTheRealLeave) {
    budget(1, "A");
    child("bbud", 1, "20240301", "3");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 2);
    ASSERT_EQ(fixture::meddle({"put", (bud / "bbud.dbf").string(), "1", "bdoptimes", "9", "rename"}), 0);
    hook.shown.clear();
    QLineEdit* date = in<QLineEdit>(f, "operations", "bdopdate");
    type(date, "04/15/24");
    {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        settle();
        QApplication::setActiveWindow(f);
        settle();
    }
    EXPECT_TRUE(hook.shown.empty()) << hook.shown[0].text;
    EXPECT_EQ(date->text(), "04/15/24");
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdoptimes")->text(), "3"); // not read yet
    date->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::keyClick(date, Qt::Key_Tab);
    settle();
    ASSERT_EQ(outsideMessages("bbud"), 1);
    EXPECT_EQ(in<QLineEdit>(f, "operations", "bdoptimes")->text(), "9");
    EXPECT_EQ(date->text(), "04/15/24");
    EXPECT_EQ(onDisk("bbud")->date(1, "bdopdate"), (Date{2024, 3, 1}));
    QTest::keyClick(date, Qt::Key_Tab);
    settle();
    EXPECT_EQ(onDisk("bbud")->date(1, "bdopdate"), (Date{2024, 4, 15}));
    EXPECT_EQ(onDisk("bbud")->str(1, "bdoptimes"), "9");
    EXPECT_EQ(hook.shown.size(), 1u);
}

// Closing the editor with a date refused that way asks, naming what kept it
// from being stored, and stores nothing into the changed table.
TEST_F(BudgetOutside, ClosingWithADateRefusedThatWayPutsBackTheStoredDate) {
    budget(1, "A");
    child("bbud", 1, "20240301", "3");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QPointer<BudgetForm> alive = f;
    tab(f, 2);
    ASSERT_EQ(fixture::meddle({"put", (bud / "bbud.dbf").string(), "1", "bdoptimes", "9", "rename"}), 0);
    type(in<QLineEdit>(f, "operations", "bdopdate"), "04/15/24");
    hook.shown.clear();
    f->close(); // answered Yes: put back and close
    settle();
    EXPECT_FALSE(alive);
    ASSERT_FALSE(hook.shown.empty());
    EXPECT_EQ(hook.shown[0].text.rfind(
                  "Another program changed the table bbud since this window showed it; what you "
                  "typed in Date Performed was not stored.\nPut back the stored value",
                  0),
              0u)
        << hook.shown[0].text;
    EXPECT_EQ(onDisk("bbud")->date(1, "bdopdate"), (Date{2024, 3, 1}));
    EXPECT_EQ(onDisk("bbud")->str(1, "bdoptimes"), "9");
}
