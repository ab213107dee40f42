/*
 * Carries out the budget utilities and the look-ups of the durable pages. The marks in `budnum` of
 * `abud` decide which budgets apply_to_marked, copy_bud and add_year work on, and copy_record
 * makes the duplicates for the first two. apply_to_marked writes straight into the tables it is
 * given, whereas copy_bud and add_year choose budgets from the open `abud`, change staged copies
 * and commit them together. The functions for the durable pages only read.
 */
#include "budgets/core/budutil.h"

#include "core/appstate.h"
#include "budgets/core/budpack.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tavo {

namespace {

// add_year pairs these names with its `areas` array by index, so both must keep the same order.
const char* const child_names[4] = {"bbud", "cbud", "dbud", "ebud"};

// The date fields of a child table that Increase Dates One Year moves.
std::vector<std::string> date_fields(const std::string& table) {
    if (table == "cbud")
        return {"bdpddate"};
    std::vector<std::string> f{"bdopdate"};
    if (table == "dbud")
        for (int k = 1; k <= 8; ++k)
            f.push_back("bdopdate" + std::to_string(k));
    return f;
}

void reorder_abud(const AppState& st, WorkAreas& wa) {
    auto abud = Table::open(budget_table(st, "abud"));
    if (wa.at(area::abud) != abud)
        wa.open(area::abud, budget_table(st, "abud"));
    wa.setOrder(area::abud, std::make_shared<Order>(wa.at(area::abud), keys::budid()));
}

} // namespace

// ---- marks ----------------------------------------------------------------------

bool marked(const Table& abud, int recno) {
    return abud.valid(recno) && trim(abud.raw(recno, "budnum")) == "Y";
}

void set_all_marks(Table& abud, std::string_view mark) {
    const std::string m(mark);
    for (int r : abud.scan(false))
        if (abud.str(r, "budnum") != m)
            abud.setStr(r, "budnum", m);
}

void set_marks(Table& abud, const std::vector<int>& rows, const std::vector<bool>& selected) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // When `selected` is shorter than `rows`, the remaining budgets count as not selected.
        const std::string m = i < selected.size() && selected[i] ? "Y" : "N";
        if (abud.valid(rows[i]) && abud.str(rows[i], "budnum") != m)
            abud.setStr(rows[i], "budnum", m);
    }
}

// ---- copying rows ------------------------------------------------------------------

int copy_record(const Table& src, int recno, Table& dst) {
    // Source and target may be the same table: the new row goes to the end, so `recno` still names
    // the source row.
    const int n = dst.appendBlank();
    for (const FieldDef& f : src.fields()) {
        const int di = dst.fieldIndex(f.name);
        if (di < 0)
            continue;
        const char dt = dst.fields()[static_cast<size_t>(di)].type;
        if (f.type == 'D' && dt == 'D') {
            const Date d = src.date(recno, f.name);
            if (!d.empty())
                dst.setDate(n, f.name, d);
        } else if (f.type == 'C' || f.type == 'N' || f.type == 'F' || f.type == 'L') {
            if (dt != 'C' && dt != 'N' && dt != 'F' && dt != 'L' && dt != 'D')
                continue;
            // Character fields are copied raw because leading blanks matter: a link stored as "
            // 3" must stay right-justified to match a budget key. Other type pairs go through the
            // text of the value.
            const std::string v = dt == 'C' && f.type == 'C' ? src.raw(recno, f.name)
                                                             : src.str(recno, f.name);
            if (v.find_first_not_of(' ') != std::string::npos)
                dst.setStr(n, f.name, v);
        }
    }
    return n;
}

// ---- Apply To More Budgets ------------------------------------------------------------

int apply_to_marked(Table& abud, Table& child, int row, std::string_view wantedbud) {
    // Without a usable row nothing is copied, yet the loop below still runs so that every mark is
    // reset.
    const bool haveRow = child.valid(row) && !child.deleted(row);
    const std::string wanted = rtrim(wantedbud);
    int copies = 0;
    for (int b : budgets_in_key_order(abud)) {
        const std::string key = abud.raw(b, "budid");
        // Must be read before the mark is reset below. The budget being edited is no target even
        // when marked, but it loses its mark like the others.
        const bool target = marked(abud, b) && rtrim(key) != wanted;
        if (target && haveRow) {
            int n = copy_record(child, row, child);
            child.setStr(n, "budid", key);
            ++copies;
        }
        if (abud.str(b, "budnum") != "N")
            abud.setStr(b, "budnum", "N");
    }
    return copies;
}

