// What the budget editor's pages and lists store of what is typed: a field
// the generator reads as a number takes a number, stored exactly as typed,
// or refuses the whole text with its caption and what it takes. After a
// refusal Exit asks to put back the stored value. What is stored is read
// back from the file's bytes.
#include "budgets/editor_fixture.h"

#include "fixture/records.h"

#include <QPointer>

#include <map>

using namespace tavo;

namespace {

class PageValues : public budtest::BudgetEditor {
protected:
    void SetUp() override {
        BudgetEditor::SetUp();
        budget(1, "Corn");
        btab("abud")->setStr(1, "ulm", "1.1");
        btab("abud")->setStr(1, "bcfm", "3");
        child("cbud", 1, "20240301", "5");
        child("bbud", 1, "20240301", "1");
        child("dbud", 1, "20240301", "100");
        child("ebud", 1, "20240301", "100");
        btab("ebud")->setStr(1, "bdodbudyr", "10");
        btab("ebud")->setNum(1, "calcmethod", 1, 0); // the period is enabled
    }
    std::string disk(const char* table, const char* field) {
        return fixture::field_on_disk(bud / (std::string(table) + ".dbf"), field, 1);
    }
    static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
};

TEST_F(PageValues, NumbersAreStoredAsTypedOrRefusedWhole) {
    struct Case {
        int tab;
        const char* page;
        const char* table;
        const char* field;
        const char* typed;
        const char* disk;  // the field's bytes afterwards
        const char* first; // the message's first line ("" none)
    };
    // clang-format off
    const Case cases[] = {
        // Character fields read as numbers.
        {1, "products", "cbud", "bdpdquan", "12.5", "12.5      ", ""},
        {1, "products", "cbud", "bdpdquan", "0.000012", "0.000012  ", ""},
        {1, "products", "cbud", "bdpdquan", "x12", "5         ",
         "Quantity Sold takes a number of at most 10 characters."},
        {1, "products", "cbud", "bdpdquan", "12abc", "5         ",
         "Quantity Sold takes a number of at most 10 characters."},
        {1, "products", "cbud", "bdpdquan", "12345678901", "5         ",
         "Quantity Sold takes a number of at most 10 characters."},
        {2, "operations", "bbud", "bdoptimes", "2", "2       ", ""},
        {2, "operations", "bbud", "bdoptimes", "1,5", "1       ",
         "Times Over takes a number of at most 8 characters."},
        {3, "durables", "dbud", "bdoptimes", "50", "50      ", ""},
        {3, "durables", "dbud", "bdoptimes", "50%", "100     ",
         "Proportion of this durable allocated to this budget takes a number of at most 8 characters."},
        {3, "durables", "dbud", "bdopodiq1", "1.25", "1.25      ", ""},
        {3, "durables", "dbud", "bdopodiq1", "one", "          ",
         "1st Application Amount takes a number of at most 10 characters."},
        {4, "durbudgets", "ebud", "bdodbudyr", "12.5", "12.5", ""},
        {4, "durbudgets", "ebud", "bdodbudyr", "12345", "10  ",
         "Capital Recovery Period takes a number of at most 4 characters."},
        {0, "title", "abud", "ulm", "1.25", "1.25    ", ""},
        {0, "title", "abud", "ulm", "abc", "1.1     ",
         "Unallocated Labor Multiplier takes a number of at most 8 characters."},
        // The month fields keep their own check, which reads the text's
        // leading number: 1.5 passes as it always has.
        {0, "title", "abud", "bcfm", "1.5", "1.5 ", ""},
        {0, "title", "abud", "bcfm", "x12", "3   ", "Not a valid month!"},
        // A date too long is refused whole, never cut into 12/31/2024.
        {1, "products", "cbud", "bdpddate", "12/31/20245", "20240301", "Date Sold takes a date typed as mm/dd/yy."},
        {1, "products", "cbud", "bdpddate", "12/31/2024", "20241231", ""},
    };
    // What each field holds before each case.
    const std::map<std::string, const char*> before = {
        {"cbud.bdpdquan", "5"},   {"bbud.bdoptimes", "1"}, {"dbud.bdoptimes", "100"}, {"dbud.bdopodiq1", ""},
        {"ebud.bdodbudyr", "10"}, {"abud.ulm", "1.1"},     {"abud.bcfm", "3"},       {"cbud.bdpddate", "20240301"}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + "/" + c.field + " \"" + c.typed + "\"");
        hook.shown.clear();
        btab(c.table)->setStr(1, c.field, before.at(std::string(c.table) + "." + c.field));
        BudgetForm* f = open();
        ASSERT_TRUE(f);
        QPointer<BudgetForm> alive = f;
        tab(f, c.tab);
        auto* e = in<QLineEdit>(f, c.page, c.field);
        ASSERT_NE(e, nullptr);
        type(e, c.typed);
        EXPECT_EQ(e->text(), c.typed); // every keystroke is kept
        QTest::keyClick(e, Qt::Key_Tab);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(disk(c.table, c.field), c.disk);
        if (*c.first) {
            ASSERT_EQ(hook.shown.size(), 1u);
            EXPECT_EQ(firstLine(hook.shown[0].text), c.first);
            EXPECT_EQ(e->text(), c.typed);
            EXPECT_EQ(QApplication::focusWidget(), e);
        } else {
            EXPECT_TRUE(hook.shown.empty());
        }
        // Closing puts back what was refused; the stored value stays.
        f->close();
        QApplication::processEvents();
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        EXPECT_EQ(disk(c.table, c.field), c.disk);
    }
}

