// A large farm plan through the generator and the printers, recalculated
// in exact rational arithmetic (GMP) from the figures as typed.
//
// The plan's budgets sell products and spend on operating inputs and
// special labour, each line a product of typed figures (units, times over,
// quantities, hours, prices with two to four decimals), with residual items
// of a percent of income and an amount per unit. A budget run prints table C
// for every budget; a whole-farm run prints tables 2, 3 and 4. Compared with
// the exact recalculation, half away from zero at the decimals each figure
// shows:
//   - every money amount the generator stores (each line, each operating
//     input over its lines, labour, categories, budget totals, the farm's
//     products, totals, categories and months) and every usage field on
//     disk;
//   - every figure printed in those tables (a figure printed with fewer
//     decimals than its picture, after giving them up for room, is compared
//     at the decimals it shows; one shown as asterisks is counted apart, and
//     must be too wide for its picture even as a whole number).
// The counts are printed; the test passes with no difference.
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "fixture/tempdir.h"
#include "generator/context.h"
#include "generator/generate.h"
#include "generator/null_sink.h"
#include "generator/runstate.h"
#include "reports/budt_tables.h"
#include "reports/devicefile.h"
#include "reports/stmt_tables.h"
#include "reports/wf_tables.h"

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tavo;

// The power is built as an integer, so no binary rounding enters the recalculation. With d at 0
// the loop does not run and the result is 1.
mpz_class pow10z(int d) {
    mpz_class p = 1;
    for (int i = 0; i < d; ++i)
        p *= 10;
    return p;
}

// The exact value of a decimal text ("-12.50", "7", "0.0375").
mpq_class exact_of(std::string_view text) {
    // The sign, the digits and the place of the point are gathered apart: "-12.50" leaves digits
    // "1250", two decimals and a minus, which give -1250/100, reduced to -25/2. Blanks, commas and
    // other characters are passed over, so a field cut from a printed line can be read as well as
    // a typed figure.
    std::string digits;
    int decimals = 0;
    bool point = false, negative = false;
    for (char c : text) {
        if (c == '-')
            negative = true;
        else if (c == '.')
            point = true;
        else if (c >= '0' && c <= '9') {
            digits += c;
            if (point)
                ++decimals;
        }
    }
    // A text without a single digit counts as zero. Callers that must tell a blank field from a
    // printed 0 have to test for that first, as printed() does.
    if (digits.empty())
        return 0;
    // The base has to be given. Without it GMP takes it from the prefix, and the leading zeros of
    // a figure below one would mean octal: "0.0375" leaves "00375", which is 375 in base 10 but
    // 253 in base 8.
    mpq_class q(mpz_class(digits, 10), pow10z(decimals));
    // GMP expects fractions in lowest terms for its arithmetic and for ==, and building one from a
    // numerator and a denominator does not reduce it.
    q.canonicalize();
    // Negating gives a GMP expression object rather than a number; the conversion makes both
    // branches the same type.
    return negative ? mpq_class(-q) : q;
}

// q rounded to d decimals, half away from zero.
mpq_class round_exact(const mpq_class& q, int d) {
    // The work is done on the absolute value and the sign put back at the end, which is what sends
    // halves away from zero on both sides. For -2.345 at 2 decimals, a is 234.5, n starts at 234,
    // the remainder is exactly one half, so n becomes 235 and the result is -2.35.
    const mpz_class p = pow10z(d);
    const mpq_class a = abs(q) * p;
    // Integer division truncates, and since a is not negative that is the floor; the remainder
    // tested next lies in [0, 1).
    mpz_class n = a.get_num() / a.get_den();
    if (a - mpq_class(n) >= mpq_class(1, 2))
        n += 1;
    mpq_class r(n, p);
    // The rounded fraction is compared with == by the callers, so 250/100 must become 5/2 first.
    r.canonicalize();
    return sgn(q) < 0 ? mpq_class(-r) : r;
}

// The double nearest to the exact rounding of q to d decimals.
double rounded_double(const mpq_class& q, int d) {
    // Scaling the rounded value back up leaves a whole number, so the numerator alone carries it.
    const mpq_class r = round_exact(q, d) * mpq_class(pow10z(d));
    // The one floating-point rounding here is the final division. The count of cents converts
    // exactly while it is below 2^53 and 10^d is exact for the small d used, so the quotient is
    // the double nearest to the decimal value. The count must also fit a signed long.
    return static_cast<double>(mpz_class(r.get_num()).get_si()) / std::pow(10.0, d);
}

// Running tallies for a whole test: the whole-farm test passes one object through all its plans,
// so the figures add up across seeds.
struct Counts {
    long plans = 0;
    // Drifted sums are reported but are no failure; the tests require zero for the two Diff
    // counts.
    long stored = 0, storedDiff = 0, drifted = 0;
    long printed = 0, printedDiff = 0, stars = 0;
    std::vector<std::string> examples;
    void note(const std::string& s) {
        // The list of examples stops at twelve to keep the output short, while the difference
        // counts go on.
        if (examples.size() < 12)
            examples.push_back(s);
    }
};

// A stored money amount or usage against the exact rounding of q.
void stored(Counts& c, const std::string& what, double got, const mpq_class& q, int d) {
    // Counted before the comparison, so this is the number of amounts compared, whether they agree
    // or not.
    ++c.stored;
    const double want = rounded_double(q, d);
    // Equality is exact, with no tolerance: an amount one bit away from the nearest double is a
    // difference. A NaN equals nothing, so callers can pass one for an amount they did not find.
    if (got == want)
        return;
    ++c.storedDiff;
    char buf[96];
    // Seventeen significant digits tell any two different doubles apart, so a one-bit difference
    // shows in the message.
    std::snprintf(buf, sizeof buf, ": stored %.17g, exact %.17g", got, want);
    c.note(what + buf);
}

