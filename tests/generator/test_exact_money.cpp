// The rounding of money and quantities against exact rational arithmetic.
//
// Figures are drawn as the fields let a user type them (prices with two
// decimals, quantities and units with up to four, rates with up to six,
// each within its field's width), read as the program reads them, and
// combined as the line routines and the whole-farm totals combine them:
// products of typed figures, shares by division, interest over months,
// sums over the budgets of a plan, percentages of budget totals and the
// quantities and amounts of the resources table. Every rounding the
// program makes of the result (money to the cent, whole dollars, the store's
// fields with two and four decimals, the printers' digits) is compared with
// the rounding of the exact rational value, half away from zero, worked out
// here with GMP.
//
// A double cannot tell every value from the half it lies next to: a
// computed figure carries the error of its reading and of each operation
// (at most half a unit of the last binary place each, relative to the
// figures involved), and the rule takes four units of the last binary
// place around a half as the half, so that a computed half goes away from
// zero. A value whose distance from the half is within that error plus the
// four units is closer to a half than the double resolves: such values are
// counted, and may round either way. Every other value must round exactly
// as its exact value does.
#include "datasets/numtext.h"
#include "datasets/rounding.h"
#include "generator/money.h"

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tavo;

constexpr double half_unit = 0x1p-53; // the relative error of one rounding of a double

mpz_class pow10z(int d) {
    mpz_class p = 1;
    for (int i = 0; i < d; ++i)
        p *= 10;
    return p;
}

// A figure as typed into a numeric text field: its text, the double the
// program reads from it and its exact value.
struct Typed {
    std::string text;
    double v = 0;
    mpq_class q;
};

class Draw {
public:
    explicit Draw(std::uint64_t seed) : g_(seed) {}
    std::uint64_t below(std::uint64_t n) { return g_() % n; }
    double uniform() { return static_cast<double>(g_() >> 11) * 0x1p-53; }
    // 10^x for x uniform in [lo, hi).
    double magnitude(double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * uniform()); }

    // A figure near `target` (> 0) with 0 to `maxDecimals` decimals (so that
    // short figures, whose products often end in a half, are common) in at
    // most `width` characters, negative when `negative`.
    Typed typed(int maxDecimals, int width, double target, bool negative = false) {
        const int d = static_cast<int>(below(static_cast<std::uint64_t>(maxDecimals) + 1));
        const int digits = width - (d > 0 ? 1 : 0) - (negative ? 1 : 0);
        const double maxk = std::pow(10.0, digits) - 1;
        double k = std::floor(target * std::pow(10.0, d) * (0.5 + uniform()));
        k = std::clamp(k, 1.0, maxk);
        const mpz_class kz(static_cast<unsigned long>(k));
        const mpz_class p = pow10z(d);
        const mpz_class whole = kz / p, frac = kz % p;
        std::string text = (negative ? "-" : "") + whole.get_str();
        if (d > 0) {
            std::string f = frac.get_str();
            text += "." + std::string(static_cast<std::size_t>(d) - f.size(), '0') + f;
        }
        Typed t;
        t.text = text;
        t.v = numval(text);
        t.q = mpq_class(kz, p);
        t.q.canonicalize();
        if (negative)
            t.q = -t.q;
        return t;
    }

private:
    std::mt19937_64 g_;
};

// The exact rounding of q to d decimals, half away from zero, as a whole
// number of the last kept place (signed) and as text ("-12.35", "0.50").
struct Exact {
    mpz_class units; // signed
    mpq_class dist;  // distance of q from the nearest half of the last kept place
    std::string text;
};

Exact exact_round(const mpq_class& q, int d) {
    const mpz_class p = pow10z(d);
    const mpq_class a = abs(q) * p;
    mpz_class fl = a.get_num() / a.get_den(); // floor, a >= 0
    const mpq_class frac = a - mpq_class(fl);
    Exact e;
    mpq_class off = frac - mpq_class(1, 2);
    e.dist = abs(off) / mpq_class(p);
    if (frac >= mpq_class(1, 2))
        fl += 1;
    e.units = sgn(q) < 0 ? mpz_class(-fl) : fl;
    std::string w = mpz_class(fl / p).get_str();
    std::string f = mpz_class(fl % p).get_str();
    e.text = (sgn(q) < 0 && fl != 0 ? "-" : "") + w;
    if (d > 0)
        e.text += "." + std::string(static_cast<std::size_t>(d) - f.size(), '0') + f;
    return e;
}

