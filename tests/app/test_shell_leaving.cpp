// A pad's hot key pressed while a rate is being typed in a machine editor:
// the field is left with its rules before the main window's menu takes the
// keys, and Exit afterwards writes nothing twice. Through the real main
// window, its menu and the real editor.
#include "shell_fixture.h"

#include "datasets/install.h"
#include "datasets/schema.h"
#include "inputs/editorwindow.h"
#include "inputs/input_editors.h"

#include <QCheckBox>
#include <QMenu>

namespace tavo::shelltest {
namespace {

class ShellLeaving : public ShellTest {
protected:
    fs::path set;

    void SetUp() override {
        ShellTest::SetUp();
        set = tmp / "home/tavo60/input_data/farm1";
        fs::create_directories(set);
        for (const auto& s : input_schemas())
            create_blank_table(set / (s.name + ".dbf"), s.name);
        ctx.state.input_set_name = set.string() + "/";
        ctx.state.input_sub_dir = "farm1";
        auto t = Table::open(set / "selfpros.dbf");
        int r = t->appendBlank();
        // clang-format off
        for (auto [f, v] : {std::pair{"name", "Sprayer"}, {"perfrate", "0.5"}, {"rateperf", "2"}, {"ut", "1"},
                            {"width", "20"}, {"speed", "5"}, {"eff", "80"}})
            t->setStr(r, f, v);
        // clang-format on
        register_input_commands(reg);
        MainForm& mf = mainForm();
        mf.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mf));
    }
    void TearDown() override {
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
        ctx.editors.closeAll();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellTest::TearDown();
    }
    EditorWindow* openSelfPropelled() {
        EXPECT_TRUE(reg.run(input_command_of("selfpros"), ctx));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<EditorWindow*>(w); e && e->objectName() == "selfpros") {
                QApplication::setActiveWindow(e);
                return e;
            }
        return nullptr;
    }
};

TEST_F(ShellLeaving, PadHotKeyLeavesTheRateWithItsRules) {
    EditorWindow* w = openSelfPropelled();
    ASSERT_NE(w, nullptr);
    auto* rate = w->findChild<QLineEdit*>("perfrate");
    ASSERT_NE(rate, nullptr);
    rate->setFocus(Qt::MouseFocusReason);
    rate->selectAll();
    QTest::keyClicks(rate, "0.12");
    QTest::keyClick(rate, Qt::Key_I, Qt::AltModifier);
    QApplication::processEvents();
    auto* pad = form->findChild<QMenu*>("pad_inputs_menu");
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVisible());
    auto t = Table::open(set / "selfpros.dbf");
    EXPECT_EQ(t->str(1, "perfrate"), "0.12");
    EXPECT_EQ(t->str(1, "rateperf"), "8.333333");
    EXPECT_EQ(t->num(1, "ut"), 0);
    pad->close();
    QApplication::processEvents();
    EXPECT_FALSE(w->findChild<QCheckBox*>("ut")->isChecked());
    // Exit closes the editor and keeps what was written.
    QPointer<EditorWindow> alive = w;
    QTest::keyClick(rate, Qt::Key_E, Qt::AltModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(alive.isNull());
    auto after = Table::open(set / "selfpros.dbf");
    EXPECT_EQ(after->str(1, "perfrate"), "0.12");
    EXPECT_EQ(after->str(1, "rateperf"), "8.333333");
    EXPECT_TRUE(hook.shown.empty());
}

// Exit of the program after a character the set cannot hold: one notice
// that the stored value is put back, and the program ends.
TEST_F(ShellLeaving, ExitAfterARefusedValueTellsOnceAndEnds) {
    EditorWindow* w = openSelfPropelled();
    ASSERT_NE(w, nullptr);
    auto* name = w->findChild<QLineEdit*>("name");
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClicks(name, "Sprayer ");
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString::fromUtf8("\u0424"), Qt::NoModifier);
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(hook.shown.size(), 1u);
    hook.shown.clear();
    QPointer<EditorWindow> alive = w;
    QTest::keyClick(name, Qt::Key_E, Qt::AltModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(alive.isNull());
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_NE(hook.shown[0].text.find("The stored value is put back."), std::string::npos);
    EXPECT_EQ(Table::open(set / "selfpros.dbf")->str(1, "name"), "Sprayer");
}

} // namespace
} // namespace tavo::shelltest
