/*
 * Turns the per-budget cost rows of a run into one rectangular summary, then writes it out as a
 * DBF table and as a workbook. A single pass over the run state decides which columns exist, gives
 * them unique names and rounds the values. Both writers work from that result alone, so they agree
 * on columns, order and amounts. The table is written before a workbook name is asked for, so it
 * is there even when no workbook follows.
 */
#include "reports/budt_summary.h"

#include "core/utf8.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "generator/context.h"
#include "generator/runstate.h"
#include "reports/picture.h"
#include "reports/xls_writer.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace tavo {

namespace {

// The first n characters (code points) of a UTF-8 text.
std::string cut_chars(std::string_view s, std::size_t n) {
    // Steps by whole characters, so a multi-byte one is never split at the cut. A text shorter
    // than n comes back whole.
    std::size_t i = 0;
    for (std::size_t chars = 0; i < s.size() && chars < n; ++chars)
        i += utf8_next(s, i).len;
    return std::string(s.substr(0, i));
}

struct Fixed {
    const char* name;
    double SummaryRow::*value;
};

// The order is that of the closing columns. These names go into the table without passing through
// mend, so a new one must itself start with a letter, fit in 10 characters and be unique.
const Fixed fixed_columns[] = {
    {"Unal_lab", &SummaryRow::sum_unallabcst}, {"Diesel", &SummaryRow::sum_dicst},
    {"Electric", &SummaryRow::sum_elcst},      {"Gasoline", &SummaryRow::sum_gacst},
    {"Lp_gas", &SummaryRow::sum_lpcst},        {"Nat_gas", &SummaryRow::sum_ngcst},
    {"Lease", &SummaryRow::sum_totleasecst},   {"R_m", &SummaryRow::sum_totrmcst},
    {"Interest", &SummaryRow::sum_totintcst},  {"Tot_direct", &SummaryRow::sum_totdircst},
    {"Tot_fixed", &SummaryRow::sum_totfixcst}, {"Tot_cost", &SummaryRow::sum_tottotcst},
};

// Rows may carry vectors of different lengths, and an entry beyond the end counts as no cost.
double at(const std::vector<double>& v, int k) {
    return k >= 0 && k < static_cast<int>(v.size()) ? v[k] : 0.0;
}

// A column name the table can hold and no other column has.
std::string mend(std::string name, const char* prefix, const char* empty, int n,
                 std::set<std::string>& used) {
    // A name of nothing but underscores, such as "***" turned into "___", is treated like an empty
    // one and numbered, for example "Cat_3".
    if (name.empty() || std::all_of(name.begin(), name.end(), [](char c) { return c == '_'; }))
        name = (empty + std::to_string(n)).substr(0, 10);
    if (!std::isalpha(static_cast<unsigned char>(name[0])))
        name = (prefix + name).substr(0, 10);
    std::string cand = name;
    // The suffix replaces the tail of the name to stay within 10 characters: a second "Fertilizer"
    // becomes "Fertiliz_2". Each try starts again from the unsuffixed name, so the third is
    // "Fertiliz_3" and not a doubled suffix.
    for (int k = 2; used.count(upper(cand)); ++k) {
        const std::string suf = "_" + std::to_string(k);
        cand = name.substr(0, 10 - suf.size()) + suf;
    }
    used.insert(upper(cand));
    return cand;
}

} // namespace

std::string sum_column_name(std::string_view name) {
    std::string s = trim(name);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char u = utf8_next(s, i);
        i += u.len;
        const char32_t c = u.cp;
        // Testing for non-ASCII first also keeps the argument of isalnum in the range that
        // function accepts.
        if (c >= 0x80) {
            out += '_'; // one for a whole non-ASCII character
        } else if (std::isalnum(static_cast<int>(c)) || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '_'; // blank / * - . & and anything else a column cannot hold
        }
    }
    // Everything in out is ASCII by now, so cutting bytes is cutting characters.
    return out.substr(0, 10);
}

