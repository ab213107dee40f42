/*
 * Offers a modal dialog for one input table that clears its deletion marks in bulk or opens a grid
 * where they are switched one by one. The definitions come from input_tables, and a menu bar name
 * selects one for make_undelete_form. The table must already be open in the definition's area. The
 * dialog works directly on that shared table, and leaving it makes the area's order hide deleted
 * records again.
 */
#include "inputs/undelete.h"

#include "app/common/enterkeys.h"
#include "app/common/help_topics.h"

#include "app/common/msgbox.h"
#include "datasets/inputtables.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"
#include "inputs/inputgrids.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// Built at the first call and never changed afterwards, so the pointers undelete_def() returns
// stay valid. Tables without a browseBar are left out.
const std::vector<UndeleteDef>& undelete_defs() {
    static const std::vector<UndeleteDef> defs = [] {
        std::vector<UndeleteDef> v;
        for (const auto& t : input_tables)
            if (t.browseBar)
                v.push_back({t.browseBar, t.browseForm, QString::fromUtf8(t.browseCaption), t.table,
                             t.browseArea, QString::fromUtf8(t.gridTitle), input_grid_columns(t.table)});
        return v;
    }();
    return defs;
}

const UndeleteDef* undelete_def(const std::string& bar) {
    for (const auto& d : undelete_defs())
        if (d.bar == bar)
            return &d;
    return nullptr;
}

UndeleteForm::UndeleteForm(const UndeleteDef& def, WorkAreas& wa, QWidget* parent)
    : QDialog(parent), def_(def), wa_(wa), table_(wa.at(def.area)) {
    // Checked before any widget is built; make_undelete_form lets this DbfError pass to its
    // caller.
    if (!table_)
        throw DbfError(fs::path(def.table + ".dbf"), "the table is not open");
    setObjectName(QString::fromStdString(def_.form));
    setWindowTitle(def_.caption);
    setModal(true);
    setProperty("helpTopic", help_topic::browse_undelete);
    auto* lay = new QVBoxLayout(this);
    auto* l1 = new QLabel("Toggle black/white button to the left of each record to delete or undelete.",
                          this);
    l1->setObjectName("line1");
    auto* l2 = new QLabel("Black are currently deleted.", this);
    l2->setObjectName("line2");
    lay->addWidget(l1);
    lay->addWidget(l2);
    auto* bar = new QHBoxLayout;
    auto* all = new QPushButton("Undelete All Records in File Automatically", this);
    all->setObjectName("undeleteall");
    auto* grid = new QPushButton("Browse/Undelete/Delete Records", this);
    grid->setObjectName("browserecords");
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("quit");
    for (auto* b : {all, grid, quit})
        bar->addWidget(b);
    // Enter presses the focused button; the form opens on the grid button,
    // the one that changes nothing by itself.
    enter_presses_buttons(this, grid);
    grid->setFocus();
    lay->addLayout(bar);
    connect(all, &QPushButton::clicked, this, [this] {
        // Qt does not support exceptions leaving a slot, so the error is shown here. Marks cleared
        // before the failure are not set again.
        try {
            undeleteAll();
        } catch (const DbfError& e) {
            inform(this, error_text(e), "ERROR", MsgIcon::Stop);
        }
    });
    connect(grid, &QPushButton::clicked, this, &UndeleteForm::browseRecords);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
}

std::vector<int> UndeleteForm::rows() const {
    // Every row, marked or not, in the order the command built (the
    // operation names by name, the other tables in record order).
    if (auto o = wa_.order(def_.area); o && o->table() == table_) {
        // Works on a copy, so showing the deleted rows here leaves the area's own order as it was.
        Order all(*o);
        all.setShowDeleted(true);
        return all.recs();
    }
    return table_->scan(true);
}

void UndeleteForm::undeleteAll() {
    // Goes by record number from 1 to recCount() inclusive, independent of any order. Records
    // without a mark are not written, and the closing message appears even when none was marked.
    for (int r = 1; r <= table_->recCount(); ++r)
        if (table_->deleted(r))
            table_->setDeleted(r, false);
    inform(this, "All record undeleted", "DONE", MsgIcon::None);
}

void UndeleteForm::browseRecords() {
    QString title = def_.gridTitle.isEmpty() ? QString::fromStdString(def_.table) : def_.gridTitle;
    // The row list is taken once before the grid opens, so a row stays listed while its mark is
    // switched. An empty table passes 0 as the starting record, meaning none.
    auto rs = rows();
    BrowseGrid g(this, table_, rs, def_.columns, title, rs.empty() ? 0 : rs.front(), true);
    g.exec();
    update();
}

// Changes the order held by the work area, which other users of that area share. The flag limits
// this to the first call, and an order over a different table is left alone.
void UndeleteForm::hideDeleted() {
    if (hidden_)
        return;
    hidden_ = true;
    if (auto o = wa_.order(def_.area); o && o->table() == table_)
        o->setShowDeleted(false);
}

// Quit, Escape and the window's close button all end here through accept() or reject(), so the
// order is reset whichever way the dialog is left.
void UndeleteForm::done(int r) {
    hideDeleted();
    QDialog::done(r);
}

// Gives nullptr for an unknown bar name, so callers must test the result before showing it.
UndeleteForm* make_undelete_form(const std::string& bar, WorkAreas& wa, QWidget* parent) {
    const UndeleteDef* d = undelete_def(bar);
    if (!d)
        return nullptr;
    return new UndeleteForm(*d, wa, parent);
}

} // namespace tavo