// A budget total, a plain sum of rounded amounts that may have drifted by a
// sliver of a cent from the double nearest to its cents: the cents it holds
// against the exact ones; a drifted sum is counted.
void stored_sum(Counts& c, const std::string& what, double got, const mpq_class& q) {
    ++c.stored;
    // 0.1 + 0.2 is stored as 0.30000000000000004, not as the double nearest to 0.30: it counts as
    // drifted here, yet passes below because it still rounds to 30 cents.
    if (got != rounded_double(q, 2))
        ++c.drifted;
    // A finite double converts to a fraction without loss, so its cents are found exactly. q is
    // not rounded here and must already be whole cents, which holds for sums of amounts that were
    // each rounded to 2 decimals.
    if (round_exact(mpq_class(got), 2) == q)
        return;
    ++c.storedDiff;
    char buf[96];
    std::snprintf(buf, sizeof buf, ": stored %.17g", got);
    c.note(what + buf + ", exact " + q.get_str());
}

// A printed figure (its field of the line) against the exact value q at
// the decimals the figure shows.
void printed(Counts& c, const std::string& what, const std::string& line, int col, int width,
             const mpq_class& q) {
    // Device lines end at their last character, so a line may stop before this field; the field is
    // then empty instead of an out-of-range substr. Columns are counted in bytes, which equals
    // characters for the plan's ASCII names.
    std::string f = static_cast<int>(line.size()) > col
                        ? line.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width))
                        : std::string();
    std::string t;
    // Separators may or may not have been given up for room, so they are dropped before the value
    // is read.
    for (char ch : f)
        if (ch != ' ' && ch != ',')
            t += ch;
    if (t.find('*') != std::string::npos) {
        // Asterisks only for a figure too wide for its picture even as a
        // whole number.
        ++c.stars;
        // The test for room uses the figure without decimals or separators, the shortest form it
        // can take.
        const mpq_class whole = round_exact(q, 0);
        // A minus sign takes a place of its own: -1234567 needs 8 places, so asterisks in a field
        // 8 wide are a difference, while 123456789 needs 9 and may show them.
        const std::size_t need = mpz_class(abs(whole.get_num())).get_str().size() + (sgn(whole) < 0 ? 1 : 0);
        if (need > static_cast<std::size_t>(width))
            return;
        ++c.printedDiff;
        c.note(what + ": printed \"" + f + "\" for " + whole.get_str() + ", which fits");
        return;
    }
    ++c.printed;
    // The precision is read off the printed text, not the picture: "123,456.78" is compared at 2
    // decimals, and the same amount printed as "123457" at none.
    const auto dot = t.find('.');
    const int d = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    // A blank field is a difference even when the exact value is zero, because exact_of would
    // otherwise read it as a matching 0.
    if (!t.empty() && exact_of(t) == round_exact(q, d))
        return;
    ++c.printedDiff;
    c.note(what + ": printed \"" + f + "\", exact " + round_exact(q, d).get_str() + " (" + q.get_str() + ")");
}

// --- the plan ------------------------------------------------------------------

struct Sale {
    // Record number in products, counted from 1; it also indexes Plan::budprice directly.
    int product;
    // Quantity for one unit of the budget, kept as text so that the table and the exact side start
    // from the same typed digits.
    std::string qty;
    int month;
};
struct Row {
    // How often the operation is done; it multiplies the hours and every input quantity of the
    // row, along with the budget's units.
    std::string times;
    int month;
    // Record number in labor, from 1, which is also the index into Plan::wage.
    int labor;
    std::string hours;
    std::vector<std::pair<int, std::string>> inputs; // opinputs record, quantity
};
struct Budget {
    // Used by the whole-farm run; the budget run is recalculated at one unit whatever stands here.
    std::string units;
    std::vector<Sale> sales; // in date order
    std::vector<Row> rows;   // in date order
};

// The figures stay as typed text throughout, and both write_plan and exact_budget read them from
// here. The price lists carry a filler at index 0 so that an index equals a record number, while
// budgets has none and is reached with n - 1.
struct Plan {
    std::vector<std::string> wage;             // labor 1..L (index 0 unused)
    std::vector<std::string> inprice;          // opinputs 1..I
    std::vector<int> incat;                    // category of each input
    std::vector<std::string> budprice;         // products 1..P
    // The share is a percentage as typed, so the recalculation divides it by 100: 5.25 becomes
    // 0.0525 of income.
    std::string share = "5.25", rent = "12.5"; // residual: % of income, per unit
    std::vector<Budget> budgets;               // budget n at index n - 1
    // Sizes the category arrays, which hold one more element so that categories run from 1 to 8.
    static constexpr int categories = 8;
};

// Source of all the plan's random choices. They come from one seeded engine, so the same seed
// gives the same plan as long as the calls come in the same order; adding a draw anywhere changes
// everything after it.
class Typist {
public:
    explicit Typist(std::uint64_t seed) : g_(seed) {}
    // n must not be zero, since it is the divisor.
    std::uint64_t below(std::uint64_t n) { return g_() % n; }
    // A figure from lo to hi with 0 to maxDecimals decimals, as typed.
    std::string figure(double lo, double hi, int maxDecimals) {
        // The number of decimals is drawn first, so figures of one kind come in mixed precision,
        // as if typed by hand.
        const int d = static_cast<int>(below(static_cast<std::uint64_t>(maxDecimals) + 1));
        // The shift keeps the top 53 bits, as many as a double holds, and the scale of 2^-53 puts
        // u in [0, 1).
        const double u = static_cast<double>(g_() >> 11) * 0x1p-53;
        const double scale = std::pow(10.0, d);
        // The figure is held as a whole count of its last decimal place, and truncation could make
        // that zero: 0.249 drawn with no decimals gives 0. The lower limit of 1 turns it into "1",
        // so no price or quantity is zero.
        const long long k = std::max(1LL, static_cast<long long>((lo + (hi - lo) * u) * scale));
        // Goes through text because mpz_class has no constructor from long long.
        const mpz_class kz(std::to_string(k), 10);
        const mpz_class p = pow10z(d);
        std::string s = mpz_class(kz / p).get_str();
        if (d > 0) {
            const std::string f = mpz_class(kz % p).get_str();
            // The remainder loses its leading zeros and needs them back: k = 1005 with 3 decimals
            // leaves 5, which is padded to "005" and gives "1.005" instead of "1.5".
            s += "." + std::string(static_cast<std::size_t>(d) - f.size(), '0') + f;
        }
        return s;
    }

private:
    std::mt19937_64 g_;
};

