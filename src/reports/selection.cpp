/*
 * Turns the rows of a selection table into numbered variables, using arrays of member pointers in
 * which record n of the table belongs to entry n - 1. The four readers share one template that
 * checks the row count, zeroes the struct and then fills it through `row(n)`. `row` and `sum` of
 * each struct rest on the same arrays, so the array order is what ties a record to its report.
 */
#include "reports/selection.h"

#include "datasets/numtext.h"

#include <cmath>
#include <stdexcept>

namespace tavo {

SelectionTableError::SelectionTableError(const fs::path& file, int rows, int needed)
    : DbfError(file, "the report selection table has " + std::to_string(rows) +
                         (rows == 1 ? " row" : " rows") + "; " + std::to_string(needed) + " are needed"),
      rows_(rows), needed_(needed) {}

namespace {

// Returns a reference into `t`, so `t.row(n) = x` writes the member itself. The bound comes from
// the array length and is tested before indexing: with 4 entries, n = 4 reads `members[3]`, while
// 0 or 5 throws.
template <typename T, std::size_t N>
int& pick(T& t, std::array<int T::*, N> const& members, int n) {
    if (n < 1 || n > static_cast<int>(N))
        throw std::out_of_range("selection row " + std::to_string(n));
    return t.*members[n - 1];
}

// clang-format off
constexpr std::array<int BudgetTabs::*, 15> budget_members = {
    &BudgetTabs::tabmicro,   &BudgetTabs::tabtech,    &BudgetTabs::tabcostfo,
    &BudgetTabs::tabincost,  &BudgetTabs::tabincsum,  &BudgetTabs::tabcost,
    &BudgetTabs::tabcostsum, &BudgetTabs::tabslprc,   &BudgetTabs::tabflows,
    &BudgetTabs::tabprcyld,  &BudgetTabs::tabbrkevnd, &BudgetTabs::tabbrkevnt,
    &BudgetTabs::tabincostcd, &BudgetTabs::tabcostcd, &BudgetTabs::tab_sum_cd};
constexpr std::array<int WfTabs::*, 4> wf_members = {&WfTabs::tabwflst, &WfTabs::tabwfis,
                                                     &WfTabs::tabwfcf, &WfTabs::tabwfru};
// The order here must match the record order of the table, since nothing compares the two at run
// time. Swapping two entries would silently give one report the order number of another.
constexpr std::array<int InputListTabs::*, 11> inp_members = {
    &InputListTabs::tabparam,   &InputListTabs::tablabor, &InputListTabs::tabtrac,
    &InputListTabs::tabself,    &InputListTabs::tabimpl,  &InputListTabs::tabdur,
    &InputListTabs::tabopnames, &InputListTabs::tabopcat, &InputListTabs::tabopin,
    &InputListTabs::tabresid,   &InputListTabs::tabprod};
constexpr std::array<int AppxTabs::*, 11> appx_members = {
    &AppxTabs::tabparam,   &AppxTabs::tablabor, &AppxTabs::tabtrac, &AppxTabs::tabself,
    &AppxTabs::tabimpl,    &AppxTabs::tabodur,  &AppxTabs::tabopnames, &AppxTabs::tabopcat,
    &AppxTabs::tabopin,    &AppxTabs::tabresid, &AppxTabs::tabprod};
// clang-format on

bool chosen(const Table& sel, int rec) { return upper(trim(sel.str(rec, "yorn"))) == "Y"; }

// The order number of a row as a whole number (the grids store whole
// numbers; anything else is cut toward zero).
int order_of(const Table& sel, int rec) {
    const double v = sel.num(rec, "taborder");
    // Tested before the cast because converting NaN or a double outside the range of int is
    // undefined. Such a value becomes 0, which reads as not chosen; 3.9 becomes 3.
    if (!std::isfinite(v) || v > 1e6 || v < -1e6)
        return 0;
    return static_cast<int>(v);
}

template <typename T>
void read_family(const Table& sel, T& t) {
    // Comes before `zero()`, so a table that is too short throws with the old values of `t` still
    // in place.
    require_rows(sel, T::rows);
    t.zero();
    for (int n = 1; n <= T::rows; ++n)
        if (chosen(sel, n))
            t.row(n) = order_of(sel, n);
}

template <typename T>
int sum_of(const T& t) {
    int s = 0;
    // A negative order number adds nothing, so it cannot cancel a chosen report: 3, -2 and 4 give
    // 7.
    for (int n = 1; n <= T::rows; ++n)
        s += t.row(n) > 0 ? t.row(n) : 0;
    return s;
}

} // namespace

int& BudgetTabs::row(int n) { return pick(*this, budget_members, n); }
// The cast only lets the const overload share `pick`; the result is returned by value, so no
// caller can write through it.
int BudgetTabs::row(int n) const { return pick(const_cast<BudgetTabs&>(*this), budget_members, n); }
int BudgetTabs::sum() const { return sum_of(*this); }
int& WfTabs::row(int n) { return pick(*this, wf_members, n); }
int WfTabs::row(int n) const { return pick(const_cast<WfTabs&>(*this), wf_members, n); }
int WfTabs::sum() const { return sum_of(*this); }
int& InputListTabs::row(int n) { return pick(*this, inp_members, n); }
int InputListTabs::row(int n) const { return pick(const_cast<InputListTabs&>(*this), inp_members, n); }
int InputListTabs::sum() const { return sum_of(*this); }
int& AppxTabs::row(int n) { return pick(*this, appx_members, n); }
int AppxTabs::row(int n) const { return pick(const_cast<AppxTabs&>(*this), appx_members, n); }
int AppxTabs::sum() const { return sum_of(*this); }

void require_rows(const Table& sel, int needed) {
    if (sel.recCount() < needed)
        throw SelectionTableError(sel.file(), sel.recCount(), needed);
}

void prnttabs(const Table& whichtab, BudgetTabs& t) { read_family(whichtab, t); }
void prntwftabs(const Table& whichwftab, WfTabs& t) { read_family(whichwftab, t); }
void prntinputs(const Table& whichinptab, InputListTabs& t) { read_family(whichinptab, t); }
void prntappx(const Table& whichappx, AppxTabs& t) { read_family(whichappx, t); }

int last_chosen_row(const Table& sel, int rows) {
    require_rows(sel, rows);
    // Looks at the marks alone and ignores `taborder`: with rows 2 and 5 marked the result is 5,
    // even if row 5 has order number 0.
    int last = 0;
    for (int n = 1; n <= rows; ++n)
        if (chosen(sel, n))
            last = n;
    return last;
}

// Goes by the table's own row count, so a short table is cleared without an error. `taborder`
// keeps its values.
void clear_marks(Table& sel) {
    for (int n = 1; n <= sel.recCount(); ++n)
        sel.setStr(n, "yorn", "N");
}

std::string budget_table_of_row(int row) {
    if (row >= 1 && row <= 10)
        return "table" + std::to_string(row);
    if (row == 11 || row == 12)
        return "table10";
    if (row == 13)
        return "table4";
    if (row == 14)
        return "table6";
    return {};
}

} // namespace tavo
