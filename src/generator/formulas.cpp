/*
 * Turns a machine record's prices, rates and hours into hourly or yearly costs, with annual_cr
 * building on crf and cr_hr on annual_cr.
 */
#include "generator/formulas.h"

#include "generator/money.h"

#include <cmath>

namespace tavo {

double rm_owned_hr(double P, double R, double L, double U) {
    const double lu = L * U;
    return lu == 0 ? 0 : P * R * 0.01 / lu;
}

double rm_leased_hr(double A, double Q, double H) { return H == 0 ? 0 : A * Q * 0.01 / H; }

double lease_hr(double A, double H) { return H == 0 ? 0 : A / H; }

double crf(double i, double n) {
    if (!(n > 0))
        return 0;
    if (i == 0)
        return 1.0 / n;
    const double den = 1.0 - std::pow(1.0 + i, -n);
    // A rate so small that 1 + i rounds to 1 makes den 0, and the zero-rate value is used.
    return den == 0 ? 1.0 / n : i / den;
}

double annual_cr(double P, double S, double i, double L) {
    if (!(L > 0))
        return 0;
    // With P 1000, S 10 and i 0.05, 900 is recovered over L years while the salvage of 100 only
    // bears interest, 5 a year.
    return (P - 0.01 * S * P) * crf(i, L) + P * 0.01 * S * i;
}

double cr_hr(double P, double S, double i, double L, double U) {
    if (L == 0 || U == 0)
        return 0;
    return annual_cr(P, S, i, L) / U;
}

double line_interest(double direct, double shtint, double timeper) {
    return money(direct * shtint * timeper);
}

} // namespace tavo