// Builds a plan whose every reference is within its own lists: 10 kinds of labour, 80 inputs, 12
// products and 8 categories. The upper limits are repeated in the draws for the budgets below, so
// a list and the draws that point into it must be changed together.
Plan make_plan(int nbud, std::uint64_t seed) {
    Typist ty(seed);
    Plan p;
    // Filler for index 0, which keeps index and record number equal; it is not written to the
    // table.
    p.wage.push_back("");
    for (int k = 1; k <= 10; ++k)
        p.wage.push_back(ty.figure(8, 30, 2));
    p.inprice.push_back("");
    p.incat.push_back(0);
    for (int k = 1; k <= 80; ++k) {
        p.inprice.push_back(ty.figure(0.05, 10, 4));
        p.incat.push_back(1 + static_cast<int>(ty.below(Plan::categories)));
    }
    p.budprice.push_back("");
    for (int k = 1; k <= 12; ++k)
        p.budprice.push_back(ty.figure(2, 20, 2));
    for (int b = 1; b <= nbud; ++b) {
        Budget bud;
        bud.units = ty.figure(1, 500, 4);
        // Months 9, 10 and 11 in turn, so the sales are in date order without a sort. The braces
        // matter too: a braced list is evaluated from left to right, so the product is drawn
        // before the quantity with any compiler.
        for (int s = 0; s < 3; ++s)
            bud.sales.push_back({1 + static_cast<int>(ty.below(12)), ty.figure(5, 200, 4), 9 + s});
        std::vector<int> months;
        for (int r = 0; r < 20; ++r)
            months.push_back(1 + static_cast<int>(ty.below(12)));
        // Sorting the months first makes the rows come out in date order, as Budget::rows
        // requires.
        std::sort(months.begin(), months.end());
        for (int m : months) {
            Row row;
            row.times = ty.figure(0.5, 2, 2);
            row.month = m;
            row.labor = 1 + static_cast<int>(ty.below(10));
            row.hours = ty.figure(0.05, 2, 3);
            std::vector<int> picked;
            // Draws again until six different inputs are found, so an input stands at most once in
            // a row. It may well return in other rows of the budget, which is what gives an input
            // several lines to be summed.
            while (picked.size() < 6) {
                const int i = 1 + static_cast<int>(ty.below(80));
                if (std::find(picked.begin(), picked.end(), i) == picked.end())
                    picked.push_back(i);
            }
            for (int i : picked)
                row.inputs.push_back({i, ty.figure(0.1, 5, 4)});
            bud.rows.push_back(row);
        }
        p.budgets.push_back(bud);
    }
    return p;
}

