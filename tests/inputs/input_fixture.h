// A blank input data set in a temporary folder, an application context whose
// input set is that folder, the registered input commands, and a message
// hook that answers every question (Yes unless told otherwise).
#pragma once

#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "datasets/install.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/tempdir.h"
#include "inputs/editorwindow.h"
#include "inputs/input_editors.h"
#include "support/msg_hook_guard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace tavo::test {

class InputSetTest : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppContext ctx;
    CommandRegistry reg;
    testsupport::MsgHookGuard msgs; // the hook is set for the fixture's whole life
    MsgHook& hook = msgs.hook;
    MsgAnswer answer = MsgAnswer::Yes;

    void SetUp() override {
        fs::path set = dir / "testset";
        fs::create_directories(set);
        for (const auto& s : input_schemas())
            create_blank_table(set / (s.name + ".dbf"), s.name);
        ctx.state.input_set_name = set.string() + "/";
        ctx.state.input_sub_dir = "testset";
        ctx.state.work_path = dir / "work";
        register_input_commands(reg);
        hook.answer = [this](const MsgRequest& r) {
            if (r.buttons == MsgButtons::Ok)
                return MsgAnswer::Ok;
            return answer;
        };
    }

    void TearDown() override {
        // Windows go before the context they are tracked in.
        std::vector<QPointer<QWidget>> wins;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EditorWindow*>(w))
                wins.emplace_back(w);
        for (auto& w : wins)
            delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<Table> table(const std::string& name) {
        return Table::open(fs::path(ctx.state.input_set_name) / (name + ".dbf"));
    }

    // Appends a record with the given fields.
    int add(const std::string& tab, std::vector<std::pair<std::string, std::string>> fields) {
        auto t = table(tab);
        int r = t->appendBlank();
        for (auto& [f, v] : fields)
            t->setStr(r, f, v);
        return r;
    }

    // Runs the command of a bar and returns the window it opened.
    EditorWindow* open(const std::string& form) {
        const char* cmd = input_command_of(form);
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before.insert(w);
        EXPECT_TRUE(reg.run(cmd, ctx));
        EditorWindow* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<EditorWindow*>(w);
                e && !before.count(w) && e->objectName() == QString::fromStdString(form))
                found = e; // the window this command opened
        if (found) {
            QApplication::setActiveWindow(found);
            found->activateWindow();
            (void)QTest::qWaitForWindowActive(found, 1000);
        }
        return found;
    }

    template <class W = QLineEdit>
    static W* ctl(QWidget* w, const std::string& name) {
        return w->findChild<W*>(QString::fromStdString(name));
    }

    static void click(QWidget* w, const char* button) {
        auto* b = w->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Types into a field as a user does: focus, replace its text, Tab away.
    static void type(QWidget* w, const std::string& field, const QString& text) {
        auto* e = ctl(w, field);
        ASSERT_NE(e, nullptr) << field;
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> v;
        for (auto& r : hook.shown)
            v.push_back(r.text);
        return v;
    }
};

} // namespace tavo::test
