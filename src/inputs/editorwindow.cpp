/*
 * Builds and runs a record-editing window from an EditorDef: one labelled control per field, plus
 * an optional bar of record buttons. A RecordCursor says which record is current, and a
 * FieldBinder carries values between that record and the controls. The buttons follow one path:
 * commit what is typed, move or change the table, then moveDone() to reload the form and announce
 * the record. A refused commit stops the action before the cursor moves. The free functions at the
 * end start a window, show it and register it for closing by the shell.
 */
#include "inputs/editorwindow.h"

#include "app/common/commands.h"
#include "app/common/enterkeys.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QRadioButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// Builds widgets and bindings only. No record is loaded until start() runs, so a new window must
// be started before it is shown.
EditorWindow::EditorWindow(EditorDef def, std::shared_ptr<Table> table, std::shared_ptr<Order> order,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      def_(std::move(def)), cursor_(std::move(table), std::move(order)) {
    // The window deletes itself once a close is accepted, so it must live on the heap, and a
    // pointer kept elsewhere needs a guard such as the QPointer in show_editor().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromStdString(def_.form));
    setWindowTitle(def_.caption);
    setProperty("helpTopic", def_.help);
    // The binder asks for the record number through a callback instead of holding a copy, so
    // cursor moves need no new bindings.
    binder_ = std::make_unique<FieldBinder>(
        cursor_.table(), [this] { return cursor_.recno(); }, this);
    // The table read again under a field being written: the form as it is now.
    binder_->onReread([this] { redisplay(); });

    body_ = new QVBoxLayout(this);
    auto* heading = new QLabel(def_.heading, this);
    heading->setObjectName("heading");
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignHCenter);
    body_->addWidget(heading);

    form_ = new QGridLayout;
    body_->addLayout(form_);
    int row = 0;
    for (const auto& f : def_.fields)
        buildField(f, row++);
    body_->addStretch(1);

    if (def_.recordBar) {
        auto* bar = new QHBoxLayout;
        // clang-format off
        const std::pair<const char*, void (EditorWindow::*)()> btns[] = {
            {"First", &EditorWindow::first}, {"Next", &EditorWindow::next},
            {"Previous", &EditorWindow::previous}, {"Last", &EditorWindow::last},
            {"Add", &EditorWindow::add}, {"Delete", &EditorWindow::remove},
            {"Close", nullptr}, {"Browse", &EditorWindow::browse}};
        // clang-format on
        for (auto& [text, fn] : btns) {
            auto* b = new QPushButton(QString::fromUtf8(text), this);
            QString name = QString::fromUtf8(text).toLower();
            b->setObjectName(name);
            b->setAutoDefault(false);
            buttons_[name] = b;
            // The lambda copies fn and text because the array is local to the constructor; text
            // still points at a string literal, which outlives it.
            if (fn)
                connect(b, &QPushButton::clicked, this, [this, fn = fn, text = text] {
                    // A failed write (disk full, file gone) is told, never fatal.
                    try {
                        (this->*fn)();
                    } catch (const TableChangedError& e) {
                        // Another program changed the table: it is shown as it
                        // is now, and the button can be pressed again.
                        reread_changed_table(this, *cursor_.table(), e,
                                             "Nothing was changed: press " + std::string(text) +
                                                 " again to do so.");
                        redisplay();
                    } catch (const DbfError& e) {
                        inform(this, error_text(e), "ERROR", MsgIcon::Stop);
                        // After a failed write the form is loaded again, so it shows what the
                        // record holds and not what the button tried to do.
                        redisplay();
                    }
                });
            else {
                // Close closes as the close box does: it asks about a refused text.
                mark_closing_button(b);
                // Goes through closeEvent(), as Escape does, so a refused text is treated the same
                // way however the user closes.
                connect(b, &QPushButton::clicked, this, &QWidget::close);
            }
            if (name == "browse")
                bar->addSpacing(16);
            bar->addWidget(b);
        }
        body_->addLayout(bar);
    }
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::buildField(const EditorField& f, int row) {
    // A label with a buddy reads "&" as a shortcut marker: double it to show it.
    QString text = f.label;
    // Doubling comes before the label is made: "Seed & feed" becomes "Seed && feed" and is shown
    // with one ampersand.
    text.replace("&", "&&");
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromStdString(f.field + "_label"));
    QWidget* w = nullptr;
    const QString name = QString::fromStdString(f.field);
    switch (f.entry) {
    case Entry::Mask:
    case Entry::Box:
    case Entry::YesNo: {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        QString mask = f.entry == Entry::Mask ? QString(f.mask, 'X') : f.entry == Entry::YesNo ? "Y" : "";
        binder_->bindLine(e, f.field, mask);
        // As wide as what the box takes: its limit, or a number box's field.
        const int width = table()->field(f.field).width;
        // Read after bindLine(), which may limit the box. A limit of 200 or more counts as none
        // and the field's width is used, or 40 when that is also 200 or more. With an M of 10
        // pixels, 20 characters give 20 * 10 * 3 / 4 + 12 = 162 pixels.
        int chars = e->maxLength() < 200 ? e->maxLength() : width < 200 ? width : 40;
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QChar('M')) * std::max(chars, 2) * 3 / 4 + 12);
        if (f.entry == Entry::YesNo)
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QChar('M')) * 2 + 12);
        w = e;
        break;
    }
    case Entry::Text: {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(name);
        binder_->bindText(t, f.field);
        t->setMinimumHeight(t->fontMetrics().lineSpacing() * 4);
        w = t;
        break;
    }
    case Entry::Options: {
        auto* box = new QWidget(this);
        box->setObjectName(name + "_box");
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(box);
        group->setObjectName(name);
        for (const auto& [text, id] : f.options) {
            auto* rb = new QRadioButton(text, box);
            rb->setObjectName(name + "_" + QString::number(id));
            group->addButton(rb, id);
            lay->addWidget(rb);
        }
        lay->addStretch(1);
        // Bound after the buttons are added, so the group is complete with its ids when the binder
        // receives it.
        binder_->bindOptions(group, f.field);
        w = box;
        break;
    }
    case Entry::Picker: {
        // Unlike the other kinds of entry, a picker is not handed to the binder here, so this
        // function sets up no loading or storing for it.
        auto* p = new Picker(this);
        p->setObjectName(name);
        p->setMinimumWidth(p->fontMetrics().horizontalAdvance(QChar('M')) * 14);
        w = p;
        break;
    }
    }
    QString hint = f.hint;
    if (hint.isEmpty() && f.entry == Entry::YesNo)
        hint = "Y or N";
    if (!hint.isEmpty()) {
        w->setToolTip(hint);
        w->setStatusTip(hint);
    }
    // The box around the radio buttons takes no focus by default, so the label's shortcut goes to
    // the first button instead.
    if (f.entry == Entry::Options && !f.options.empty())
        label->setBuddy(w->findChildren<QRadioButton*>().value(0, nullptr));
    else
        label->setBuddy(w);
    form_->addWidget(label, row, 0);
    form_->addWidget(w, row, 1);
    if (!f.unit.isEmpty()) {
        auto* u = new QLabel(f.unit, this);
        u->setObjectName(QString::fromStdString(f.field + "_unit"));
        form_->addWidget(u, row, 2);
    }
    // Both lookups are keyed by field name; if a definition lists a field twice, they find the
    // later row and control.
    rows_[f.field] = row;
    controls_[f.field] = w;
}