// Pads the month for the eight-digit dates: 9 gives "09", so "2024" + "09" + "01".
std::string two(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

// Writes the plan's tables (every table of both sets) into `dir`.
RunTables write_plan(const fs::path& dir, const Plan& p) {
    // The returned tables are open on files in dir, so the folder must outlast them. Record
    // numbers in the master tables equal the indexes in Plan, and the tables of a budget are tied
    // together by budkey(b).
    RunTables t;
    // Creates one table and calls fill once for each record, numbered from 1, to name the values
    // it wants to set. Fields are matched by name, so fill need not know their order.
    auto make = [&](const char* name, int count,
                    const std::function<void(int, std::map<std::string, std::string>&)>& fill) {
        auto tb = Table::create(dir / (std::string(name) + ".dbf"), schema_of(name).fields);
        std::vector<std::string> names;
        // The values are handed over as text, so character and date fields are the ones filled;
        // the names fix the order of texts in the callback.
        for (const FieldDef& f : tb->fields())
            if (f.type == 'C' || f.type == 'D')
                names.push_back(f.name);
        // A count of zero leaves the new table without records.
        if (count > 0)
            tb->replaceRecords(
                names, count,
                [&](int rec, std::vector<std::string>& texts) {
                    std::map<std::string, std::string> v;
                    fill(rec, v);
                    for (std::size_t i = 0; i < names.size(); ++i) {
                        auto it = v.find(names[i]);
                        // A field that fill did not mention keeps the text it was given with.
                        if (it != v.end())
                            texts[i] = it->second;
                    }
                },
                Table::Durability::Scratch);
        return tb;
    };
    t.param = make("param", 1, [](int, auto& v) {
        // clang-format off
        v = {{"diefuel", "3"}, {"elec", "0.1"}, {"gas", "3"}, {"lpgas", "2"}, {"natgas", "1"},
             {"stint", "0"}, {"itint", "8"}, {"location", ", Exact County"}, {"comment", "Exact."}};
        // clang-format on
    });
    // One less than the list's size, because index 0 is a filler and no record.
    t.labor = make("labor", static_cast<int>(p.wage.size()) - 1, [&](int k, auto& v) {
        v = {{"name", "Labor " + std::to_string(k)}, {"unit", "hour"}, {"price", p.wage[k]}};
    });
    t.opincats = make("opincats", Plan::categories, [](int k, auto& v) {
        v = {{"name", "Category " + std::to_string(k)}};
    });
    // The category is stored as text in catnum and must be the same number that exact_budget uses
    // to add up categories.
    t.opinputs = make("opinputs", static_cast<int>(p.inprice.size()) - 1, [&](int k, auto& v) {
        // clang-format off
        v = {{"name", "Input " + std::to_string(k)}, {"unit", "lb"}, {"price", p.inprice[k]},
             {"catnum", std::to_string(p.incat[k])}, {"costyld", "N"}};
        // clang-format on
    });
    t.products = make("products", static_cast<int>(p.budprice.size()) - 1, [&](int k, auto& v) {
        v = {{"name", "Product " + std::to_string(k)}, {"unit", "bu"}, {"budprice", p.budprice[k]}};
    });
    // The order counts: record 1 is the share and record 2 the rent. Each budget refers to them by
    // these numbers in r1num and r2num, and the whole-farm check reads their usage by the same
    // numbers.
    t.residual = make("residual", 2, [&](int k, auto& v) {
        if (k == 1)
            v = {{"name", "Share"}, {"calnum", "2"}, {"pincome", p.share}};
        else
            v = {{"name", "Rent"}, {"calnum", "1"}, {"costacre", p.rent}};
    });
    // Empty tables for machinery and durable inputs, so the exact side has no fixed expenses and
    // total expenses equal direct expenses. The handles made here are dropped, hence the opening
    // by name below.
    for (const char* n : {"tractors", "selfpros", "implmnts", "durinv", "opnames"})
        make(n, 0, [](int, auto&) {});
    auto open = [&](const char* n) { return Table::open(dir / (std::string(n) + ".dbf")); };
    t.tractors = open("tractors");
    t.selfpros = open("selfpros");
    t.implmnts = open("implmnts");
    t.durinv = open("durinv");
    t.opnames = open("opnames");
    const int nb = static_cast<int>(p.budgets.size());
    // The units go into acrebud as typed; the sales and rows below find their budget through the
    // same budid.
    t.abud = make("abud", nb, [&](int b, auto& v) {
        // clang-format off
        v = {{"budid", *budkey(b)}, {"title1", "Budget " + std::to_string(b)}, {"title2", "Exact"},
             {"bcfm", "1"}, {"eim", "12"}, {"ulm", "0"}, {"budnum", "1"}, {"acrebud", p.budgets[b - 1].units},
             {"budunit", "acre"}, {"r1num", "1"}, {"r2num", "2"}};
        // clang-format on
    });
    // The sales and rows of all budgets are flattened into one list each, so that a record number
    // finds its entry directly. They hold pointers into p, which must stay unchanged while the
    // tables are filled.
    std::vector<std::pair<int, const Sale*>> sales;
    std::vector<std::pair<int, const Row*>> rows;
    for (int b = 1; b <= nb; ++b) {
        for (const Sale& s : p.budgets[b - 1].sales)
            sales.push_back({b, &s});
        for (const Row& r : p.budgets[b - 1].rows)
            rows.push_back({b, &r});
    }
    t.cbud = make("cbud", static_cast<int>(sales.size()), [&](int rec, auto& v) {
        // Records count from 1 and the list from 0.
        const auto& [b, s] = sales[static_cast<std::size_t>(rec - 1)];
        // clang-format off
        v = {{"budid", *budkey(b)}, {"bdpddate", "2024" + two(s->month) + "01"},
             {"bdpdnum", std::to_string(s->product)}, {"bdpdquan", s->qty}};
        // clang-format on
    });
    t.bbud = make("bbud", static_cast<int>(rows.size()), [&](int rec, auto& v) {
        // Rows are written budget by budget and, within one, by month, the order they have in the
        // plan.
        const auto& [b, r] = rows[static_cast<std::size_t>(rec - 1)];
        // clang-format off
        v = {{"budid", *budkey(b)}, {"bdopdate", "2024" + two(r->month) + "15"}, {"bdoptimes", r->times},
             {"bdsplabor", std::to_string(r->labor)}, {"bdsplabiq", r->hours}};
        // clang-format on
        for (std::size_t i = 0; i < r->inputs.size(); ++i) {
            // The six inputs go to numbered field pairs: the first to bdop1oi and bdop1oiq, the
            // sixth to bdop6oi and bdop6oiq.
            v["bdop" + std::to_string(i + 1) + "oi"] = std::to_string(r->inputs[i].first);
            v["bdop" + std::to_string(i + 1) + "oiq"] = r->inputs[i].second;
        }
    });
    t.dbud = make("dbud", 0, [](int, auto&) {});
    t.ebud = make("ebud", 0, [](int, auto&) {});
    return t;
}

// --- the exact recalculation of one budget at `units` ---------------------------

struct ExactBudget {
    // Quantities and hours are kept unrounded, amounts as sums of lines already rounded to cents.
    // That difference decides how each may be compared: amounts with stored_sum, quantities only
    // after rounding.
    std::vector<mpq_class> saleAmt, saleQty;     // by sale, in date order
    std::map<int, mpq_class> inQty, inLines;     // by input: summed quantity, summed line amounts
    std::map<int, mpq_class> labHrs, labCst;     // by labour record
    mpq_class cat[Plan::categories + 1];         // line amounts by category
    // A multimap because an input or a kind of labour used in several rows gives several lines of
    // one name.
    std::multimap<std::string, mpq_class> lines; // every line amount by line name
    mpq_class income, direct;
    // Indexed by month from 1 to 12; element 0 stays unused.
    mpq_class monthIncome[13], monthDirect[13], monthLabour[13];
    mpq_class monthCat[13][Plan::categories + 1];
};

// Follows the order of rounding that the stored amounts are held to: multiply exactly, round each
// line to cents once, then add the rounded lines. Rounding a quantity earlier, or only the total,
// would give other cents.
ExactBudget exact_budget(const Plan& p, const Budget& b, const mpq_class& units) {
    ExactBudget e;
    for (const Sale& s : b.sales) {
        // Not rounded: the farm adds these quantities over all budgets before they are compared at
        // 2 decimals.
        const mpq_class q = exact_of(s.qty) * units;
        const mpq_class amt = round_exact(exact_of(p.budprice[s.product]) * q, 2);
        e.saleQty.push_back(q);
        e.saleAmt.push_back(amt);
        e.income += amt;
        e.monthIncome[s.month] += amt;
    }
    for (const Row& r : b.rows) {
        // Times over and units are common to the labour and all the inputs of the row.
        const mpq_class time = exact_of(r.times) * units;
        const mpq_class hrs = time * exact_of(r.hours);
        const mpq_class cst = round_exact(hrs * exact_of(p.wage[r.labor]), 2);
        e.labHrs[r.labor] += hrs;
        e.labCst[r.labor] += cst;
        // The text must be the same as the name write_plan gives the record, as the lines are
        // matched by name later.
        e.lines.insert({"Labor " + std::to_string(r.labor), cst});
        e.direct += cst;
        e.monthDirect[r.month] += cst;
        e.monthLabour[r.month] += cst;
        for (const auto& [i, qty] : r.inputs) {
            const mpq_class aq = time * exact_of(qty);
            // For example, 1.5 times on 2.25 units at 0.4 each is a quantity of 1.35; at a price
            // of 0.35 that is 0.4725, which enters the sums as 0.47.
            const mpq_class bc = round_exact(aq * exact_of(p.inprice[i]), 2);
            e.inQty[i] += aq;
            e.inLines[i] += bc;
            e.cat[p.incat[i]] += bc;
            e.lines.insert({"Input " + std::to_string(i), bc});
            e.direct += bc;
            e.monthDirect[r.month] += bc;
            e.monthCat[r.month][p.incat[i]] += bc;
        }
    }
    return e;
}

// --- table C of each budget of a budget run --------------------------------------

class TableCChecker : public BudgetPrinter {
public:
    // Keeps references only, so the plan and the counts must outlive the run.
    TableCChecker(const Plan& p, Counts& c) : p_(p), c_(c) {}

    // Does its checking while the run is under way, because st holds the amounts of the budget
    // just worked out. The stored amounts are compared first, then table C is printed from the
    // same state and compared.
    void prtbudout(const RunContext& ctx, RunState& st) override {
        const int n = st.prtinitab;
        const Budget& b = p_.budgets[static_cast<std::size_t>(n - 1)];
        // The plan's own units do not matter here, so the amounts are for a single unit.
        const ExactBudget e = exact_budget(p_, b, 1); // one unit in a budget run
        const std::string tag = "budget " + std::to_string(n);
        checkStored(st, e, tag);

        // A new device for every budget, so the lines checked below belong to this budget alone.
        DeviceFile dev;
        LinePrinter lp;
        lp.tn = 1;
        lp.tbn = n;
        lp.locat = st.locat;
        lp.comatend = st.comatend;
        tchead(ctx, st, dev, lp, budt_titleprt);
        checkPrinted(dev.lines(), b, e, tag);
        // Compared with the number of budgets in the plan after the run, so that a run which skips
        // budgets cannot pass unnoticed.
        ++budgets;
    }
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext&, RunState&) override {}
    // Table C reads no usage field: the usage is written once, at the end.
    bool reads_usage_tables() const override { return false; }
    int budgets = 0;

private:
    void checkStored(const RunState& st, const ExactBudget& e, const std::string& tag) {
        // A failed ASSERT leaves only this method; the printed table is still checked after it.
        ASSERT_EQ(st.c, static_cast<int>(e.saleAmt.size())) << tag;
        for (int j = 1; j <= st.c; ++j)
            stored(c_, tag + " sale", st.prod[static_cast<std::size_t>(j)].cprodamnt, e.saleAmt[j - 1], 2);
        // Every line amount, matched by the line's name.
        std::multimap<std::string, double> got;
        // The run's lines count from 1. The name tells which field holds the amount: bcinp for an
        // input, btotlabc for labour.
        for (int a = 1; a <= st.a; ++a) {
            const BudgetLine& l = st.line[static_cast<std::size_t>(a)];
            if (l.aitemname.rfind("Input ", 0) == 0)
                got.insert({l.aitemname, l.bcinp});
            else if (l.aitemname.rfind("Labor ", 0) == 0)
                got.insert({l.aitemname, l.btotlabc});
        }
        // Catches a surplus line, which the loop over the exact names would not see.
        ASSERT_EQ(got.size(), e.lines.size()) << tag;
        // Takes one name at a time with all its lines, then jumps to the next name.
        for (auto it = e.lines.begin(); it != e.lines.end();) {
            const auto range = e.lines.equal_range(it->first);
            std::vector<mpq_class> want;
            std::vector<double> have;
            for (auto w = range.first; w != range.second; ++w)
                want.push_back(w->second);
            const auto g = got.equal_range(it->first);
            for (auto h = g.first; h != g.second; ++h)
                have.push_back(h->second);
            // Lines of one name carry nothing to tell them apart, so both sides are sorted and
            // compared by rank.
            std::sort(want.begin(), want.end());
            std::sort(have.begin(), have.end());
            // A line missing under this name is passed as NaN, which cannot equal the exact amount
            // and so counts as a difference.
            for (std::size_t k = 0; k < want.size(); ++k)
                stored(c_, tag + " line " + it->first, k < have.size() ? have[k] : NAN, want[k], 2);
            it = range.second;
        }
        for (int k = 1; k <= st.ee; ++k) {
            const OpInputItem& it = st.citem[static_cast<std::size_t>(k)];
            const mpq_class& q = e.inQty.at(it.which_opinnum);
            // An input's own amount is its summed quantity times the price, rounded once, not the
            // sum of its rounded lines. Two lines of 0.4725 are 0.47 each and add up to 0.94, but
            // the input as a whole is 0.945 and shows 0.95.
            stored(c_, tag + " " + it.citemname, it.citemcst, q * exact_of(p_.inprice[it.which_opinnum]), 2);
        }
        for (const auto& [k, cst] : e.labCst)
            stored_sum(c_, tag + " labour", st.labor[static_cast<std::size_t>(k)].labor_cst, cst);
        // The run's list may be shorter than the plan's categories; one beyond its end is taken as
        // 0, which agrees if the budget used nothing from it.
        for (int g = 1; g <= Plan::categories; ++g)
            stored_sum(c_, tag + " category", g < static_cast<int>(st.ditemamnt.size()) ? st.ditemamnt[g] : 0,
                       e.cat[g]);
        stored_sum(c_, tag + " income", st.totincome, e.income);
        stored_sum(c_, tag + " direct", st.totdircst, e.direct);
        // The total is held to the direct expenses, as the plan has no fixed ones.
        stored_sum(c_, tag + " total", st.tottotcst, e.direct);
    }

    void checkPrinted(const std::vector<std::string>& lines, const Budget& b, const ExactBudget& e,
                      const std::string& tag) {
        // Price, quantity and amount stand in columns 31 to 38, 39 to 49 and 50 to 59 with no gap
        // between them, so a wide figure may have given up decimals to keep apart from its
        // neighbour.
        auto item = [&](const std::string& l, const std::string& what, const mpq_class& price,
                        const mpq_class& qty, const mpq_class& amount) {
            printed(c_, tag + " " + what + " price", l, 31, 8, price);
            printed(c_, tag + " " + what + " quantity", l, 39, 11, qty);
            printed(c_, tag + " " + what + " amount", l, 50, 10, amount);
        };
        auto total = [&](const std::string& l, const std::string& what, const mpq_class& amount) {
            printed(c_, tag + " " + what, l, 50, 10, amount);
        };
        // The heading last seen. An item line is recognised by its section and its first words
        // together, so the lines must be read from top to bottom.
        std::string section;
        int sale = 0, labour = 0;
        // Starts as income less expenses and shrinks with each residual item met, so it is right
        // for the RESIDUAL RETURNS line once the items above it have been read.
        mpq_class resret = e.income - e.direct;
        const mpq_class share = exact_of(p_.share), rent = exact_of(p_.rent);
        for (const std::string& l : lines) {
            if (l == "INCOME" || l == "DIRECT EXPENSES" || l == "FIXED EXPENSES" || l == "RESIDUAL ITEMS") {
                section = l;
                continue;
            }
            auto starts = [&](const char* s) { return l.rfind(s, 0) == 0; };
            if (starts("TOTAL INCOME"))
                total(l, "total income", e.income);
            else if (starts("TOTAL DIRECT EXPENSES"))
                total(l, "total direct", e.direct);
            else if (starts("RETURNS ABOVE DIRECT EXPENSES"))
                total(l, "returns above direct", e.income - e.direct);
            else if (starts("TOTAL FIXED EXPENSES"))
                total(l, "total fixed", 0);
            else if (starts("TOTAL SPECIFIED EXPENSES"))
                total(l, "total specified", e.direct);
            else if (starts("RETURNS ABOVE TOTAL SPECIFIED"))
                total(l, "returns above total", e.income - e.direct);
            else if (starts("RESIDUAL RETURNS"))
                total(l, "residual returns", resret);
            else if (section == "INCOME" && starts("  Product ")) {
                // The sales print in date order, as the budget lists them.
                const int j = sale++;
                // Stops before reading past the budget's sales if the table prints too many; too
                // few are caught by the count at the end.
                ASSERT_LT(j, static_cast<int>(b.sales.size())) << tag;
                item(l, "sale", exact_of(p_.budprice[b.sales[static_cast<std::size_t>(j)].product]),
                     e.saleQty[j], e.saleAmt[j]);
            } else if (section == "DIRECT EXPENSES" && starts("    Input ")) {
                // The number follows "    Input ", which is ten characters long, and ends before
                // the price column at 31.
                const int i = std::stoi(trim(l.substr(10, 15)));
                item(l, "Input " + std::to_string(i), exact_of(p_.inprice[i]), e.inQty.at(i),
                     round_exact(e.inQty.at(i) * exact_of(p_.inprice[i]), 2));
            } else if (section == "DIRECT EXPENSES" && starts("  Labor ")) {
                // The name of the labour stands on a line of its own, and the Special Labor line
                // below it holds the figures. The number is remembered from one to the other.
                labour = std::stoi(trim(l.substr(8)));
            } else if (section == "DIRECT EXPENSES" && starts("    Special Labor")) {
                item(l, "Labor " + std::to_string(labour), exact_of(p_.wage[labour]), e.labHrs.at(labour),
                     e.labCst.at(labour));
            } else if (section == "RESIDUAL ITEMS" && starts("  Share")) {
                // Left unrounded both here and in the running residual returns; rounding happens
                // only when a printed figure is compared.
                const mpq_class amount = share / 100 * e.income;
                item(l, "share", e.income, share / 100, amount);
                resret -= amount;
            } else if (section == "RESIDUAL ITEMS" && starts("  Rent")) {
                // One unit of the budget, so the quantity is 1 and the amount equals the rent for
                // a unit.
                item(l, "rent", rent, 1, rent);
                resret -= rent;
            }
        }
        EXPECT_EQ(sale, static_cast<int>(e.saleAmt.size())) << tag;
    }
    const Plan& p_;
    Counts& c_;
};

