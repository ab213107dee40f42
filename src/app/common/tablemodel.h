// An editable grid model over chosen records of a table, shared by the
// program's grids (Browse and Undelete, Renumber Budgets and the Whole Farm
// Plan, the report order grids).
//
//   TableModel m(dialog, table, order.recs(),
//                {{"name", "Name", 30}, {"budid", "Budget ID", 0, true}},
//                {.checkCodePage = true});
//
// - A row is a record number, in the order given (taken once: a row does not
//   jump while a key field is typed into). setRows puts in another list.
// - A column shows one field under its heading. Its width is in characters
//   (0: the field's width). A readOnly column shows but cannot be edited.
// - A cell shows its field as the windows show it: a date as mm/dd/yy, a
//   number as stored without the blanks before it, text and logical fields
//   without trailing blanks. The edit text is the same.
// - An edited cell is written into its record at once, through the store: a
//   blank N or F cell blank, a number as a number, a date typed as mm/dd/yy,
//   a number in a character field without the blanks around it, anything
//   else as text (cut to the field's width). What the cell takes is the
//   field's use (field_use; a column may take digits only): a text that is
//   not a number the field holds, or no calendar date, is refused as a
//   whole first, with a message that names the column by its heading and
//   says what it takes, then the table and field. What the store refuses is
//   shown as "<heading> could not be stored." with the store's reason. A
//   refused cell keeps its value.
// - checkCodePage: a text with a character the table's code page lacks is
//   refused in the same way, naming the character and the code page (else
//   the store's reason tells it).
// - deleteToggle: column 0 is the delete mark of the row, black when the
//   record is marked deleted, white when not (Qt::UserRole: true when
//   marked); toggle() sets or clears the mark.
// - selectReadOnly false: read-only cells cannot be selected either, so they
//   are always drawn as plain text.
// Subclasses change what one column shows (cellValue) or takes (write).
//
// TableCellDelegate is the cell editor of such a grid: its line edit takes
// what the cell's column takes (apply_field_entry: a number typed whole and
// judged when the cell is left, a date as mm/dd/yy, text up to the field's
// width), and a tip names the column by its heading.
#pragma once

#include "datasets/dbf.h"
#include "datasets/fieldtext.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tavo {

struct TableColumn {
    std::string field;
    QString heading;
    int width = 0; // in characters; 0 = the field's width
    bool readOnly = false;
    bool digits = false; // takes a whole number only, whatever the field's use

    TableColumn(std::string f, QString h, int w = 0, bool ro = false)
        : field(std::move(f)), heading(std::move(h)), width(w), readOnly(ro) {}
};

struct TableModelOptions {
    bool deleteToggle = false;
    bool checkCodePage = false;
    bool selectReadOnly = true;
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Messages are shown over `parent` when it is a window's widget.
    TableModel(QObject* parent, std::shared_ptr<Table> table, std::vector<int> rows,
               std::vector<TableColumn> columns, TableModelOptions options = {});

    void setRows(std::shared_ptr<Table> table, std::vector<int> rows);
    const std::vector<int>& rows() const { return rows_; }
    // The record shown in grid row `row`; 0 when there is no such row.
    int recnoAt(int row) const;
    const Table& table() const { return *table_; }
    const std::vector<TableColumn>& columns() const { return cols_; }

    // The grid column of the first field (1 with the delete toggle, else 0).
    int first() const { return opt_.deleteToggle ? 1 : 0; }
    bool isToggle(const QModelIndex& i) const { return opt_.deleteToggle && i.isValid() && i.column() == 0; }
    // The field column at `i`; nullptr for the toggle or an invalid index.
    const TableColumn* column(const QModelIndex& i) const;
    // Grid column `c`'s width in characters: its own, else its field's, and
    // never narrower than its heading.
    int columnChars(int c) const;
    // Sets or clears the delete mark of grid row `row`; false (with the
    // store's message) when it cannot be.
    bool toggle(int row);
    // What keeps a typed text out of a cell of column `c` ("" when it fits):
    // the heading and what the column takes, then the table and field.
    std::string problem(const TableColumn& c, const std::string& text) const;
    // What a cell of column `c` takes (its field's use, or a whole number).
    FieldUse use(const TableColumn& c) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

protected:
    // The display and edit value of column `c` in record `recno`.
    virtual QVariant cellValue(const TableColumn& c, int recno) const;
    // Writes a typed text into column `c` of record `recno`; false when it
    // is refused (nothing stored).
    virtual bool write(const TableColumn& c, int recno, const std::string& text);
    // The window messages are shown over (nullptr when none).
    QWidget* owner() const;

private:
    std::shared_ptr<Table> table_;
    std::vector<int> rows_;
    std::vector<TableColumn> cols_;
    TableModelOptions opt_;
};

class TableCellDelegate : public QStyledItemDelegate {
public:
    TableCellDelegate(const TableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override;

private:
    const TableModel* model_;
};

} // namespace tavo
