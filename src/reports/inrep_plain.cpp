// The seven input reports without calculated costs: fuel prices and interest
// rates, labor, operation names, operating input categories, operating
// inputs, allocated cost items and products.
#include "reports/inrep_detail.h"
#include "reports/inrep_print.h"

#include "datasets/numtext.h"

#include <cmath>

namespace tavo {

using inrep::num;
using inrep::rule;
using inrep::stored;
using inrep::title_line;

namespace {

bool has_param(const AppxData& d) { return d.param && d.param->recCount() >= 1; }

double param_num(const AppxData& d, const char* field) {
    return has_param(d) ? num(*d.param, 1, field) : 0.0;
}

// The closing rule of a table, on the line after its last row.
void end_rule(DeviceFile& dev, LinePrinter& lp, int width) {
    rule(dev, lp.x, width);
    ++lp.x;
}

// The rows of a report whose heading is already printed: `line` prints
// record `rec` on line lp.x; when a row would reach line `limit` the heading
// starts a new page first. The table ends with its rule.
template <typename Line>
void paged_rows(DeviceFile& dev, LinePrinter& lp, const std::vector<int>& recs, int limit,
                void (*head)(DeviceFile&, LinePrinter&), Line line) {
    for (int rec : recs) {
        if (lp.x == limit)
            head(dev, lp);
        line(rec);
        ++lp.x;
    }
    end_rule(dev, lp, lp.ts);
}

} // namespace

// --- fuel prices and interest rates ---------------------------------------

void paramapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    lp.ts = 59;
    const int col = title_line(dev, lp.tn, ".  Estimated fuel prices");
    dev.say(1, col, "   and interest rates" + lp.locat);
    rule(dev, 2, lp.ts);
    dev.say(3, 0, "ITEM NAME                     UNIT            PRICE");
    rule(dev, 4, lp.ts);
    dev.say(5, 0, "                                             dollars");
    dev.say(6, 0, "FUEL TYPES");
    struct Item {
        int row;
        const char* name;
        const char* unit;
        const char* field;
    };
    static const Item items[] = {{7, "Diesel Fuel", "gal", "diefuel"},   {8, "Electricity", "kWh", "elec"},
                                 {9, "Gasoline", "gal", "gas"},          {10, "LP Gas", "gal", "lpgas"},
                                 {11, "Natural Gas", "Mcf", "natgas"},   {13, "Short-term", "%", "stint"},
                                 {14, "Intermediate-term", "%", "itint"}};
    for (const Item& it : items) {
        if (it.row == 13)
            dev.say(12, 0, "INTEREST RATES");
        dev.say(it.row, 2, it.name);
        dev.say(it.row, 30, it.unit);
        dev.sayNum(it.row, 40, param_num(d, it.field), "########.##");
    }
    rule(dev, 15, lp.ts);
    lp.x = 16;
}

// --- labor ----------------------------------------------------------------

void laborapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.labor, "labor");
    lp.ts = 70;
    title_line(dev, lp.tn, ".  Labor names, units and wage rates.");
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "Item name             Unit        Wage Rate");
    rule(dev, 3, 50);
    lp.x = 5;
    // Every labor type is listed, in record order: its display flag is not
    // consulted.
    for (int rec : appx_listed(t, nullptr)) {
        dev.say(lp.x, 0, stored(t, rec, "name"));
        dev.say(lp.x, 22, stored(t, rec, "unit"));
        dev.sayNum(lp.x, 30, num(t, rec, "price"), "#######.##");
        ++lp.x;
    }
    end_rule(dev, lp, 50);
}

// --- operation names ------------------------------------------------------

void opnamesapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.opnames, "opnames");
    lp.ts = 37;
    title_line(dev, lp.tn, ".  Operation Names");
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "ITEM NAME");
    rule(dev, 3, lp.ts);
    lp.x = 5;
    for (int rec : appx_listed(t, d.opnamesOrder.get())) {
        dev.say(lp.x, 0, stored(t, rec, "name"));
        ++lp.x;
    }
    end_rule(dev, lp, lp.ts);
}

// --- operating input categories -------------------------------------------

namespace {

void ocatheadt(DeviceFile& dev, LinePrinter& lp) {
    lp.ts = 35;
    title_line(dev, lp.tn, ".  Operating input categories" + lp.locat);
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "ITEM NAME");
    rule(dev, 3, lp.ts);
    lp.x = lp.linenumber = 5;
}

} // namespace

void opcatapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.opincats, "opincats");
    ocatheadt(dev, lp);
    paged_rows(dev, lp, appx_listed(t, d.opincatsOrder.get()), appx_page_limit_opcat, ocatheadt,
               [&](int rec) { dev.say(lp.x, 0, stored(t, rec, "name")); });
}

