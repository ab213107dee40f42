// Work areas, the per-command openers and the in-place format upgrades.
#include "datasets/workareas.h"
#include "datasets/replaceset.h"

#include <algorithm>

#include "core/appstate.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/worktables.h"

#include <stdexcept>

namespace tavo {

// --- work areas -------------------------------------------------------

namespace {
void check_area(int n) {
    if (n < 0 || n >= area::count)
        throw std::out_of_range("work area " + std::to_string(n) + " does not exist");
}
// True when anything stands under the table's name: a folder or another
// non-table there is for Table::open to name, not a missing table.
bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(Table::resolve(file), ec));
}
} // namespace

std::shared_ptr<Table> WorkAreas::open(int n, const fs::path& file) {
    check_area(n);
    // Every opener comes through here: a replacement of the folder's tables
    // that a crash interrupted is finished or undone before one is read.
    recover_replaced(file.parent_path());
    if (!present(file)) throw DbfError(file, "table file is missing");
    auto t = Table::open(file);
    tables_[static_cast<size_t>(n)] = t;
    orders_[static_cast<size_t>(n)] = nullptr;
    dateOrders_[static_cast<size_t>(n)] = nullptr;
    return t;
}

std::shared_ptr<Table> WorkAreas::at(int n) const {
    check_area(n);
    return tables_[static_cast<size_t>(n)];
}

std::shared_ptr<Order> WorkAreas::order(int n) const {
    check_area(n);
    return orders_[static_cast<size_t>(n)];
}

void WorkAreas::setOrder(int n, std::shared_ptr<Order> order) {
    check_area(n);
    orders_[static_cast<size_t>(n)] = std::move(order);
}

std::shared_ptr<Order> WorkAreas::dateOrder(int n) const {
    check_area(n);
    return dateOrders_[static_cast<size_t>(n)];
}

void WorkAreas::setDateOrder(int n, std::shared_ptr<Order> order) {
    check_area(n);
    dateOrders_[static_cast<size_t>(n)] = std::move(order);
}

void WorkAreas::close(int n) {
    check_area(n);
    tables_[static_cast<size_t>(n)] = nullptr;
    orders_[static_cast<size_t>(n)] = nullptr;
    dateOrders_[static_cast<size_t>(n)] = nullptr;
}

void WorkAreas::closeAll() {
    for (auto& t : tables_) t = nullptr;
    for (auto& o : orders_) o = nullptr;
    for (auto& o : dateOrders_) o = nullptr;
}

// --- paths ------------------------------------------------------------

fs::path input_table(const AppState& st, const std::string& name) {
    if (blankname(st.input_set_name)) throw DbfError(name + ".dbf", "no input data set is open");
    return fs::path(st.input_set_name) / (name + ".dbf");
}

fs::path budget_table(const AppState& st, const std::string& name) {
    if (blankname(st.budget_set_name)) throw DbfError(name + ".dbf", "no budget data set is open");
    return fs::path(st.budget_set_name) / (name + ".dbf");
}

fs::path work_table(const AppState& st, const std::string& name) {
    // Paths are always built in full; never fall back to the current folder.
    if (st.work_path.empty()) throw DbfError(name + ".dbf", "the work folder is not set");
    return st.work_path / (name + ".dbf");
}

// --- upgrades ---------------------------------------------------------

bool upgrade_dbud_u1(Table& dbud) {
    // The older layout has 22 fields and no application names.
    if (dbud.fieldCount() != 22 || dbud.hasField("appl1")) return false;
    std::vector<FieldDef> add;
    for (int k = 1; k <= 8; ++k) add.push_back({"appl" + std::to_string(k), 'C', 4, 0});
    dbud.addFields(add);
    return true;
}

bool upgrade_opinputs_u4(Table& opinputs, const Table& opincats, bool showDeleted) {
    if (opinputs.fieldCount() != 8 || opinputs.hasField("category")) return false;
    // The column is added and filled in one rewrite: a crash half-way would
    // otherwise leave blank names that the layout test never fills again.
    const int cats = opincats.recCount();
    opinputs.addFields({{"category", 'C', 20, 0}}, [&](int rec) -> std::vector<std::string> {
        if (!showDeleted && opinputs.deleted(rec)) return {};
        const int cat = refnum(opinputs.raw(rec, "catnum"), cats);
        // A deleted category still names its inputs: record numbers reach it.
        if (cat == 0) return {};
        return {opincats.str(cat, "name")};
    });
    return true;
}

bool upgrade_size_u5(Table& machines) {
    if (machines.fieldCount() < 2) return false;
    const FieldDef& second = machines.fields()[1];
    if (second.width != 8 || second.type != 'C') return false;
    machines.widenField(second.name, 10);
    return true;
}

