#include "app/common/msgbox.h"

#include <QMessageBox>
#include <QString>

namespace tavo {

namespace {

// The test hook is one for the whole process, not an object handed to each
// form: message() is called from some 26 files, many of them from deep inside
// widgets (date fields, field binders, pickers, grids) that are given a parent
// widget but no AppContext, and threading a message-box object through every
// one of their constructors would change all of those files for the tests'
// sake alone. One is enough: message boxes are shown from the GUI thread only,
// so there is never more than one caller at a time, and each test sets the
// hook in its set-up and clears it in its tear-down.
MsgHook* g_hook = nullptr;

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton qtButton(MsgAnswer a) {
    switch (a) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons qtButtons(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The answer that closing a box by Escape or its close box gives.
MsgAnswer escapeAnswer(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Ok;
}

} // namespace

MsgAnswer message(QWidget* parent, const MsgRequest& req) {
    if (g_hook) {
        g_hook->shown.push_back(req);
        return g_hook->answer ? g_hook->answer(req) : req.defaultAnswer;
    }
    QMessageBox box(qtIcon(req.icon), QString::fromStdString(req.title), QString::fromStdString(req.text),
                    qtButtons(req.buttons), parent);
    box.setDefaultButton(qtButton(req.defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return escapeAnswer(req.buttons);
    }
}

void inform(QWidget* parent, const std::string& text, const std::string& title, MsgIcon icon) {
    message(parent, MsgRequest{text, title, icon, MsgButtons::Ok, MsgAnswer::Ok});
}

bool askYesNo(QWidget* parent, const std::string& text, const std::string& title, MsgAnswer defaultAnswer,
              MsgIcon icon) {
    return message(parent, MsgRequest{text, title, icon, MsgButtons::YesNo, defaultAnswer}) == MsgAnswer::Yes;
}

void setMsgHook(MsgHook* hook) { g_hook = hook; }

} // namespace tavo
