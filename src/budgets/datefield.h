// A date field of a budget page: a line edit over a date field of the row on
// screen, typed and shown as mm/dd/yy. Like the field binder's text fields
// it is written when the user leaves it (or on commit()), only when the user
// changed it. A text that is no calendar date is refused with a message and
// the focus stays in the field with the text as typed; nothing is stored.
// Left again with the same text, the field lets the focus go on without a
// word (the text stays refused); a commit tells the refusal again, and the
// focus moving onto the editor's Exit tells nothing (Exit asks). When the
// window loses the activation a valid date is written as on a leave; a
// refused one waits for the real leave.
//
// The date is a field of the page's binder: its table, its current record.
// A write refused because another program changed the table goes the
// binder's way (FieldBinder::rereadFor): the table is read again, the page
// shown as it is now on the same record, the user told once; the typed date
// stays in the field and is stored at the next leave or commit.
#pragma once

#include "datasets/dbf.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QWidget;

namespace tavo {

class FieldBinder;

class DateField : public QObject {
    Q_OBJECT
public:
    DateField(QLineEdit* edit, FieldBinder& binder, std::string field, QWidget* owner);

    // Shows the row's date; blank and disabled without a row.
    void load();
    // Writes a changed date; false when refused (the focus is then here).
    // `ask` false refuses without a message (the shell closing the editor).
    bool commit(bool ask = true);
    // True while a typed text is refused; refusal() says why, putBack()
    // shows the stored date again.
    bool refused() const { return vetoed_; }
    std::string refusal() const;
    void putBack() {
        offered_ = false;
        load();
    }
    // Runs after a changed date has been written.
    std::function<void()> written;

    QLineEdit* edit() const { return edit_; }
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    bool leave(bool ask);
    bool outsideChange(const TableChangedError& e, bool ask);
    void refocus();
    int recno() const;

    QLineEdit* edit_;
    QPointer<FieldBinder> binder_;
    std::shared_ptr<Table> table_; // the binder's
    std::string field_;
    QWidget* owner_;
    bool dirty_ = false;
    bool vetoed_ = false;
    bool untold_ = false;  // refused, and not told since the field was left
    bool offered_ = false; // refused after the table was read again: stored at the next leave
    int keptRecno_ = 0;    // the record the offered date was typed for
    std::string why_;      // the message of a refusal other than the text's ("" for the text's)
    bool inLeave_ = false;
};

} // namespace tavo