void report(const char* what, const Counts& c) {
    std::printf(
        "[ exact    ] %s: %ld stored amounts compared, %ld differ (%ld sums by labour type a sliver of "
        "a cent off the double nearest to their cents); %ld printed figures compared, %ld differ, %ld "
        "shown as asterisks\n",
        what, c.stored, c.storedDiff, c.drifted, c.printed, c.printedDiff, c.stars);
    for (const auto& e : c.examples)
        std::printf("             %s\n", e.c_str());
}

} // namespace

// The seed is fixed, so a failure comes back with the same budgets and figures.
TEST(ExactPlan, BudgetTablesAgreeWithAnExactRecalculation) {
    fixture::TempDir dir;
    const Plan p = make_plan(1000, 5);
    const RunTables t = write_plan(dir.path(), p);
    const RunContext ctx = RunContext::load(t);
    Counts c;
    RunState st;
    gentest::NullSink sink;
    TableCChecker printer(p, c);
    ASSERT_EQ(GENERATE(ctx, st, 1, printer, sink).errorcheck, 0);
    EXPECT_EQ(printer.budgets, 1000);
    report("budget run, table C", c);
    EXPECT_EQ(c.storedDiff, 0);
    EXPECT_EQ(c.printedDiff, 0);
    // A lower bound on the work done: lines are picked by their first words, so a changed layout
    // could otherwise match nothing and pass without a difference.
    EXPECT_GT(c.printed, 50000);
}

