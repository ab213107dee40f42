// Field binder: ties the controls of a one-record form to the fields of the
// current record of a table. There is no save step: a text field is written
// into the record when the user leaves it (or when commit() is called, which
// every button, page change and window close does first).
//
// Use:
//   FieldBinder b(table, [&] { return cursor.recno(); }, this);
//   b.bindLine(nameEdit, "name", "XXXXXXXXXXXXXXXXXXXX");   // mask: at most 20
//   b.bindLine(flagEdit, "displab", "Y");                    // Y or N, upper-cased
//   b.bindText(footnote, "comment");                         // multi-line
//   b.bindPicker(picker, "ltcode", ref_display(labor));      // see picker.h
//   b.bindShow(unitCopy, [&](int r) { return ...; });        // read-only display value
//   b.onLeave("perfrate", [&](bool changed) { if (changed) ...; });
//   b.setCheck("bcfm", [&](const std::string& t) { ...; return ok; });
//   b.load();                        // after every move: shows the current record
//   if (!b.commit()) return;         // first thing in every button handler
//
// Why not QDataWidgetMapper: it has no hook that runs after a field is
// written, it cannot keep the focus in a field whose check failed, it writes
// through a model whose rows are positions (ours are record numbers in an
// order that re-sorts while we type), and it cannot tell whether the user
// changed a value or merely tabbed through it.
//
// Rules:
// - Only what the user typed is written: a control that was merely tabbed
//   through writes nothing. A leave hook runs on every leave; its `changed`
//   tells whether the stored value changed (so a partner field is rewritten
//   only when its left field really changed).
// - A check (setCheck) runs when the field is left or committed. When it
//   returns false nothing is stored, the text stays as typed and the focus
//   returns to the field; commit() then returns false. The check shows its
//   own message.
// - A text box stops at the field's width (or its mask). A box over a
//   field used as a number (field_use: an N or F field, a character field
//   of a budget table that is read as a number) takes what is typed and
//   says by a tip what the field takes; the whole text is judged when the
//   field is left.
// - A text the table cannot hold (a character its code page lacks, a text
//   that is not a number the field holds) is refused as a whole with a
//   message that names the field by its caption and says what it takes, the
//   technical detail on a second line; the text stays as typed, nothing is
//   stored, and the focus stays, as with a failed check.
// - Left again with a text the table refused, after the message, the field
//   lets the focus go on without a word, so every control stays in reach of
//   the keyboard; the text stays refused. A button that commits tells the
//   refusal again and puts the focus back. (A check asks again at every
//   leave; its message offers its own way on.) The window's Close (Exit),
//   close box and Escape offer to put back the stored value.
// - However a field is left its text is written once and its leave hooks
//   run once: Tab, Enter, a click elsewhere, commit(), and also when the
//   window loses the activation (another window, a menu of another window)
//   while the field has the focus. On a lost activation nothing is asked:
//   a text that a check or the table would refuse waits for the real leave.
// - Closing: commitToClose() writes what is typed; when that is refused it
//   offers to put back the stored value, so a refused value never keeps a
//   window from closing. The focus moving onto a closing button
//   (mark_closing_button) tells nothing: the button's click asks.
// - Enter in a one-line field moves on to the next field, as Tab does.
// - A DbfError thrown by a hook or a pick is shown as a message, never
//   passed on into the event loop.
// - A write refused because another program changed the table since it was
//   read (TableChangedError) reads the table again and shows the form as
//   it is now, on the same record (onReread, else load()), and says so
//   once. The text the user typed stays in its field and is offered again:
//   the next leave or commit stores it into the table as read anew.
// - With no current record (recno 0) every bound control is blank and
//   disabled. setFieldEnabled() disables single fields on top of that.
// - Character fields are written as typed (a number without the blanks
//   around it); numeric fields (N, F) take the numeric value of the text,
//   blank for a blank text.
// - Masks (apply_mask): n "X" = at most n characters of any kind; "Y" = one
//   character, Y or N, lower case turned to capitals; n "9" = up to n digits
//   (over a field used as a number: a whole number the field holds); empty
//   = as many characters as the field is wide.
#pragma once

#include "app/common/fieldentry.h"
#include "datasets/dbf.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QLineEdit;
class QPlainTextEdit;
class QCheckBox;
class QButtonGroup;

namespace tavo {

class Picker;
struct PickRow;

// A button that closes the window (an editor's Close, the budget editor's
// Exit). Moving the focus onto it does not tell a refused text: its click
// closes the window, which offers to put back the stored value.
void mark_closing_button(QWidget* button);
bool is_closing_button(const QWidget* w);

// The question of a window that closes while a text is refused: `why` (the
// refusal), then whether to put back the stored value and close. From the
// shell (Exit, a command that closes the windows) it only tells that the
// stored value is put back, and returns true.
bool ask_put_back(QWidget* parent, const std::string& why, bool fromShell);

// After a write into `t` was refused because another program changed it:
// reads `t` again and tells the user so, with `offer` (what becomes of the
// refused change) on a line of its own. False when the table could not be
// read again (that is told instead).
bool reread_changed_table(QWidget* parent, Table& t, const TableChangedError& e, const std::string& offer);

class FieldBinder : public QObject {
    Q_OBJECT
public:
    using RecnoFn = std::function<int()>;
    using DisplayFn = std::function<QString(int recno)>;
    using LeaveFn = std::function<void(bool changed)>;
    using CheckFn = std::function<bool(const std::string& text)>;
    using PickFn = std::function<void(const PickRow& row)>;

