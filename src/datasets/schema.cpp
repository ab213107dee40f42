// Layouts of the eleven input tables and the five budget tables. Numeric
// quantities are held as text (numeric text fields); codes and calculator
// values are N fields; record-number references are text.
#include "datasets/schema.h"

#include "datasets/numtext.h"

#include <initializer_list>
#include <stdexcept>

namespace tavo {

namespace {

// The three helpers below turn a column into a FieldDef in the order name, type letter, width,
// decimals. N alone takes a decimal count, which defaults to 0, so N("width", 6, 1) has one
// decimal and N("eff", 3) has none.
FieldDef C(const char* name, int width) { return {name, 'C', width, 0}; }
FieldDef N(const char* name, int width, int dec = 0) { return {name, 'N', width, dec}; }
FieldDef D(const char* name) { return {name, 'D', 8, 0}; }

// Usage accumulators hold whole-farm totals above 999,999.99; residual
// usage is whole dollars.
FieldDef usage() { return N("usage", 14, 2); }

// The push order is the order input_schemas() hands out, and the order inside each braces list is
// the column order, so moving an entry changes the layout and not just the listing.
std::vector<TableSchema> make_input() {
    std::vector<TableSchema> v;
    // clang-format off
    v.push_back({"param",
                 {C("diefuel", 8), C("elec", 8), C("gas", 8), C("lpgas", 8), C("natgas", 8),
                  C("stint", 8), C("itint", 8), C("location", 30), C("comment", 254)}});
    v.push_back({"labor",
                 {C("name", 20), C("unit", 6), C("price", 10), C("comment", 40), C("displab", 1),
                  usage()}});
    v.push_back({"tractors",
                 {C("name", 20), C("size", 10), N("torpu", 1), C("purprice", 11), C("ftcode", 2),
                  C("fcrate", 8), C("ltcode", 4), C("lmult", 8), C("svrate", 8), C("rmrate", 8),
                  C("uselife", 8), C("annuse", 8), N("oorl", 1), C("leaseamt", 8),
                  C("lrmrate", 8), C("leasetime", 8), C("disptrac", 1), C("comment", 40),
                  usage()}});
    v.push_back({"selfpros",
                 {C("name", 20), C("size", 10), C("purprice", 11), C("perfrate", 8),
                  C("rateperf", 8), N("width", 6, 1), N("speed", 6, 1), N("eff", 3), N("ut", 1),
                  C("ftcode", 2), C("fcrate", 8), C("ltcode", 4), C("lmult", 8),
                  C("addltcod", 2), C("addlab", 8), C("svrate", 8), C("rmrate", 8),
                  C("uselife", 8), C("annuse", 8), N("oorl", 1), C("leaseamt", 8),
                  C("lrmrate", 8), C("leasetime", 8), C("dispself", 1), C("comment", 40),
                  usage()}});
    v.push_back({"implmnts",
                 {C("name", 20), C("size", 10), C("purprice", 11), C("perfrate", 8),
                  C("rateperf", 8), N("width", 6, 1), N("speed", 6, 1), N("eff", 3), N("ut", 1),
                  C("tracnum", 4), C("tmult", 8), C("fmult", 8), C("ltcode", 4), C("addlab", 8),
                  C("svrate", 8), C("rmrate", 8), C("uselife", 8), C("annuse", 8),
                  C("dispimp", 1), C("comment", 40), usage()}});
    v.push_back({"durinv",
                 {C("name", 20), C("unit", 6), C("transftn", 10), C("ftntrans", 10),
                  C("fullut", 10), C("ftcode", 2), C("fcrate", 8), C("ltcode", 4),
                  C("labuse", 8), C("purprice", 8), C("svrate", 8), C("rmrate", 8),
                  C("uselife", 8), C("comment", 40), C("dispdurb", 1), usage()}});
    v.push_back({"opnames", {C("name", 20)}});
    v.push_back({"opincats", {C("name", 20)}});
    v.push_back({"opinputs",
                 {C("name", 20), C("unit", 6), C("price", 8), C("catnum", 4), C("category", 20),
                  C("costyld", 1), C("comment", 40), C("dispopin", 1), usage()}});
    v.push_back({"residual",
                 {C("name", 20), C("calnum", 1), C("costacre", 6), C("pincome", 6),
                  C("pdirexp", 6), C("ptotexp", 6), C("comment", 40), N("usage", 10, 0)}});
    v.push_back({"products",
                 {C("name", 20), C("unit", 4), C("budprice", 8), C("highprice", 8),
                  C("targprice", 8), C("futrprice", 8), C("averprice", 8), C("loanprice", 8),
                  C("lowprice", 8), C("comment", 40), C("dispprod", 1), usage()}});
    // clang-format on
    return v;
}

std::vector<TableSchema> make_budget() {
    std::vector<TableSchema> v;
    // clang-format off
    v.push_back({"abud",
                 {C("budid", 4), C("title1", 55), C("title2", 55), C("bcfm", 4), C("eim", 4),
                  C("ulm", 8), C("budnum", 4), C("acrebud", 10), C("budunit", 20),
                  C("r1num", 4), C("r2num", 4), C("r3num", 4), C("r4num", 4),
                  N("entordur", 1)}});
    {
        // Built in two steps: ten fixed columns, then the twelve numbered ones from the name
        // arrays. All six 4-wide columns come before the six 8-wide ones, so bdop1oiq follows
        // bdop6oi and not bdop1oi.
        TableSchema b{"bbud",
                      {C("budid", 4), D("bdopdate"), C("bdoptimes", 8), C("bdopname", 4),
                       C("bdopimpl1", 4), C("bdopimpl2", 4), C("bdoptrac", 4), C("bdopself", 4),
                       C("bdsplabor", 8), C("bdsplabiq", 8)}};
        static const char* oi[6] = {"bdop1oi", "bdop2oi", "bdop3oi", "bdop4oi", "bdop5oi", "bdop6oi"};
        static const char* oiq[6] = {"bdop1oiq", "bdop2oiq", "bdop3oiq",
                                     "bdop4oiq", "bdop5oiq", "bdop6oiq"};
        for (auto n : oi) b.fields.push_back(C(n, 4));
        for (auto n : oiq) b.fields.push_back(C(n, 8));
        v.push_back(b);
    }
    v.push_back({"cbud", {C("budid", 4), D("bdpddate"), C("bdpdnum", 4), C("bdpdquan", 10)}});
    {
        TableSchema d{"dbud",
                      {C("budid", 4), D("bdopdate"), C("bdopodi", 4), C("bdoptimes", 8),
                       C("bdopbudus", 10), C("bdopbudvs", 10)}};
        // Three separate loops keep the columns grouped: eight dates, then eight bdopodiq columns,
        // then eight appl columns. The names are built as std::string, which C() and D() cannot
        // take, so each FieldDef is written out in full. The counter must stay one digit, because
        // numbered() recognises a single digit only.
        for (int k = 1; k <= 8; ++k)
            d.fields.push_back({"bdopdate" + std::to_string(k), 'D', 8, 0});
        for (int k = 1; k <= 8; ++k)
            d.fields.push_back({"bdopodiq" + std::to_string(k), 'C', 10, 0});
        for (int k = 1; k <= 8; ++k)
            d.fields.push_back({"appl" + std::to_string(k), 'C', 4, 0});
        v.push_back(d);
    }
    // calcmethod is the one N column here, so field_use() settles it by type; the character
    // columns are classed by name in budget_text_use().
    v.push_back({"ebud",
                 {C("budid", 4), D("bdopdate"), C("bdoptimes", 8), C("bdopname", 4),
                  C("bdodbudid", 4), N("calcmethod", 1), C("bdodbudyr", 4), C("bdopbudus", 10),
                  C("bdopbudvs", 10)}});
    // clang-format on
    return v;
}

} // namespace

// The tables are built on the first call and kept until the program ends. References into them,
// such as those schema_of() returns, therefore stay valid.
const std::vector<TableSchema>& input_schemas() {
    static const std::vector<TableSchema> v = make_input();
    return v;
}

const std::vector<TableSchema>& budget_schemas() {
    static const std::vector<TableSchema> v = make_budget();
    return v;
}

// Both names are upper-cased and the wanted one is trimmed, so case and surrounding blanks do not
// matter. The loop runs over pointers to the two lists to avoid copying them; a copy would leave
// the returned reference dangling.
const TableSchema& schema_of(std::string_view table) {
    const std::string want = upper(trim(table));
    for (const auto* set : {&input_schemas(), &budget_schemas()})
        for (const auto& s : *set)
            if (upper(s.name) == want)
                return s;
    throw std::out_of_range("no data-set table named " + std::string(table));
}

namespace {

// The comparison is exact, including case, so callers must pass a lower-case name, as field_use()
// does.
bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n)
            return true;
    return false;
}

