#include "app/common/listkeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTimer>

namespace tavo {

namespace {

// A child of its view, so it never outlives it.
class ListKeys : public QObject {
public:
    explicit ListKeys(QAbstractItemView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        if (QAbstractItemModel* m = view->model()) {
            connect(m, &QAbstractItemModel::rowsInserted, this, &ListKeys::firstRowCurrent);
            // A reset or a new layout waits until the program waits for the
            // user again: a model empties itself with a reset while its view
            // is being destroyed, and the queued call dies with this child
            // of the view.
            auto later = [this] {
                if (pending_)
                    return;
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    firstRowCurrent();
                });
            };
            connect(m, &QAbstractItemModel::modelReset, this, later);
            connect(m, &QAbstractItemModel::layoutChanged, this, later);
        }
        firstRowCurrent();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || o != view_ || !view_->selectionModel() || !view_->model())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::ControlModifier)
            return false;
        const bool ctrl = mods == Qt::ControlModifier;
        switch (k->key()) {
        case Qt::Key_Space:
            if (view_->selectionMode() == QAbstractItemView::NoSelection)
                return false;
            toggle(ctrl);
            return true;
        case Qt::Key_Home: go(0, ctrl); return true;
        case Qt::Key_End: go(rows() - 1, ctrl); return true;
        default: return false;
        }
    }

private:
    int rows() const { return view_->model()->rowCount(view_->rootIndex()); }
    QModelIndex at(int row) const { return view_->model()->index(row, 0, view_->rootIndex()); }

    void firstRowCurrent() {
        if (!view_->selectionModel() || !view_->model())
            return;
        if (!view_->currentIndex().isValid() && rows() > 0)
            view_->selectionModel()->setCurrentIndex(at(0), QItemSelectionModel::NoUpdate);
    }

    void toggle(bool ctrl) {
        firstRowCurrent();
        const QModelIndex i = view_->currentIndex();
        if (!i.isValid() || !(i.flags() & Qt::ItemIsSelectable))
            return;
        QItemSelectionModel* sel = view_->selectionModel();
        const bool single = view_->selectionMode() == QAbstractItemView::SingleSelection;
        if (single && (!ctrl || !sel->isSelected(i)))
            sel->select(i, QItemSelectionModel::ClearAndSelect);
        else
            sel->select(i, QItemSelectionModel::Toggle);
    }

    void go(int row, bool ctrl) {
        if (row < 0 || row >= rows())
            return;
        const QModelIndex i = at(row);
        const QAbstractItemView::SelectionMode mode = view_->selectionMode();
        // The arrows of a list of one or of several choices select the row
        // they move to; with Ctrl (several choices) or in a list where a
        // click adds to the choice, they only move.
        const bool selects = mode == QAbstractItemView::SingleSelection ||
                             (mode == QAbstractItemView::ExtendedSelection && !ctrl);
        if (selects)
            view_->setCurrentIndex(i); // also where a Shift range starts
        else
            view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        view_->scrollTo(i);
    }

    QAbstractItemView* view_;
    bool pending_ = false;
};

} // namespace

void list_keys(QAbstractItemView* view) {
    if (view)
        new ListKeys(view);
}

} // namespace tavo
