#include "budgets/datefield.h"

#include "app/common/msgbox.h"
#include "budgets/core/budcore.h"
#include "core/scopedflag.h"
#include "inputs/fieldbinder.h"

#include <QEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tavo {

DateField::DateField(QLineEdit* edit, std::shared_ptr<Table> table, std::string field,
                     std::function<int()> recno, QWidget* owner)
    : QObject(owner), edit_(edit), table_(std::move(table)), field_(std::move(field)),
      recno_(std::move(recno)), owner_(owner) {
    if (edit_->objectName().isEmpty())
        edit_->setObjectName(QString::fromStdString(field_));
    // No limit on the length: a text too long for a date is refused whole,
    // never cut into one ("12/31/20245" is no 12/31/2024).
    edit_->setPlaceholderText("mm/dd/yy");
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        dirty_ = true;
        vetoed_ = false;
    });
    edit_->installEventFilter(this);
}

void DateField::load() {
    int r = recno_();
    bool has = table_->valid(r);
    Date d = has ? table_->date(r, field_) : Date{};
    edit_->setText(d.empty() ? QString() : QString::fromStdString(d.mdy()));
    edit_->setEnabled(has);
    dirty_ = false;
    vetoed_ = false;
    untold_ = false;
}

bool DateField::commit(bool ask) {
    if (!dirty_ && !vetoed_)
        return true;
    // A refusal told just now (the leave that took the focus to a button)
    // is not told twice; one the user has not been told since is.
    if (ask && vetoed_ && !untold_)
        return false;
    return leave(ask);
}

bool DateField::leave(bool ask) {
    if (inLeave_)
        return true;
    int r = recno_();
    if (!table_->valid(r) || !dirty_) {
        dirty_ = false;
        return true;
    }
    ScopedFlag leaving(inLeave_);
    auto d = parse_mdy(edit_->text().toStdString());
    if (!d) {
        if (ask)
            inform(owner_, refusal(), "TAVO Error Message", MsgIcon::Stop);
        vetoed_ = true;
        untold_ = !ask;
        QPointer<QLineEdit> e = edit_;
        QTimer::singleShot(0, e, [e] {
            if (e)
                e->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    bool changed = !(table_->date(r, field_) == *d);
    try {
        if (changed)
            table_->setDate(r, field_, *d);
    } catch (const DbfError& e) {
        inform(owner_, field_caption(edit_).toStdString() + " could not be stored.\n" + e.what(), "ERROR",
               MsgIcon::Stop);
        vetoed_ = true;
        return false;
    }
    dirty_ = false;
    vetoed_ = false;
    edit_->setText(d->empty() ? QString() : QString::fromStdString(d->mdy()));
    if (changed && written)
        written();
    return true;
}

std::string DateField::refusal() const {
    return field_caption(edit_).toStdString() + " takes a date typed as mm/dd/yy.";
}

bool DateField::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == edit_ && ev->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(ev)->reason();
        bool away = reason == Qt::ActiveWindowFocusReason;
        if (reason == Qt::PopupFocusReason) {
            // A menu of another window leaves the field; this window's own do not.
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* from = popup ? popup->parentWidget() : nullptr;
            away = from && from->window() != edit_->window();
            if (!away)
                return QObject::eventFilter(obj, ev);
        }
        QWidget* to = QApplication::focusWidget();
        if (!away && is_closing_button(to) && to->window() == edit_->window()) {
            // Onto Exit: its click closes the editor, which asks about a
            // refused date; a valid one is written as on a leave.
            if (dirty_ && !vetoed_ && parse_mdy(edit_->text().toStdString()))
                leave(false);
            else if (dirty_ && !vetoed_)
                vetoed_ = untold_ = true;
        } else if (!away && vetoed_ && !untold_) {
            untold_ = true; // told: left again, the focus goes on
        } else if (!away)
            leave(true);
        else if (dirty_ && !vetoed_ && parse_mdy(edit_->text().toStdString()))
            leave(false); // written as on a leave; nothing asked
    }
    return QObject::eventFilter(obj, ev);
}

} // namespace tavo
