// The budget editor `budgetform`, window "Budget Data": five tabbed pages over
// the tables that the Budgets command opened. The Title page edits the `abud`
// row of one budget at a time; the Products and Operations pages edit the
// `cbud` and `bbud` rows of the current budget (`curbud`) in date order (the
// page view); the Single Durables and Durable Budgets pages its `dbud` and
// `ebud` rows. Closing packs the child tables and, after a budget was
// deleted, packs `abud` and renumbers the set.
//
// The window holds the tab widget, the budget cursor, the editor state, the
// opening and the close; each page is a class of its own that builds its
// widgets and runs its actions: TitlePage (titlepage.h) and, over the page
// view of ChildPage (childpage.h), ProductsPage, OperationsPage,
// DurablesPage and DurBudgetsPage. Their building blocks are in pagekit.h.
//
// Object names (tests find widgets by them, within their page):
//   window "budgetform", tab widget "pages", pages "title", "products",
//   "operations", "durables", "durbudgets"; on every page the buttons "top",
//   "previous", "next", "bottom", "add", "delete", "browse", "exit" and the
//   spinner "spinner"; fields by their field names; "Clear" buttons
//   field + "_clear"; labels field + "_label"; headers "prod_budid" /
//   "op_budid", "budgettitle1", "budgettitle2", "bud_unit"; counters
//   "prod_recno" / "op_recno" and "rec_nos"; on the Operations page the six
//   category pickers "opcat1".."opcat6", units "opi1_um".., sizes
//   "impl1_size", "impl2_size", "trac_size", "self_size", apply button "ok".
//   Single Durables: header "dur_budid", counter "odur_recno", the durable's
//   unit "dur_um" (repeated as "dur_um_1"..), apply button "ok". Durable
//   Budgets: header "bud_budid", counter "buddur_recno", the option buttons
//   "calcmethod1" and "calcmethod2", the linked budget's unit "durbud_unit",
//   apply button "ok". Budget units beyond the first are "bud_unit_1"...
#pragma once

#include "app/common/commands.h"
#include "budgets/core/budcore.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTabWidget;

namespace tavo {

class RecordCursor;
class TitlePage;
class ChildPage;
class ProductsPage;
class OperationsPage;
class DurablesPage;
class DurBudgetsPage;

// The editor's state of the application (live while the editor is up).
struct BudEditorState {
    std::string packbuds = " ";     // "Y" after the first deletion of a budget
    std::string curbud = "    ";    // key of the current budget of pages 2 to 5
    std::string wantedbud = "    "; // curbud when a page view was last built
    int rec_nos = 0;                // row count of the counter on screen
    int prod_recno = 0, op_recno = 0, odur_recno = 0, buddur_recno = 0;
};

class BudgetForm : public QWidget {
    Q_OBJECT
public:
    BudgetForm(AppContext& ctx, QWidget* parent);
    ~BudgetForm() override;

    // The opening steps: the first budget in key order, the type rule with its
    // opening exception.
    void start();
    // The shell's close path (Exit of the program): closes without asking,
    // a field being typed in that fails its check is not stored.
    void closeForShell();

    const BudEditorState& editorState() const { return es_; }
    QTabWidget* pages() const { return tabs_; }

    const BudgetTables& tables() const { return t_; }
    // The page row that "OK" of the Operations, Single Durables or Durable
    // Budgets page applies (set before Apply To More Budgets opens).
    int applyRecno() const { return applyRec_; }

    // Replaces the Apply To More Budgets dialog that "OK" of pages 3 to 5
    // opens (tests); empty: the dialog `sel_across`.
    std::function<void(BudgetForm&)> applyToMore;

    // What the pages use of the window.
    // The budgets of `abud` in key order: the Title page shows its current
    // one, the spinners of pages 2 to 5 step through its order.
    RecordCursor& budgets() const { return *budgets_; }
    int budgetRec(const std::string& key) const; // abud record of a key, 0 when none
    // Writes what is being typed on the page shown; false when refused.
    bool commitCurrent();
    // True while the shell closes the editor: nothing is asked.
    bool closingForShell() const { return force_; }
    // Apply To More Budgets for page row `recno` of the page table that
    // `which_bud_tab` names.
    void applyToMoreBudgets(int recno);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ChildPage* child(int tab) const;
    // commitCurrent() for closing: a refused text on the page shown is put
    // back after an offer (the shell: put back, and said so); false when the
    // user keeps the window open.
    bool commitToClose(bool fromShell);
    void onTab(int index);
    void runClose();

    AppContext& ctx_;
    BudgetTables t_;
    BudEditorState es_;
    QTabWidget* tabs_ = nullptr;
    std::unique_ptr<RecordCursor> budgets_;
    std::unique_ptr<TitlePage> title_;
    std::unique_ptr<ProductsPage> prod_;
    std::unique_ptr<OperationsPage> ops_;
    std::unique_ptr<DurablesPage> durs_;
    std::unique_ptr<DurBudgetsPage> durb_;
    int applyRec_ = 0;
    int tab_ = 0;
    bool switching_ = false;
    bool force_ = false;
    bool done_ = false;
};

// Opens the tables of the Budgets command and shows the editor (modeless),
// tracked in ctx.editors; `budform` is "open" while it is up. Returns the
// window, nullptr when the tables could not be opened (a message said why).
BudgetForm* open_budget_editor(AppContext& ctx);

} // namespace tavo
