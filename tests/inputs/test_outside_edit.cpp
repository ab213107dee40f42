// An input editor while another program (a process of its own,
// tests/tools/dbf_meddle) changes its table: the first write refused reads
// the table again, shows the record as it is now and says so once; what the
// user typed stays in its field and is stored when the field is left again.
#include "input_fixture.h"

#include "fixture/files.h"
#include "fixture/meddle.h"

#include <QApplication>

using namespace tavo;
using namespace tavo::test;

namespace {

class EditorOutside : public InputSetTest {
protected:
    void SetUp() override {
        InputSetTest::SetUp();
        add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "15.00"}});
        add("labor", {{"name", "Hired"}, {"unit", "hour"}, {"price", "12.00"}});
        add("labor", {{"name", "Family"}, {"unit", "hour"}, {"price", "10.00"}});
    }
    fs::path laborFile() const { return fs::path(ctx.state.input_set_name) / "labor.dbf"; }
    void meddle(const std::string& rec, const std::string& field, const std::string& text, const char* how) {
        ASSERT_EQ(fixture::meddle({"put", laborFile().string(), rec, field, text, how}), 0);
    }
    // A fresh reader's view of a field on disk.
    std::string onDisk(int rec, const char* field) {
        const fs::path copy = dir / "copy.dbf";
        fixture::write_file(copy, fixture::read_file(laborFile()));
        return Table::open(copy)->str(rec, field);
    }
    int countOnDisk() {
        const fs::path copy = dir / "copy.dbf";
        fixture::write_file(copy, fixture::read_file(laborFile()));
        return Table::open(copy)->recCount();
    }
    int outsideMessages() const {
        int n = 0;
        for (const auto& m : hook.shown)
            if (m.text.rfind("Another program changed the table labor", 0) == 0)
                ++n;
        return n;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

} // namespace

TEST_F(EditorOutside, AFieldRefusedAfterAnOutsideChangeIsShownAgainAndStoredAtTheNextLeave) {
    const std::string original = fixture::read_file(laborFile());
    for (const char* how : {"rename", "inplace"}) {
        SCOPED_TRACE(how);
        EditorWindow* w = open("labor");
        ASSERT_TRUE(w);
        click(w, "next"); // Hired, record 2
        settle();
        ASSERT_EQ(ctl(w, "name")->text(), "Hired");
        meddle("2", "comment", "theirs", how);
        meddle("1", "name", "Boss", how);
        hook.shown.clear();

        type(w, "price", "13.50");
        settle();
        ASSERT_EQ(outsideMessages(), 1) << (hook.shown.empty() ? "" : hook.shown[0].text);
        EXPECT_NE(hook.shown[0].text.find("Wage Rate"), std::string::npos) << hook.shown[0].text;
        // The record as the other program left it, the typed rate still in
        // its field and not stored yet.
        EXPECT_EQ(w->cursor().recno(), 2);
        EXPECT_EQ(ctl(w, "comment")->text(), "theirs");
        EXPECT_EQ(ctl(w, "price")->text(), "13.50");
        EXPECT_EQ(onDisk(2, "price"), "12.00");

        // Leaving the field again stores it; nothing else is asked.
        QLineEdit* price = ctl(w, "price");
        price->setFocus(Qt::OtherFocusReason);
        settle();
        QTest::keyClick(price, Qt::Key_Tab);
        settle();
        EXPECT_EQ(outsideMessages(), 1);
        EXPECT_EQ(onDisk(2, "price"), "13.50");
        EXPECT_EQ(onDisk(2, "comment"), "theirs");
        EXPECT_EQ(onDisk(1, "name"), "Boss");
        // And later writes go through as ever.
        type(w, "comment", "mine");
        settle();
        EXPECT_EQ(onDisk(2, "comment"), "mine");
        EXPECT_EQ(hook.shown.size(), 1u);
        w->close();
        settle();
        fixture::write_file(laborFile(), original); // the next case starts afresh
    }
}

