/*
 * Holds one fixed list of field and heading pairs per input table and hands out references to
 * those lists. The whole map is built by make_columns at the first lookup and kept in a
 * function-local static, so later lookups only search it. A name that is not a key yields a shared
 * empty list instead of an error, which lets a caller ask about a table that has no grid.
 */
#include "inputs/inputgrids.h"

#include <map>
#include <string>

namespace tavo {

namespace {

// std::less<> makes the map searchable by a std::string_view, so a lookup builds no temporary
// std::string.
std::map<std::string, std::vector<BrowseColumn>, std::less<>> make_columns() {
    std::map<std::string, std::vector<BrowseColumn>, std::less<>> m;
    // clang-format off
    m["labor"] = {{"name", "Name"}, {"unit", "Unit"}, {"price", "Price"}, {"comment", "Comment"},
                  {"displab", "Display"}};
    // Each pair is a field name and its heading. The name has to be spelled as in the table, while
    // the heading is free text. The tractor editor takes this same list, so a change here shows in
    // both places.
    m["tractors"] = {{"name", "Name"},          {"torpu", "Type"},        {"size", "Size"},
                     {"purprice", "Pur Price"}, {"ftcode", "Fuel"},       {"fcrate", "Fuel Cons"},
                     {"ltcode", "Lab Type"},    {"lmult", "Lab Mult"},    {"svrate", "Salvage %"},
                     {"rmrate", "R & M %"},     {"uselife", "Life"},      {"annuse", "Ann Use"},
                     {"oorl", "Ownshp"},        {"leaseamt", "Lease Amt"}, {"lrmrate", "Lse R&M"},
                     {"leasetime", "Lse time"}, {"disptrac", "Display"}};
    // The self-propelled editor has its own longer list, which adds width, speed, eff, rateperf
    // and ut. A field added here does not appear there.
    m["selfpros"] = {{"name", "Name"},         {"size", "Size"},          {"purprice", "Pur Price"},
                     {"perfrate", "Perf Rate"}, {"ftcode", "Fuel Type"},  {"fcrate", "Fuel Cons"},
                     {"ltcode", "Lab Type"},   {"lmult", "Lab Mult"},     {"addltcod", "Add Type"},
                     {"addlab", "Add Lab"},    {"svrate", "Salvage"},     {"rmrate", "R & M %"},
                     {"uselife", "Life"},      {"oorl", "Ownshp"},        {"leaseamt", "Lease Amt"},
                     {"lrmrate", "Lse R&M"},   {"leasetime", "Lse time"}, {"annuse", "Ann Use"},
                     {"dispself", "Display"}};
    // Shorter than the implement editor's own list by the same five fields: width, speed, eff,
    // rateperf and ut.
    m["implmnts"] = {{"name", "Name"},         {"size", "Size"},        {"purprice", "Pur Price"},
                     {"perfrate", "Perf Rate"}, {"tracnum", "Tractor"}, {"tmult", "Trac Mult"},
                     {"fmult", "Fuel Mult"},   {"ltcode", "Lab Type"},  {"addlab", "Add Lab"},
                     {"svrate", "Salvage"},    {"rmrate", "R & M %"},   {"uselife", "Life"},
                     {"annuse", "Ann Use"},    {"dispimp", "Display"}};
    // The key is the table name, not the editor's form name: asking for "durableinv" finds nothing
    // and gives the empty list.
    m["durinv"] = {{"name", "Name"},           {"unit", "Unit"},          {"fullut", "Full Util"},
                   {"ftcode", "Fuel Code"},    {"fcrate", "Consumption Rate"}, {"ltcode", "Labor Type"},
                   {"labuse", "Labor Use"},    {"purprice", "Purchase Price"}, {"svrate", "Salvage"},
                   {"rmrate", "R&M Rate"},     {"uselife", "Usefull Life"}, {"comment", "Comment"},
                   {"dispdurb", "Display"}};
    m["opnames"] = {{"name", "Name", 30}};
    m["opincats"] = {{"name", "Name", 30}};
    m["opinputs"] = {{"name", "Name"},       {"unit", "Unit"},         {"price", "Price"},
                     {"catnum", "Catnum"},   {"category", "Category"}, {"costyld", "Cost/Yield"},
                     {"comment", "Comment"}, {"dispopin", "Display"}};
    m["residual"] = {{"name", "Name"},          {"calnum", "Calculation"}, {"costacre", "Cost/Acre"},
                     {"pincome", "% Income"},   {"pdirexp", "% Dir Cost"}, {"ptotexp", "% Tot Cost"}};
    m["products"] = {{"name", "Name"},
                     {"unit", "Unit"},
                     {"budprice", "Budget Price"},
                     {"targprice", "Contract Price"},
                     {"loanprice", "Loan Price"},
                     {"futrprice", "Futures Price"},
                     {"highprice", "High Price"},
                     {"averprice", "Avg Price"},
                     {"lowprice", "Low Price"},
                     {"comment", "Comment"},
                     {"dispprod", "Display"}};
    // clang-format on
    return m;
}

} // namespace

// The match is exact and case-sensitive, so "Labor" gives the empty list where "labor" gives five
// columns.
const std::vector<BrowseColumn>& input_grid_columns(std::string_view table) {
    static const auto columns = make_columns();
    // The result is a reference, so the empty list must be static too; a local one would be gone
    // when the caller reads it.
    static const std::vector<BrowseColumn> none;
    auto it = columns.find(table);
    return it == columns.end() ? none : it->second;
}

} // namespace tavo