bool upgrade_usage_width(Table& t, bool dollars) {
    if (!t.hasField("usage")) return false;
    const FieldDef& f = t.field("usage");
    if (f.type != 'N' && f.type != 'F') return false;
    // Room for a year of any farm: eleven integer digits of a quantity
    // (99,999,999,999), ten of the residual's whole dollars, as the shipped
    // layouts give them. A narrower field is widened once, to N(16,4) for a
    // quantity and N(12,0) for dollars, keeping every value.
    const int integerDigits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0);
    if (integerDigits >= (dollars ? usage_dollar_digits : usage_quantity_digits)) return false;
    const int width = dollars ? 12 : 16, decimals = dollars ? 0 : 4;
    t.widenNumber("usage", std::max(f.width, width), decimals);
    return true;
}

// --- openers ----------------------------------------------------------

namespace {

Order::KeyFn opinputs_key() {
    return [](const Table& t, int rec) {
        return upper(trim(t.raw(rec, "category"))) + upper(t.raw(rec, "name"));
    };
}

enum class Kind { Input, Budget, Work };

// One table a command opens.
struct Open {
    int area;
    Kind kind;
    std::string name;
    enum OrderKind { Physical, Name, NameSize, NameUnit, Category, Key } order = Physical;
    bool browse = false; // deleted rows shown
    bool dated = false;  // also build order 2, the date-ordered index
    bool usage = false;  // widen a usage field too narrow for a run
};

fs::path file_of(const AppState& st, const Open& o) {
    switch (o.kind) {
    case Kind::Input: return input_table(st, o.name);
    case Kind::Budget: return budget_table(st, o.name);
    case Kind::Work: return work_table(st, o.name);
    }
    return {};
}

Order::KeyFn key_of(Open::OrderKind k) {
    switch (k) {
    case Open::Name: return keys::upper({"name"});
    case Open::NameSize: return keys::upper({"name", "size"});
    case Open::NameUnit: return keys::upper({"name", "unit"});
    case Open::Category: return opinputs_key();
    case Open::Key: return keys::budid();
    case Open::Physical: break;
    }
    return nullptr;
}

bool is_machine(const std::string& n) {
    return n == "tractors" || n == "selfpros" || n == "implmnts";
}

// Opens the list in order. Every data-set file is checked first, so a
// missing one stops the command before anything is opened or upgraded. A
// missing work table is made again with its shipped rows.
void run_opens(const AppState& st, WorkAreas& wa, const std::vector<Open>& list, int current) {
    // A replacement of a set's tables that a crash interrupted is finished
    // or undone before any of its tables is read.
    std::vector<fs::path> folders;
    for (const auto& o : list) {
        if (o.kind == Kind::Work) continue;
        fs::path folder = file_of(st, o).parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            recover_replaced(folder);
        }
    }
    std::vector<fs::path> files;
    for (const auto& o : list) {
        fs::path f = file_of(st, o);
        if (!present(f)) {
            if (o.kind != Kind::Work) throw DbfError(f, "table file is missing");
            if (!fs::is_directory(st.work_path)) throw DbfError(st.work_path, "work folder is missing");
            create_work_table(st.work_path, o.name);
        }
        files.push_back(std::move(f));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Open& o = list[i];
        auto t = wa.open(o.area, files[i]);
        if (is_machine(o.name)) upgrade_size_u5(*t);
        if (o.name == "dbud") upgrade_dbud_u1(*t);
        if (o.usage) upgrade_usage_width(*t, o.name == "residual");
        if (o.name == "opinputs" && t->fieldCount() == 8 && !t->hasField("category")) {
            // The categories are opened first by every command that opens
            // opinputs; fall back to the file when the area holds another.
            std::shared_ptr<Table> cats = wa.at(area::opincats);
            const fs::path catfile = input_table(st, "opincats");
            if (!cats || Table::resolve(cats->file()) != Table::resolve(catfile)) cats = Table::open(catfile);
            upgrade_opinputs_u4(*t, *cats, o.browse);
        }
        if (o.order != Open::Physical)
            wa.setOrder(o.area, std::make_shared<Order>(t, key_of(o.order), o.browse));
        if (o.dated)
            wa.setDateOrder(o.area, std::make_shared<Order>(
                                        t, keys::budidDate(o.name == "cbud" ? "bdpddate" : "bdopdate"), o.browse));
    }
    wa.current = current;
}