double ulp_of(double v) {
    int e = 0;
    std::frexp(v, &e);
    return std::ldexp(1.0, e - 53);
}

// The double nearest to units / 10^d.
double nearest(const mpz_class& units, int d) {
    return static_cast<double>(units.get_si()) / std::pow(10.0, d);
}

struct Tally {
    long compared = 0;    // roundings compared
    long halves = 0;      // exact values that are a half of the last kept place
    long halvesAway = 0;  // of them, rounded away from zero
    long near = 0;        // values closer to a half than the double resolves
    long nearDiffer = 0;  // of them, rounded otherwise than their exact value
    long halvesDown = 0;  // of those, exact halves rounded toward zero
    long differences = 0; // values the double resolves, rounded otherwise
    long outside = 0;     // drawn beyond 10^11 and not compared
    std::vector<std::string> examples;
};

// Compares one rounding. `q` is the exact value, `v` the double the
// program rounded, `err` the bound of v's error from q (0 for a value that
// is exact in cents), `d` the decimals; `ok` says whether the program's
// result matched the exact rounding.
void tally(Tally& t, const char* what, const mpq_class& q, double v, double err, int d, const Exact& e,
           bool ok, const std::string& got) {
    // Magnitudes from 0.01 to 10^11: the widest money and usage fields.
    if (!(std::fabs(v) <= 1e11)) {
        ++t.outside;
        return;
    }
    ++t.compared;
    const bool half = e.dist == 0;
    const bool near = e.dist <= mpq_class(err + 4 * ulp_of(v));
    if (half) {
        ++t.halves;
        if (ok)
            ++t.halvesAway;
    }
    if (near)
        ++t.near;
    if (ok)
        return;
    if (near) {
        ++t.nearDiffer;
        if (half)
            ++t.halvesDown;
        return;
    }
    ++t.differences;
    if (t.examples.size() < 8) {
        char buf[160];
        std::snprintf(buf, sizeof buf, " (double %.17g, %d decimals)", v, d);
        t.examples.push_back(std::string(what) + ": exact " + q.get_str() + " gives " + e.text +
                             ", program " + got + buf);
    }
}

// A money figure rounded to `d` decimals by the generator: the double it
// returns must be the one nearest to the exact rounding.
void check_round(Tally& t, const char* what, const mpq_class& q, double v, double err, int d) {
    const Exact e = exact_round(q, d);
    const double r = d == 2 ? money(v) : roundto(v, d);
    tally(t, what, q, v, err, d, e, r == nearest(e.units, d), round_digits(r, d).text());
}

// The digits the store writes and the printers lay out.
void check_digits(Tally& t, const char* what, const mpq_class& q, double v, double err, int d) {
    const Exact e = exact_round(q, d);
    const std::string text = round_digits(v, d).text();
    const std::string stored = fixedtext(v, d).value_or("?");
    const long long units = round_units(v, d);
    const bool unitsOk = units < 0 || units == std::abs(e.units.get_si());
    tally(t, what, q, v, err, d, e, text == e.text && stored == e.text && unitsOk, text);
}

void report(const char* name, const Tally& t) {
    std::printf("[ exact    ] %-32s %9ld roundings compared, %7ld exact halves (%ld away from zero), "
                "%5ld closer to a half than a double resolves (%ld of them rounded the other way, "
                "%ld of those exact halves), %ld differences\n",
                name, t.compared, t.halves, t.halvesAway, t.near, t.nearDiffer, t.halvesDown, t.differences);
    if (t.outside)
        std::printf("             (%ld drawn beyond 10^11 left out)\n", t.outside);
    for (const auto& ex : t.examples)
        std::printf("             %s\n", ex.c_str());
}

// Splits the magnitude 10^lm among the factors of a product: returns the
// target of each factor, each within [10^lo[i], 10^hi[i]].
std::vector<double> split(Draw& dr, double lm, const std::vector<double>& lo, const std::vector<double>& hi) {
    const std::size_t n = lo.size();
    std::vector<double> x(n);
    double rest = lm;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Leave the remaining factors room for what is left.
        double minr = 0, maxr = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            minr += lo[j];
            maxr += hi[j];
        }
        const double a = std::max(lo[i], rest - maxr), b = std::min(hi[i], rest - minr);
        x[i] = a < b ? a + (b - a) * dr.uniform() : std::clamp(rest - minr, lo[i], hi[i]);
        rest -= x[i];
    }
    x[n - 1] = std::clamp(rest, lo[n - 1], hi[n - 1]);
    for (double& v : x)
        v = std::pow(10.0, v);
    return x;
}