int apply_across(BudgetTables& t, int row, std::string_view wantedbud) {
    return apply_to_marked(*t.abud, *t.bbud, row, wantedbud);
}
int apply_sd(BudgetTables& t, int row, std::string_view wantedbud) {
    return apply_to_marked(*t.abud, *t.dbud, row, wantedbud);
}
int apply_bd(BudgetTables& t, int row, std::string_view wantedbud) {
    return apply_to_marked(*t.abud, *t.ebud, row, wantedbud);
}

// Trailing blanks in the name are ignored. An unknown name returns before any table is touched, so
// the marks stay set as well.
int apply_by_tab(BudgetTables& t, std::string_view which, int row, std::string_view wantedbud) {
    const std::string w = rtrim(which);
    if (w == "operations")
        return apply_across(t, row, wantedbud);
    if (w == "singledur")
        return apply_sd(t, row, wantedbud);
    if (w == "budgetdur")
        return apply_bd(t, row, wantedbud);
    return -1;
}

// ---- Copy Budgets ---------------------------------------------------------------------

CopyOutcome copy_bud(const AppState& st, WorkAreas& wa) {
    CopyOutcome out;
    auto abud = need_budget_table(wa, area::abud, "abud");
    // These four calls serve only to throw when a child table is not open, before anything is
    // staged; the rows themselves are read from the staged copies.
    need_budget_table(wa, area::bbud, "bbud");
    need_budget_table(wa, area::cbud, "cbud");
    need_budget_table(wa, area::dbud, "dbud");
    need_budget_table(wa, area::ebud, "ebud");
    const std::vector<int> rows = budgets_in_key_order(*abud);
    int src = 0, highest = 0;
    // The loop goes on after the first mark because the highest key is needed too. With keys 1, 2,
    // 5 and marks on 2 and 5, budget 2 is copied as 6, and 5 keeps its mark.
    for (int r : rows) {
        highest = std::max(highest, budnumber(abud->raw(r, "budid")));
        if (!src && marked(*abud, r))
            src = r;
    }
    if (!src)
        return out;
    out.source = budnumber(abud->raw(src, "budid"));
    auto key = budkey(highest + 1);
    if (!key) {
        out.status = CopyStatus::Full;
        return out;
    }
    const std::string srckey = rtrim(abud->raw(src, "budid"));
    {
        SetRewrite rw{fs::path(st.budget_set_name)};
        try {
            Table& a = rw.stage("abud");
            // `src` was found in the open table; it names the same row here because the staged
            // copy has been neither packed nor sorted.
            a.setStr(src, "budnum", "N");
            int n = copy_record(a, src, a);
            a.setStr(n, "budid", *key);
            a.setStr(n, "budnum", "N");
            for (const char* name : child_names) {
                Table& c = rw.stage(name);
                // Taken before any row is appended, so the loop visits the original rows only.
                const int count = c.recCount();
                for (int r = 1; r <= count; ++r) {
                    if (c.deleted(r) || rtrim(c.raw(r, "budid")) != srckey)
                        continue;
                    int m = copy_record(c, r, c);
                    c.setStr(m, "budid", *key);
                }
            }
        } catch (const DbfError& e) {
            rw.rethrowNamed(e);
        }
        rw.commit();
    }
    reorder_abud(st, wa);
    out.status = CopyStatus::Copied;
    out.number = highest + 1;
    return out;
}

// ---- Increase Dates One Year -------------------------------------------------------------

Date add_one_year(const Date& d) {
    // add_year recognises a date that does not move by getting the same value back.
    if (d.empty() || d.y >= 9999)
        return d;
    Date n{d.y + 1, d.m, d.d};
    if (n.m == 2 && n.d == 29)
        n.d = 28; // the year after a leap year has no 29 February
    return n;
}

