/*
 * Runs the modal dialogs that work on many budgets at once, and the menu commands that open them.
 * run_dialog opens a command's tables, shows one dialog and refreshes the shell afterwards. The
 * selecting dialogs share BudMarkList, which writes the list selection as marks into abud, where
 * the copy, year and apply steps find the budgets to treat; the grid dialogs edit abud fields
 * instead. Marks must therefore be written before such a step. The utility dialogs close the work
 * areas on their way out, while Apply To More Budgets leaves the editor's tables open.
 */
#include "budgets/budutil_ui.h"

#include "app/common/buttonrows.h"
#include "app/common/commands.h"
#include "app/common/enterkeys.h"
#include "app/common/gridfit.h"
#include "app/common/help.h"
#include "app/common/listkeys.h"
#include "app/common/msgbox.h"
#include "app/common/tablemodel.h"
#include "app/core/command_opens.h"
#include "budgets/core/budpack.h"
#include "budgets/core/budutil.h"
#include "budgets/renum_ui.h"
#include "datasets/numtext.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace tavo {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int budget_rows_shown = 10; // a budget list's height in rows, at least

QLabel* text(QWidget* parent, const QString& t) { return new QLabel(t, parent); }

// `abud` in budget-key order again in area 1.
void abud_key_order(WorkAreas& wa) {
    // A new Order is built each time because renumbering changes the keys it sorts by. With no
    // table in the area nothing happens.
    if (auto abud = wa.at(area::abud))
        wa.setOrder(area::abud, std::make_shared<Order>(abud, keys::budid()));
}

// No window close box: only the title bar.
void no_close_box(QDialog* d) {
    // Escape still works without the box, so the dialogs that call this override reject() to take
    // their normal way out.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void set_help(QDialog* d, const AppState& st, HelpTopic topic) {
    d->setProperty("helpTopic", topic);
    install_help_key(d, st.work_path, topic);
}

// ---- the grid of Renumber Budgets and the Whole Farm Plan -------------------------

QTableView* make_grid(QWidget* parent, TableModel* model) {
    auto* v = new QTableView(parent);
    v->setObjectName("grid");
    v->setModel(model);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the selected cell, a typed character, the edit key or a double click opens a cell
    // editor. Callers put a TableCellDelegate on the one column meant for typing.
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    // Return on a cell edits it; it does not press OK.
    grid_return_edits(v);
    return v;
}

// A cell editor writes its text when it loses the focus.
void commit_grid(QTableView* v) {
    // Moving the focus to the grid makes an open cell editor lose it and so store its text. If the
    // grid itself has the focus, nothing is moved. Without this, a number still being typed could
    // be missing from abud when OK runs or the tables close.
    if (QWidget* f = QApplication::focusWidget(); f && f != v && v->isAncestorOf(f))
        v->setFocus();
}

// The instruction above a dialog's list or grid: a first line of labels side
// by side, then the rest of the sentence on a line of its own.
void add_heading(QDialog* d, QVBoxLayout* lay, std::initializer_list<const char*> first,
                 const QString& second) {
    auto* h = new QHBoxLayout;
    for (const char* words : first)
        h->addWidget(text(d, words));
    h->addStretch();
    lay->addLayout(h);
    lay->addWidget(text(d, second));
}

// The budget list of a dialog: every mark cleared to "N" first, then the list
// filled from `abud` in key order.
BudMarkList* add_mark_list(QDialog* d, QVBoxLayout* lay, QListWidget*& list,
                           QAbstractItemView::SelectionMode mode, std::shared_ptr<Table> abud,
                           BudMarkList::Entry entry) {
    list = new QListWidget(d);
    list->setSelectionMode(mode);
    lay->addWidget(list);
    // The list becomes the parent of the mark object and deletes it. Clearing comes before fill(),
    // which selects marked rows, so leftovers of an earlier run do not show up selected.
    auto* marks = new BudMarkList(list, abud, entry);
    set_all_marks(*abud, "N");
    marks->fill();
    return marks;
}

// `caption` names `list`, for assistive technology too, which reads a
// list's name from the list alone.
void caption_list(QLabel* caption, QListWidget* list) {
    caption->setBuddy(list);
    list->setAccessibleName(caption->text());
}