// The log10 of a magnitude from 0.01 to 10^11.
double money_magnitude(Draw& dr) { return -2 + 13 * dr.uniform(); }

} // namespace

// Line amounts: a product sale (price x (quantity x units)), an operating
// input ((times over x units) x quantity x price), labour ((times over x
// units) x performance rate x wage), each to the cent and, as the resources
// table prints a price times a quantity, to the dollar.
TEST(ExactMoney, LineAmountsOfTypedFigures) {
    Draw dr(2024);
    Tally sale, input, labour, dollars;
    for (int i = 0; i < 60000; ++i) {
        const double lm = money_magnitude(dr);
        {
            const auto m = split(dr, lm, {-2, -2, -1}, {4.9, 7.9, 5.9});
            const Typed price = dr.typed(2, 8, m[0]), qty = dr.typed(4, 10, m[1], dr.below(10) == 0),
                        units = dr.typed(4, 10, m[2]);
            const double v = price.v * (qty.v * units.v);
            const mpq_class q = price.q * qty.q * units.q;
            const double err = 5 * half_unit * std::fabs(v);
            check_round(sale, "sale", q, v, err, 2);
            check_round(dollars, "sale in dollars", q, v, err, 0);
            check_digits(dollars, "sale in dollars", q, v, err, 0);
        }
        {
            const auto m = split(dr, lm, {-2, -1, -2, -2}, {3.9, 5.9, 5.9, 3.9});
            const Typed times = dr.typed(4, 8, m[0]), units = dr.typed(4, 10, m[1]),
                        qty = dr.typed(4, 8, m[2]), price = dr.typed(2, 8, m[3]);
            const double aqinp = (times.v * units.v) * qty.v;
            const double v = aqinp * price.v;
            const mpq_class q = times.q * units.q * qty.q * price.q;
            check_round(input, "input", q, v, 7 * half_unit * std::fabs(v), 2);
        }
        {
            const auto m = split(dr, lm, {-2, -1, -4, -1}, {3.9, 5.9, 1.9, 4.9});
            const Typed times = dr.typed(4, 8, m[0]), units = dr.typed(4, 10, m[1]),
                        perf = dr.typed(6, 8, m[2]), wage = dr.typed(2, 10, m[3]);
            const double hours = (times.v * units.v) * perf.v;
            const double v = hours * wage.v;
            const mpq_class q = times.q * units.q * perf.q * wage.q;
            check_round(labour, "labour", q, v, 7 * half_unit * std::fabs(v), 2);
        }
    }
    report("sale to the cent", sale);
    report("input to the cent", input);
    report("labour to the cent", labour);
    report("sale in whole dollars", dollars);
    for (const Tally* t : {&sale, &input, &labour, &dollars}) {
        EXPECT_EQ(t->differences, 0);
        EXPECT_GT(t->halves, 100); // the draw meets halves, or it proves little
    }
}

// Shares by division: a durable input budget's amount passed on at
// 1 / units served x times over / 100, and interest on operating capital,
// an amount x a percent rate / 100 x months / 12.
TEST(ExactMoney, SharesAndInterest) {
    Draw dr(77);
    Tally share, interest;
    for (int i = 0; i < 80000; ++i) {
        const double lm = money_magnitude(dr);
        {
            const auto m = split(dr, lm, {-2, -2, -1}, {10.9, 5.9, 3.9});
            const Typed amount = dr.typed(2, 14, m[0]);
            const Typed units = dr.typed(4, 10, m[1]), times = dr.typed(4, 8, m[2] * 100);
            const double s = 1 / units.v * times.v / 100;
            const double v = amount.v * s;
            const mpq_class q = amount.q * times.q / (units.q * 100);
            check_round(share, "share", q, v, 7 * half_unit * std::fabs(v), 2);
        }
        {
            const Typed direct = dr.typed(2, 14, std::pow(10.0, lm));
            const Typed stint = dr.typed(4, 8, dr.magnitude(-1, 1.3));
            const int months = static_cast<int>(dr.below(13));
            const double shtint = stint.v / 100.0, timeper = months / 12.0;
            const double v = direct.v * shtint * timeper;
            const mpq_class q = direct.q * stint.q / 100 * mpq_class(months, 12);
            check_round(interest, "interest", q, v, 7 * half_unit * std::fabs(v), 2);
        }
    }
    report("durable share to the cent", share);
    report("interest to the cent", interest);
    for (const Tally* t : {&share, &interest}) {
        EXPECT_EQ(t->differences, 0);
        EXPECT_GT(t->halves, 100);
    }
}

