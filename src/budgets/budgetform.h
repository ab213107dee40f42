// The budget editor `budgetform`, window "Budget Data": five tabbed pages over
// the tables that the Budgets command opened. The Title page edits the `abud`
// row of one budget at a time; the Products and Operations pages edit the
// `cbud` and `bbud` rows of the current budget (`curbud`) in date order (the
// page view); the Single Durables and Durable Budgets pages its `dbud` and
// `ebud` rows. Closing packs the child tables and, after a budget was
// deleted, packs `abud` and renumbers the set.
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
class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;

namespace tavo {

class FieldBinder;
class RecordCursor;
class DateField;
class Picker;

// The editor's state of the application (live while the editor is up).
struct BudEditorState {
    std::string packbuds = " ";           // "Y" after the first deletion of a budget
    std::string curbud = "    ";          // key of the current budget of pages 2 to 5
    std::string wantedbud = "    ";       // curbud when a page view was last built
    int rec_nos = 0;                      // row count of the counter on screen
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

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Title;
    struct Child;
    struct ProductsPage;
    struct OperationsPage;
    struct DurablesPage;
    struct DurBudgetsPage;

    QWidget* buildTitle();
    QWidget* buildProducts();
    QWidget* buildOperations();
    QWidget* buildDurables();
    QWidget* buildDurBudgets();
    // The blocks that pages 2 to 5 share: header, date, counter, apply; the
    // unit pair of pages 4 and 5.
    void buildHeader(Child& c, QWidget* page, QGridLayout* g, int& row, const char* budidName, int span);
    QLineEdit* buildDate(Child& c, QWidget* page, QGridLayout* g, int& row, const char* field,
                         const QString& label, int noteSpan);
    void buildUnitPair(Child& c, QWidget* page, QGridLayout* g, int& row,
                       const std::function<QLabel*()>& budUnit, const QString& usHead, const QString& vsHead,
                       const QString& usName, const QString& vsText);
    void buildCounter(Child& c, QWidget* page, QGridLayout* g, int row, const char* recnoName, int span);
    QPushButton* buildApply(QWidget* page, QGridLayout* g, int row, int col, int span,
                            std::function<void()> ok);
    void buildBar(QWidget* page, QGridLayout* grid, int row, std::function<void(const QString&)> act);

    // Title page
    void titleShow(bool opening = false);
    void titleEnter();
    void titleAct(const QString& what);
    void titleSpin(int steps);
    std::string shownKey() const;
    void applyTypeRule(bool opening);
    bool monthCheck(const std::string& field, const std::string& text);

    // pages 2 and 3
    Child* child(int tab) const;
    void pageLoad(Child& c);
    void pageShow(Child& c);
    void redisplay(Child& c);
    void pageAct(Child& c, const QString& what);
    void pageSpin(Child& c, int steps);
    bool pageCommit(Child& c);
    void opEnabling();
    void opCategory(int line, int catRec, const QString& name);
    void opShowCategories();
    void opClear(const std::string& field);
    void opApply();
    // "OK" of pages 3 to 5: Apply To More Budgets for the row on screen,
    // then the page loaded again for the current budget.
    void pageApply(Child& c, const char* which);
    void pageClear(Child& c, const std::vector<std::string>& fields);
    // Single Durables and Durable Budgets
    void reciprocalLeave(Child& c, const char* left, const char* other, bool changed);
    void durbBuildList();
    void durbEnabling();
    void durbMethod(int method);

    bool commitCurrent();
    // commitCurrent() for closing: a refused text on the page shown is put
    // back after an offer (the shell: put back, and said so); false when the
    // user keeps the window open.
    bool commitToClose(bool fromShell);
    // Runs a user action; a store failure is shown, never thrown past the event loop.
    void guarded(const std::function<void()>& fn);
    void onTab(int index);
    int budgetRec(const std::string& key) const; // abud record of a key, 0 when none
    void runClose();

    AppContext& ctx_;
    BudgetTables t_;
    BudEditorState es_;
    QTabWidget* tabs_ = nullptr;
    std::unique_ptr<Title> title_;
    std::unique_ptr<ProductsPage> prod_;
    std::unique_ptr<OperationsPage> ops_;
    std::unique_ptr<DurablesPage> durs_;
    std::unique_ptr<DurBudgetsPage> durb_;
    int applyRec_ = 0;
    int tab_ = 0;
    bool switching_ = false;
    bool force_ = false;
    bool done_ = false;
    std::string refusing_; // month field whose refusal is taking the focus back
};

// Opens the tables of the Budgets command and shows the editor (modeless),
// tracked in ctx.editors; `budform` is "open" while it is up. Returns the
// window, nullptr when the tables could not be opened (a message said why).
BudgetForm* open_budget_editor(AppContext& ctx);

} // namespace tavo
