// Browse: a modal, editable grid over chosen records of a table.
//
// Use:
//   int rec = browse_table(this, table, cursor.recs(),
//                          {{"name", "Name", 30}, {"budid", "Budget ID", 0, true}},
//                          "Operations", cursor.recno());
//   if (rec) cursor.go(rec);
//
// - Rows are the record numbers given, in that order (taken once when the
//   grid opens, so a row does not jump while a key field is typed into).
//   The grid cannot append or delete records.
// - What is typed in a cell goes straight into its record when the cell is
//   left. No rule of the calling form runs. A cell takes what its field
//   takes (field_use): text up to the field's width, a number the field
//   holds (an N or F field, a character field read as a number), a date as
//   mm/dd/yy (dates are shown so too). A text the field cannot hold (not a
//   number it holds, a character the code page lacks, no calendar date) is
//   refused as a whole with a message that names the column by its heading
//   and says what it takes, and nothing is stored.
// - A column marked readOnly shows but cannot be edited.
// - The grid opens on `current` (when it is one of the rows) and returns
//   the record selected when it was closed, 0 when it had no rows.
// - Tests: while the grid is open, QApplication::activeModalWidget() is the
//   BrowseGrid (objectName "browse"); its view has objectName "browsegrid".
// - deleteToggle (the browse/undelete utilities): the rows may include rows
//   marked deleted, and column 0 is a toggle, black when the row is marked,
//   white when not; a click on it (or Space) sets or clears the mark.
#pragma once

#include "app/common/tablemodel.h"
#include "datasets/dbf.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTableView;
class QAbstractItemModel;

namespace tavo {

// A Browse column: the field, its heading, its width in characters (0 = the
// field's width) and whether it is read-only.
using BrowseColumn = TableColumn;

class BrowseGrid : public QDialog {
    Q_OBJECT
public:
    BrowseGrid(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
               std::vector<BrowseColumn> columns, const QString& title, int current,
               bool deleteToggle = false);
    int selectedRecno() const;
    QTableView* view() const { return view_; }
    QAbstractItemModel* model() const;
    const std::vector<int>& rows() const;
    void done(int r) override; // writes a cell still being typed in, then closes
    // Sets or clears the delete mark of grid row `row` (deleteToggle grids).
    bool toggleRow(int row);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    TableModel* model_;
    QTableView* view_;
};

// Runs the grid modally; returns the record selected at its close (0 when
// the grid had no rows).
int browse_table(QWidget* parent, std::shared_ptr<Table> table, std::vector<int> rows,
                 std::vector<BrowseColumn> columns, const QString& title, int current);

} // namespace tavo