namespace {

// One whole-farm run of a plan of `nbud` budgets, its stored totals and
// usage and its tables 2, 3 and 4 against the exact farm.
void whole_farm_plan(int nbud, std::uint64_t seed, Counts& c) {
    // The folder must live to the end of the function, because the usage is read from the tables
    // after the run.
    fixture::TempDir dir;
    const Plan p = make_plan(nbud, seed);
    const RunTables t = write_plan(dir.path(), p);
    const RunContext ctx = RunContext::load(t);
    RunState st;
    gentest::NullSink sink;
    struct Quiet : BudgetPrinter {
        void prtbudout(const RunContext&, RunState&) override {}
        void endbudrun(const RunContext&, RunState&) override {}
        void prtwfout(const RunContext&, RunState&) override {}
    } quiet;
    // A failed ASSERT returns from this function, not from the test that called it. The plan is
    // counted only after this line, so the caller's check on the number of plans shows a run that
    // gave up.
    ASSERT_EQ(GENERATE(ctx, st, 2, quiet, sink).errorcheck, 0);
    ++c.plans;

    // The farm, exactly: every budget at its units.
    const int P = static_cast<int>(p.budprice.size()) - 1, I = static_cast<int>(p.inprice.size()) - 1;
    // One element more than there are records, so that record numbers serve as indexes here too.
    std::vector<mpq_class> prodAmt(P + 1), prodQty(P + 1), inQty(I + 1), labHrs(p.wage.size()),
        labCst(p.wage.size());
    mpq_class cat[Plan::categories + 1], income, direct;
    mpq_class mInc[13], mDir[13], mLab[13], mCat[13][Plan::categories + 1];
    mpq_class shareUse, rentUse;
    const mpq_class share = exact_of(p.share), rent = exact_of(p.rent);
    for (const Budget& b : p.budgets) {
        // Unlike table C, the farm takes every budget at its typed units. Lines are rounded to
        // cents at that size, so the farm is not a multiple of the one-unit budgets.
        const mpq_class units = exact_of(b.units);
        const ExactBudget e = exact_budget(p, b, units);
        for (std::size_t j = 0; j < b.sales.size(); ++j) {
            prodAmt[b.sales[j].product] += e.saleAmt[j];
            prodQty[b.sales[j].product] += e.saleQty[j];
        }
        for (const auto& [i, q] : e.inQty)
            inQty[i] += q;
        for (const auto& [k, h] : e.labHrs)
            labHrs[k] += h;
        for (const auto& [k, v] : e.labCst)
            labCst[k] += v;
        for (int g = 1; g <= Plan::categories; ++g)
            cat[g] += e.cat[g];
        income += e.income;
        direct += e.direct;
        for (int m = 1; m <= 12; ++m) {
            mInc[m] += e.monthIncome[m];
            mDir[m] += e.monthDirect[m];
            mLab[m] += e.monthLabour[m];
            for (int g = 1; g <= Plan::categories; ++g)
                mCat[m][g] += e.monthCat[m][g];
        }
        // The residual usage holds whole dollars, rounded at each budget.
        shareUse = round_exact(shareUse + e.income * share / 100, 0);
        // Rounding the running total at each budget differs from rounding once at the end: two
        // rents of 100.4 give 100 and then 200, while their sum of 200.8 would give 201. The
        // budgets must therefore be taken in the run's order.
        rentUse = round_exact(rentUse + rent * units, 0);
    }
    mpq_class labour;
    for (const auto& v : labCst)
        labour += v;

    // The farm's amounts must be the very doubles nearest to their cents; the drift allowed to a
    // single budget's sums is not allowed here.
    for (int k = 1; k <= P; ++k)
        stored(c, "farm product", st.wf_cprodamnt[k], prodAmt[k], 2);
    for (int g = 1; g <= Plan::categories; ++g)
        stored(c, "farm category", st.wf_ditemamnt[g], cat[g], 2);
    stored(c, "farm income", st.wf_totincome, income, 2);
    stored(c, "farm direct", st.wf_totdircst, direct, 2);
    stored(c, "farm labour", st.wf_labor_cst, labour, 2);
    for (int m = 1; m <= 12; ++m) {
        stored(c, "farm month income", st.wf_income[m], mInc[m], 2);
        stored(c, "farm month direct", st.wf_drcst[m], mDir[m], 2);
        stored(c, "farm month labour", st.wf_lbcst[m], mLab[m], 2);
        for (int g = 1; g <= Plan::categories; ++g)
            stored(c, "farm month category", st.wf_catcst[m][g], mCat[m][g], 2);
    }
    // The usage fields on disk.
    for (int k = 1; k <= P; ++k)
        stored(c, "product usage", t.products->num(k, "usage"), prodQty[k], 2);
    // Usage is the unrounded quantity added over all budgets and rounded to 2 decimals once.
    for (int i = 1; i <= I; ++i)
        stored(c, "input usage", t.opinputs->num(i, "usage"), inQty[i], 2);
    for (std::size_t k = 1; k < p.wage.size(); ++k)
        stored(c, "labour usage", t.labor->num(static_cast<int>(k), "usage"), labHrs[k], 2);
    stored(c, "share usage", t.residual->num(1, "usage"), shareUse, 0);
    stored(c, "rent usage", t.residual->num(2, "usage"), rentUse, 0);

    // Table 2.
    {
        DeviceFile dev;
        LinePrinter lp;
        lp.wftn = 2;
        lp.comatend = st.comatend;
        wftahead(dev, lp, ctx, st);
        for (const std::string& l : dev.lines()) {
            auto starts = [&](const char* s) { return l.rfind(s, 0) == 0; };
            // Serves every line of returns, as direct and total expenses are the same in this
            // plan.
            const mpq_class returns = income - direct;
            if (starts("  Product ")) {
                const int k = std::stoi(trim(l.substr(10, 10)));
                printed(c, "table 2 price", l, 35, 8, exact_of(p.budprice[k]));
                printed(c, "table 2 quantity", l, 45, 13, prodQty[k]);
                printed(c, "table 2 amount", l, 60, 11, prodAmt[k]);
            } else if (starts("  Category ")) {
                const int g = std::stoi(trim(l.substr(11, 10)));
                // A category's amount is printed twice on its line, at column 32 and in the amount
                // column at 60; both must agree.
                printed(c, "table 2 category", l, 32, 11, cat[g]);
                printed(c, "table 2 category", l, 60, 11, cat[g]);
            } else if (starts("  LABOR")) {
                printed(c, "table 2 labour", l, 35, 8, labour);
                printed(c, "table 2 labour", l, 60, 11, labour);
            } else if (starts("TOTAL INCOME"))
                printed(c, "table 2 income", l, 60, 11, income);
            else if (starts("TOTAL DIRECT EXPENSES"))
                printed(c, "table 2 direct", l, 60, 11, direct);
            else if (starts("RETURNS ABOVE"))
                printed(c, "table 2 returns", l, 60, 11, returns);
            else if (starts("TOTAL SPECIFIED EXPENSES"))
                printed(c, "table 2 specified", l, 60, 11, direct);
            else if (starts("  Share"))
                printed(c, "table 2 share", l, 60, 11, shareUse);
            else if (starts("  Rent"))
                printed(c, "table 2 rent", l, 60, 11, rentUse);
            else if (starts("RESIDUAL RETURNS"))
                printed(c, "table 2 residual returns", l, 60, 11, returns - shareUse - rentUse);
        }
    }
    // Table 3.
    {
        DeviceFile dev;
        LinePrinter lp;
        lp.wftn = 3;
        lp.comatend = st.comatend;
        wftbhead(dev, lp, ctx, st);
        mpq_class toDate;
        for (const std::string& l : dev.lines()) {
            auto starts = [&](const char* s) { return l.rfind(s, 0) == 0; };
            // Twelve fields of 8 columns from column 22 on: March starts at 38 and December at
            // 110. They touch each other, so large amounts may show fewer decimals or asterisks.
            auto months = [&](const char* what, auto value) {
                for (int m = 1; m <= 12; ++m)
                    printed(c, what, l, 22 + 8 * (m - 1), 8, value(m));
            };
            if (starts("TOTAL INCOME"))
                months("table 3 income", [&](int m) { return mInc[m]; });
            else if (starts("  Category ")) {
                const int g = std::stoi(trim(l.substr(11, 10)));
                months("table 3 category", [&](int m) { return mCat[m][g]; });
            } else if (starts("  LABOR"))
                months("table 3 labour", [&](int m) { return mLab[m]; });
            else if (starts("TOTAL DIRECT EXPENSES"))
                months("table 3 direct", [&](int m) { return mDir[m]; });
            else if (starts("DIRECT EXPENSES "))
                months("table 3 net", [&](int m) { return mpq_class(mInc[m] - mDir[m]); });
            else if (starts("EXPENSES TO DATE"))
                months("table 3 to date", [&](int m) {
                    // Net income from January up to month m, added afresh for each column, so
                    // March holds the first three months.
                    mpq_class s;
                    for (int k = 1; k <= m; ++k)
                        s += mInc[k] - mDir[k];
                    return s;
                });
        }
    }
    // Table 4.
    {
        DeviceFile dev;
        LinePrinter lp;
        lp.wftn = 4;
        wftdhead(dev, lp, ctx, st);
        for (const std::string& l : dev.lines()) {
            auto starts = [&](const char* s) { return l.rfind(s, 0) == 0; };
            // The amount is the farm's unrounded quantity times the price, rounded only to be
            // compared. It can differ by some cents from table 2, which adds up lines that were
            // rounded one by one.
            auto use = [&](const char* what, const mpq_class& u, const mpq_class& price) {
                printed(c, what, l, 47, 10, u);
                printed(c, what, l, 57, 10, price);
                printed(c, what, l, 67, 11, u * price);
            };
            if (starts("  Product ")) {
                const int k = std::stoi(trim(l.substr(10, 10)));
                use("table 4 product", prodQty[k], exact_of(p.budprice[k]));
            } else if (starts("  Labor ")) {
                const int k = std::stoi(trim(l.substr(8, 10)));
                use("table 4 labour", labHrs[static_cast<std::size_t>(k)],
                    exact_of(p.wage[static_cast<std::size_t>(k)]));
            } else if (starts("  Input ")) {
                const int i = std::stoi(trim(l.substr(8, 10)));
                use("table 4 input", inQty[i], exact_of(p.inprice[i]));
            }
        }
    }
}

} // namespace

// Five plans of 300 budgets, from seeds 9 to 13, share one set of counts.
TEST(ExactPlan, WholeFarmTablesAgreeWithAnExactRecalculation) {
    Counts c;
    for (std::uint64_t seed = 9; seed < 14; ++seed)
        whole_farm_plan(300, seed, c);
    EXPECT_EQ(c.plans, 5);
    report("whole-farm run, tables 2 to 4", c);
    EXPECT_EQ(c.storedDiff, 0);
    EXPECT_EQ(c.printedDiff, 0);
    // As in the budget test, this makes sure that table lines were recognised and compared at all.
    EXPECT_GT(c.printed, 2000);
}
