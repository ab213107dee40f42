#include "budgets/datefield.h"

#include "app/common/msgbox.h"
#include "budgets/core/budcore.h"
#include "core/scopedflag.h"
#include "datasets/usermessage.h"
#include "inputs/fieldbinder.h"

#include <QEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tavo {

DateField::DateField(QLineEdit* edit, FieldBinder& binder, std::string field, QWidget* owner)
    : QObject(owner), edit_(edit), binder_(&binder), table_(binder.table()), field_(std::move(field)),
      owner_(owner) {
    if (edit_->objectName().isEmpty())
        edit_->setObjectName(QString::fromStdString(field_));
    // No limit on the length: a text too long for a date is refused whole,
    // never cut into one ("12/31/20245" is no 12/31/2024).
    edit_->setPlaceholderText("mm/dd/yy");
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        dirty_ = true;
        vetoed_ = offered_ = false;
        why_.clear();
    });
    edit_->installEventFilter(this);
}

// The binder's current record; none once the page is gone.
int DateField::recno() const { return binder_ ? binder_->recno() : 0; }

void DateField::load() {
    int r = recno();
    // A date kept over a reading of the table stays as typed while its
    // record is shown.
    if (offered_ && r == keptRecno_)
        return;
    bool has = table_->valid(r);
    Date d = has ? table_->date(r, field_) : Date{};
    edit_->setText(d.empty() ? QString() : QString::fromStdString(d.mdy()));
    edit_->setEnabled(has);
    dirty_ = false;
    vetoed_ = offered_ = false;
    untold_ = false;
    why_.clear();
}

bool DateField::commit(bool ask) {
    if (!dirty_ && !vetoed_)
        return true;
    // A refusal told just now (the leave that took the focus to a button)
    // is not told twice; one the user has not been told since is. A date
    // kept over a reading of the table is stored now.
    if (ask && vetoed_ && !untold_ && !offered_)
        return false;
    return leave(ask);
}

bool DateField::leave(bool ask) {
    if (inLeave_)
        return true;
    int r = recno();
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
        why_.clear();
        refocus();
        return false;
    }
    bool changed = !(table_->date(r, field_) == *d);
    try {
        if (changed)
            table_->setDate(r, field_, *d);
    } catch (const TableChangedError& e) {
        return outsideChange(e, ask);
    } catch (const DbfError& e) {
        inform(owner_, field_caption(edit_).toStdString() + " could not be stored.\n" + error_text(e),
               "ERROR", MsgIcon::Stop);
        vetoed_ = true;
        return false;
    }
    dirty_ = false;
    vetoed_ = offered_ = false;
    why_.clear();
    edit_->setText(d->empty() ? QString() : QString::fromStdString(d->mdy()));
    if (changed && written)
        written();
    return true;
}

// Another program changed the table since it was read: the binder reads
// it again and shows the page as it is now (the date as typed, see load()),
// and says so. Asked nothing, nothing is read yet: the date stays refused,
// and the next real leave is refused the same way and tells.
bool DateField::outsideChange(const TableChangedError& e, bool ask) {
    why_ = binder_->outsideRefusal(edit_, e);
    vetoed_ = true;
    untold_ = !ask;
    refocus();
    if (!ask)
        return false;
    offered_ = true;
    keptRecno_ = recno();
    binder_->rereadFor(edit_, e);
    return false;
}

// Back into the field, once the event that left it is done.
void DateField::refocus() {
    QPointer<QLineEdit> e = edit_;
    QTimer::singleShot(0, e, [e] {
        if (e)
            e->setFocus(Qt::OtherFocusReason);
    });
}

std::string DateField::refusal() const {
    if (!why_.empty())
        return why_;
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
        } else if (!away && vetoed_ && !untold_ && !offered_) {
            untold_ = true; // told: left again, the focus goes on
        } else if (!away)
            leave(true);
        else if (dirty_ && !vetoed_ && parse_mdy(edit_->text().toStdString()))
            leave(false); // written as on a leave; nothing asked
    }
    return QObject::eventFilter(obj, ev);
}

} // namespace tavo