// Gives -1 for a field that is not on the form, so check the result before using it as a grid row.
int EditorWindow::rowOf(const std::string& field) const {
    auto it = rows_.find(field);
    return it == rows_.end() ? -1 : it->second;
}

QWidget* EditorWindow::control(const std::string& field) const {
    auto it = controls_.find(field);
    return it == controls_.end() ? nullptr : it->second;
}

// Names are the lower-case button texts, such as "browse". The result is null for an unknown name,
// and for each name when the definition has no record bar.
QPushButton* EditorWindow::button(const QString& name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

// Follows the order of moveDone(), with opening() first, but emits no moved signal.
void EditorWindow::start() {
    lastAction_ = EditorAction::Open;
    opening();
    afterMove();
    redisplay();
}

// The controls are loaded before the hook runs, so afterRedisplay() finds the current record's
// values in them.
void EditorWindow::redisplay() {
    binder_->load();
    afterRedisplay();
}

bool EditorWindow::commit() { return binder_->commit(); }

// The signal comes last, so a listener finds the form already showing the record it is told about.
void EditorWindow::moveDone() {
    afterMove();
    redisplay();
    emit moved(cursor_.recno());
}

// The commit must come before the step: the binder finds its record through the cursor, so text
// written after the move would go to the wrong record.
void EditorWindow::moveBy(int (RecordCursor::*step)()) {
    if (!commit())
        return;
    lastAction_ = EditorAction::Move;
    (cursor_.*step)();
    moveDone();
}

void EditorWindow::first() { moveBy(&RecordCursor::first); }
void EditorWindow::next() { moveBy(&RecordCursor::next); }
void EditorWindow::previous() { moveBy(&RecordCursor::previous); }
void EditorWindow::last() { moveBy(&RecordCursor::last); }

void EditorWindow::add() {
    if (!commit())
        return;
    int r = cursor_.append();
    lastAction_ = EditorAction::Add;
    // Defaults go into the new record before moveDone() loads the form, so they show at once.
    addDefaults(r);
    moveDone();
    // The name is selected whole so that typing replaces it. A definition whose name field has no
    // control leaves the focus alone.
    if (QWidget* w = control(def_.nameField)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

// Nothing happens when there is no current record or it is already marked deleted. deleteAllowed()
// is asked before the user is, so a forbidden deletion never reaches the question, whose default
// answer is No.
void EditorWindow::remove() {
    if (!commit())
        return;
    int r = cursor_.recno();
    if (r == 0 || !table()->valid(r) || table()->deleted(r))
        return;
    if (!deleteAllowed())
        return;
    if (!askYesNo(this, "Are you sure?", def_.deleteTitle.toStdString(), MsgAnswer::No, MsgIcon::Stop))
        return;
    cursor_.remove();
    lastAction_ = EditorAction::Delete;
    moveDone();
}

// The grid writes straight into the table, so the form's own text is committed first. Afterwards
// moveDone() reloads the form even if the same record is selected, since its fields may have been
// edited in the grid. A result of 0 leaves the cursor where it was.
void EditorWindow::browse() {
    if (!commit())
        return;
    QString title = def_.browseTitle.isEmpty() ? def_.caption : def_.browseTitle;
    int r = browse_table(this, table(), cursor_.recs(), def_.browseColumns, title, cursor_.recno());
    if (r)
        cursor_.go(r);
    lastAction_ = EditorAction::Browse;
    afterBrowse();
    moveDone();
}

void EditorWindow::closeForShell() {
    // Must be set before close(), because closeEvent() passes it to the binder to choose between
    // asking the user and putting the stored value back.
    forceClose_ = true;
    close();
}

void EditorWindow::closeEvent(QCloseEvent* e) {
    // A refused text never keeps the window open: closing offers to put
    // back the stored value (the shell's close puts it back and says so).
    if (!binder_->commitToClose(forceClose_)) {
        // An ignored close leaves the window open and also keeps it from being deleted.
        e->ignore();
        return;
    }
    e->accept();
}

void EditorWindow::changeEvent(QEvent* e) {
    // The event arrives both when the window gains and when it loses activation; the test lets
    // only the gain through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
    QWidget::changeEvent(e);
}

void EditorWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        emit helpRequested(def_.help);
        e->accept();
        return;
    }
    // Escape closes the window the way its close box does, with the same
    // question about a refused text.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Presses arrive here when they hit the window itself or a child that does not handle them, such
// as a label.
void EditorWindow::mousePressEvent(QMouseEvent* e) {
    backgroundClicked();
    QWidget::mousePressEvent(e);
}

// The tracker is held by plain pointer until the window is destroyed, so ctx must outlive w.
// Destruction removes the entry, so the closer is not kept for a window that is gone.
void track_window(AppContext& ctx, QWidget* w, std::function<void()> closer) {
    EditorTracker* tracker = &ctx.editors;
    int id = tracker->add(std::move(closer));
    QObject::connect(w, &QObject::destroyed, [tracker, id] { tracker->remove(id); });
}

// A read-only box `ems` wide that shows a value the user cannot type into.
QLineEdit* read_only_box(QWidget* parent, const QString& name, int ems) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QChar('M')) * ems);
    return e;
}

