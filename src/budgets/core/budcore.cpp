/*
 * Holds the rules of the budget tables apart from any window: which table serves which page, which
 * rows belong to a budget and in what order, and what adding, deleting or picking changes. Child
 * rows hang on a budget by their `budid`, compared without trailing blanks. References to other
 * tables are record numbers kept as text, and a value not above zero means none. The functions
 * keep no state between calls and write straight into the tables they are given.
 */
#include "budgets/core/budcore.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// The rows of `keyed` in the order of their keys (rows of equal keys in the
// order given).
std::vector<int> rows_by_key(std::vector<std::pair<std::string, int>>& keyed) {
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> out;
    out.reserve(keyed.size());
    for (auto& k : keyed)
        out.push_back(k.second);
    return out;
}

} // namespace

// Throws instead of returning null, so a BudgetTables built by from() has all five tables and its
// users need not test them.
std::shared_ptr<Table> need_budget_table(const WorkAreas& wa, int n, const char* name) {
    auto t = wa.at(n);
    if (!t)
        throw DbfError(std::string(name) + ".dbf", "the budget table is not open");
    return t;
}

BudgetTables BudgetTables::from(const WorkAreas& wa) {
    return BudgetTables{need_budget_table(wa, area::abud, "abud"), need_budget_table(wa, area::bbud, "bbud"),
                        need_budget_table(wa, area::cbud, "cbud"), need_budget_table(wa, area::dbud, "dbud"),
                        need_budget_table(wa, area::ebud, "ebud")};
}

// Letters and pages do not run in parallel: Products is `cbud`, Operations `bbud`. page_area()
// must keep the same pairs.
const char* page_table(BudPage p) {
    switch (p) {
    case BudPage::Products: return "cbud";
    case BudPage::Operations: return "bbud";
    case BudPage::Durables: return "dbud";
    case BudPage::DurBudgets: return "ebud";
    default: return "abud";
    }
}

int page_area(BudPage p) {
    switch (p) {
    case BudPage::Products: return area::cbud;
    case BudPage::Operations: return area::bbud;
    case BudPage::Durables: return area::dbud;
    case BudPage::DurBudgets: return area::ebud;
    default: return area::abud;
    }
}

const char* page_date_field(BudPage p) { return p == BudPage::Products ? "bdpddate" : "bdopdate"; }

// Keys are compared as text, so the order is numeric only for keys of one width and alignment:
// "10" sorts before "9", but after " 9".
std::vector<int> budgets_in_key_order(const Table& abud) {
    std::vector<std::pair<std::string, int>> keyed;
    for (int r : abud.scan(false))
        keyed.emplace_back(abud.raw(r, "budid"), r);
    return rows_by_key(keyed);
}

std::vector<int> page_view(const Table& child, std::string_view dateField, std::string_view key) {
    const std::string want = rtrim(key);
    std::vector<std::pair<std::string, int>> keyed;
    // Without this, a blank key would gather every row whose own `budid` is blank.
    if (want.empty())
        return {};
    // Dates are compared as yyyymmdd because that text sorts by time: 20241201 comes before
    // 20250115, while 12/01/24 would sort after 01/15/25.
    for (int r : child.scan(false))
        if (rtrim(child.raw(r, "budid")) == want)
            keyed.emplace_back(child.date(r, dateField).yyyymmdd(), r);
    return rows_by_key(keyed);
}

void PageView::rebuild(const Table& child, std::string_view dateField, std::string_view key, int showRec) {
    rows = page_view(child, dateField, key);
    // `pos` counts from 1 and is 0 only for an empty view. With rows 7, 3, 9 and `showRec` 3 it
    // becomes 2; a record not in the view leaves it at 1.
    pos = rows.empty() ? 0 : 1;
    if (showRec > 0) {
        auto it = std::find(rows.begin(), rows.end(), showRec);
        if (it != rows.end())
            pos = static_cast<int>(it - rows.begin()) + 1;
    }
}

std::optional<std::string> next_budget_key(const Table& abud) { return budkey(abud.recCount() + 1); }

int add_budget(Table& abud) {
    // The key is taken before the append, which changes the record count it derives from: with 12
    // records it is the key for 13. If there is none, no record is added.
    auto key = next_budget_key(abud);
    if (!key)
        return 0;
    int r = abud.appendBlank();
    abud.setStr(r, "budid", *key);
    if (abud.hasField("entordur"))
        abud.setNum(r, "entordur", 1, 0);
    return r;
}

