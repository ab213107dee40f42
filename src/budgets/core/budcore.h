// Headless operations of the budget editor: the page views of the four child
// tables, the record counter, Add and Delete of budgets and rows, the budget
// type rule, the month check, and the look-ups behind the pickers of the
// Products and Operations pages. No Qt here; the window calls these and shows
// what they return.
#pragma once

#include "datasets/dbf.h"
#include "datasets/fieldtext.h" // parse_mdy: dates as typed on the pages

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class WorkAreas;

// The five tables of the open budget set, as the Budgets command leaves them
// in areas 1, 2, 13, 14 and 16.
struct BudgetTables {
    std::shared_ptr<Table> abud, bbud, cbud, dbud, ebud;
    static BudgetTables from(const WorkAreas& wa); // throws DbfError when one is not open
};

// The table open in work area `n`; DbfError naming `name`.dbf ("the budget
// table is not open") when the area is empty.
std::shared_ptr<Table> need_budget_table(const WorkAreas& wa, int n, const char* name);

// Pages of `budgetform`, numbered as their tabs.
enum class BudPage { Title = 1, Products = 2, Operations = 3, Durables = 4, DurBudgets = 5 };

// The child table name, its work area and the date field of a page view
// (pages 2 to 5).
const char* page_table(BudPage p);      // "cbud", "bbud", "dbud", "ebud"
int page_area(BudPage p);               // 13, 2, 14, 16
const char* page_date_field(BudPage p); // "bdpddate" or "bdopdate"

// The key "   0" that a row or link gets when its budget no longer exists.
inline const std::string deadkey = "   0";

// ---- budgets in key order -------------------------------------------------

// Record numbers of the budgets in key order (rows marked deleted left out;
// equal keys keep record order).
std::vector<int> budgets_in_key_order(const Table& abud);

// ---- page view --------------------------------------------------------------

// The rows of `child` whose budget key is `key`, ordered by the page's date:
// an undated row first, equal dates in record order. Rows marked deleted are
// left out. The key is compared as a budget key, so a child row whose key is
// stored left-justified belongs to no budget.
std::vector<int> page_view(const Table& child, std::string_view dateField, std::string_view key);

// A page view with the row on screen: "Record #" pos "of" count "record(s)".
struct PageView {
    std::vector<int> rows;
    int pos = 0; // 1-based position of the shown row, 0 when empty

    int count() const { return static_cast<int>(rows.size()); }
    bool empty() const { return rows.empty(); }
    int current() const { return pos > 0 ? rows[pos - 1] : 0; } // record number or 0
    // Rebuilds the view and keeps `showRec` on screen when it is still in it;
    // otherwise shows the first row.
    void rebuild(const Table& child, std::string_view dateField, std::string_view key, int showRec = 0);
    void top() { pos = empty() ? 0 : 1; }
    void bottom() { pos = count(); }
    void next() {
        if (pos > 0 && pos < count())
            ++pos;
    }
    void previous() {
        if (pos > 1)
            --pos;
    }
};

// ---- Add ----------------------------------------------------------------------

// Key of a new budget: the row count of `abud`, rows marked deleted included,
// plus one. nullopt when that number would pass 9999.
std::optional<std::string> next_budget_key(const Table& abud);

// Appends a new budget: `budid` from next_budget_key, `entordur` 1, every other
// field blank. Returns its record number, or 0 when the set is full (nothing
// appended).
int add_budget(Table& abud);

// Appends a blank child row for budget `key`; pages 4 and 5 preset their
// percentage `bdoptimes` to "100", page 5 its `calcmethod` to 0. Returns the
// new record number.
int add_child_row(Table& child, BudPage page, std::string_view key);

// ---- Delete -----------------------------------------------------------------

// Marks every row of the four child tables whose key is the budget's key
// deleted, then the budget's `abud` row. Returns the number of child rows
// marked.
int delete_budget(BudgetTables& t, int abudRec);

// ---- Title page rules --------------------------------------------------------

// The month check of `bcfm` and `eim`: the text's leading number is above 0
// and not above 12.
bool valid_month(std::string_view text);

// What the budget type rule enables. nullopt: leave everything as it is.
struct TypeEnabling {
    bool products = true;   // page 2
    bool others = true;     // pages 3 and 4
    bool durbudgets = true; // page 5
    bool residuals = true;  // the four residual item pickers
};
// `opening` is the rule as applied when the editor opens, which for a durable
// input budget disables the Products page as well.
std::optional<TypeEnabling> type_rule(double entordur, bool opening);

// ---- reference look-ups ---------------------------------------------------------

// The value of `field` of the row a record-number reference names; blank when
// the reference is blank, 0 or past the table. A row marked deleted still
// gives its value.
std::string refname(const Table& target, std::string_view ref, std::string_view field = "name");

// Writes a record-number reference ("12") or blanks for recno <= 0.
void setref(Table& t, int recno, std::string_view field, int target);

// ---- Operations page ---------------------------------------------------------

// Whether a stored reference names a row at all (not blank, above 0).
bool hasref(std::string_view ref);

// Enabling of the two dependent pickers, from the row's references.
struct OpEnabling {
    bool tractor = false; // "Tractor/Harvester": implement 1, implement 2 or a tractor
    bool impl2 = false;   // "Implement # 2": implement 1 or implement 2
};
OpEnabling op_enabling(const Table& bbud, int row);

// Picks implement `implRec` as implement `slot` (1 or 2) of a `bbud` row and
// copies the implement's `tracnum` unchanged into `bdoptrac`. Returns true
// when the copied reference names a row of `tractors` (false: the caller says
// "Bad Tractor Number in Tractor File").
bool pick_implement(Table& bbud, int row, int slot, int implRec, const Table& implmnts,
                    const Table& tractors);

// The "Clear" buttons of the Operations page. `what`: "bdopname", "bdopimpl1",
// "bdopimpl2", "bdoptrac", "bdopself", "bdsplabor" or "bdop1oi".."bdop6oi".
// Implement clears blank the tractor too; labor clears the hours; an input
// line clears its rate.
void op_clear(Table& bbud, int row, std::string_view what);

// The category jump of an input line: the first operating input, in the order
// given (the opinputs order of the editor), whose category number `catnum`
// names category `catRec`. 0 when the category has no input.
int first_input_of_category(const Table& opinputs, const std::vector<int>& order, int catRec);

} // namespace tavo
