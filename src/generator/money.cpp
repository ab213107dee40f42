#include "generator/money.h"

#include "datasets/rounding.h"

#include <cmath>

namespace tavo {

double roundto(double v, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 8)
        decimals = 8;
    return round_half_away(v, decimals);
}

double money(double v) { return roundto(v, 2); }

long long cents_of(double amount) {
    // amount x 100 lies within a sliver of a whole number, so adding a half
    // towards its sign and cutting the fraction gives that number.
    const double x = amount * 100.0;
    return static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5);
}

double of_cents(long long cents) { return static_cast<double>(cents) / 100.0; }

namespace {

bool exact_range(double a, double b) {
    // Also false for NaN.
    return std::fabs(a) < money_limit && std::fabs(b) < money_limit;
}

} // namespace

double in_cents(double amount) {
    if (!exact_range(amount, 0))
        return amount;
    return of_cents(cents_of(amount));
}

double add_money(double a, double b) {
    if (!exact_range(a, b))
        return a + b;
    return of_cents(cents_of(a) + cents_of(b));
}

double sub_money(double a, double b) {
    if (!exact_range(a, b))
        return a - b;
    return of_cents(cents_of(a) - cents_of(b));
}

} // namespace tavo
