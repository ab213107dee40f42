/*
 * Shows chosen records of one table as an editable grid in a modal dialog and tells the caller
 * which record was current when it closed. The model maps grid rows to record numbers and grid
 * columns to table fields, and it keeps no copy of the cell values. Typed text meets two checks:
 * the delegate limits what the editor takes, then the model tests the text again before storing it
 * and reports a refusal. With the delete toggle, an extra column 0 shifts the field columns by
 * one, so a grid column must be reduced by first() before it indexes the column list.
 */
#include "inputs/browsegrid.h"

#include "app/common/enterkeys.h"
#include "app/common/gridfit.h"
#include "app/common/msgbox.h"
#include "datasets/fieldtext.h"
#include "datasets/numtext.h"
#include "inputs/fieldbinder.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QKeyEvent>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace tavo {

class BrowseModel : public QAbstractTableModel {
public:
    BrowseModel(QWidget* owner, std::shared_ptr<Table> table, std::vector<int> rows,
                std::vector<BrowseColumn> cols, bool toggle)
        : QAbstractTableModel(owner), owner_(owner), table_(std::move(table)), rows_(std::move(rows)),
          cols_(std::move(cols)), toggle_(toggle) {}

    // With the delete toggle, column 0 is the mark: black when the row is
    // marked deleted, white when not.
    int first() const { return toggle_ ? 1 : 0; }
    // An invalid index has column -1 and so is not the toggle; callers that need a real cell still
    // test isValid() themselves.
    bool isToggle(const QModelIndex& i) const { return toggle_ && i.column() == 0; }
    // Flips the deleted mark of the record behind a grid row. Returns false when the record number
    // is not valid or the table throws, in which case the user has seen the message.
    bool toggle(int row) {
        int r = recnoAt(row);
        if (!table_->valid(r))
            return false;
        try {
            table_->setDeleted(r, !table_->deleted(r));
        } catch (const DbfError& e) {
            inform(owner_, e.what(), "ERROR", MsgIcon::Stop);
            return false;
        }
        // The whole row is announced, not just the mark, so views redraw the record's other cells
        // too.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return true;
    }