    // `owner` parents the message boxes and receives no other change.
    FieldBinder(std::shared_ptr<Table> table, RecnoFn recno, QWidget* owner);
    ~FieldBinder() override;

    const std::shared_ptr<Table>& table() const { return table_; }
    int recno() const { return recnoFn_(); }

    // Each bind sets the control's objectName to the field name when it has
    // none yet, and returns the control.
    QLineEdit* bindLine(QLineEdit* w, const std::string& field, const QString& mask = {});
    QPlainTextEdit* bindText(QPlainTextEdit* w, const std::string& field);
    // Check box over a numeric field: ticked = 1, not ticked = 0; written on
    // every click.
    QCheckBox* bindCheck(QCheckBox* w, const std::string& field);
    // Option group over a numeric field: each button's id is its value;
    // written on every click.
    QButtonGroup* bindOptions(QButtonGroup* g, const std::string& field);
    // Picker over a field: a choice stores row.value into the field and
    // shows display(recno) afterwards; `display` is re-read on every load().
    Picker* bindPicker(Picker* p, const std::string& field, DisplayFn display);
    // A read-only display value (QLabel or QLineEdit), re-read on load().
    void bindShow(QWidget* w, DisplayFn display);

    // Hooks, any number per field, run in the order added.
    void onLeave(const std::string& field, LeaveFn fn);   // after a leave (and its write)
    void setCheck(const std::string& field, CheckFn fn);  // veto before a write
    void beforePick(const std::string& field, PickFn fn); // a row was chosen, not yet stored
    void onPick(const std::string& field, PickFn fn);     // the chosen row is stored
    // Shows the form again after the table was read again (see the rules).
    void onReread(std::function<void()> fn) { reread_ = std::move(fn); }

    // Writes whatever the user changed and has not been written yet, running
    // the checks and leave hooks as a leave does. False when a check refused
    // or the table refused the text (the focus is then in that field).
    bool commit();
    // commit() for closing the window. When a text is refused, asks whether
    // to put back the stored value (the shell closing the window: tells that
    // it does so) and puts it back; false when the user keeps the window
    // open to mend the text (the focus is then in the field).
    bool commitToClose(bool fromShell);
    // What keeps the field being typed in from being written ("" when
    // nothing): the message of its refusal.
    std::string refusal() const;
    // Shows the stored value again in every field whose text was refused or
    // not yet written.
    void putBack();
    // Shows every bound control and display value from the current record.
    void load();
    // Disables one field's control (beyond the rule for "no record").
    void setFieldEnabled(const std::string& field, bool enabled);
    // The control bound to a field, nullptr when none.
    QWidget* widget(const std::string& field) const;

    // A control of the form that writes the table on its own (a budget
    // page's date) had a write refused because another program changed the
    // table. outsideRefusal() is the message of that refusal, as refusal()
    // gives it for a bound field; rereadFor() reads the table again, says so
    // once and shows the form as it is now, as for a bound field: the
    // control keeps its text, to be stored when it is left again.
    std::string outsideRefusal(QWidget* control, const TableChangedError& e) const;
    void rereadFor(QWidget* control, const TableChangedError& e);

    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    struct Binding;
    std::unique_ptr<Binding> newBinding(int kind, const std::string& field, QObject* named,
                                        bool numeric = true);
    Binding* find(QObject* w);
    Binding* findField(const std::string& field);
    bool leave(Binding& b, bool fromFocusOut, bool quiet = false);
    void leaveQuietly(Binding& b);
    bool store(Binding& b, const std::string& text, bool& changed, bool quiet = false);
    std::string problem(Binding& b, const std::string& text) const;
    bool commitAll(bool quiet, const std::vector<const Binding*>& putBack);
    void show(Binding& b);
    void refuse(Binding& b);
    void runLeaveHooks(const std::string& field, bool changed);
    void pick(Binding& b, const PickRow& row);
    void pickRow(Binding& b, const PickRow& row);
    void reread(Binding& b, const TableChangedError& e, bool quiet);
    void showReread(const TableChangedError& e, const std::string& offer);

    std::shared_ptr<Table> table_;
    RecnoFn recnoFn_;
    QWidget* owner_;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::vector<std::pair<QWidget*, DisplayFn>> shows_;
    std::multimap<std::string, LeaveFn> leaveHooks_;
    std::multimap<std::string, CheckFn> checks_;
    std::multimap<std::string, PickFn> beforePick_;
    std::multimap<std::string, PickFn> afterPick_;
    std::map<std::string, bool> enabled_;
    std::function<void()> reread_;
    bool loading_ = false;
    bool inLeave_ = false;
};

} // namespace tavo