// The eleven input tables with the orders of the shared openers.
void add_inputs(std::vector<Open>& v, bool laborByName) {
    v.push_back({area::param, Kind::Input, "param"});
    v.push_back({area::products, Kind::Input, "products", Open::Name});
    v.push_back({area::tractors, Kind::Input, "tractors", Open::NameSize});
    v.push_back({area::selfpros, Kind::Input, "selfpros", Open::NameSize});
    v.push_back({area::implmnts, Kind::Input, "implmnts", Open::NameSize});
    v.push_back({area::durinv, Kind::Input, "durinv", Open::NameUnit});
    v.push_back({area::opincats, Kind::Input, "opincats", Open::Name});
    v.push_back({area::opinputs, Kind::Input, "opinputs", Open::Category});
    v.push_back({area::labor, Kind::Input, "labor", laborByName ? Open::Name : Open::Physical});
    v.push_back({area::residual, Kind::Input, "residual", Open::Name});
    v.push_back({area::opnames, Kind::Input, "opnames", Open::Name});
}

// Command texts compare without regard to case or to runs of blanks
// ("Input  Reports" is "Input Reports").
std::string norm(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : trim(s)) {
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

void open_all(const AppState& st, WorkAreas& wa) {
    std::vector<Open> v;
    v.push_back({area::abud, Kind::Budget, "abud", Open::Key});
    // The child tables get both orders, order 1 (budget key) in force.
    v.push_back({area::bbud, Kind::Budget, "bbud", Open::Key, false, true});
    v.push_back({area::cbud, Kind::Budget, "cbud", Open::Key, false, true});
    v.push_back({area::dbud, Kind::Budget, "dbud", Open::Key, false, true});
    v.push_back({area::ebud, Kind::Budget, "ebud", Open::Key, false, true});
    add_inputs(v, true);
    // open_all opens the tables of every generator run: the usage fields
    // are made wide enough before the run writes them, never during it.
    for (Open& o : v)
        if (o.kind == Kind::Input && o.name != "param" && o.name != "opnames" && o.name != "opincats")
            o.usage = true;
    v.push_back({area::whichwftab, Kind::Work, "whichwftab"});
    v.push_back({area::whichtab, Kind::Work, "whichtab"});
    run_opens(st, wa, v, area::whichtab);
}

void open_inp(const AppState& st, WorkAreas& wa) {
    std::vector<Open> v;
    add_inputs(v, false);
    v.push_back({area::whichinptab, Kind::Work, "whichinptab"});
    run_opens(st, wa, v, area::whichinptab);
}

void open_appx(const AppState& st, WorkAreas& wa) {
    std::vector<Open> v;
    add_inputs(v, false);
    v.push_back({area::whichappx, Kind::Work, "whichappx"});
    run_opens(st, wa, v, area::whichappx);
}

void open_for_command(const AppState& st, WorkAreas& wa, const std::string& command) {
    const std::string c = norm(command);
    using K = Kind;
    std::vector<Open> v;
    int current = wa.current;

    if (starts(c, "browse:")) {
        const std::string b = trim(c.substr(7));
        Open o{0, K::Input, "", Open::Physical, true};
        if (b == "labor") o = {area::labor, K::Input, "labor", Open::Physical, true};
        else if (b == "tractors/harvesters") o = {area::tractors, K::Input, "tractors", Open::Physical, true};
        else if (b == "self propelled" || b == "self-propelled machines")
            o = {area::selfpros, K::Input, "selfpros", Open::Physical, true};
        else if (b == "implements") {
            v.push_back({area::tractors, K::Input, "tractors", Open::Physical, true});
            o = {area::implmnts, K::Input, "implmnts", Open::Physical, true};
        } else if (b == "single durable inputs") o = {area::durinv, K::Input, "durinv", Open::Physical, true};
        else if (b == "operation/activity names")
            o = {area::opnames_browse, K::Input, "opnames", Open::Name, true};
        else if (b == "input categories" || b == "operating input categories")
            o = {area::opincats, K::Input, "opincats", Open::Physical, true};
        else if (b == "operating inputs") {
            v.push_back({area::opincats, K::Input, "opincats", Open::Physical, true});
            o = {area::opinputs, K::Input, "opinputs", Open::Physical, true};
        } else if (b == "residuals") o = {area::residual, K::Input, "residual", Open::Physical, true};
        else if (b == "products") o = {area::products, K::Input, "products", Open::Physical, true};
        else throw std::invalid_argument("unknown browse command: " + command);
        v.push_back(o);
        run_opens(st, wa, v, o.area);
        return;
    }

    if (c == "budgets") {
        v = {{area::abud, K::Budget, "abud", Open::Key},
             {area::bbud, K::Budget, "bbud"},
             {area::cbud, K::Budget, "cbud"},
             {area::dbud, K::Budget, "dbud"},
             {area::ebud, K::Budget, "ebud"},
             {area::residual, K::Input, "residual", Open::Name},
             {area::products, K::Input, "products", Open::Name},
             {area::implmnts, K::Input, "implmnts", Open::NameSize},
             {area::tractors, K::Input, "tractors", Open::NameSize},
             {area::selfpros, K::Input, "selfpros", Open::NameSize},
             {area::durinv, K::Input, "durinv", Open::NameUnit},
             {area::opincats, K::Input, "opincats", Open::Name},
             {area::opinputs, K::Input, "opinputs", Open::Category},
             {area::opnames, K::Input, "opnames", Open::Name},
             {area::labor, K::Input, "labor"}};
        current = area::abud;
    } else if (c == "whole farm" || c == "renumber budgets") {
        v = {{area::abud, K::Budget, "abud", Open::Key}};
        current = area::abud;
    } else if (c == "options") {
        v = {{area::options, K::Work, "options"}};
        current = area::options;
    } else if (starts(c, "save as") || starts(c, "import v5.x") || starts(c, "delete")) {
        wa.closeAll();
        return;
    } else if (c == "universal parameters") {
        v = {{area::param, K::Input, "param"}};
        current = area::param;
    } else if (c == "labor") {
        v = {{area::labor, K::Input, "labor"}};
        current = area::labor;
    } else if (c == "tractors/harvesters") {
        v = {{area::param, K::Input, "param"},
             {area::labor, K::Input, "labor"},
             {area::tractors, K::Input, "tractors", Open::NameSize},
             {area::costhour, K::Work, "traccost"}};
        current = area::tractors;
    } else if (c == "self-propelled machines") {
        v = {{area::labor, K::Input, "labor"},
             {area::costhour, K::Work, "selfcost"},
             {area::param, K::Input, "param"},
             {area::selfpros, K::Input, "selfpros", Open::NameSize}};
        current = area::selfpros;
    } else if (c == "implements") {
        v = {{area::labor, K::Input, "labor"},
             {area::param, K::Input, "param"},
             {area::implmnts, K::Input, "implmnts", Open::NameSize},
             {area::tractors, K::Input, "tractors", Open::NameSize},
             {area::costhour, K::Work, "implcost"}};
        current = area::implmnts;
    } else if (c == "single durable inputs") {
        v = {{area::labor, K::Input, "labor"}, {area::durinv, K::Input, "durinv", Open::NameUnit}};
        current = area::durinv;
    } else if (c == "operation/activity names") {
        v = {{area::opnames, K::Input, "opnames", Open::Name}};
        current = area::opnames;
    } else if (c == "operating input categories") {
        v = {{area::opincats, K::Input, "opincats", Open::Name}};
        current = area::opincats;
    } else if (c == "operating inputs") {
        v = {{area::opincats, K::Input, "opincats", Open::Name},
             {area::opinputs, K::Input, "opinputs", Open::Category}};
        current = area::opinputs;
    } else if (c == "residuals") {
        v = {{area::residual, K::Input, "residual", Open::Name}};
        current = area::residual;
    } else if (c == "products") {
        v = {{area::products, K::Input, "products", Open::Name}};
        current = area::products;
    } else if (c == "budget reports") {
        v = {{area::abud, K::Budget, "abud", Open::Key}, {area::whichtab, K::Work, "whichtab"}};
        current = area::whichtab;
    } else if (c == "whole farm reports" || c == "budget lists") {
        open_all(st, wa);
        return;
    } else if (c == "input reports") {
        open_appx(st, wa);
        return;
    } else if (c == "input lists") {
        open_inp(st, wa);
        return;
    } else if (c == "budget report order") {
        v = {{area::whichtab_order, K::Work, "whichtab"}};
        current = area::whichtab_order;
    } else if (c == "whole farm report order") {
        v = {{area::whichwftab_order, K::Work, "whichwftab"}};
        current = area::whichwftab_order;
    } else if (c == "input report order") {
        v = {{area::whichappx_order, K::Work, "whichappx"}};
        current = area::whichappx_order;
    } else if (c == "copy budgets" || c == "increase dates one year") {
        v = {{area::abud, K::Budget, "abud", Open::Key},
             {area::bbud, K::Budget, "bbud"},
             {area::cbud, K::Budget, "cbud"},
             {area::dbud, K::Budget, "dbud"},
             {area::ebud, K::Budget, "ebud"}};
        current = area::ebud;
    } else if (c == "open" || c == "close" || starts(c, "create new") || starts(c, "combine") ||
               c == "exit" || c == "about" || c == "help") {
        return; // these open no table
    } else {
        throw std::invalid_argument("no opener for command: " + command);
    }
    run_opens(st, wa, v, current);
}

} // namespace tavo
