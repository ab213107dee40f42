/*
 * Imports an old data set into a new set folder under a name the user types. The constructor calls
 * import_begin() and lists the old sets; the event filter has leaveName() check the name when the
 * focus moves on; ok() checks it again, asks before replacing a set and runs import_set(). A
 * refusal in leaveName() is passed to ok() through refused_, so one click does not bring two
 * messages. Files that fail are reported one by one through a callback while the import runs.
 */
#include "app/ximpform.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/combine.h"
#include "app/core/import5.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <system_error>

namespace tavo {

namespace {
const QString kTenBlanks(10, QLatin1Char(' '));
}

XimpForm::XimpForm(AppContext& ctx, SetKind kind, QWidget* parent) : QDialog(parent), ctx_(ctx), kind_(kind) {
    const bool in = kind == SetKind::Input;
    AppState& st = ctx_.state;
    setObjectName(in ? "ximp_input_form" : "ximp_bud_form");
    setWindowTitle(in ? QStringLiteral("Import Input Data Files")
                      : QStringLiteral("Import Budget Data Files"));
    setModal(true);

    import_begin(st, kind_);

    auto* lay = new QGridLayout(this);
    auto* heading = new QLabel(in ? QStringLiteral("Import  Tavo  5.x input data files.")
                                  : QStringLiteral("Import  Tavo  5.x budget data files."),
                               this);
    heading->setObjectName("heading");
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    lay->addWidget(heading, 0, 0, 1, 2, Qt::AlignHCenter);
    auto* where = new QLabel(in ? QStringLiteral("(Imports from Drive C: and to Drive  C:\\  only)")
                                : QStringLiteral("(Imports from C:\\ and writes to Drive  C:\\  only)"),
                             this);
    where->setObjectName("driveonly");
    lay->addWidget(where, 1, 0, 1, 2, Qt::AlignHCenter);

    lay->addWidget(new QLabel(QStringLiteral("Locate and Click on "), this), 2, 0);
    auto* oldLabel = new QLabel(QStringLiteral("Old Data Set  to Import:"), this);
    old_ = new QComboBox(this);
    old_->setObjectName("old_set");
    for (const auto& s : list_set_folders(import_tree(st, kind_)))
        old_->addItem(QString::fromStdString(s));
    // Removes the automatic selection of the first entry, so that an old set is imported only if
    // the user picked it.
    old_->setCurrentIndex(-1);
    oldLabel->setBuddy(old_);
    lay->addWidget(oldLabel, 3, 0);
    lay->addWidget(old_, 3, 1);

    auto* nameLabel = new QLabel(in ? QStringLiteral("New Input Data Set Name:")
                                    : QStringLiteral("New Budget Data Set Name:"),
                                 this);
    name_ = new QLineEdit(kTenBlanks, this);
    name_->setObjectName(in ? "new_input_set" : "new_bud_set");
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWW")));
    name_->installEventFilter(this);
    nameLabel->setBuddy(name_);
    lay->addWidget(nameLabel, 4, 0);
    lay->addWidget(name_, 4, 1);

    const OkCancelRow buttons = ok_cancel_row(this);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    lay->addWidget(buttons.box, 5, 0, 1, 2);
    connect(ok_, &QPushButton::clicked, this, &XimpForm::ok);

    // The focus starts on the list and not on the name box, because leaving the name box while it
    // holds only its opening blanks brings up an error.
    old_->setFocus();
    install_help_key(this, st.work_path, help_topic::import_sets);
}

bool XimpForm::eventFilter(QObject* o, QEvent* e) {
    if (o == name_ && e->type() == QEvent::FocusIn) {
        // The box opens full of blanks: entering it selects them, so what
        // is typed replaces them.
        QTimer::singleShot(0, name_, [box = name_] {
            // Delayed until the focus change and a possible mouse click are done, since a click
            // places the cursor and would drop the selection. A name already typed is not
            // selected.
            if (box->text().trimmed().isEmpty())
                box->selectAll();
        });
    } else if (o == name_ && e->type() == QEvent::FocusOut) {
        // Leaving the box for another field checks it; a message box or a
        // switch of window is no leaving, and Cancel needs no name. The
        // widget that takes the focus is already the focus widget here.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The isVisible() test keeps a dialog that is being hidden from complaining about its name
        // as the focus goes away.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible() &&
            QApplication::focusWidget() != cancel_)
            leaveName();
    }
    return QDialog::eventFilter(o, e);
}

