// The layouts of the tables of both data sets and of the work-folder tables,
// in their current form. Blank templates, first-start installation and the
// format upgrades are built from these.
#pragma once

#include "datasets/dbf.h"
#include "datasets/fieldtext.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct TableSchema {
    std::string name;             // "param", "abud", ...
    std::vector<FieldDef> fields; // current layout, in file order
};

// The eleven input tables in the order param, labor, tractors, selfpros,
// implmnts, durinv, opnames, opincats, opinputs, residual, products.
const std::vector<TableSchema>& input_schemas();
// The five budget tables: abud, bbud, cbud, dbud, ebud.
const std::vector<TableSchema>& budget_schemas();
// The schema of any data-set table by name; throws std::out_of_range.
const TableSchema& schema_of(std::string_view table);

// What a box over field `f` of the data-set table `table` takes from the
// user. N and F fields take numbers, D fields dates. Of the character
// fields of the budget tables, those the generator and the printers read as
// numbers take only numbers (quantities, rates, shares, units, periods:
// Number; references and budget keys: WholeNumber); names, titles, units of
// measure, the month fields (their own check reads the leading number) and
// the selection mark `budnum` take text. The character fields of the input
// tables take any text, which their readers read by its leading number, as
// their editors have always let the user type. A table of another name
// goes by its field types alone.
FieldUse field_use(std::string_view table, const FieldDef& f);
// The same for an open table, named by its file ("cbud.dbf" is `cbud`).
FieldUse field_use(const Table& t, const FieldDef& f);

// Fuel type codes in `fuelarray` order and the param field that prices each.
inline constexpr const char* fuel_codes[5] = {"DI", "EL", "GA", "LP", "NG"};
inline constexpr const char* fuel_price_fields[5] = {"diefuel", "elec", "gas", "lpgas", "natgas"};
// Index 0..4 of a fuel code, -1 for a blank or unknown code.
int fuel_index(std::string_view code);

// Own-or-lease code (`oorl`) and power-unit type (`torpu`); any other value
// is neither.
inline constexpr int oorl_own = 1, oorl_lease = 2;
inline constexpr int torpu_tractor = 1, torpu_harvester = 2;

} // namespace tavo
