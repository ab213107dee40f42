// Browse/undelete utilities: one modal form per input table (all but param)
// that shows every row, marked deleted or not, lets the user set or clear
// the marks one by one in a grid, clear every mark at once, and edit rows.
//
// Use (the menu's "Browse:<bar>" commands do this):
//   open_for_command(st, wa, browse_opens("Labor")); // shows deleted rows, runs U4/U5
//   UndeleteForm* f = make_undelete_form("Labor", wa, parent);
//   f->exec();                                   // hides deleted rows again on close
//
// Object names: the form = its form name ("blabor", "btractors", ...), the
// two text lines "line1" and "line2", the buttons "undeleteall",
// "browserecords" and "quit". While the grid is open it is the
// BrowseGrid of browsegrid.h (objectName "browse"), with the delete toggle
// in column 0.
#pragma once

#include "inputs/browsegrid.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace tavo {

class WorkAreas;

struct UndeleteDef {
    std::string bar;  // the sub-menu bar ("Labor", "Self Propelled", ...)
    std::string form; // "blabor", ...
    QString caption;
    std::string table; // "labor", ...
    int area = 0;      // the work area the opener uses
    QString gridTitle; // empty: the table's name
    std::vector<BrowseColumn> columns;
};

// The ten utilities in menu order.
const std::vector<UndeleteDef>& undelete_defs();
// The utility of a bar; nullptr when none.
const UndeleteDef* undelete_def(const std::string& bar);

class UndeleteForm : public QDialog {
    Q_OBJECT
public:
    UndeleteForm(const UndeleteDef& def, WorkAreas& wa, QWidget* parent);

    const UndeleteDef& def() const { return def_; }
    // Clears the mark of every row, then says "All record undeleted".
    void undeleteAll();
    // Opens the grid over every row (modal); the form is redrawn afterwards.
    void browseRecords();
    // Rows of the grid: every row of the table in the area's order.
    std::vector<int> rows() const;
    void done(int r) override; // hides deleted rows again, however it closes

private:
    void hideDeleted();

    UndeleteDef def_;
    WorkAreas& wa_;
    std::shared_ptr<Table> table_;
    bool hidden_ = false;
};

// Builds the form of a bar over the table its command opened; throws
// DbfError when the table is not open, nullptr for an unknown bar.
UndeleteForm* make_undelete_form(const std::string& bar, WorkAreas& wa, QWidget* parent);

} // namespace tavo