// Refuses a name with a space or tab inside and a box of blanks only, and otherwise writes the
// trimmed name back. " JULY " becomes "JULY", while "MY SET" is refused. A box that is completely
// empty passes here and is reported by ok().
bool XimpForm::leaveName() {
    const QString t = name_->text();
    const QString name = t.trimmed();
    // A blank inside the name, or a box of blanks only (as it opens).
    if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\t')) ||
        (name.isEmpty() && !t.isEmpty())) {
        inform(this, msg_name_blank, "ERROR");
        name_->setText(kTenBlanks);
        // A click on OK that left the box is answered by this message
        // alone.
        refused_ = true;
        // Started after the message has been closed, so the flag outlasts the message's own event
        // loop. It is still set while the click that moved the focus is handled, and is cleared
        // once control returns to the event loop.
        QTimer::singleShot(0, this, [this] { refused_ = false; });
        return false;
    }
    // Written back only when trimming changed something, so an already clean name keeps its cursor
    // and undo history.
    if (name != t)
        name_->setText(name);
    return true;
}

// Repeats the name checks in full, because leaveName() runs only when the focus leaves the box and
// OK can be reached without that.
void XimpForm::ok() {
    if (refused_)
        return;
    AppState& st = ctx_.state;
    const std::string name = set_name_of(name_->text().toStdString());
    // Tested before the other rules so that a name such as "MY SET" gets the message about blanks
    // and not the general one for unusable names.
    if (name.find_first_of(" \t") != std::string::npos) {
        inform(this, msg_name_blank, "ERROR");
        name_->setText(kTenBlanks);
        return;
    }
    if (name.empty()) {
        inform(this, msg_import_no_name(kind_), "WARNING");
        return;
    }
    if (check_set_name(name) != NameCheck::Ok) {
        inform(this, msg_name_unsafe, "ERROR");
        return;
    }
    // With nothing picked in the list an empty name is handed to import_set(); the form itself
    // does not insist on a pick.
    const std::string oldSet = old_->currentIndex() < 0 ? "" : old_->currentText().toStdString();
    const fs::path folder = import_target_tree(st, kind_) / name;
    std::error_code ec;
    // If the folder cannot be examined it counts as absent and no question is asked. No is the
    // preset answer, and it blanks the name so that another can be typed.
    if (fs::exists(folder, ec) && !askYesNo(this, msg_replace_set, "CAUTION", MsgAnswer::No)) {
        name_->setText(kTenBlanks);
        return;
    }

    ctx_.areas.closeAll();
    // errtrap1: one message for each file that fails; the import goes on.
    auto errtrap1 = [this](const std::string& file, const std::string& reason) {
        MsgRequest r;
        r.text = std::string(msg_import_error) + file;
        // The reason is set off by an empty line and left out when there is none, so the message
        // may end with the file name.
        if (!reason.empty())
            r.text += "\n\n" + reason;
        r.title = "Continue";
        r.icon = MsgIcon::None;
        r.buttons = MsgButtons::Ok;
        message(this, r);
    };
    try {
        import_set(st, kind_, oldSet, name, errtrap1);
    } catch (const DbfError& e) {
        // A failed import may have left work areas open, so they are closed before the message
        // appears. The dialog stays open with its entries.
        ctx_.areas.closeAll();
        inform(this, error_text(e), "ERROR");
        return;
    }
    // Also reached when single files failed, as errtrap1 only reports them and import_set() then
    // returns normally.
    inform(this, msg_import_complete, "DONE", MsgIcon::None);
    // Whatever the import opened is closed before the main window is redrawn from the new state.
    ctx_.areas.closeAll();
    ctx_.refresh();
    accept();
}

} // namespace tavo
