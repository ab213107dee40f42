// Shared pieces of the budget-table tests: expected lines built from
// pieces at their columns, a line-by-line comparison that names the first
// differing line, and a small run context with one budget.
#pragma once

#include "generator/context.h"
#include "generator/runstate.h"
#include "reports/devicefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace budt_test {

using namespace tavo;

// Pieces of a line at their columns; the gaps are blanks.
inline std::string at(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string s;
    for (const auto& [col, text] : parts) {
        if (text.empty())
            continue;
        EXPECT_LE(static_cast<int>(s.size()), col) << "expected line overlaps at column " << col;
        if (static_cast<int>(s.size()) < col)
            s.append(static_cast<std::size_t>(col) - s.size(), ' ');
        s += text;
    }
    return s;
}
// A hand-written figure right-aligned in a width.
inline std::string r(int width, const std::string& text) {
    return std::string(static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(text.size()))),
                       ' ') +
           text;
}
inline std::string rule(int n) { return std::string(static_cast<std::size_t>(n), '_'); }

inline void expect_lines(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    const std::size_t n = std::max(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "<no line>";
        const std::string g = i < got.size() ? got[i] : "<no line>";
        if (w != g) {
            ADD_FAILURE() << "first difference at line " << i << "\n  want: [" << w << "]\n  got:  [" << g
                          << "]";
            return;
        }
    }
}

// A context with budget 7 (abud record 1): acre, "Corn", "North field";
// labour records 1 "Hand labor" and 2 "Irrigation labor"; product record 1.
inline RunContext small_context() {
    RunContext ctx;
    AbudRow b;
    b.recno = 1;
    b.budid = "   7";
    b.title1 = "Corn";
    b.title2 = "North field";
    b.budunit = "acre";
    ctx.abud_rows = {AbudRow{}, b};
    ctx.abud_index["   7"] = 1;
    ctx.abud_order = {1};
    LaborRow l1, l2;
    l1.name = "Hand labor";
    l2.name = "Irrigation labor";
    ctx.labor_rows = {LaborRow{}, l1, l2};
    ProductRow p;
    p.name = "Corn";
    ctx.product_rows = {ProductRow{}, p};
    return ctx;
}

// A run state of budget 7 with the run's texts set.
inline RunState small_state(const RunContext& ctx) {
    RunState st;
    st.rbud = "   7";
    st.prtinitab = 7;
    st.locat = " - Sample";
    st.comatend = "Footnote.";
    st.ll = 2;
    st.usage.init(ctx);
    return st;
}

inline LinePrinter printer_for(int tn) {
    LinePrinter lp;
    lp.tn = tn;
    lp.tbn = 7;
    return lp;
}

// The three title lines of budget 7 after "Table 7.<letter> " and a blank.
inline std::vector<std::string> title_block(const std::string& letter, const std::string& t2, int ts) {
    const std::string t1 = "Table 7." + letter + " ";
    const int col = static_cast<int>(t1.size()) + 1;
    return {at({{0, t1}, {col, t2 + " acre"}}), at({{col, "Corn"}}), at({{col, "North field - Sample"}}),
            rule(ts)};
}

inline std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace budt_test