// --- operating inputs -----------------------------------------------------

namespace {

void opinheadt(DeviceFile& dev, LinePrinter& lp) {
    lp.ts = 75;
    title_line(dev, lp.tn, ".  Operating inputs: estimated prices" + lp.locat);
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "ITEM NAME              UNIT      PRICE");
    rule(dev, 3, lp.ts);
    dev.say(4, 0, "                                dollars");
    lp.x = lp.linenumber = 5;
}

// The category reference of an input as a whole number (a reference holds
// a record number; anything unreadable is 0).
long category_ref(const Table& opinputs, int rec) {
    const double v = num(opinputs, rec, "catnum");
    if (!std::isfinite(v) || v <= 0 || v > 1e9)
        return 0;
    return static_cast<long>(v);
}

} // namespace

void opinapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.opinputs, "opinputs");
    opinheadt(dev, lp);
    {
        // The reference of the last group line, 0 at the start: inputs
        // without a category that sort first (their category copy is blank)
        // are listed under the heading without a group line, as in the
        // input list.
        long remembered = 0;
        for (int rec : appx_listed(t, d.opinputsOrder.get(), "dispopin")) {
            // A group line and its input can both be printed in one turn, so
            // the limit is tested as "at or beyond".
            if (lp.x >= appx_page_limit_opin)
                opinheadt(dev, lp);
            const long ref = category_ref(t, rec);
            if (ref != remembered) {
                std::string group = "NON-SPECIFIED";
                if (ref >= 1 && d.opincats && ref <= d.opincats->recCount())
                    group = stored(*d.opincats, static_cast<int>(ref), "name");
                dev.say(lp.x, 0, group);
                ++lp.x;
                remembered = ref;
            }
            dev.say(lp.x, 2, stored(t, rec, "name"));
            dev.say(lp.x, 23, stored(t, rec, "unit"));
            dev.sayNum(lp.x, 29, num(t, rec, "price"), "######.##");
            ++lp.x;
        }
    }
    end_rule(dev, lp, lp.ts);
}

// --- allocated cost items -------------------------------------------------

namespace {

void resdheadt(DeviceFile& dev, LinePrinter& lp) {
    lp.ts = 78;
    title_line(dev, lp.tn, ".  Allocated cost items: estimated costs" + lp.locat);
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "                                                 % OF      % OF");
    dev.say(3, 0, "                            DOLLARS    % OF     DIRECT     TOTAL");
    dev.say(4, 0, "ITEM NAME                  PER ACRE   INCOME   EXPENSES  EXPENSES");
    rule(dev, 5, lp.ts);
    lp.x = lp.linenumber = 7;
}

} // namespace

void residapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.residual, "residual");
    resdheadt(dev, lp);
    paged_rows(dev, lp, appx_listed(t, d.residualOrder.get()), appx_page_limit_resid, resdheadt,
               [&](int rec) {
                   dev.say(lp.x, 0, stored(t, rec, "name"));
                   // Each value prints only when it is above 0.
                   static const std::pair<int, const char*> cols[] = {{25, "costacre"},
                                                                      {35, "pincome"},
                                                                      {45, "pdirexp"},
                                                                      {55, "ptotexp"}};
                   for (const auto& [col, field] : cols) {
                       const double v = num(t, rec, field);
                       if (v > 0)
                           dev.sayNum(lp.x, col, v, "######.##");
                   }
               });
}

// --- products -------------------------------------------------------------

namespace {

void prodheadt(DeviceFile& dev, LinePrinter& lp) {
    lp.ts = 67;
    title_line(dev, lp.tn, ".  Products: estimated prices" + lp.locat);
    rule(dev, 1, lp.ts);
    dev.say(2, 0, "ITEM NAME            UNIT        PRICE");
    rule(dev, 3, lp.ts);
    dev.say(4, 0, "                                dollars");
    lp.x = lp.linenumber = 6;
}

} // namespace

void prodapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d) {
    if (lp.tn <= 0)
        return;
    const Table& t = inrep::need(d.products, "products");
    prodheadt(dev, lp);
    paged_rows(dev, lp, appx_listed(t, d.productsOrder.get(), "dispprod"), appx_page_limit_prod, prodheadt,
               [&](int rec) {
                   dev.say(lp.x, 0, stored(t, rec, "name"));
                   dev.say(lp.x, 21, stored(t, rec, "unit"));
                   dev.sayNum(lp.x, 27, num(t, rec, "budprice"), "########.##");
               });
}

} // namespace tavo
