// The budget editor's pages use the field binder too: however a field is
// left its value is written and its rule runs, and a refused value never
// keeps the editor open.
#include "budgets/editor_fixture.h"

#include <QPointer>

using namespace tavo;

namespace {

class PageLeaving : public budtest::BudgetEditor {
protected:
    void SetUp() override {
        BudgetEditor::SetUp();
        rows("durinv", {{{"name", "Bin"}, {"unit", "bu"}, {"transftn", "2.5"}}});
    }
    static void typeChar(QWidget* e, const char* utf8) {
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUtf8(utf8), Qt::NoModifier);
    }
};

// The units served and its reciprocal on the Durable Budgets page, and a
// date on the Products page, left every way.
TEST_F(PageLeaving, EveryWayOfLeavingWritesTheFieldAndRunsItsRule) {
    const char* const ways[] = {"Tab", "window switch", "page change", "Exit button", "close box", "Exit"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        for (const char* t : {"abud", "cbud", "ebud"}) {
            auto tab = btab(t);
            for (int r : tab->scan(true))
                tab->setDeleted(r, true);
            tab->pack();
        }
        budget(1, "A");
        child("ebud", 1, "20240301", "100");
        child("cbud", 1, "20240301", "5");
        BudgetForm* f = open();
        ASSERT_TRUE(f);
        QPointer<BudgetForm> alive = f;
        for (int pageNo : {4, 1}) {
            const char* pg = pageNo == 4 ? "durbudgets" : "products";
            if (!alive)
                break;
            tab(f, pageNo);
            QLineEdit* e = in<QLineEdit>(f, pg, pageNo == 4 ? "bdopbudus" : "bdpddate");
            type(e, pageNo == 4 ? "4" : "05/02/24");
            const std::string w = way;
            if (w == "Tab") {
                QTest::keyClick(e, Qt::Key_Tab);
            } else if (w == "window switch") {
                QWidget other;
                other.show();
                QApplication::setActiveWindow(&other);
                QApplication::processEvents();
                QApplication::setActiveWindow(f);
                QApplication::processEvents();
            } else if (w == "page change") {
                tab(f, 0);
            } else if (w == "Exit button") {
                click(f, pg, "exit");
            } else if (w == "close box") {
                f->close();
            } else {
                ctx.editors.closeAll();
            }
            QApplication::processEvents();
            if (pageNo == 4) {
                EXPECT_EQ(btab("ebud")->str(1, "bdopbudus"), "4");
                EXPECT_EQ(btab("ebud")->str(1, "bdopbudvs"), "0.25000");
            } else {
                EXPECT_EQ(btab("cbud")->raw(1, "bdpddate"), "20240502");
            }
        }
        EXPECT_TRUE(hook.shown.empty());
        if (alive)
            f->close();
        QApplication::processEvents();
        hook.shown.clear();
    }
}