// "OK" and the dialog's second button ("cancel" or "exit") side by side.
void add_buttons(QDialog* d, QVBoxLayout* lay, const char* secondName, const QString& secondLabel,
                 std::function<void()> ok, std::function<void()> second) {
    auto* bar = button_row(d);
    QPushButton* okb = add_row_button(bar, "ok", "OK", QDialogButtonBox::AcceptRole);
    QPushButton* secondb = add_row_button(bar, secondName, secondLabel, QDialogButtonBox::RejectRole);
    QObject::connect(okb, &QPushButton::clicked, d, std::move(ok));
    QObject::connect(secondb, &QPushButton::clicked, d, std::move(second));
    // Enter presses the focused button, and OK where no button has the focus.
    enter_presses_buttons(d, okb);
    lay->addWidget(bar);
}

// Every budget's mark back to "N"; a failure is shown, the dialog still ends.
void clear_marks(QDialog* d, const std::shared_ptr<Table>& abud) {
    try {
        if (abud)
            set_all_marks(*abud, "N");
    } catch (const DbfError& e) {
        inform(d, error_text(e), "ERROR", MsgIcon::Stop);
    }
}

// The end of a utility command's dialog: marks cleared, its tables closed.
void clear_marks_and_close(QDialog* d, WorkAreas& wa) {
    // The marks go first: they are written through the area's table, which closeAll takes away.
    clear_marks(d, wa.at(area::abud));
    wa.closeAll();
}

} // namespace

// ---- the budget list whose marks follow the selection ------------------------------

BudMarkList::BudMarkList(QListWidget* list, std::shared_ptr<Table> abud, Entry entry)
    : QObject(list), list_(list), abud_(std::move(abud)), entry_(entry) {
    list_->setObjectName("budlist");
    list_keys(list_);
    list_->installEventFilter(this);
}

void BudMarkList::fill() {
    list_->clear();
    // rows_ keeps the record number for each list line, in the same order; writeMarks relies on
    // that pairing.
    rows_ = budgets_in_key_order(*abud_);
    for (int r : rows_) {
        // If str gives Corn and Dryland for budget 0003, TitlesComma2 makes "0003 Corn,  Dryland"
        // and TitlesComma makes "0003 Corn,Dryland".
        std::string e = abud_->raw(r, "budid") + " ";
        switch (entry_) {
        case Entry::AsStored: e += abud_->raw(r, "title1"); break;
        case Entry::TitlesComma2: e += abud_->str(r, "title1") + ",  " + abud_->str(r, "title2"); break;
        case Entry::TitlesComma: e += abud_->str(r, "title1") + "," + abud_->str(r, "title2"); break;
        }
        // The item joins the list in its constructor; setSelected has no effect on an item outside
        // a list.
        auto* item = new QListWidgetItem(q(e), list_);
        item->setSelected(marked(*abud_, r));
    }
    // Whole budget titles where the screen allows, as the report dialogs
    // show them.
    QScreen* sc = list_->screen() ? list_->screen() : QGuiApplication::primaryScreen();
    // 25 budgets ask for 10 rows, 4 budgets for 4. On a screen 1920 wide the width passed is 1440;
    // with no screen it is 1000.
    fit_list(*list_, std::min(list_->count(), budget_rows_shown),
             sc ? sc->availableGeometry().width() * 3 / 4 : 1000);
}

int BudMarkList::selectedCount() const { return static_cast<int>(list_->selectedItems().size()); }

void BudMarkList::writeMarks() {
    // One flag per record in rows_, false where the line is not selected. With rows_ {4, 1, 7} and
    // the second line selected, sel becomes {false, true, false}, so record 1 is the one flagged.
    std::vector<bool> sel(rows_.size(), false);
    for (int i = 0; i < list_->count() && i < static_cast<int>(rows_.size()); ++i)
        sel[static_cast<size_t>(i)] = list_->item(i)->isSelected();
    set_marks(*abud_, rows_, sel);
}

bool BudMarkList::eventFilter(QObject* obj, QEvent* ev) {
    // A context menu takes the focus just for a moment, so PopupFocusReason writes nothing. A
    // table error is shown here, since an exception must not escape from a Qt event handler. The
    // event is passed on afterwards, so the list still handles its focus change.
    if (active_ && obj == list_ && ev->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(ev)->reason() != Qt::PopupFocusReason) {
        try {
            writeMarks();
        } catch (const DbfError& e) {
            inform(list_->window(), error_text(e), "ERROR", MsgIcon::Stop);
        }
    }
    return QObject::eventFilter(obj, ev);
}

