#include "app/common/tablemodel.h"

#include "app/common/fieldentry.h"
#include "app/common/msgbox.h"
#include "datasets/fieldtext.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/usermessage.h"

#include <QColor>
#include <QLineEdit>
#include <QWidget>

namespace tavo {

namespace {

bool numeric(char type) { return type == 'N' || type == 'F'; }

} // namespace

TableModel::TableModel(QObject* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                       std::vector<TableColumn> columns, TableModelOptions options)
    : QAbstractTableModel(parent), table_(std::move(table)), rows_(std::move(rows)),
      cols_(std::move(columns)), opt_(options) {}

// Table and rows change inside one reset, so a view never pairs the new table with the old record
// numbers.
void TableModel::setRows(std::shared_ptr<Table> table, std::vector<int> rows) {
    beginResetModel();
    table_ = std::move(table);
    rows_ = std::move(rows);
    endResetModel();
}

int TableModel::recnoAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : 0;
}

// Qualified because the item model's parent(QModelIndex) hides the QObject one. A parent that is
// no widget gives nullptr.
QWidget* TableModel::owner() const { return qobject_cast<QWidget*>(QObject::parent()); }

const TableColumn* TableModel::column(const QModelIndex& i) const {
    if (!i.isValid() || isToggle(i))
        return nullptr;
    // With the delete toggle on, grid column 1 is cols_[0]; without it, grid column 0 is.
    const int c = i.column() - first();
    return c >= 0 && c < static_cast<int>(cols_.size()) ? &cols_[static_cast<size_t>(c)] : nullptr;
}

int TableModel::columnChars(int c) const {
    // `c` must be a field column, from first() on, as it is used as an index directly. Width 0, a
    // field 8 wide and the heading "Budget ID" give 9.
    const TableColumn& col = cols_[static_cast<size_t>(c - first())];
    int chars = col.width > 0 ? col.width : table_->field(col.field).width;
    return std::max<int>(chars, static_cast<int>(col.heading.size()));
}

bool TableModel::toggle(int row) {
    const int r = recnoAt(row);
    if (!opt_.deleteToggle || !table_ || !table_->valid(r))
        return false;
    try {
        table_->setDeleted(r, !table_->deleted(r));
    } catch (const DbfError& e) {
        inform(owner(), error_text(e), "ERROR", MsgIcon::Stop);
        return false;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

int TableModel::rowCount(const QModelIndex& p) const {
    // Cells have no children, so Qt expects 0 for any valid parent.
    return p.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TableModel::columnCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : static_cast<int>(cols_.size()) + first();
}

QVariant TableModel::cellValue(const TableColumn& c, int recno) const {
    const char type = table_->field(c.field).type;
    // Dates read mm/dd/yy, as on every page.
    if (type == 'D')
        return QString::fromStdString(show_mdy(table_->date(recno, c.field)));
    return QString::fromStdString(numeric(type) ? trim(table_->raw(recno, c.field))
                                                : table_->str(recno, c.field));
}

QVariant TableModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || !table_)
        return {};
    const int r = recnoAt(i.row());
    if (isToggle(i)) {
        // valid() comes first, so the mark is not read for a row without a record.
        const bool del = table_->valid(r) && table_->deleted(r);
        if (role == Qt::BackgroundRole)
            return QColor(del ? Qt::black : Qt::white);
        // The mark is nothing but a colour, so its state is also given in words.
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return del ? QString("deleted") : QString("not deleted");
        if (role == Qt::UserRole)
            return del;
        return {};
    }
    const TableColumn* c = column(i);
    if (!c || (role != Qt::DisplayRole && role != Qt::EditRole) || !table_->valid(r))
        return {};
    return cellValue(*c, r);
}

FieldUse TableModel::use(const TableColumn& c) const {
    return c.digits ? FieldUse::WholeNumber : field_use(*table_, table_->field(c.field));
}

std::string TableModel::problem(const TableColumn& c, const std::string& text) const {
    const FieldDef& f = table_->field(c.field);
    const std::string caption = c.heading.simplified().toStdString();
    return typed_problem(*table_, f, use(c), caption, text);
}

bool TableModel::write(const TableColumn& c, int recno, const std::string& text) {
    // A text the cell cannot hold is refused and the stored value stays.
    const FieldDef& f = table_->field(c.field);
    const char type = f.type;
    const FieldUse u = use(c);
    if (u != FieldUse::Text || opt_.checkCodePage) {
        if (std::string why = problem(c, text); !why.empty()) {
            inform(owner(), why, "ERROR", MsgIcon::Stop);
            return false;
        }
    }
    try {
        if (numeric(type)) {
            if (trim(text).empty())
                table_->setBlank(recno, c.field);
            else
                table_->setNum(recno, c.field, numval(text));
        } else if (type == 'D') {
            table_->setDate(recno, c.field, *parse_mdy(text));
        } else {
            table_->setStr(recno, c.field, typed_text(u, f, text));
        }
    } catch (const DbfError& e) {
        inform(owner(), c.heading.simplified().toStdString() + " could not be stored.\n" + error_text(e),
               "ERROR", MsgIcon::Stop);
        return false;
    }
    return true;
}

bool TableModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    // column() is nullptr for the toggle, so an edit cannot change the delete mark; that goes
    // through toggle().
    const TableColumn* c = column(i);
    if (!c || role != Qt::EditRole || c->readOnly || !table_)
        return false;
    const int r = recnoAt(i.row());
    // The order matters: write() is reached only with a valid record number, and it has already
    // shown its own message when it fails.
    if (!table_->valid(r) || !write(*c, r, value.toString().toStdString()))
        return false;
    emit dataChanged(i, i);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& i) const {
    if (!i.isValid())
        return Qt::NoItemFlags;
    // The toggle is not selectable, so the selection never hides its colour.
    if (isToggle(i))
        return Qt::ItemIsEnabled;
    const TableColumn* c = column(i);
    if (!c)
        return Qt::NoItemFlags;
    if (c->readOnly)
        return opt_.selectReadOnly ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant TableModel::headerData(int s, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return {};
    if (opt_.deleteToggle && s == 0)
        return QString();
    // Sections shift as in column(): with the toggle on, section 1 takes the heading of cols_[0].
    s -= first();
    return s >= 0 && s < static_cast<int>(cols_.size()) ? cols_[static_cast<size_t>(s)].heading : QVariant();
}

QWidget* TableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                                         const QModelIndex& i) const {
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
    const TableColumn* c = model_->column(i);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && c) {
        e->setProperty("caption", c->heading.simplified());
        apply_field_entry(e, model_->table().field(c->field), model_->use(*c));
    }
    return w;
}

} // namespace tavo
