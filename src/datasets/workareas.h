// Numbered work areas: each data-set table and work table of a command is
// opened in its fixed area. Opening a table in an area replaces what the area
// held; the same file opened in two areas is one shared Table instance.
#pragma once

#include "datasets/dbf.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tavo {

struct AppState;

namespace area {
inline constexpr int abud = 1, bbud = 2, param = 3, products = 4, tractors = 5, selfpros = 6, implmnts = 7,
                     durinv = 8, opincats = 9, opinputs = 10, labor = 11, residual = 12, cbud = 13, dbud = 14,
                     whichwftab = 15, opnames_browse = 15, ebud = 16, whichinptab = 16, whichappx = 16,
                     opnames = 17, options = 20, whichtab_order = 20, whichwftab_order = 21, whichtab = 22,
                     whichappx_order = 22, costhour = 25, reportlines = 25, xls = 26, import = 30;
inline constexpr int count = 32;
} // namespace area

class WorkAreas {
public:
    // Opens `file` in area `n` (replacing what it held, orders included) and
    // returns it. A replacement of the file's folder that a crash interrupted
    // is finished or undone first (recover_replaced); a missing file throws
    // DbfError.
    std::shared_ptr<Table> open(int n, const fs::path& file);
    std::shared_ptr<Table> at(int n) const; // nullptr when the area is empty
    // Order in force for the area (nullptr = physical order).
    std::shared_ptr<Order> order(int n) const;
    void setOrder(int n, std::shared_ptr<Order> order);
    // The date-ordered index (order 2: budget key, then the row's date) of a
    // child budget table, which open_all builds beside order 1 (order 1 stays
    // in force); nullptr when the opener built none.
    std::shared_ptr<Order> dateOrder(int n) const;
    void setDateOrder(int n, std::shared_ptr<Order> order);
    void close(int n);
    void closeAll();
    int current = 1; // the area left selected

private:
    std::array<std::shared_ptr<Table>, area::count> tables_{};
    std::array<std::shared_ptr<Order>, area::count> orders_{};
    std::array<std::shared_ptr<Order>, area::count> dateOrders_{};
};

// Where a table opener finds a table: in the open input set, the open
// budget set or the work folder.
enum class TableKind { Input, Budget, Work };

// One table an opener opens, in its area, with the order put in force.
struct TableOpen {
    int area;
    TableKind kind;
    std::string name; // the file's name without ".dbf"
    enum OrderKind { Physical, Name, NameSize, NameUnit, Category, Key } order = Physical;
    bool browse = false; // deleted rows shown (in the order too)
    bool dated = false;  // also build order 2, the date-ordered index
    bool usage = false;  // widen a usage field too narrow for a run
};

// Opens the list in order and leaves area `current` selected, running the
// format upgrades on the tables they concern. Every data-set file is checked
// first, so a missing one throws DbfError naming it before anything is
// opened or upgraded; a missing work table is made again with its shipped
// rows.
void run_opens(const AppState& st, WorkAreas& wa, const std::vector<TableOpen>& list, int current);

// Openers of the report dialogs and the generator. Each opens the tables it
// needs with their orders and runs the format upgrades; a missing table file
// throws DbfError naming the file.
void open_all(const AppState& st, WorkAreas& wa);
void open_inp(const AppState& st, WorkAreas& wa);
void open_appx(const AppState& st, WorkAreas& wa);

// Format upgrades, each detected by layout so it runs once, in place.
bool upgrade_dbud_u1(Table& dbud);                                                  // add appl1..appl8
bool upgrade_opinputs_u4(Table& opinputs, const Table& opincats, bool showDeleted); // add category
bool upgrade_size_u5(Table& machines);                                              // widen size to 10
// The `usage` field of an input table when it holds fewer integer digits
// than a run may need (usage_quantity_digits, or usage_dollar_digits for
// residual dollars): widened to N(16,4), or N(12,0) for dollars, values kept.
// open_all runs it, so no run meets a field too narrow for its usage.
inline constexpr int usage_quantity_digits = 11, usage_dollar_digits = 10;
bool upgrade_usage_width(Table& t, bool dollars);

// Path of a data-set table in an open set (the folder path + name + ".dbf").
fs::path input_table(const AppState& st, const std::string& name);
fs::path budget_table(const AppState& st, const std::string& name);
fs::path work_table(const AppState& st, const std::string& name);

} // namespace tavo