// ---- Apply To More Budgets -----------------------------------------------------------------

SelAcrossDialog::SelAcrossDialog(QWidget* parent, AppState& st, BudgetTables t, std::string wantedbud,
                                 int row)
    : QDialog(parent), st_(st), t_(std::move(t)), wantedbud_(std::move(wantedbud)), row_(row) {
    setObjectName("sel_across");
    setWindowTitle("Apply To More Budgets");
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    add_heading(this, lay, {"Select", "all ", "budgets to apply operation."},
                "Hold Ctrl and click on multiple budgets.");
    marks_ = add_mark_list(this, lay, list_, QAbstractItemView::ExtendedSelection, t_.abud,
                           BudMarkList::Entry::AsStored);
    add_buttons(
        this, lay, "cancel", "Cancel", [this] { ok(); }, [this] { cancel(); });
    resize(420, 360);
}

void SelAcrossDialog::ok() {
    try {
        marks_->writeMarks();
        // A negative result closes the dialog without the Operation Applied message. A table
        // error, in contrast, leaves it open with the selection in place, so OK can be pressed
        // again.
        if (apply_by_tab(t_, st_.which_bud_tab, row_, wantedbud_) < 0) {
            marks_->stop();
            accept();
            return;
        }
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR", MsgIcon::Stop);
        return;
    }
    // The message box can take the focus from the list; stopped first, the list does not write its
    // marks again after the apply.
    marks_->stop();
    inform(this, "Operation Applied", "DONE", MsgIcon::None);
    accept();
}

void SelAcrossDialog::cancel() {
    // Without this stop a later focus loss could write the selection back over the cleared marks.
    marks_->stop();
    clear_marks(this, t_.abud);
    reject();
}

void sel_across(QWidget* parent, AppState& st, const BudgetTables& t, const std::string& wantedbud, int row) {
    SelAcrossDialog d(parent, st, t, wantedbud, row);
    d.exec();
}

// ---- Copy Budgets ----------------------------------------------------------------------------

CopyBudDialog::CopyBudDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("copy_bud");
    setWindowTitle("Copy Budgets");
    setModal(true);
    no_close_box(this);
    set_help(this, ctx.state, help_topic::copy_budgets);
    auto abud = need_budget_table(ctx.areas, area::abud, "abud");
    auto* lay = new QVBoxLayout(this);
    QLabel* which = text(this, "Which Budget ?");
    lay->addWidget(which);
    add_heading(this, lay, {"Select", "one ", "budget at a time to copy to the end of the"},
                "currently open budget data set.");
    marks_ = add_mark_list(this, lay, list_, QAbstractItemView::SingleSelection, abud,
                           BudMarkList::Entry::TitlesComma2);
    caption_list(which, list_);
    add_buttons(
        this, lay, "exit", "Exit", [this] { ok(); }, [this] { exitDialog(); });
    resize(480, 380);
}

void CopyBudDialog::ok() {
    try {
        marks_->writeMarks();
        if (marks_->selectedCount() == 0) {
            inform(this, "No Budget Selected", "Warning", MsgIcon::None);
            return;
        }
        CopyOutcome out = copy_bud(ctx_.state, ctx_.areas);
        if (out.status == CopyStatus::NoneSelected) {
            inform(this, "No Budget Selected", "Warning", MsgIcon::None);
            return;
        }
        if (out.status == CopyStatus::Full) {
            inform(this, "No budget can be added: a budget set holds at most 9999 budgets.", "WARNING",
                   MsgIcon::Stop);
            return;
        }
        // The copy may have changed what the area holds, so the table is fetched again and the
        // list refilled, which brings in the new budget; fill() reselects whatever is still
        // marked.
        marks_->setTable(need_budget_table(ctx_.areas, area::abud, "abud"));
        marks_->fill();
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR", MsgIcon::Stop);
        return;
    }
    inform(this, "Budget Copied", "DONE", MsgIcon::None);
    list_->setFocus(Qt::OtherFocusReason);
}