// Next after the refusal (here as by a key, the focus staying in the field)
// stores the value kept in the field first, as it stores any text being
// typed, and then moves.
TEST_F(EditorOutside, TheNextButtonStoresTheValueKeptInTheField) {
    EditorWindow* w = open("labor");
    ASSERT_TRUE(w);
    meddle("1", "comment", "theirs", "rename");
    hook.shown.clear();
    type(w, "price", "16.25");
    settle();
    ASSERT_EQ(outsideMessages(), 1);
    EXPECT_EQ(onDisk(1, "price"), "15.00");
    ASSERT_EQ(QApplication::focusWidget(), ctl(w, "price"));
    w->next();
    settle();
    EXPECT_EQ(onDisk(1, "price"), "16.25");
    EXPECT_EQ(onDisk(1, "comment"), "theirs");
    EXPECT_EQ(w->cursor().recno(), 2);
    EXPECT_EQ(hook.shown.size(), 1u);
}

// Left by a switch to another window, the field is written without a word;
// refused then, nothing is read or asked until the field is really left,
// which tells once and keeps the text, and the next leave stores it.
TEST_F(EditorOutside, ARefusalWhileTheWindowIsAwayIsToldAtTheRealLeave) {
    EditorWindow* w = open("labor");
    ASSERT_TRUE(w);
    meddle("1", "comment", "theirs", "rename");
    hook.shown.clear();
    QLineEdit* price = ctl(w, "price");
    price->setFocus(Qt::MouseFocusReason);
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Delete);
    QTest::keyClicks(price, "17");
    {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        settle();
        QApplication::setActiveWindow(w);
        settle();
    }
    EXPECT_TRUE(hook.shown.empty());
    EXPECT_EQ(price->text(), "17");
    EXPECT_EQ(onDisk(1, "price"), "15.00");
    price->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(price, Qt::Key_Tab);
    settle();
    ASSERT_EQ(outsideMessages(), 1);
    EXPECT_EQ(ctl(w, "comment")->text(), "theirs");
    EXPECT_EQ(price->text(), "17");
    price->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::keyClick(price, Qt::Key_Tab);
    settle();
    EXPECT_EQ(onDisk(1, "price"), "17");
    EXPECT_EQ(hook.shown.size(), 1u);
}

// A button's write (Add) refused the same way: the table is read again and
// the button can be pressed again.
TEST_F(EditorOutside, AButtonRefusedAfterAnOutsideChangeWorksWhenPressedAgain) {
    EditorWindow* w = open("labor");
    ASSERT_TRUE(w);
    ASSERT_EQ(fixture::meddle({"cut", laborFile().string(), "2", "rename"}), 0);
    hook.shown.clear();
    click(w, "add");
    settle();
    ASSERT_EQ(outsideMessages(), 1);
    EXPECT_NE(hook.shown[0].text.find("press Add again"), std::string::npos) << hook.shown[0].text;
    EXPECT_EQ(countOnDisk(), 2);
    EXPECT_EQ(w->table()->recCount(), 2); // read again
    click(w, "add");
    settle();
    EXPECT_EQ(outsideMessages(), 1);
    EXPECT_EQ(countOnDisk(), 3);
    EXPECT_EQ(w->cursor().recno(), 3);
    EXPECT_EQ(onDisk(3, "unit"), "hour"); // the Add defaults
}

// Closing the window with a refused value asks, as for any refused value,
// and stores nothing into the table read again.
TEST_F(EditorOutside, ClosingWithAValueRefusedThatWayPutsBackTheStoredValue) {
    EditorWindow* w = open("labor");
    ASSERT_TRUE(w);
    QPointer<EditorWindow> alive = w;
    meddle("1", "comment", "theirs", "rename");
    QLineEdit* price = ctl(w, "price");
    price->setFocus(Qt::MouseFocusReason);
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Delete);
    QTest::keyClicks(price, "99");
    hook.shown.clear();
    w->close(); // answered Yes: put back and close
    settle();
    EXPECT_FALSE(alive);
    ASSERT_FALSE(hook.shown.empty());
    EXPECT_EQ(hook.shown[0].text.rfind("Another program changed the table labor", 0), 0u)
        << hook.shown[0].text;
    EXPECT_EQ(onDisk(1, "price"), "15.00");
    EXPECT_EQ(onDisk(1, "comment"), "theirs");
}