// The pages' lists and the Whole Farm Plan's grid go by the same rule: a
// number cell refuses what is no number, a reference cell what is no whole
// number.
TEST_F(PageValues, BrowseListsTakeNumbersWhole) {
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    tab(f, 1);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<BrowseGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        QAbstractItemModel* m = g->model();
        struct Case {
            int column; // "BudID", "Date", "Prod Num", "Quant"
            const char* field;
            const char* typed;
            const char* disk;
            const char* first;
        };
        const Case cases[] = {
            {3, "bdpdquan", "7.5", "7.5       ", ""},
            {3, "bdpdquan", "x12", "7.5       ", "Quant takes a number of at most 10 characters."},
            {2, "bdpdnum", "2", "2   ", ""},
            {2, "bdpdnum", "1.5", "2   ", "Prod Num takes a whole number up to 9999."},
            {2, "bdpdnum", "12345", "2   ", "Prod Num takes a whole number up to 9999."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
            hook.shown.clear();
            EXPECT_EQ(m->setData(m->index(0, c.column), c.typed, Qt::EditRole), !*c.first);
            EXPECT_EQ(disk("cbud", c.field), c.disk);
            if (*c.first) {
                ASSERT_EQ(hook.shown.size(), 1u);
                EXPECT_EQ(firstLine(hook.shown[0].text), c.first);
            }
        }
        ran = true;
        g->done(0);
    });
    click(f, "products", "browse");
    EXPECT_TRUE(ran);
    f->close();
}

// After a refused value the keyboard reaches Exit: Tab again goes on without
// a word. A button that writes tells the refusal again; Exit asks to put
// back the stored value, No keeps the editor and the text. A refused date
// goes the same way.
TEST_F(PageValues, ExitAfterARefusalAsksToPutBackTheStoredValue) {
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QPointer<BudgetForm> alive = f;
    tab(f, 1);
    auto* quan = in<QLineEdit>(f, "products", "bdpdquan");
    const std::string refusal = "Quantity Sold takes a number of at most 10 characters.";
    const std::string offer = "Put back the stored value and close the window?";
    type(quan, "x12");
    QTest::keyClick(quan, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), quan);
    hook.shown.clear();
    // Tab again: on, without a word.
    QTest::keyClick(quan, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), quan);
    EXPECT_TRUE(hook.shown.empty());
    // Next tells the refusal again and brings the focus back.
    click(f, "products", "next");
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
    EXPECT_EQ(QApplication::focusWidget(), quan);
    hook.shown.clear();
    // Exit, clicked: the focus moving onto it tells nothing; its click asks.
    answers = {MsgAnswer::No};
    QTest::mouseClick(in<QPushButton>(f, "products", "exit"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(alive->isVisible());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), refusal);
    EXPECT_NE(hook.shown[0].text.find(offer), std::string::npos);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(quan->text(), "x12");
    hook.shown.clear();
    // A refused date, then Exit reached by Tab and pressed: Yes closes.
    auto* date = in<QLineEdit>(f, "products", "bdpddate");
    type(quan, "6");
    type(date, "13/45/24");
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), date);
    hook.shown.clear();
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), date);
    for (int i = 0;
         i < 40 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "exit"; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "exit");
    EXPECT_TRUE(hook.shown.empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(firstLine(hook.shown[0].text), "Date Sold takes a date typed as mm/dd/yy.");
    EXPECT_NE(hook.shown[0].text.find(offer), std::string::npos);
    EXPECT_EQ(disk("cbud", "bdpdquan"), "6         ");
    EXPECT_EQ(disk("cbud", "bdpddate"), "20240301");
}

} // namespace
