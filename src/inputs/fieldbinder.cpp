#include "inputs/fieldbinder.h"

#include "app/common/msgbox.h"
#include "core/scopedflag.h"
#include "datasets/fieldtext.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/usermessage.h"
#include "inputs/picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tavo {

namespace {

bool isNumericField(const Table& t, const std::string& field) {
    char ty = t.field(field).type;
    return ty == 'N' || ty == 'F';
}

} // namespace

void mark_closing_button(QWidget* button) { button->setProperty("closesWindow", true); }

bool is_closing_button(const QWidget* w) { return w && w->property("closesWindow").toBool(); }

bool ask_put_back(QWidget* parent, const std::string& why, bool fromShell) {
    if (fromShell) {
        inform(parent, why + "\nThe stored value is put back.", "WARNING", MsgIcon::Exclamation);
        return true;
    }
    return askYesNo(parent, why + "\nPut back the stored value and close the window?", "CAUTION",
                    MsgAnswer::Yes, MsgIcon::Question);
}

bool reread_changed_table(QWidget* parent, Table& t, const TableChangedError& e, const std::string& offer) {
    try {
        t.reload();
    } catch (const DbfError& r) {
        inform(parent, error_text(r), "ERROR", MsgIcon::Stop);
        return false;
    }
    inform(parent,
           "Another program changed the table " + e.table() +
               " since this window showed it; it is shown again as it is now.\n" + offer,
           "WARNING", MsgIcon::Exclamation);
    return true;
}

struct FieldBinder::Binding {
    enum Kind { Line, Text, Check, Options, Pick } kind = Line;
    std::string field;
    QWidget* w = nullptr;
    QButtonGroup* group = nullptr;
    DisplayFn display;
    bool numeric = false;          // an N or F field: stored as a number
    FieldUse use = FieldUse::Text; // what the control takes (field_use)
    bool dirty = false;            // the user changed the control since it was shown or written
    bool vetoed = false;           // a check or the table refused the text below
    bool offered = false; // ...because another program changed the table: stored again at the next leave
    bool untold = false;  // ... and the user has not been told since the field was left
    QString vetoText;
    std::string vetoWhy; // the message of that refusal ("" for a check's own)
    int vetoRecno = 0;   // the record it was typed for
    int width = 0;       // the most characters the control takes
};

FieldBinder::FieldBinder(std::shared_ptr<Table> table, RecnoFn recno, QWidget* owner)
    : QObject(owner), table_(std::move(table)), recnoFn_(std::move(recno)), owner_(owner) {}

// Qt drops the event filter of a destroyed binder by itself.
FieldBinder::~FieldBinder() = default;

FieldBinder::Binding* FieldBinder::find(QObject* w) {
    for (auto& b : bindings_)
        if (b->w == w)
            return b.get();
    return nullptr;
}

FieldBinder::Binding* FieldBinder::findField(const std::string& field) {
    for (auto& b : bindings_)
        if (b->field == field)
            return b.get();
    return nullptr;
}

QWidget* FieldBinder::widget(const std::string& field) const {
    for (auto& b : bindings_)
        if (b->field == field)
            return b->w;
    return nullptr;
}

// A new binding of `field`; an unnamed control (or group) takes the
// field's name.
std::unique_ptr<FieldBinder::Binding> FieldBinder::newBinding(int kind, const std::string& field,
                                                              QObject* named, bool numeric) {
    auto b = std::make_unique<Binding>();
    b->kind = static_cast<Binding::Kind>(kind);
    b->field = field;
    b->numeric = numeric && isNumericField(*table_, field);
    b->use = numeric ? field_use(*table_, table_->field(field)) : FieldUse::Text;
    if (named->objectName().isEmpty())
        named->setObjectName(QString::fromStdString(field));
    return b;
}

QLineEdit* FieldBinder::bindLine(QLineEdit* w, const std::string& field, const QString& mask) {
    auto b = newBinding(Binding::Line, field, w);
    b->w = w;
    const FieldDef& def = table_->field(field);
    const bool number = b->use == FieldUse::Number || b->use == FieldUse::WholeNumber;
    if (number && mask != "Y") {
        // A mask of "9"s takes digits only: a whole number the field holds.
        // A mask of "X"s over a number gives way to what the field holds.
        if (!mask.isEmpty() && mask.count('9') == mask.size())
            b->use = FieldUse::WholeNumber;
        apply_number_entry(w, def, b->use);
    } else {
        apply_mask(w, mask, def.width);
        // A mask never lets more in than the field holds.
        apply_text_entry(w, def.width);
    }
    b->width = w->maxLength();
    Binding* raw = b.get();
    connect(w, &QLineEdit::textEdited, this, [raw] {
        raw->dirty = true;
        raw->vetoed = raw->offered = false;
    });
    w->installEventFilter(this);
    bindings_.push_back(std::move(b));
    return w;
}

