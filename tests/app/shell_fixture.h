// A laid-out installation in a temporary home folder, the command context
// over it, the main window, and a message hook that records every message
// and answers questions as the test says.
#pragma once

#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "app/core/startup.h"
#include "app/mainform.h"
#include "core/start_fixture.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "support/msg_hook_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace tavo::shelltest {

namespace fs = std::filesystem;

// Every path under a folder, relative to it, sorted.
inline std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::start_under(ctx.state, tmp.path());
        hook.answer = [this](const MsgRequest& r) {
            if (r.buttons == MsgButtons::YesNo)
                return answerYes ? MsgAnswer::Yes : MsgAnswer::No;
            return r.defaultAnswer;
        };
    }
    void TearDown() override { form.reset(); }

    MainForm& mainForm() {
        if (!form) {
            form = std::make_unique<MainForm>(ctx, reg);
            form->setExitAction([this] { ++exits; });
        }
        return *form;
    }

    fs::path home() const { return tmp / "home"; }
    fs::path inputTree() const { return tmp / "home/tavo60/input_data"; }
    fs::path budTree() const { return tmp / "home/tavo60/bud_data"; }
    fs::path templates() const { return tmp / "home/tavo60/base_files"; }

    // The last message shown, or an empty request.
    MsgRequest last() const { return hook.shown.empty() ? MsgRequest{} : hook.shown.back(); }

    template <class T = QWidget>
    static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << "no widget named " << name;
        return c;
    }
    static void click(QWidget* w, const char* name) {
        auto* b = child<QAbstractButton>(w, name);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    static void type(QWidget* w, const char* name, const QString& text) {
        auto* e = child<QLineEdit>(w, name);
        if (!e)
            return;
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }

    fixture::TempDir tmp;
    AppContext ctx;
    CommandRegistry reg;
    testsupport::MsgHookGuard msgs; // the hook is set for the fixture's whole life
    MsgHook& hook = msgs.hook;
    bool answerYes = true;
    int exits = 0;
    std::unique_ptr<MainForm> form;
};

} // namespace tavo::shelltest
