// Shared pieces of the selection-dialog tests (Input Reports, Input Lists,
// Budget Lists, Whole Farm Reports): message boxes answered and recorded,
// the state pointed at the sample installation, a selection table's marks as
// one string, the ways out of a dialog, the output choice answered with
// Cancel, and a menu command run with its dialog driven by the test.
//
//   selecttest::MsgHookGuard msgs;
//   selecttest::use_sample(ctx.state, base, /*budgets=*/true);
//   EXPECT_EQ(selecttest::marks_of(ctx.state.work_path / "whichappx.dbf"), "NNY...");
//   selecttest::leave(dlg, selecttest::WayOut::Escape);
#pragma once

#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "reports/test_report_support.h"
#include "reports/ui/selectdialog.h"
#include "fixture/files.h"
#include "support/msg_hook_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

namespace tavo::selecttest {

namespace fs = std::filesystem;

// Every message box is answered OK and kept in hook.shown.
using testsupport::MsgHookGuard;

// The state pointed at the sample installation (reports/test_report_support.h).
using reptest::use_sample;

// The `field` of every record of the table in `file`, joined ("NNYN").
inline std::string marks_of(const fs::path& file, const char* field = "yorn") {
    auto t = Table::open(file);
    std::string s;
    for (int r = 1; r <= t->recCount(); ++r)
        s += t->str(r, field);
    return s;
}

// The ways a dialog can be left by the user.
enum class WayOut { Exit, CloseEvent, Escape };
inline constexpr WayOut ways_out[] = {WayOut::Exit, WayOut::CloseEvent, WayOut::Escape};

inline void leave(SelectDialog& dlg, WayOut way) {
    switch (way) {
    case WayOut::Exit: dlg.exitButton()->click(); break;
    case WayOut::CloseEvent: {
        QCloseEvent e;
        QApplication::sendEvent(&dlg, &e);
        break;
    }
    case WayOut::Escape:
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        break;
    }
}

// Once the event loop runs (inside the next modal dialog), notes the modal
// dialog's object name in `form` and presses its Cancel.
inline void cancel_next_modal(std::string& form) {
    QTimer::singleShot(0, [&form] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        form = w->objectName().toStdString();
        if (auto* b = w->findChild<QPushButton*>("cancel"))
            b->click();
    });
}

// Queues a mouse click on `button` and a Space and a Return key on it, as a
// user's input waits in the queue while the program is busy; they are
// delivered the next time events are processed.
inline void post_clicks(QPushButton* button) {
    const QPointF pos(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(pos);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, pos, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, pos, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Return)}) {
        QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                          key == Qt::Key_Space ? " " : "\r"));
        QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier,
                                                          key == Qt::Key_Space ? " " : "\r"));
    }
}

// Runs a dialog's menu command with its dialog driven here: `prepare` sets
// the dialog up (its output step, say), `drive` works it, and then it is
// left by Exit unless `drive` ended it.
template <class Dialog>
void drive_command(void (*command)(AppContext&, const std::function<int(QDialog&)>&), AppContext& ctx,
                   const std::function<void(Dialog&)>& prepare, const std::function<void(Dialog&)>& drive) {
    command(ctx, [&](QDialog& d) {
        auto& dlg = dynamic_cast<Dialog&>(d);
        prepare(dlg);
        drive(dlg);
        if (!dlg.ended())
            dlg.exitButton()->click();
        return 0;
    });
}

} // namespace tavo::selecttest