int add_child_row(Table& child, BudPage page, std::string_view key) {
    // The row becomes part of a page view only through the key set next; its date is not filled in
    // here.
    int r = child.appendBlank();
    child.setStr(r, "budid", key);
    if (page == BudPage::Durables || page == BudPage::DurBudgets)
        child.setStr(r, "bdoptimes", "100");
    // A new durable budget link has no calculation method until one is chosen.
    if (page == BudPage::DurBudgets && child.hasField("calcmethod"))
        child.setNum(r, "calcmethod", 0, 0);
    return r;
}

// Rows are marked, not removed. The result counts child rows only: two in `bbud` and one in `cbud`
// give 3. A 0 can mean a budget without rows as well as a record that is invalid or already
// deleted.
int delete_budget(BudgetTables& t, int abudRec) {
    if (!t.abud->valid(abudRec) || t.abud->deleted(abudRec))
        return 0;
    const std::string key = rtrim(t.abud->raw(abudRec, "budid"));
    int marked = 0;
    for (Table* c : {t.bbud.get(), t.cbud.get(), t.ebud.get(), t.dbud.get()})
        for (int r : c->scan(false))
            if (rtrim(c->raw(r, "budid")) == key) {
                c->setDeleted(r, true);
                ++marked;
            }
    t.abud->setDeleted(abudRec, true);
    return marked;
}

bool valid_month(std::string_view text) {
    double v = numval(text);
    return v > 0 && v <= 12;
}

// The type must be exactly 1 or 2; anything else gives no rule. `opening` matters only for type 2,
// where it closes the products.
std::optional<TypeEnabling> type_rule(double entordur, bool opening) {
    TypeEnabling e;
    if (entordur == 1)
        return e;
    if (entordur == 2) {
        e.products = !opening;
        e.durbudgets = false;
        e.residuals = false;
        return e;
    }
    return std::nullopt;
}

std::string refname(const Table& target, std::string_view ref, std::string_view field) {
    int r = refnum(ref, target.recCount());
    if (r <= 0 || !target.hasField(field))
        return "";
    return target.str(r, field);
}

// No target blanks the field instead of storing a zero.
void setref(Table& t, int recno, std::string_view field, int target) {
    if (target > 0)
        t.setStr(recno, field, reftext(target));
    else
        t.setBlank(recno, field);
}

// Tests the number only; whether such a record exists is for refname() to find out.
bool hasref(std::string_view ref) { return numval(ref) > 0; }

OpEnabling op_enabling(const Table& bbud, int row) {
    OpEnabling e;
    if (!bbud.valid(row))
        return e;
    bool i1 = hasref(bbud.str(row, "bdopimpl1"));
    bool i2 = hasref(bbud.str(row, "bdopimpl2"));
    bool tr = hasref(bbud.str(row, "bdoptrac"));
    // A tractor already entered keeps its own field open even without an implement, while the
    // second implement needs one of the two to be set.
    e.tractor = i1 || i2 || tr;
    e.impl2 = i1 || i2;
    return e;
}

bool pick_implement(Table& bbud, int row, int slot, int implRec, const Table& implmnts,
                    const Table& tractors) {
    setref(bbud, row, slot == 2 ? "bdopimpl2" : "bdopimpl1", implRec);
    // The tractor follows the implement picked last, in either slot: one without a tractor blanks
    // the row's tractor too. The text is stored even when it leads to no tractor record, which the
    // result then reports as false.
    const std::string trac = implmnts.valid(implRec) ? trim(implmnts.str(implRec, "tracnum")) : "";
    if (trac.empty())
        bbud.setBlank(row, "bdoptrac");
    else
        bbud.setStr(row, "bdoptrac", trac);
    return refnum(trac, tractors.recCount()) > 0;
}

void op_clear(Table& bbud, int row, std::string_view what) {
    bbud.setBlank(row, what);
    if (what == "bdopimpl1" || what == "bdopimpl2")
        bbud.setBlank(row, "bdoptrac");
    else if (what == "bdsplabor")
        bbud.setBlank(row, "bdsplabiq");
    else if (what.size() == 7 && what.substr(0, 4) == "bdop" && what.substr(5) == "oi")
        bbud.setBlank(row, std::string(what) + "q");
}

int first_input_of_category(const Table& opinputs, const std::vector<int>& order, int catRec) {
    // Category 0 must find nothing, or it would match inputs whose `catnum` reads as 0.
    if (catRec <= 0)
        return 0;
    // `order` decides which match wins: for 8, 3, 5, with 3 and 5 in the category, the result is
    // 3.
    for (int r : order) {
        if (!opinputs.valid(r) || opinputs.deleted(r))
            continue;
        double c = numval(opinputs.str(r, "catnum"));
        if (c == catRec)
            return r;
    }
    return 0;
}

} // namespace tavo