CostSummary build_cost_summary(const RunContext& ctx, const RunState& st) {
    CostSummary sum;
    // Rows 1..num_bud that the run state holds; none when it holds no row.
    const int rows = std::max(0, std::min(st.num_bud, static_cast<int>(st.sum.size()) - 1));
    // Entry i fetches the value of sum.columns[i], so the two lists must grow together and in the
    // same order.
    std::vector<std::function<double(const SummaryRow&)>> get;
    std::set<std::string> used = {"NAME1", "NAME2"};
    std::vector<const Fixed*> fixed;
    for (const Fixed& f : fixed_columns) {
        bool any = false;
        for (int r = 1; r <= rows && !any; ++r)
            any = st.sum[r].*f.value != 0;
        if (any) {
            fixed.push_back(&f);
            // Reserved ahead of the categories although the column is added last. A category
            // called "Diesel" becomes "Diesel_2" when a diesel column exists and keeps its name
            // when no row has that cost.
            used.insert(upper(f.name));
        }
    }
    for (int g = 1; g <= st.ff; ++g) {
        int first = 0;
        // Rows start at 1, so 0 can mean that no row has a cost in this category.
        for (int r = 1; r <= rows && !first; ++r)
            if (at(st.sum[r].sum_ditemamnt, g) != 0)
                first = r;
        if (!first)
            continue;
        const auto& names = st.sum[first].sum_ditemname;
        const std::string raw = g < static_cast<int>(names.size()) ? names[g] : "";
        sum.columns.push_back(mend(sum_column_name(raw), "C_", "Cat_", g, used));
        // The index is captured by value because the function is called after the loop has ended.
        get.push_back([g](const SummaryRow& row) { return at(row.sum_ditemamnt, g); });
    }
    for (int k = 1; k <= st.ll; ++k) {
        bool any = false;
        for (int r = 1; r <= rows && !any; ++r)
            any = at(st.sum[r].sum_labor_cst, k) != 0;
        if (!any)
            continue;
        sum.columns.push_back(mend(sum_column_name(ctx.labor(k).name), "L_", "Lab_", k, used));
        get.push_back([k](const SummaryRow& row) { return at(row.sum_labor_cst, k); });
    }
    for (const Fixed* f : fixed) {
        sum.columns.push_back(f->name);
        const auto m = f->value;
        get.push_back([m](const SummaryRow& row) { return row.*m; });
    }
    for (int r = 1; r <= rows; ++r) {
        const SummaryRow& row = st.sum[r];
        sum.name1.push_back(cut_chars(rtrim(row.bud_title1), 30));
        sum.name2.push_back(cut_chars(rtrim(row.bud_title2), 30));
        std::vector<double> v;
        for (const auto& g : get) {
            // Rounded before it is measured, so the width fits the value that is stored. The
            // column choice above looked at unrounded costs, so a column holding only 0.004
            // remains and shows zero.
            const double x = round_half(g(row), 2);
            v.push_back(x);
            // Width of the value with two decimals and its sign.
            const std::string t = picture(x, "###################.##");
            // Leading blanks are not counted: -12345.67 needs 9 characters. The widest value sets
            // the width of all money columns.
            const int w = static_cast<int>(t.size() - t.find_first_not_of(' '));
            sum.width = std::max(sum.width, w);
        }
        sum.values.push_back(std::move(v));
    }
    return sum;
}

void write_sum_tempfile(const std::filesystem::path& reportsFolder, const CostSummary& sum) {
    const auto file = reportsFolder / sum_tempfile_name;
    std::vector<FieldDef> fields = {{"name1", 'C', 30, 0}, {"name2", 'C', 30, 0}};
    for (const auto& c : sum.columns)
        fields.push_back({c, 'N', sum.width, 2});
    auto t = Table::create(file, fields);
    // A character the table's code page cannot hold is written as "?".
    auto text = [&](int rec, const char* field, const std::string& s) {
        try {
            t->setStr(rec, field, s);
        } catch (const DbfError&) {
            // The second attempt replaces every non-ASCII character, including those the code page
            // could hold. An error from that attempt is passed on to the caller.
            std::string a;
            for (std::size_t i = 0; i < s.size();) {
                const Utf8Char u = utf8_next(s, i);
                i += u.len;
                a += u.cp < 0x80 ? static_cast<char>(u.cp) : '?';
            }
            t->setStr(rec, field, a);
        }
    };
    const int n = static_cast<int>(sum.values.size());
    for (int r = 0; r < n; ++r) {
        const int rec = t->appendBlank();
        text(rec, "name1", sum.name1[r]);
        text(rec, "name2", sum.name2[r]);
    }
    // Numbers are written a column at a time. Record numbers start at 1 in the new table, hence r
    // + 1, and the two name fields come first, hence c + 2.
    for (std::size_t c = 0; c < sum.columns.size(); ++c) {
        std::vector<std::pair<int, double>> vals;
        vals.reserve(n);
        for (int r = 0; r < n; ++r)
            vals.emplace_back(r + 1, sum.values[r][c]);
        t->setNums(fields[c + 2].name, vals);
    }
}

XlsSheet cost_summary_sheet(const CostSummary& sum) {
    XlsSheet s;
    s.name = "tempfile";
    std::vector<XlsCell> head = {XlsCell::txt("Name1"), XlsCell::txt("Name2")};
    for (const auto& c : sum.columns)
        head.push_back(XlsCell::txt(c));
    s.rows.push_back(std::move(head));
    for (std::size_t r = 0; r < sum.values.size(); ++r) {
        std::vector<XlsCell> row = {XlsCell::txt(sum.name1[r]), XlsCell::txt(sum.name2[r])};
        for (double v : sum.values[r])
            row.push_back(XlsCell::num(v));
        s.rows.push_back(std::move(row));
    }
    return s;
}

std::optional<std::filesystem::path> cdsumprt(
    const RunContext& ctx, const RunState& st, const std::filesystem::path& reportsFolder,
    const std::function<std::optional<std::string>()>& printtoxlsfile) {
    const CostSummary sum = build_cost_summary(ctx, st);
    write_sum_tempfile(reportsFolder, sum);
    // A missing callback counts as Cancel.
    std::optional<std::string> name = printtoxlsfile ? printtoxlsfile() : std::nullopt;
    if (!name)
        return std::nullopt;
    std::string n = trim(*name);
    // The extension is dropped in any letter case and added again below, so "costs" and
    // "costs.XLS" both give "costs.xls". A bare ".xls" leaves an empty name and no workbook is
    // written.
    if (n.size() >= 4 && upper(n.substr(n.size() - 4)) == ".XLS")
        n.resize(n.size() - 4);
    if (trim(n).empty())
        return std::nullopt;
    const auto file = reportsFolder / (n + ".xls");
    write_xls(file, cost_summary_sheet(sum));
    return file;
}

} // namespace tavo
