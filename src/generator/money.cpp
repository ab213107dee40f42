/*
 * Rounds amounts by the shared half-away rule after forcing the decimal count into 0..8.
 */
#include "generator/money.h"

#include "datasets/rounding.h"

namespace tavo {

double roundto(double v, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    return round_half_away(v, decimals);
}

double money(double v) { return roundto(v, 2); }

} // namespace tavo