// Takes charge of the window while it starts: if start() throws, the window is deleted and the
// same exception goes on to the caller. It has not been shown yet, so no close would delete it.
EditorWindow* start_editor(EditorWindow* w) {
    try {
        w->start();
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

// Turns a work area without a table into a DbfError naming the file, so the result is never null:
// the name "crops" is reported as crops.dbf.
std::shared_ptr<Table> need_table(const WorkAreas& wa, int n, const char* name) {
    auto t = wa.at(n);
    if (!t)
        throw DbfError(fs::path(std::string(name) + ".dbf"), "the table is not open");
    return t;
}

void show_editor(AppContext& ctx, EditorWindow* w) {
    // The guarded pointer becomes null when the window is deleted, so a closer run late does
    // nothing.
    QPointer<EditorWindow> p = w;
    track_window(ctx, w, [p] {
        if (p)
            p->closeForShell();
    });
    install_help_key(w, ctx.state.work_path, w->def().help);
    // Enter presses the button that has the focus; an editor has no default
    // button (Enter in a field moves on to the next one).
    enter_presses_buttons(w);
    // Fields with a help topic of their own ask for it through helpRequested.
    const fs::path work = ctx.state.work_path;
    QObject::connect(w, &EditorWindow::helpRequested, w,
                     [w, work](HelpTopic topic) { show_help(w, work, topic); });
    // The size must be settled before centring, which uses it. With the main window's centre at x
    // = 600 and an editor 400 wide, whose own centre is 199, the left edge goes to 401.
    w->adjustSize();
    if (ctx.mainWindow) {
        QRect g = ctx.mainWindow->geometry();
        w->move(g.center() - w->rect().center());
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace tavo
