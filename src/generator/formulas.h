// Machine cost formulas of the generator, shared by the line routines and
// the cost-per-hour tables. Pure functions of the record's numbers; nothing
// is rounded here (the line routines round each amount to the cent where
// they compute it).
//
// P purprice, R rmrate (percent of P over the life), S svrate (salvage,
// percent of P), L uselife (years), U annuse (hours a year), A leaseamt
// (per lease period), Q lrmrate (percent of A), H leasetime (hours per lease
// period), i intermediate rate as a fraction (itint / 100).
//
// A formula that would divide by zero gives 0. A rate of 0 never gives NaN:
// the capital recovery factor is then 1/n.
#pragma once

namespace tavo {

// Repair and maintenance per hour of an owned machine: P x R x 0.01 / (L x U);
// 0 when L x U is 0.
double rm_owned_hr(double P, double R, double L, double U);

// Repair and maintenance per hour of a leased machine: A x Q x 0.01 / H;
// 0 when H is 0.
double rm_leased_hr(double A, double Q, double H);

// Lease per hour: A / H; 0 when H is 0.
double lease_hr(double A, double H);

// Capital recovery factor i / (1 - (1 + i)^-n); 1/n when i is 0; 0 when
// n <= 0.
double crf(double i, double n);

// Annual capital recovery: (P - 0.01 x S x P) x crf(i, L) + P x 0.01 x S x i;
// 0 when L <= 0 (no useful life, no recovery).
double annual_cr(double P, double S, double i, double L);

// Capital recovery per hour: annual_cr / U; 0 when L or U is 0.
double cr_hr(double P, double S, double i, double L, double U);

// Interest on operating capital of a line, to the cent:
// money(direct x shtint x timeper).
double line_interest(double direct, double shtint, double timeper);

} // namespace tavo