void CopyBudDialog::exitDialog() {
    // stop() first, then the marks, then the tables: a focus loss after closeAll must not make the
    // list write to a table that is closed.
    marks_->stop();
    clear_marks_and_close(this, ctx_.areas);
    QDialog::accept();
}

// Escape arrives here, and the marks and tables need the same ending on that path. exitDialog
// finishes with accept(), so it does not come back to reject().
void CopyBudDialog::reject() { exitDialog(); }

// ---- Renumber Budgets -------------------------------------------------------------------------

RenumBudsDialog::RenumBudsDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("renum_buds");
    setWindowTitle("Renumber Budgets");
    setModal(true);
    no_close_box(this);
    set_help(this, ctx.state, help_topic::renumber_budgets);
    auto abud = need_budget_table(ctx.areas, area::abud, "abud");
    auto* lay = new QVBoxLayout(this);
    add_heading(this, lay, {"Enter", "new ", "budget numbers.  If budget numbers"},
                "don't change , don't enter anything.");
    TableColumn newNum{"budnum", "New Num"};
    newNum.digits = true; // the mark field holds the new number here
    model_ = new TableModel(this, abud, {},
                            {{"title1", "Budget Title", 0, true}, {"budid", "Old Num", 0, true}, newNum});
    grid_ = make_grid(this, model_);
    // Column 2 is New Num by its place in the list above; moving a column means changing this
    // index and the width calls below.
    grid_->setItemDelegateForColumn(2, new TableCellDelegate(model_, grid_));
    grid_->setColumnWidth(0, 300);
    lay->addWidget(grid_);
    // "New Num" starts with the old number.
    for (int r : budgets_in_key_order(*abud))
        abud->setStr(r, "budnum", abud->raw(r, "budid"));
    // Shown after budnum has been filled, so an untouched row already holds its old number: budget
    // 0005 asks for 0005.
    redraw();
    add_buttons(
        this, lay, "exit", "Exit", [this] { ok(); }, [this] { exitDialog(); });
    // The two number columns as wide as their heads, the window as wide as
    // the grid.
    grid_->horizontalHeader()->setStretchLastSection(false);
    // Stretching is off while widths are measured, or the last column would take the spare room
    // instead of the width of its contents. It comes back after the window is fitted.
    grid_->resizeColumnToContents(1);
    grid_->resizeColumnToContents(2);
    resize(520, 400);
    fit_window_to_grid(this, grid_, 400);
    grid_->horizontalHeader()->setStretchLastSection(true);
}

void RenumBudsDialog::redraw() {
    auto abud = need_budget_table(ctx_.areas, area::abud, "abud");
    model_->setRows(abud, budgets_in_key_order(*abud));
}

void RenumBudsDialog::ok() {
    // The number being typed must reach budnum before the renumbering reads it.
    commit_grid(grid_);
    int err = 0;
    renum_with_messages(this, ctx_.state, ctx_.areas, err);
    if (err == 0)
        inform(this, "Renumber Complete", "DONE", MsgIcon::None);
    // Done after a failure too, so that the grid shows abud as it now stands.
    abud_key_order(ctx_.areas);
    redraw();
}

void RenumBudsDialog::exitDialog() {
    // An open cell editor has to store its text while abud is still open. Clearing the marks then
    // overwrites the typed numbers with N, so leaving without OK renumbers nothing.
    commit_grid(grid_);
    clear_marks_and_close(this, ctx_.areas);
    QDialog::accept();
}

void RenumBudsDialog::reject() { exitDialog(); }

// ---- Add a Year -------------------------------------------------------------------------------

AddYearDialog::AddYearDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("add_year");
    setWindowTitle("Add a Year");
    setModal(true);
    set_help(this, ctx.state, help_topic::add_year);
    auto abud = need_budget_table(ctx.areas, area::abud, "abud");
    auto* lay = new QVBoxLayout(this);
    QLabel* which = text(this, "Which Budgets?");
    lay->addWidget(which);
    add_heading(this, lay, {"Select", "budgets to add a year to dates."},
                "Hold Ctrl and click on multiple budgets.");
    marks_ = add_mark_list(this, lay, list_, QAbstractItemView::ExtendedSelection, abud,
                           BudMarkList::Entry::TitlesComma);
    caption_list(which, list_);
    add_buttons(
        this, lay, "exit", "Exit", [this] { ok(); }, [this] { exitDialog(); });
    resize(480, 380);
}