// A numbered field ("bdop3oiq", "appl7"): `stem` + one digit of 1..max,
// then `tail`.
bool numbered(std::string_view name, std::string_view stem, int max, std::string_view tail = {}) {
    // The length test has to come first: it guarantees that the later substr positions lie inside
    // the name, where substr would otherwise throw. It also tells bdop3oi (7 characters) from
    // bdop3oiq (8) before the tail is compared.
    if (name.size() != stem.size() + 1 + tail.size() || name.substr(0, stem.size()) != stem ||
        name.substr(stem.size() + 1) != tail)
        return false;
    const char d = name[stem.size()];
    // With max 6 this accepts '1' to '6' and refuses '0' and '7'. max may be at most 9, since
    // beyond that the range runs past the digits.
    return d >= '1' && d < '1' + max;
}

// The character fields of the budget tables that are read as numbers.
FieldUse budget_text_use(std::string_view table, std::string_view f) {
    // Every budget table has this column, so it is decided before the table is looked at.
    if (f == "budid")
        return FieldUse::WholeNumber;
    if (table == "abud") {
        if (one_of(f, {"ulm", "acrebud"}))
            return FieldUse::Number;
        if (numbered(f, "r", 4, "num"))
            return FieldUse::WholeNumber;
        return FieldUse::Text; // titles, unit, months, the selection mark
    }
    // From here on the table no longer matters: the other four budget tables share one set of
    // names, and a name such as bdoptimes means the same use in each of them.
    if (one_of(f, {"bdoptimes", "bdsplabiq", "bdpdquan", "bdopbudus", "bdopbudvs", "bdodbudyr"}) ||
        numbered(f, "bdop", 6, "oiq") || numbered(f, "bdopodiq", 8))
        return FieldUse::Number;
    if (one_of(f, {"bdopname", "bdopimpl1", "bdopimpl2", "bdoptrac", "bdopself", "bdsplabor", "bdpdnum",
                   "bdopodi", "bdodbudid"}) ||
        numbered(f, "bdop", 6, "oi") || numbered(f, "appl", 8))
        return FieldUse::WholeNumber;
    // The two lists above cover each character column in the current layouts of these four tables.
    // A column added to a layout but not to a list ends up here and accepts free text.
    return FieldUse::Text;
}

} // namespace

// The type letter decides first, and the name counts only for character columns of a budget table.
FieldUse field_use(std::string_view table, const FieldDef& f) {
    if (f.type == 'N' || f.type == 'F')
        return FieldUse::Number;
    if (f.type == 'D')
        return FieldUse::Date;
    if (f.type != 'C')
        return FieldUse::Text;
    // Lower-casing is needed because the schema names and the lists in budget_text_use() are lower
    // case and compared exactly. The search is done here and not through schema_of(), which throws
    // for an unknown table, where this must answer Text.
    const std::string t = lower(trim(table));
    for (const auto& s : budget_schemas())
        if (s.name == t)
            return budget_text_use(t, lower(f.name));
    return FieldUse::Text;
}

FieldUse field_use(const Table& t, const FieldDef& f) { return field_use(t.file().stem().string(), f); }

// The result indexes fuel_codes and fuel_price_fields alike: " ga " becomes "GA", gives 2, and
// leads to the gas price column. Check for -1 before using it as an index.
int fuel_index(std::string_view code) {
    const std::string c = upper(trim(code));
    for (int i = 0; i < 5; ++i)
        if (c == fuel_codes[i])
            return i;
    return -1;
}

} // namespace tavo