    // The model is flat: a valid parent is a cell, and cells have no children, hence 0.
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(cols_.size()) + first();
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // This must come before the field code below, where the toggle's column would give index 0
        // - 1 = -1 into cols_.
        if (i.isValid() && isToggle(i)) {
            int r = recnoAt(i.row());
            bool del = table_->valid(r) && table_->deleted(r);
            if (role == Qt::BackgroundRole)
                return QColor(del ? Qt::black : Qt::white);
            if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
                return del ? QString("deleted") : QString("not deleted");
            if (role == Qt::UserRole)
                return del;
            // No display text, so the toggle cell shows its colour alone.
            return {};
        }
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const auto& c = cols_[i.column() - first()];
        int r = rows_[i.row()];
        if (!table_->valid(r))
            return {};
        char ty = table_->field(c.field).type;
        // Dates read mm/dd/yy, as on every page.
        if (ty == 'D')
            return QString::fromStdString(show_mdy(table_->date(r, c.field)));
        // Numbers come from the field's raw text with the padding trimmed, not through a
        // conversion to double here.
        std::string v = (ty == 'N' || ty == 'F') ? trim(table_->raw(r, c.field)) : table_->str(r, c.field);
        return QString::fromStdString(v);
    }
    // What keeps a typed text out of a cell ("" when it fits): the heading
    // and what the column takes, then the table and field.
    std::string problem(const BrowseColumn& c, const std::string& text) const {
        const FieldDef& f = table_->field(c.field);
        const std::string caption = c.heading.simplified().toStdString();
        const std::string detail = "(" + table_->file().filename().string() + ", field " + upper(f.name);
        if (f.type == 'N' || f.type == 'F') {
            TypedNumber why = check_number(f, text);
            if (why != TypedNumber::Fits)
                return number_message(caption, f, why) + ".\n" + detail + ", numeric " + std::to_string(f.width) +
                       "," + std::to_string(f.decimals) + ")";
            return {};
        }
        if (f.type == 'D') {
            if (!parse_mdy(text))
                return caption + " takes a date typed as mm/dd/yy.\n" + detail + ")";
            return {};
        }
        if (auto ch = table_->unstorableChar(text))
            return caption + ": The character \"" + *ch + "\" cannot be stored in this data set.\n" + detail +
                   ", code page " + table_->codePageName() + ")";
        return {};
    }
    // Null for the toggle or an invalid index, which is how the delegate learns that no field
    // rules apply.
    const BrowseColumn* column(const QModelIndex& i) const {
        if (!i.isValid() || isToggle(i))
            return nullptr;
        return &cols_[i.column() - first()];
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        if (!i.isValid() || role != Qt::EditRole || isToggle(i))
            return false;
        const auto& c = cols_[i.column() - first()];
        int r = rows_[i.row()];
        // flags() already withholds editing from read-only columns, but setData can also be called
        // directly, so the rule is repeated here.
        if (c.readOnly || !table_->valid(r))
            return false;
        std::string text = value.toString().toStdString();
        // A text the cell cannot hold is refused and the stored value stays.
        if (std::string why = problem(c, text); !why.empty()) {
            inform(owner_, why, "ERROR", MsgIcon::Stop);
            return false;
        }
        try {
            char ty = table_->field(c.field).type;
            if (ty == 'N' || ty == 'F') {
                // An emptied number cell is stored as blank, while a typed 0 goes through setNum;
                // the two stay distinct.
                if (trim(text).empty())
                    table_->setBlank(r, c.field);
                else
                    table_->setNum(r, c.field, numval(text));
            } else if (ty == 'D') {
                // The dereference relies on problem() having returned empty, which for a date
                // field means parse_mdy accepted this same text.
                table_->setDate(r, c.field, *parse_mdy(text));
            } else {
                table_->setStr(r, c.field, text);
            }
        } catch (const DbfError& e) {
            inform(owner_, c.heading.simplified().toStdString() + " could not be stored.\n" + e.what(), "ERROR",
                   MsgIcon::Stop);
            return false;
        }
        // Sent only after the write succeeded, and for this one cell, since no other cell depends
        // on it.
        emit dataChanged(i, i);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid())
            return Qt::NoItemFlags;
        // The toggle is not selectable, so the selection never hides its colour.
        if (isToggle(i))
            return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (!cols_[i.column() - first()].readOnly)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal) {
            if (toggle_ && s == 0)
                return QString();
            // With the toggle, section 1 becomes 0 and takes the first column's heading; without
            // it sections stay as they are.
            s -= first();
            return s >= 0 && s < static_cast<int>(cols_.size()) ? cols_[s].heading : QVariant();
        }
        return {};
    }
    // Turns a grid row into a record number, 0 when outside the grid. With rows_ holding 7 and 12,
    // row 1 gives 12 and row 2 gives 0.
    int recnoAt(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : 0; }
    const std::vector<int>& rows() const { return rows_; }
    const std::vector<BrowseColumn>& cols() const { return cols_; }
    const Table& table() const { return *table_; }

private:
    // Parent for the message boxes.
    QWidget* owner_;
    std::shared_ptr<Table> table_;
    // Record numbers in display order. The list is not changed after construction, so a record
    // marked deleted keeps its row.
    std::vector<int> rows_;
    // Field columns only; the toggle has no entry here.
    std::vector<BrowseColumn> cols_;
    bool toggle_ = false;
};

namespace {

// The cell editor takes no more than the cell's field holds: a number within
// an N or F field's width and decimals, a date as mm/dd/yy, text up to the
// field's width.
class FieldDelegate : public QStyledItemDelegate {
public:
    FieldDelegate(BrowseModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        const BrowseColumn* c = model_->column(i);
        auto* e = qobject_cast<QLineEdit*>(w);
        // An editor that is not a line edit goes out without limits; setData still checks what it
        // returns.
        if (!c || !e)
            return w;
        const FieldDef& f = model_->table().field(c->field);
        e->setProperty("caption", c->heading.simplified());
        if (f.type == 'N' || f.type == 'F') {
            apply_number_entry(e, f);
        } else if (f.type == 'D') {
            // Ten characters leave room for a four-digit year, two more than the pattern shown.
            e->setMaxLength(10);
            e->setPlaceholderText("mm/dd/yy");
        } else {
            apply_text_entry(e, f.width);
        }
        return w;
    }

private:
    // Not owned: the dialog is the model's parent.
    BrowseModel* model_;
};

} // namespace