// A character the set cannot hold, typed in a title: the close box offers
// to put back the stored title; No keeps the editor open with the text.
TEST_F(PageLeaving, CloseBoxOffersToPutBackARefusedValue) {
    budget(1, "Corn");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QPointer<BudgetForm> alive = f;
    QLineEdit* title = in<QLineEdit>(f, "title", "title1");
    type(title, "Corn ");
    typeChar(title, "\u0424");
    QTest::keyClick(title, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    const std::string first = hook.shown[0].text.substr(0, hook.shown[0].text.find('\n'));
    EXPECT_EQ(first, "Title 1: The character \"\u0424\" cannot be stored in this data set.");
    hook.shown.clear();
    answers = {MsgAnswer::No};
    f->close();
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_NE(hook.shown[0].text.find("Put back the stored value"), std::string::npos);
    EXPECT_EQ(title->text(), QString::fromUtf8("Corn \u0424"));
    hook.shown.clear();
    answers = {MsgAnswer::Yes};
    f->close();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
    EXPECT_EQ(ctx.state.budform, "closed");
}


// Exit of the program with a refused value: the stored values come back,
// the user is told once, and the editor runs its close steps.
TEST_F(PageLeaving, ExitPutsBackRefusedValuesAndSaysSoOnce) {
    const char* const fields[] = {"title1", "bdpddate"};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        for (const char* t : {"abud", "cbud"}) {
            auto tab = btab(t);
            for (int r : tab->scan(true))
                tab->setDeleted(r, true);
            tab->pack();
        }
        budget(1, "Corn");
        child("cbud", 1, "20240301", "5");
        BudgetForm* f = open();
        ASSERT_TRUE(f);
        const bool date = std::string(field) == "bdpddate";
        if (date)
            tab(f, 1);
        QLineEdit* e = in<QLineEdit>(f, date ? "products" : "title", field);
        type(e, date ? "13/45/24" : "Corn ");
        if (!date)
            typeChar(e, "\u0424");
        QTest::keyClick(e, Qt::Key_Tab); // refused, told once
        QApplication::processEvents();
        ASSERT_EQ(hook.shown.size(), 1u);
        hook.shown.clear();
        ctx.editors.closeAll();
        QApplication::processEvents();
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_EQ(hook.shown[0].buttons, MsgButtons::Ok);
        EXPECT_NE(hook.shown[0].text.find("The stored value is put back."), std::string::npos);
        EXPECT_EQ(ctx.state.budform, "closed");
        EXPECT_EQ(btab("abud")->str(1, "title1"), "Corn");
        EXPECT_EQ(btab("cbud")->raw(1, "bdpddate"), "20240301");
        hook.shown.clear();
    }
}

// A date that is no calendar date, typed and not yet left: the close box
// asks once, with the reason, and puts back the stored date.
TEST_F(PageLeaving, CloseBoxWithABadDateAsksOnceAndPutsItBack) {
    budget(1, "A");
    child("cbud", 1, "20240301", "5");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QPointer<BudgetForm> alive = f;
    tab(f, 1);
    type(in<QLineEdit>(f, "products", "bdpddate"), "02/30/24");
    f->close();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(hook.shown[0].text.substr(0, hook.shown[0].text.find('\n')),
              "Date Sold takes a date typed as mm/dd/yy.");
    EXPECT_EQ(btab("cbud")->raw(1, "bdpddate"), "20240301");
}

// A month refused once and left again without a change is asked about
// again; Cancel then puts the stored month back and stores nothing.
TEST_F(PageLeaving, ARefusedMonthLeftAgainCanBeCancelled) {
    budget(1, "A");
    btab("abud")->setStr(1, "bcfm", "3");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    auto* bcfm = in<QLineEdit>(f, "title", "bcfm");
    auto* ulm = in<QLineEdit>(f, "title", "ulm");
    type(bcfm, "13");
    leaveTo(ulm);
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), bcfm);
    answers = {MsgAnswer::Cancel};
    leaveTo(ulm);
    EXPECT_EQ(hook.shown.size(), 2u);
    EXPECT_EQ(bcfm->text(), "3");
    EXPECT_EQ(btab("abud")->str(1, "bcfm"), "3");
}

// Closing while the focus is in a month field that was entered and left
// blank: the check refuses the blank, the close offers to put back the
// stored value, and Yes closes; the stored blank is not asked about again.
TEST_F(PageLeaving, ClosingFromABlankMonthFieldAsksOnceAndCloses) {
    budget(1, "A");
    BudgetForm* f = open();
    ASSERT_TRUE(f);
    QPointer<BudgetForm> alive = f;
    auto* eim = in<QLineEdit>(f, "title", "eim");
    leaveTo(eim);
    hook.shown.clear();
    f->close();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    ASSERT_EQ(hook.shown.size(), 2u);
    EXPECT_EQ(hook.shown[0].text, "Not a valid month!");
    EXPECT_NE(hook.shown[1].text.find("Put back the stored value and close the window?"), std::string::npos);
    EXPECT_EQ(btab("abud")->raw(1, "eim"), "    ");
}

} // namespace
