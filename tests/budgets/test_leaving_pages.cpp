// The budget editor's pages use the field binder too: a refused value never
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

} // namespace