BrowseGrid::BrowseGrid(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                       std::vector<BrowseColumn> columns, const QString& title, int current,
                       bool deleteToggle)
    : QDialog(parent) {
    setObjectName("browse");
    setWindowTitle(title);
    setModal(true);
    // Built before the view is set up, because the delegate and the column widths below read from
    // it.
    model_ = new BrowseModel(this, std::move(table), std::move(rows), std::move(columns), deleteToggle);
    view_ = new QTableView(this);
    view_->setObjectName("browsegrid");
    view_->setModel(model_);
    // A view does not take ownership of its delegate, so the view is also passed as parent to have
    // it deleted.
    view_->setItemDelegate(new FieldDelegate(model_, view_));
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Return on a cell edits it; it never closes the grid.
    grid_return_edits(view_);
    QFontMetrics fm(view_->font());
    const auto& cols = model_->cols();
    const int off = model_->first();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        // Width in characters: the column's own if given, else the field's, raised to the
        // heading's length and capped at 40. A field of 10 under a 14-character heading gets 14
        // times the width of M, plus 8 pixels.
        int chars = cols[c].width > 0 ? cols[c].width : model_->table().field(cols[c].field).width;
        chars = std::max<int>(chars, cols[c].heading.size());
        view_->setColumnWidth(c + off, fm.horizontalAdvance(QChar('M')) * std::min(chars, 40) / 1 + 8);
    }
    if (deleteToggle) {
        view_->setColumnWidth(0, fm.horizontalAdvance(QChar('M')) * 2);
        // A click on the toggle, or Space while it is current, sets or clears the mark.
        connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (model_->isToggle(i))
                model_->toggle(i.row());
        });
        // The filter sees Space before the view does; without the toggle it is not installed.
        view_->installEventFilter(this);
    }
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(view_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its signal is rejected; it is tied to accept, which
    // ends in done().
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::accept);
    lay->addWidget(box);
    // Stays 0 when `current` is not among the rows, so the first row is selected; if it occurs
    // twice, the last one wins.
    int row = 0;
    for (size_t i = 0; i < model_->rows().size(); ++i)
        if (model_->rows()[i] == current)
            row = static_cast<int>(i);
    // Starts on the first field column rather than the toggle, and falls back to column 0 when
    // there are no field columns.
    if (!model_->rows().empty())
        view_->setCurrentIndex(model_->index(row, model_->first() < model_->columnCount() ? model_->first() : 0));
    // As wide as its columns, within the screen.
    resize(700, 400);
    fit_window_to_grid(this, view_, 400);
}

bool BrowseGrid::toggleRow(int row) { return model_->toggle(row); }

bool BrowseGrid::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == view_ && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        QModelIndex i = view_->currentIndex();
        if (ke->key() == Qt::Key_Space && i.isValid() && model_->isToggle(i)) {
            model_->toggle(i.row());
            // Consumes the key, so the view does not also act on the Space.
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

// Moving the focus has to precede QDialog::done, so that a cell still being edited passes its text
// to setData before the dialog closes.
void BrowseGrid::done(int r) {
    // A cell editor writes its text when it loses the focus.
    if (QWidget* f = QApplication::focusWidget(); f && f != view_ && view_->isAncestorOf(f))
        view_->setFocus();
    QDialog::done(r);
}

QAbstractItemModel* BrowseGrid::model() const { return model_; }
const std::vector<int>& BrowseGrid::rows() const { return model_->rows(); }

// Without a current cell the first row's record is given, and 0 when the grid has no rows.
int BrowseGrid::selectedRecno() const {
    QModelIndex i = view_->currentIndex();
    if (!i.isValid())
        return model_->rows().empty() ? 0 : model_->rows().front();
    return model_->recnoAt(i.row());
}

// exec() blocks until the dialog closes; the dialog object is still alive afterwards, so its
// current row can be read. The result is the same however it was closed.
int browse_table(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                 std::vector<BrowseColumn> columns, const QString& title, int current) {
    BrowseGrid g(parent, std::move(table), std::move(rows), std::move(columns), title, current);
    g.exec();
    return g.selectedRecno();
}

} // namespace tavo