// Plans of up to 400 budgets, each selling one product on up to four lines:
// each line amount to the cent, each budget total a plain sum of its lines,
// the farm total added over the budgets in exact cents and printed in whole
// dollars; the product's quantity summed over every line (the usage) and
// stored with two and four decimals, and priced in whole dollars by the
// resources table; a residual item of a percent of each budget's income,
// its usage rounded to the dollar at each budget.
TEST(ExactMoney, FarmTotalsUsageAndResidualsOfAPlan) {
    Draw dr(11);
    Tally farm, usage, priced, residual;
    long plans = 0, skipped = 0;
    for (int plan = 0; plan < 3000; ++plan) {
        const int budgets = 1 + static_cast<int>(dr.below(dr.below(4) == 0 ? 400 : 12));
        const double lm = money_magnitude(dr) - std::log10(static_cast<double>(budgets));
        const Typed price = dr.typed(2, 8, dr.magnitude(-1, 3));
        const Typed pct = dr.typed(4, 6, dr.magnitude(-1, 1.5));
        mpq_class exactFarm = 0, exactUse = 0;
        double farmTotal = 0, use = 0, useTerms = 0, resid = 0;
        long useCount = 0;
        bool lineDiffered = false;
        for (int b = 0; b < budgets; ++b) {
            const Typed units = dr.typed(4, 10, dr.magnitude(-1, std::min(5.0, std::max(0.0, lm + 1))));
            const int lines = 1 + static_cast<int>(dr.below(4));
            double total = 0;
            mpq_class exactTotal = 0;
            for (int l = 0; l < lines; ++l) {
                const double target = std::pow(10.0, lm) / lines / price.v / units.v;
                const Typed qty = dr.typed(4, 10, std::max(target, 1e-4));
                const double cprodquan = qty.v * units.v;
                const double amount = money(price.v * cprodquan);
                const Exact e = exact_round(price.q * qty.q * units.q, 2);
                if (amount != nearest(e.units, 2))
                    lineDiffered = true;
                total += amount;
                exactTotal += mpq_class(e.units, 100);
                use += cprodquan;
                useTerms += std::fabs(cprodquan);
                ++useCount;
                exactUse += qty.q * units.q;
            }
            farmTotal = add_money(farmTotal, total);
            exactFarm += exactTotal;
            if (lineDiffered)
                continue; // its exact total is not the program's
            // 5 % of income and the like: of the total's exact cents.
            const double ramount = in_cents(total) * pct.v / 100;
            const mpq_class q = mpq_class(resid) + exactTotal * pct.q / 100;
            const double v = resid + ramount;
            const double err = 4 * half_unit * std::fabs(ramount) + half_unit * std::fabs(v);
            const Exact e = exact_round(q, 0);
            const double next = roundto(v, 0);
            tally(residual, "residual", q, v, err, 0, e, next == nearest(e.units, 0),
                  round_digits(next, 0).text());
            resid = next;
        }
        ++plans;
        // The usage: a plain sum, its error bounded by the errors of its
        // terms and of each addition.
        const double useErr = (useCount + 3) * half_unit * useTerms;
        check_digits(usage, "usage", exactUse, use, useErr, 2);
        check_digits(usage, "usage", exactUse, use, useErr, 4);
        const double amount = price.v * use;
        check_digits(priced, "price x usage", price.q * exactUse, amount,
                     useErr * price.v + half_unit * std::fabs(amount), 0);
        // The farm total of exactly rounded line amounts; a plan with a line
        // that a double cannot resolve is left out (its line was counted).
        if (lineDiffered) {
            ++skipped;
            continue;
        }
        check_round(farm, "farm total", exactFarm, farmTotal, 0, 2);
        check_round(farm, "farm total", exactFarm, farmTotal, 0, 0);
        check_digits(farm, "farm total", exactFarm, farmTotal, 0, 0);
    }
    report("farm total, cents and dollars", farm);
    report("usage, 2 and 4 decimals", usage);
    report("price x usage in dollars", priced);
    report("residual usage in dollars", residual);
    std::printf("[ exact    ] %ld plans, %ld left out of the farm totals\n", plans, skipped);
    for (const Tally* t : {&farm, &usage, &priced, &residual})
        EXPECT_EQ(t->differences, 0);
    // A farm total is exact in cents: none is out of reach of the double.
    EXPECT_EQ(farm.nearDiffer, 0);
    EXPECT_GT(farm.halves, 50);
    EXPECT_GT(residual.halves, 20);
}
