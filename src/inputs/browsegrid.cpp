/*
 * Shows chosen table records in a modal grid, lets the user edit cells or toggle delete marks, and
 * reports which record was current at the close. A TableModel holds the rows and does the storing,
 * while the dialog supplies the view, the column widths and the key handling. browse_table() runs
 * one grid from start to end and reads the selection after exec() returns. Every normal close
 * passes through done(), which first gets a half-typed cell written.
 */
#include "inputs/browsegrid.h"

#include "app/common/enterkeys.h"
#include "app/common/gridfit.h"

#include <QKeyEvent>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavo {

BrowseGrid::BrowseGrid(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                       std::vector<BrowseColumn> columns, const QString& title, int current,
                       bool deleteToggle)
    : QDialog(parent) {
    setObjectName("browse");
    setWindowTitle(title);
    setModal(true);
    // The row and column lists are moved into the model, so everything below asks model_ for them;
    // the parameters are empty from here on.
    model_ = new TableModel(this, std::move(table), std::move(rows), std::move(columns),
                            {.deleteToggle = deleteToggle, .checkCodePage = true});
    view_ = new QTableView(this);
    view_->setObjectName("browsegrid");
    view_->setModel(model_);
    view_->setItemDelegate(new TableCellDelegate(model_, view_));
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Return on a cell edits it; it never closes the grid.
    grid_return_edits(view_);
    QFontMetrics fm(view_->font());
    // Widths count at most 40 characters: with an M of 10 pixels, a 30-character column gets 308
    // and a 60-character one 408.
    for (int c = model_->first(); c < model_->columnCount(); ++c)
        view_->setColumnWidth(c, fm.horizontalAdvance(QChar('M')) * std::min(model_->columnChars(c), 40) + 8);
    if (deleteToggle) {
        view_->setColumnWidth(0, fm.horizontalAdvance(QChar('M')) * 2);
        // A click on the toggle, or Space while it is current, sets or clears the mark.
        connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (model_->isToggle(i))
                model_->toggle(i.row());
        });
        view_->installEventFilter(this);
    }
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(view_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button emits rejected, which is tied to accept(): edits are stored as cells are
    // left, so there is nothing to cancel.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::accept);
    lay->addWidget(box);
    int row = 0;
    // A record number that is not among the rows leaves row 0 selected.
    for (size_t i = 0; i < model_->rows().size(); ++i)
        if (model_->rows()[i] == current)
            row = static_cast<int>(i);
    if (!model_->rows().empty())
        view_->setCurrentIndex(
            model_->index(row, model_->first() < model_->columnCount() ? model_->first() : 0));
    // As wide as its columns, within the screen.
    resize(700, 400);
    fit_window_to_grid(this, view_, 400);
}

bool BrowseGrid::toggleRow(int row) { return model_->toggle(row); }

// Installed on the view only for toggle grids. Returning true keeps Space from the view, which
// would otherwise handle the key itself as well.
bool BrowseGrid::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == view_ && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        QModelIndex i = view_->currentIndex();
        if (ke->key() == Qt::Key_Space && i.isValid() && model_->isToggle(i)) {
            model_->toggle(i.row());
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void BrowseGrid::done(int r) {
    // A cell editor writes its text when it loses the focus.
    if (QWidget* f = QApplication::focusWidget(); f && f != view_ && view_->isAncestorOf(f))
        view_->setFocus();
    QDialog::done(r);
}

QAbstractItemModel* BrowseGrid::model() const { return model_; }
const std::vector<int>& BrowseGrid::rows() const { return model_->rows(); }

// Without a current cell the first row's record stands in, and 0 means there are no rows.
int BrowseGrid::selectedRecno() const {
    QModelIndex i = view_->currentIndex();
    if (!i.isValid())
        return model_->rows().empty() ? 0 : model_->rows().front();
    return model_->recnoAt(i.row());
}

int browse_table(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                 std::vector<BrowseColumn> columns, const QString& title, int current) {
    BrowseGrid g(parent, std::move(table), std::move(rows), std::move(columns), title, current);
    g.exec();
    return g.selectedRecno();
}

} // namespace tavo