int add_year(const AppState& st, WorkAreas& wa) {
    auto abud = need_budget_table(wa, area::abud, "abud");
    std::unordered_set<std::string> keys;
    for (int r : budgets_in_key_order(*abud))
        if (marked(*abud, r))
            keys.insert(rtrim(abud->raw(r, "budid")));
    if (keys.empty())
        return 0;
    const int areas[4] = {area::bbud, area::cbud, area::dbud, area::ebud};
    int moved = 0;
    SetRewrite rw{fs::path(st.budget_set_name)};
    // The order of the visit (cbud, bbud, dbud, ebud; rows by key) does not
    // change the result: every date of a marked budget moves once.
    for (int i = 0; i < 4; ++i) {
        const std::string name = child_names[i];
        auto live = need_budget_table(wa, areas[i], child_names[i]);
        const std::vector<std::string> fields = date_fields(name);
        Table* t = nullptr;
        // Dates are read from the open table and written to the staged copy under the same record
        // number, so the copy must not be packed or reordered here. It is staged at the first date
        // that moves, which leaves tables without one out of the rewrite.
        for (int r : live->scan(false)) {
            if (!keys.count(rtrim(live->raw(r, "budid"))))
                continue;
            for (const std::string& f : fields) {
                if (!live->hasField(f))
                    continue;
                const Date d = live->date(r, f);
                const Date n = add_one_year(d);
                if (n == d)
                    continue;
                try {
                    if (!t)
                        t = &rw.stage(name);
                    t->setDate(r, f, n);
                } catch (const DbfError& e) {
                    rw.rethrowNamed(e);
                }
                ++moved;
            }
        }
    }
    // The marks in `abud` are not reset, so a second call moves the same budgets another year.
    if (moved)
        rw.commit();
    return moved;
}

// ---- Durable Budgets page ----------------------------------------------------------------

namespace {
std::string entry_text(const Table& abud, int r) {
    return trim(abud.raw(r, "budid")) + " " + trim(abud.raw(r, "title1"));
}
} // namespace

std::vector<DurBudEntry> durable_budget_list(const Table& abud, std::string_view curbud) {
    std::vector<DurBudEntry> out;
    const std::string cur = rtrim(curbud);
    // In a table without `entordur` no type is tested, and budgets of every type are listed.
    const bool typed = abud.hasField("entordur");
    for (int r : budgets_in_key_order(abud)) {
        if (rtrim(abud.raw(r, "budid")) == cur)
            continue;
        if (typed && abud.num(r, "entordur") == 1)
            continue;
        out.push_back({entry_text(abud, r), abud.raw(r, "budid"), abud.str(r, "budunit"), r});
    }
    return out;
}

LinkedBudget linked_budget(const Table& abud, std::string_view link) {
    const double v = numval(link);
    // The range is checked before the cast to int. With five records, 5.7 is cut to row 5 and 6 is
    // refused; the negated comparison also turns away a value that is not a number.
    if (!(v >= 1) || v >= abud.recCount() + 1.0)
        return {};
    const int r = static_cast<int>(v);
    if (abud.deleted(r))
        return {};
    return {entry_text(abud, r), abud.str(r, "budunit")};
}

// ---- reciprocals ------------------------------------------------------------------------------

std::optional<std::string> reciprocal(std::string_view text) {
    const double v = numval(text);
    if (!(v > 0))
        return std::nullopt;
    // An input of 0.001 gives "1000.00000", exactly ten characters; 0.0001 would need eleven and
    // gives nullopt.
    return numtext(1.0 / v, 5, 10);
}

bool durable_without_application_cost(const Table& durinv, std::string_view bdopodi) {
    // A missing `transftn` field is answered like a reference to no row, with false, so true needs
    // a row whose value reads 0.
    const int r = refnum(bdopodi, durinv.recCount());
    if (r <= 0 || !durinv.hasField("transftn"))
        return false;
    return numval(durinv.str(r, "transftn")) == 0;
}

} // namespace tavo