void AddYearDialog::ok() {
    try {
        // add_year gets no selection as an argument; it has the marks in abud to go by, so these
        // are written first.
        marks_->writeMarks();
        add_year(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR", MsgIcon::Stop);
        return;
    }
    inform(this, "Year Added", "DONE", MsgIcon::None);
    abud_key_order(ctx_.areas);
    marks_->setTable(need_budget_table(ctx_.areas, area::abud, "abud"));
    marks_->fill(); // the marks stay: a second OK moves the same budgets again
}

void AddYearDialog::exitDialog() {
    marks_->stop();
    clear_marks_and_close(this, ctx_.areas);
    QDialog::accept();
}

// ---- Whole Farm Plan ----------------------------------------------------------------------------

WfPlanDialog::WfPlanDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("wfplan_buds");
    setWindowTitle("Whole Farm Plan");
    setModal(true);
    no_close_box(this);
    set_help(this, ctx.state, help_topic::whole_farm_plan);
    auto abud = need_budget_table(ctx.areas, area::abud, "abud");
    auto* lay = new QVBoxLayout(this);
    add_heading(this, lay, {"Enter", "number", "of budget units for each"},
                "enterprise in the whole farm plan.");
    model_ = new TableModel(this, abud, {},
                            {{"budid", "Budget I.D.", 0, true},
                             {"title1", "Budget Title", 0, true},
                             {"budunit", "Budget Unit", 0, true},
                             {"acrebud", "Number Units"}});
    grid_ = make_grid(this, model_);
    // Column 3 is Number Units, the one column given an editor delegate.
    grid_->setItemDelegateForColumn(3, new TableCellDelegate(model_, grid_));
    grid_->setColumnWidth(1, 300);
    model_->setRows(abud, budgets_in_key_order(*abud));
    lay->addWidget(grid_);
    auto* bar = button_row(this);
    QPushButton* okb = add_row_button(bar, "ok", "OK", QDialogButtonBox::AcceptRole);
    connect(okb, &QPushButton::clicked, this, [this] { ok(); });
    enter_presses_buttons(this, okb);
    lay->addWidget(bar);
    resize(640, 420);
    fit_window_to_grid(this, grid_, 420);
}

void WfPlanDialog::ok() {
    commit_grid(grid_);
    ctx_.areas.closeAll();
    QDialog::accept();
}

// Escape behaves like OK: the numbers already entered stay in abud.
void WfPlanDialog::reject() { ok(); }

// ---- the commands ----------------------------------------------------------------------------------

namespace {

// Opens the command's tables; false (with a message) when they cannot be.
bool open_tables(AppContext& ctx, CommandId command) {
    try {
        // need_budget_table is called for its check alone, because the dialogs use abud in their
        // constructors. A standard exception from either call ends in a message and false.
        open_for_command(ctx.state, ctx.areas, command);
        need_budget_table(ctx.areas, area::abud, "abud");
    } catch (const std::exception& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
        return false;
    }
    return true;
}

// D must take the context and a parent. Construction sits inside the try as well, because the
// constructors work on abud and can throw DbfError. exec() blocks, so refresh() runs when the
// dialog is over; it is skipped when the tables could not be opened.
template <class D>
void run_dialog(AppContext& ctx, CommandId command) {
    if (!open_tables(ctx, command))
        return;
    try {
        D d(ctx, ctx.mainWindow);
        d.exec();
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
    }
    ctx.refresh();
}

} // namespace

void copy_budgets_command(AppContext& ctx) { run_dialog<CopyBudDialog>(ctx, CommandId::CopyBudgets); }
void renumber_budgets_command(AppContext& ctx) {
    run_dialog<RenumBudsDialog>(ctx, CommandId::RenumberBudgets);
}
void add_year_command(AppContext& ctx) { run_dialog<AddYearDialog>(ctx, CommandId::IncreaseDatesOneYear); }
void whole_farm_command(AppContext& ctx) { run_dialog<WfPlanDialog>(ctx, CommandId::WholeFarm); }

} // namespace tavo
