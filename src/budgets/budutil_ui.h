// The budget utility dialogs: Apply To More Budgets (`sel_across`, opened by
// "OK" of the budget editor's pages 3 to 5), Copy Budgets (`copy_bud`),
// Renumber Budgets (`renum_buds`), Add a Year (`add_year`) and the Whole
// Farm Plan (`wfplan_buds`). Each is modal and thin: it reads its list or
// grid, calls one routine of budgets/core and shows the result.
//
// Object names: the dialog = its form name; the budget list "budlist"; the
// grid "grid"; buttons "ok", "cancel", "exit".
#pragma once

#include "budgets/core/budcore.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QTableView;

namespace tavo {

struct AppState;
struct AppContext;
class TableModel;

// A list of every budget in key order whose selection the marks in `budnum`
// follow: whenever the list loses the focus (and before a button acts) each
// budget's mark is rewritten, "Y" for a selected entry, "N" otherwise.
class BudMarkList : public QObject {
public:
    enum class Entry { AsStored, TitlesComma2, TitlesComma };
    BudMarkList(QListWidget* list, std::shared_ptr<Table> abud, Entry entry);
    // Fills the list anew from `abud` in key order, selecting the marked budgets.
    void fill();
    void writeMarks();
    int selectedCount() const;
    const std::vector<int>& rows() const { return rows_; }
    void setTable(std::shared_ptr<Table> abud) { abud_ = std::move(abud); }
    // The dialog is ending by a button that has set the marks: a later loss
    // of the focus writes nothing.
    void stop() { active_ = false; }
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    bool active_ = true;
    QListWidget* list_;
    std::shared_ptr<Table> abud_;
    Entry entry_;
    std::vector<int> rows_;
};

// Apply To More Budgets: copies row `row` of the page table that
// `st.which_bud_tab` names to the budgets chosen in its list, skipping
// `wantedbud`.
class SelAcrossDialog : public QDialog {
    Q_OBJECT
public:
    SelAcrossDialog(QWidget* parent, AppState& st, BudgetTables t, std::string wantedbud, int row);
    QListWidget* list() const { return list_; }
    void ok();
    void cancel();

private:
    AppState& st_;
    BudgetTables t_;
    std::string wantedbud_;
    int row_;
    QListWidget* list_;
    BudMarkList* marks_;
};
void sel_across(QWidget* parent, AppState& st, const BudgetTables& t, const std::string& wantedbud, int row);

// Copy Budgets over the tables of the Copy Budgets command (areas 1, 2, 13,
// 14, 16).
class CopyBudDialog : public QDialog {
    Q_OBJECT
public:
    CopyBudDialog(AppContext& ctx, QWidget* parent);
    QListWidget* list() const { return list_; }
    void ok();
    void exitDialog();
    void reject() override; // no close box: Escape ends as Exit does

private:
    AppContext& ctx_;
    QListWidget* list_;
    BudMarkList* marks_;
};

// Renumber Budgets over `abud` in area 1.
class RenumBudsDialog : public QDialog {
    Q_OBJECT
public:
    RenumBudsDialog(AppContext& ctx, QWidget* parent);
    QTableView* grid() const { return grid_; }
    void ok();
    void exitDialog();
    void reject() override;

private:
    void redraw();
    AppContext& ctx_;
    QTableView* grid_;
    TableModel* model_;
};

// Add a Year over the tables of its command (areas 1, 2, 13, 14, 16).
class AddYearDialog : public QDialog {
    Q_OBJECT
public:
    AddYearDialog(AppContext& ctx, QWidget* parent);
    QListWidget* list() const { return list_; }
    void ok();
    void exitDialog();

private:
    AppContext& ctx_;
    QListWidget* list_;
    BudMarkList* marks_;
};

// Whole Farm Plan over `abud` in area 1: "Number Units" (`acrebud`) takes a
// number, stored as typed; any other text is refused with a message, since
// the whole-farm run reads the field as a number.
class WfPlanDialog : public QDialog {
    Q_OBJECT
public:
    WfPlanDialog(AppContext& ctx, QWidget* parent);
    QTableView* grid() const { return grid_; }
    void ok();
    void reject() override;

private:
    AppContext& ctx_;
    QTableView* grid_;
    TableModel* model_;
};

// The menu commands: each opens its tables (putting back a budget set that a
// crash left half rewritten first) and runs its dialog modally.
void copy_budgets_command(AppContext& ctx);     // Utilities > "Copy Budgets"
void renumber_budgets_command(AppContext& ctx); // Utilities > "Renumber Budgets"
void add_year_command(AppContext& ctx);         // Utilities > "Increase Dates One Year"
void whole_farm_command(AppContext& ctx);       // the "Whole Farm" pad

} // namespace tavo
