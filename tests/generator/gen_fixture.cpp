/*
 * Creates empty tables from the schema lists, appends rows given as text, and calculates a single
 * budget on them while recording what comes out. A test fills a GenSet, loads a context from its
 * tables and passes that to calc() or to a longer run. RecSink rebuilds pages from the row numbers
 * it is given, and RecPrinter copies totals and usage figures at the moment a budget is printed.
 * Sample sets already on disk come in through open_sets() instead.
 */
#include "gen_fixture.h"

#include "datasets/numtext.h"
#include "datasets/schema.h"

#include <stdexcept>

namespace tavo::gentest {

GenSet::GenSet() {
    for (const auto* list : {&input_schemas(), &budget_schemas()})
        for (const TableSchema& s : *list)
            table(s.name) = Table::create(dir / (s.name + ".dbf"), s.fields);
}

std::shared_ptr<Table>& GenSet::table(const std::string& n) {
    if (n == "param")
        return t.param;
    if (n == "labor")
        return t.labor;
    if (n == "tractors")
        return t.tractors;
    if (n == "selfpros")
        return t.selfpros;
    if (n == "implmnts")
        return t.implmnts;
    if (n == "durinv")
        return t.durinv;
    if (n == "opnames")
        return t.opnames;
    if (n == "opincats")
        return t.opincats;
    if (n == "opinputs")
        return t.opinputs;
    if (n == "residual")
        return t.residual;
    if (n == "products")
        return t.products;
    if (n == "abud")
        return t.abud;
    if (n == "bbud")
        return t.bbud;
    if (n == "cbud")
        return t.cbud;
    if (n == "dbud")
        return t.dbud;
    if (n == "ebud")
        return t.ebud;
    throw std::invalid_argument("no table " + n);
}

int GenSet::add(const std::string& name, const Vals& vals) {
    Table& tb = *table(name);
    const int r = tb.appendBlank();
    for (const auto& [f, v] : vals) {
        // The schema's field type picks the setter, so callers can write numbers and dates as
        // plain text.
        const char type = tb.field(f).type;
        if (type == 'N' || type == 'F')
            tb.setNum(r, f, numval(v));
        else if (type == 'D')
            tb.setDate(r, f, Date::fromYmd(v));
        else
            tb.setStr(r, f, v);
    }
    return r;
}

int GenSet::bud(int n, Vals vals) {
    // The key goes in front, so a "budid" given in vals is written later and wins. n must have a
    // key, as the result of budkey is dereferenced unchecked.
    vals.insert(vals.begin(), {"budid", *budkey(n)});
    return add("abud", vals);
}

int GenSet::child(const std::string& tb, int n, Vals vals) {
    vals.insert(vals.begin(), {"budid", *budkey(n)});
    return add(tb, vals);
}

void GenSet::param(const std::string& stint, const std::string& itint) {
    // clang-format off
    add("param", {{"diefuel", "3.00"}, {"elec", "0.10"}, {"gas", "3.50"}, {"lpgas", "1.80"},
                  {"natgas", "0.90"}, {"stint", stint}, {"itint", itint},
                  {"location", "Test County"}, {"comment", "Footnote"}});
    // clang-format on
}

void RecSink::clear() {
    lines.clear();
    base_ = 0;
    row_ = -1;
    pending_ = false;
    ++clears;
}

void RecSink::say(int row, int col, std::string_view text) {
    // A new page begins after the lines already held. With rows 0 to 2 written, another write to
    // row 0 sets base_ to 3 and lands in lines[3]; writing the same row again stays on the page.
    if (pending_ || (row_ >= 0 && row < row_)) {
        base_ = static_cast<int>(lines.size());
        pending_ = false;
    }
    row_ = row;
    const size_t abs = static_cast<size_t>(base_ + row);
    if (lines.size() <= abs)
        lines.resize(abs + 1);
    std::string& ln = lines[abs];
    if (ln.size() < col + text.size())
        ln.resize(col + text.size(), ' ');
    ln.replace(col, text.size(), text);
}

void RecSink::load(const std::string& table) {
    loaded[table] = lines;
    lines.clear();
    base_ = 0;
    row_ = -1;
}

std::vector<double> disk_usage(const std::shared_ptr<Table>& t) {
    // Element 0 is a filler, so that the index equals the record number.
    std::vector<double> v(1, 0.0);
    for (int r = 1; r <= t->recCount(); ++r)
        v.push_back(t->num(r, "usage"));
    return v;
}

void RecPrinter::prtbudout(const RunContext& ctx, RunState& st) {
    Seen s;
    s.prtinitab = st.prtinitab;
    s.totincome = st.totincome;
    s.totdircst = st.totdircst;
    s.tottotcst = st.tottotcst;
    s.a = st.a;
    // Read from the tables rather than from st, to show what had reached them when the budget was
    // printed.
    s.usage["products"] = disk_usage(t_.products);
    s.usage["tractors"] = disk_usage(t_.tractors);
    s.usage["implmnts"] = disk_usage(t_.implmnts);
    s.usage["opinputs"] = disk_usage(t_.opinputs);
    s.usage["labor"] = disk_usage(t_.labor);
    seen.push_back(s);
}

RunTables open_sets(const fs::path& in, const fs::path& bud) {
    RunTables t;
    auto o = [](const fs::path& d, const char* n) { return Table::open(d / (std::string(n) + ".dbf")); };
    t.param = o(in, "param");
    t.labor = o(in, "labor");
    t.tractors = o(in, "tractors");
    t.selfpros = o(in, "selfpros");
    t.implmnts = o(in, "implmnts");
    t.durinv = o(in, "durinv");
    t.opnames = o(in, "opnames");
    t.opincats = o(in, "opincats");
    t.opinputs = o(in, "opinputs");
    t.residual = o(in, "residual");
    t.products = o(in, "products");
    t.abud = o(bud, "abud");
    t.bbud = o(bud, "bbud");
    t.cbud = o(bud, "cbud");
    t.dbud = o(bud, "dbud");
    t.ebud = o(bud, "ebud");
    return t;
}

RunState calc(const RunContext& ctx, int n, double acres, int budget_run) {
    RunState st;
    size_run(st, ctx);
    st.budget_run = budget_run;
    // Must follow size_run and precede the calculation, so that usage starts from zero.
    st.usage.zero_all();
    const int rec = ctx.abudByKey(*budkey(n));
    calc_one_budget(ctx, st, rec, acres);
    return st;
}

} // namespace tavo::gentest
