#include "generator/money.h"

#include <cmath>

namespace tavo {

namespace {

constexpr double pow10tab[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// How close to a half (relative to the value in units of the last place
// kept) a scaled value must lie to count as the half. Money amounts come
// from products of decimal figures (0.30 an hour x 0.75 hours), which a
// double holds a few units in the 16th digit off their decimal value:
// 0.3 x 0.75 is held as 0.22499999999999998. A tolerance of 1e-12 of the
// value absorbs that error and is far below any figure a user types.
constexpr double half_tolerance = 1e-12;

} // namespace

double roundto(double v, int decimals)
{
    if (!std::isfinite(v)) return v;
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    const double p = pow10tab[decimals];
    const double y = v * p;
    if (!std::isfinite(y) || std::fabs(y) >= 4503599627370496.0) return v; // already whole in y
    const double t = std::trunc(y);
    const double frac = std::fabs(y - t);
    const double tol = half_tolerance * std::fmax(1.0, std::fabs(y));
    if (std::fabs(frac - 0.5) <= tol) return (t + std::copysign(1.0, y)) / p; // a half: away from zero
    return std::round(y) / p;
}

double money(double v) { return roundto(v, 2); }

} // namespace tavo
