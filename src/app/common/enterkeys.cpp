#include "app/common/enterkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace tavo {

namespace {

// The Enter key of the number pad arrives with KeypadModifier, so that one is let through; Shift,
// Ctrl or Alt with Return is left to others.
bool isReturn(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier);
}

// A Return that reached a window other than a dialog, taken by no control,
// presses the window's default button.
class DefaultButtonFilter : public QObject {
public:
    DefaultButtonFilter(QWidget* window, QPushButton* def) : QObject(window), window_(window), def_(def) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A key press reaches the window itself only after the focused control has ignored it. The
        // guarded pointer turns null if the button is deleted, and a hidden or disabled button
        // leaves the key unhandled.
        if (o == window_ && e->type() == QEvent::KeyPress && isReturn(static_cast<QKeyEvent*>(e)) && def_ &&
            def_->isVisible() && def_->isEnabled()) {
            def_->click();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QPushButton> def_;
};

class GridReturnFilter : public QObject {
public:
    explicit GridReturnFilter(QAbstractItemView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != view_ || e->type() != QEvent::KeyPress || !isReturn(static_cast<QKeyEvent*>(e)))
            return false;
        // A Return that ends an edit comes up here from the cell's editor,
        // which then closes itself: no other edit is started (asking for one
        // while the editor is still open fails, with a warning on the
        // terminal). A cell that cannot be edited takes the key silently.
        const QModelIndex i = view_->currentIndex();
        const QWidget* f = QApplication::focusWidget();
        const bool editing = view_->indexWidget(i) || (f && f != view_ && view_->isAncestorOf(f));
        if (!editing && i.isValid() && (i.flags() & Qt::ItemIsEditable) && (i.flags() & Qt::ItemIsEnabled))
            view_->edit(i);
        return true;
    }

private:
    QAbstractItemView* view_;
};

} // namespace

void enter_presses_buttons(QWidget* window, QPushButton* def) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->setAutoDefault(true);
    if (!def)
        return;
    if (qobject_cast<QDialog*>(window)) {
        def->setDefault(true);
    } else {
        window->installEventFilter(new DefaultButtonFilter(window, def));
    }
}

void grid_return_edits(QAbstractItemView* view) { view->installEventFilter(new GridReturnFilter(view)); }

} // namespace tavo