QPlainTextEdit* FieldBinder::bindText(QPlainTextEdit* w, const std::string& field) {
    auto b = newBinding(Binding::Text, field, w);
    b->w = w;
    b->width = table_->field(field).width;
    w->setTabChangesFocus(true);
    Binding* raw = b.get();
    connect(w, &QPlainTextEdit::textChanged, this, [this, raw] {
        if (loading_)
            return;
        raw->dirty = true;
        raw->vetoed = raw->offered = false;
        // The box stops at the field's width: what goes past it is taken
        // out again at once, where it was typed or pasted.
        auto* t = static_cast<QPlainTextEdit*>(raw->w);
        const QString text = t->toPlainText();
        if (raw->width > 0 && text.size() > raw->width) {
            QTextCursor c = t->textCursor();
            const int over = static_cast<int>(text.size()) - raw->width;
            const int end = std::max(c.position(), over);
            loading_ = true;
            c.setPosition(end - over);
            c.setPosition(end, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            t->setTextCursor(c);
            loading_ = false;
            show_entry_tip(t,
                           QString("%1 takes at most %2 characters").arg(field_caption(t)).arg(raw->width));
        }
    });
    w->installEventFilter(this);
    bindings_.push_back(std::move(b));
    return w;
}

QCheckBox* FieldBinder::bindCheck(QCheckBox* w, const std::string& field) {
    auto b = newBinding(Binding::Check, field, w);
    b->w = w;
    Binding* raw = b.get();
    connect(w, &QCheckBox::clicked, this, [this, raw](bool on) {
        bool changed = false;
        if (recno() && store(*raw, on ? "1" : "0", changed))
            runLeaveHooks(raw->field, changed);
    });
    w->installEventFilter(this);
    bindings_.push_back(std::move(b));
    return w;
}

QButtonGroup* FieldBinder::bindOptions(QButtonGroup* g, const std::string& field) {
    auto b = newBinding(Binding::Options, field, g);
    b->group = g;
    Binding* raw = b.get();
    connect(g, &QButtonGroup::idClicked, this, [this, raw](int id) {
        bool changed = false;
        if (recno() && store(*raw, std::to_string(id), changed))
            runLeaveHooks(raw->field, changed);
    });
    for (auto* btn : g->buttons())
        btn->installEventFilter(this);
    b->w = nullptr; // the group has no single control; find() looks at its buttons
    bindings_.push_back(std::move(b));
    return g;
}

Picker* FieldBinder::bindPicker(Picker* p, const std::string& field, DisplayFn display) {
    // A picker stores a reference as text, whatever the field's type.
    auto b = newBinding(Binding::Pick, field, p, false);
    b->w = p;
    b->display = std::move(display);
    Binding* raw = b.get();
    connect(p, &Picker::picked, this, [this, raw](const PickRow& row) { pick(*raw, row); });
    p->installEventFilter(this);
    bindings_.push_back(std::move(b));
    return p;
}

void FieldBinder::bindShow(QWidget* w, DisplayFn display) { shows_.emplace_back(w, std::move(display)); }

void FieldBinder::onLeave(const std::string& field, LeaveFn fn) { leaveHooks_.emplace(field, std::move(fn)); }
void FieldBinder::setCheck(const std::string& field, CheckFn fn) { checks_.emplace(field, std::move(fn)); }
void FieldBinder::beforePick(const std::string& field, PickFn fn) {
    beforePick_.emplace(field, std::move(fn));
}
void FieldBinder::onPick(const std::string& field, PickFn fn) { afterPick_.emplace(field, std::move(fn)); }

void FieldBinder::setFieldEnabled(const std::string& field, bool enabled) {
    enabled_[field] = enabled;
    if (auto* b = findField(field)) {
        bool on = enabled && recno() != 0;
        if (b->group) {
            for (auto* btn : b->group->buttons())
                btn->setEnabled(on);
        } else if (b->w) {
            b->w->setEnabled(on);
        }
    }
}

static QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// What keeps `text` from being stored in the binding's field, as the
// message to show ("" when it can be stored): the caption and what the field
// takes on the first line, the table and field on the second.
std::string FieldBinder::problem(Binding& b, const std::string& text) const {
    const std::string caption = field_caption(b.w).toStdString();
    const FieldDef& f = table_->field(b.field);
    return typed_problem(*table_, f, b.use, caption, text);
}

bool FieldBinder::store(Binding& b, const std::string& text, bool& changed, bool quiet) {
    int r = recno();
    changed = false;
    if (!table_->valid(r))
        return true;
    try {
        std::string before = table_->raw(r, b.field);
        if (b.numeric) {
            if (trim(text).empty())
                table_->setBlank(r, b.field);
            else
                table_->setNum(r, b.field, numval(text));
        } else {
            table_->setStr(r, b.field, typed_text(b.use, table_->field(b.field), text));
        }
        changed = table_->raw(r, b.field) != before;
    } catch (const TableChangedError& e) {
        reread(b, e, quiet);
        return false;
    } catch (const DbfError& e) {
        b.vetoWhy = field_caption(b.w).toStdString() + " could not be stored.\n" + error_text(e);
        if (!quiet)
            inform(owner_, b.vetoWhy, "ERROR", MsgIcon::Stop);
        return false;
    }
    return true;
}

namespace {

// Why a text typed in the control `caption` names was not stored.
std::string outside_why(const TableChangedError& e, const std::string& caption) {
    return "Another program changed the table " + e.table() +
           " since this window showed it; what you typed in " + caption + " was not stored.";
}

// What becomes of that text.
std::string typed_offer(const std::string& caption) {
    return "What you typed in " + caption +
           " was not stored; it is left in the field to be stored when you leave it.";
}

} // namespace

// The table was read again under the field being written: the form shows
// it as it is now, but for the field's own text, which waits to be stored
// (a pick or a click is not kept: it is made again).
void FieldBinder::reread(Binding& b, const TableChangedError& e, bool quiet) {
    const bool typed = b.kind == Binding::Line || b.kind == Binding::Text;
    const std::string caption = field_caption(b.kind == Binding::Options ? nullptr : b.w).toStdString();
    const std::string offer = typed ? typed_offer(caption)
                                    : "The choice in " + caption + " was not stored: make it again.";
    b.vetoWhy = outside_why(e, caption);
    // Nothing is asked (the window lost the activation, or it closes): the
    // text stays refused, and the next real leave is refused the same way
    // and tells.
    if (quiet)
        return;
    if (typed) {
        b.vetoed = b.offered = true;
        b.vetoText = textOf(b.w);
        b.vetoRecno = recno();
    }
    showReread(e, offer);
}

void FieldBinder::showReread(const TableChangedError& e, const std::string& offer) {
    if (!reread_changed_table(owner_, *table_, e, offer))
        return;
    if (reread_)
        reread_();
    else
        load();
}

std::string FieldBinder::outsideRefusal(QWidget* control, const TableChangedError& e) const {
    return outside_why(e, field_caption(control).toStdString());
}

void FieldBinder::rereadFor(QWidget* control, const TableChangedError& e) {
    showReread(e, typed_offer(field_caption(control).toStdString()));
}

void FieldBinder::refuse(Binding& b) {
    b.vetoed = true;
    b.untold = false;
    b.vetoText = textOf(b.w);
    b.vetoRecno = recno();
    if (QPointer<QWidget> w = b.w)
        QTimer::singleShot(0, w, [w] {
            if (w)
                w->setFocus(Qt::OtherFocusReason);
        });
}

void FieldBinder::runLeaveHooks(const std::string& field, bool changed) {
    auto [lo, hi] = leaveHooks_.equal_range(field);
    std::vector<LeaveFn> fns;
    for (auto it = lo; it != hi; ++it)
        fns.push_back(it->second);
    try {
        for (auto& fn : fns)
            fn(changed);
    } catch (const DbfError& e) {
        inform(owner_, error_text(e), "ERROR", MsgIcon::Stop);
    }
}

bool FieldBinder::leave(Binding& b, bool fromFocusOut, bool quiet) {
    if (inLeave_)
        return true;
    if (b.kind != Binding::Line && b.kind != Binding::Text) {
        if (fromFocusOut && recno())
            runLeaveHooks(b.field, false);
        return true;
    }
    if (recno() == 0 || !b.w) {
        b.dirty = false;
        return true;
    }
    ScopedFlag leaving(inLeave_);

    QString qtext = textOf(b.w);
    // Already refused with this very text (but a text kept over a re-read
    // of the table is stored now).
    if (b.vetoed && !b.offered && qtext == b.vetoText) {
        if (quiet)
            return false;
        if (b.vetoWhy.empty()) {
            // A check's own refusal: the check asks again whenever the
            // field is left (its message offers its own way on); a commit
            // right after it asks nothing twice.
            if (!fromFocusOut)
                return false;
        } else if (!b.untold) {
            // Told just now. Left again (Tab, a click elsewhere), the focus
            // goes on and the text stays refused; a commit right after the
            // leave that told it (a button pressed) tells nothing twice.
            if (fromFocusOut)
                b.untold = true;
            return false;
        }
    }
    b.vetoed = false; // asked again: a check may put the stored value back
    b.untold = false;
    std::string text = qtext.toStdString();
    // A text the field cannot hold is refused before any check asks about it.
    if (b.dirty) {
        if (std::string why = problem(b, text); !why.empty()) {
            b.vetoWhy = why;
            if (!quiet)
                inform(owner_, why, "ERROR", MsgIcon::Stop);
            refuse(b);
            b.untold = quiet; // a quiet refusal is told at the next real leave
            return false;
        }
    }
    auto [lo, hi] = checks_.equal_range(b.field);
    std::vector<CheckFn> checks;
    for (auto it = lo; it != hi; ++it)
        checks.push_back(it->second);
    for (auto& c : checks) {
        if (!c(text)) {
            b.vetoWhy.clear();
            refuse(b);
            return false;
        }
    }
    bool changed = false;
    if (b.dirty) {
        if (!store(b, text, changed, quiet)) {
            refuse(b);
            b.untold = quiet;
            return false;
        }
        b.dirty = false;
        b.vetoed = false;
        show(b);
    }
    b.vetoed = false;
    inLeave_ = false;
    runLeaveHooks(b.field, changed);
    return true;
}

// The window lost the activation while the field had the focus: the field
// is left as by Tab (written, its hooks run), but nothing is asked. A text
// that a check must see, or that the table would refuse, stays as typed
// until the field is really left or the window closes.
void FieldBinder::leaveQuietly(Binding& b) {
    if (inLeave_ || !b.dirty || b.vetoed || checks_.count(b.field) || recno() == 0 || !b.w)
        return;
    if (std::string why = problem(b, textOf(b.w).toStdString()); !why.empty()) {
        // Refused without a word for now, so a redisplay on the way back
        // keeps the text; the real leave tells why.
        b.vetoed = true;
        b.untold = true;
        b.vetoText = textOf(b.w);
        b.vetoWhy = why;
        b.vetoRecno = recno();
        return;
    }
    leave(b, true, true);
}

bool FieldBinder::commitAll(bool quiet, const std::vector<const Binding*>& putBack) {
    QWidget* focus = QApplication::focusWidget();
    for (auto& bp : bindings_) {
        Binding& b = *bp;
        if (b.kind != Binding::Line && b.kind != Binding::Text)
            continue;
        // A field whose stored value was just put back is not asked about
        // again: its check would refuse the stored value for ever.
        const bool wasPutBack = std::find(putBack.begin(), putBack.end(), &b) != putBack.end();
        bool focusedWithCheck = b.w == focus && checks_.count(b.field) && !wasPutBack;
        if (b.dirty || b.vetoed || focusedWithCheck) {
            if (!leave(b, false, quiet))
                return false;
        }
    }
    return true;
}

bool FieldBinder::commit() { return commitAll(false, {}); }

std::string FieldBinder::refusal() const {
    for (auto& bp : bindings_)
        if (bp->vetoed) {
            if (!bp->vetoWhy.empty())
                return bp->vetoWhy;
            return "What is typed in " + field_caption(bp->w).toStdString() + " cannot be stored.";
        }
    return {};
}

void FieldBinder::putBack() {
    for (auto& bp : bindings_)
        if ((bp->kind == Binding::Line || bp->kind == Binding::Text) && bp->vetoed)
            show(*bp);
}

bool FieldBinder::commitToClose(bool fromShell) {
    // Each refused text is put back after the offer (the shell: after the
    // notice), and the commit tried again until every text is written or
    // put back. The table's refusals are told in the offer itself.
    std::vector<const Binding*> putBackNow;
    while (!commitAll(true, putBackNow)) {
        const std::string why = refusal();
        QWidget* field = nullptr;
        for (auto& bp : bindings_)
            if (bp->vetoed) {
                field = bp->w;
                putBackNow.push_back(bp.get());
            }
        if (!field)
            return true; // nothing left to put back
        if (!ask_put_back(owner_, why, fromShell)) {
            if (QPointer<QWidget> w = field)
                QTimer::singleShot(0, w, [w] {
                    if (w)
                        w->setFocus(Qt::OtherFocusReason);
                });
            return false;
        }
        putBack();
    }
    return true;
}

void FieldBinder::pick(Binding& b, const PickRow& row) {
    try {
        pickRow(b, row);
    } catch (const DbfError& e) {
        inform(owner_, error_text(e), "ERROR", MsgIcon::Stop);
        show(b);
    }
}

void FieldBinder::pickRow(Binding& b, const PickRow& row) {
    int r = recno();
    if (!table_->valid(r))
        return;
    {
        auto [lo, hi] = beforePick_.equal_range(b.field);
        std::vector<PickFn> fns;
        for (auto it = lo; it != hi; ++it)
            fns.push_back(it->second);
        for (auto& fn : fns)
            fn(row);
    }
    bool changed = false;
    if (!store(b, row.value, changed))
        return;
    {
        auto [lo, hi] = afterPick_.equal_range(b.field);
        std::vector<PickFn> fns;
        for (auto it = lo; it != hi; ++it)
            fns.push_back(it->second);
        for (auto& fn : fns)
            fn(row);
    }
    show(b);
}

void FieldBinder::show(Binding& b) {
    int r = recno();
    bool has = table_->valid(r);
    bool on = has && (enabled_.count(b.field) == 0 || enabled_[b.field]);
    loading_ = true;
    switch (b.kind) {
    case Binding::Line: {
        auto* e = static_cast<QLineEdit*>(b.w);
        std::string v = has ? (b.numeric ? trim(table_->raw(r, b.field)) : table_->str(r, b.field)) : "";
        e->setText(QString::fromStdString(v));
        e->setCursorPosition(0);
        e->setEnabled(on);
        break;
    }
    case Binding::Text: {
        auto* t = static_cast<QPlainTextEdit*>(b.w);
        std::string v = has ? table_->str(r, b.field) : "";
        t->setPlainText(QString::fromStdString(v));
        t->setEnabled(on);
        break;
    }
    case Binding::Check: {
        auto* c = static_cast<QCheckBox*>(b.w);
        c->setChecked(has && table_->num(r, b.field) == 1);
        c->setEnabled(on);
        break;
    }
    case Binding::Options: {
        int v = has ? static_cast<int>(table_->num(r, b.field)) : 0;
        bool excl = b.group->exclusive();
        b.group->setExclusive(false);
        for (auto* btn : b.group->buttons()) {
            btn->setChecked(b.group->id(btn) == v);
            btn->setEnabled(on);
        }
        b.group->setExclusive(excl);
        break;
    }
    case Binding::Pick: {
        auto* p = static_cast<Picker*>(b.w);
        p->setShown(has && b.display ? b.display(r) : QString());
        p->setEnabled(on);
        break;
    }
    }
    b.dirty = false;
    b.vetoed = b.offered = false;
    loading_ = false;
}

void FieldBinder::load() {
    // A refused text stays as typed while its record is shown (another
    // field's hook redisplays the form, the window becomes active again):
    // only the user mends it or puts the stored value back.
    for (auto& b : bindings_)
        if (!(b->vetoed && b->vetoRecno == recno()))
            show(*b);
    int r = recno();
    bool has = table_->valid(r);
    for (auto& [w, fn] : shows_) {
        QString v = has && fn ? fn(r) : QString();
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(v);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(v), e->setCursorPosition(0);
    }
}

bool FieldBinder::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        // Enter in a one-line field moves on to the next field, as Tab does.
        auto* ke = static_cast<QKeyEvent*>(ev);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(obj) &&
            find(obj)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(obj, &tab);
            return true;
        }
    }
    if (ev->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(ev);
        Binding* b = find(obj);
        if (!b) {
            for (auto& bp : bindings_)
                if (bp->group && bp->group->buttons().contains(qobject_cast<QAbstractButton*>(obj)))
                    b = bp.get();
        }
        if (b && b->w && is_closing_button(QApplication::focusWidget()) &&
            QApplication::focusWidget()->window() == b->w->window()) {
            // Onto the window's Close or Exit: its click closes the window,
            // which asks about a refused text; nothing is told on the way.
            leaveQuietly(*b);
        } else if (b && fe->reason() == Qt::PopupFocusReason) {
            // A menu of another window (a pad opened by its hot key) leaves
            // the field as a switch to that window does; a list or menu of
            // this window (a picker, the field's own menu) does not.
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* from = popup ? popup->parentWidget() : nullptr;
            if (from && b->w && from->window() != b->w->window())
                leaveQuietly(*b);
        } else if (b && fe->reason() == Qt::ActiveWindowFocusReason) {
            // The window lost the activation (another window, a message box).
            leaveQuietly(*b);
        } else if (b) {
            leave(*b, true);
        }
    }
    return QObject::eventFilter(obj, ev);
}

} // namespace tavo
