// Work areas, the table openers and the in-place format upgrades.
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
    if (!present(file))
        throw DbfError(file, "table file is missing");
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
    for (auto& t : tables_)
        t = nullptr;
    for (auto& o : orders_)
        o = nullptr;
    for (auto& o : dateOrders_)
        o = nullptr;
}

// --- paths ------------------------------------------------------------

fs::path input_table(const AppState& st, const std::string& name) {
    if (blankname(st.input_set_name))
        throw DbfError(name + ".dbf", "no input data set is open");
    return fs::path(st.input_set_name) / (name + ".dbf");
}

fs::path budget_table(const AppState& st, const std::string& name) {
    if (blankname(st.budget_set_name))
        throw DbfError(name + ".dbf", "no budget data set is open");
    return fs::path(st.budget_set_name) / (name + ".dbf");
}

fs::path work_table(const AppState& st, const std::string& name) {
    // Paths are always built in full; never fall back to the current folder.
    if (st.work_path.empty())
        throw DbfError(name + ".dbf", "the work folder is not set");
    return st.work_path / (name + ".dbf");
}

// --- upgrades ---------------------------------------------------------

bool upgrade_dbud_u1(Table& dbud) {
    // The older layout has 22 fields and no application names.
    if (dbud.fieldCount() != 22 || dbud.hasField("appl1"))
        return false;
    std::vector<FieldDef> add;
    for (int k = 1; k <= 8; ++k)
        add.push_back({"appl" + std::to_string(k), 'C', 4, 0});
    dbud.addFields(add);
    return true;
}

bool upgrade_opinputs_u4(Table& opinputs, const Table& opincats, bool showDeleted) {
    if (opinputs.fieldCount() != 8 || opinputs.hasField("category"))
        return false;
    // The column is added and filled in one rewrite: a crash half-way would
    // otherwise leave blank names that the layout test never fills again.
    const int cats = opincats.recCount();
    opinputs.addFields({{"category", 'C', 20, 0}}, [&](int rec) -> std::vector<std::string> {
        if (!showDeleted && opinputs.deleted(rec))
            return {};
        const int cat = refnum(opinputs.raw(rec, "catnum"), cats);
        // A deleted category still names its inputs: record numbers reach it.
        if (cat == 0)
            return {};
        return {opincats.str(cat, "name")};
    });
    return true;
}

bool upgrade_size_u5(Table& machines) {
    if (machines.fieldCount() < 2)
        return false;
    const FieldDef& second = machines.fields()[1];
    if (second.width != 8 || second.type != 'C')
        return false;
    machines.widenField(second.name, 10);
    return true;
}

bool upgrade_usage_width(Table& t, bool dollars) {
    if (!t.hasField("usage"))
        return false;
    const FieldDef& f = t.field("usage");
    if (f.type != 'N' && f.type != 'F')
        return false;
    // Room for a year of any farm: eleven integer digits of a quantity
    // (99,999,999,999), ten of the residual's whole dollars, as the shipped
    // layouts give them. A narrower field is widened once, to N(16,4) for a
    // quantity and N(12,0) for dollars, keeping every value.
    const int integerDigits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0);
    if (integerDigits >= (dollars ? usage_dollar_digits : usage_quantity_digits))
        return false;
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

fs::path file_of(const AppState& st, const TableOpen& o) {
    switch (o.kind) {
    case TableKind::Input: return input_table(st, o.name);
    case TableKind::Budget: return budget_table(st, o.name);
    case TableKind::Work: return work_table(st, o.name);
    }
    return {};
}

Order::KeyFn key_of(TableOpen::OrderKind k) {
    switch (k) {
    case TableOpen::Name: return keys::upper({"name"});
    case TableOpen::NameSize: return keys::upper({"name", "size"});
    case TableOpen::NameUnit: return keys::upper({"name", "unit"});
    case TableOpen::Category: return opinputs_key();
    case TableOpen::Key: return keys::budid();
    case TableOpen::Physical: break;
    }
    return nullptr;
}

bool is_machine(const std::string& n) { return n == "tractors" || n == "selfpros" || n == "implmnts"; }

} // namespace

void run_opens(const AppState& st, WorkAreas& wa, const std::vector<TableOpen>& list, int current) {
    // A replacement of a set's tables that a crash interrupted is finished
    // or undone before any of its tables is read.
    std::vector<fs::path> folders;
    for (const auto& o : list) {
        if (o.kind == TableKind::Work)
            continue;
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
            if (o.kind != TableKind::Work)
                throw DbfError(f, "table file is missing");
            if (!fs::is_directory(st.work_path))
                throw DbfError(st.work_path, "work folder is missing");
            create_work_table(st.work_path, o.name);
        }
        files.push_back(std::move(f));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const TableOpen& o = list[i];
        auto t = wa.open(o.area, files[i]);
        if (is_machine(o.name))
            upgrade_size_u5(*t);
        if (o.name == "dbud")
            upgrade_dbud_u1(*t);
        if (o.usage)
            upgrade_usage_width(*t, o.name == "residual");
        if (o.name == "opinputs" && t->fieldCount() == 8 && !t->hasField("category")) {
            // The categories are opened first by every command that opens
            // opinputs; fall back to the file when the area holds another.
            std::shared_ptr<Table> cats = wa.at(area::opincats);
            const fs::path catfile = input_table(st, "opincats");
            if (!cats || Table::resolve(cats->file()) != Table::resolve(catfile))
                cats = Table::open(catfile);
            upgrade_opinputs_u4(*t, *cats, o.browse);
        }
        if (o.order != TableOpen::Physical)
            wa.setOrder(o.area, std::make_shared<Order>(t, key_of(o.order), o.browse));
        if (o.dated)
            wa.setDateOrder(o.area,
                            std::make_shared<Order>(
                                t, keys::budidDate(o.name == "cbud" ? "bdpddate" : "bdopdate"), o.browse));
    }
    wa.current = current;
}

namespace {

// The eleven input tables with the orders of the shared openers.
void add_inputs(std::vector<TableOpen>& v, bool laborByName) {
    v.push_back({area::param, TableKind::Input, "param"});
    v.push_back({area::products, TableKind::Input, "products", TableOpen::Name});
    v.push_back({area::tractors, TableKind::Input, "tractors", TableOpen::NameSize});
    v.push_back({area::selfpros, TableKind::Input, "selfpros", TableOpen::NameSize});
    v.push_back({area::implmnts, TableKind::Input, "implmnts", TableOpen::NameSize});
    v.push_back({area::durinv, TableKind::Input, "durinv", TableOpen::NameUnit});
    v.push_back({area::opincats, TableKind::Input, "opincats", TableOpen::Name});
    v.push_back({area::opinputs, TableKind::Input, "opinputs", TableOpen::Category});
    v.push_back(
        {area::labor, TableKind::Input, "labor", laborByName ? TableOpen::Name : TableOpen::Physical});
    v.push_back({area::residual, TableKind::Input, "residual", TableOpen::Name});
    v.push_back({area::opnames, TableKind::Input, "opnames", TableOpen::Name});
}

} // namespace

void open_all(const AppState& st, WorkAreas& wa) {
    std::vector<TableOpen> v;
    v.push_back({area::abud, TableKind::Budget, "abud", TableOpen::Key});
    // The child tables get both orders, order 1 (budget key) in force.
    v.push_back({area::bbud, TableKind::Budget, "bbud", TableOpen::Key, false, true});
    v.push_back({area::cbud, TableKind::Budget, "cbud", TableOpen::Key, false, true});
    v.push_back({area::dbud, TableKind::Budget, "dbud", TableOpen::Key, false, true});
    v.push_back({area::ebud, TableKind::Budget, "ebud", TableOpen::Key, false, true});
    add_inputs(v, true);
    // open_all opens the tables of every generator run: the usage fields
    // are made wide enough before the run writes them, never during it.
    for (TableOpen& o : v)
        if (o.kind == TableKind::Input && o.name != "param" && o.name != "opnames" && o.name != "opincats")
            o.usage = true;
    v.push_back({area::whichwftab, TableKind::Work, "whichwftab"});
    v.push_back({area::whichtab, TableKind::Work, "whichtab"});
    run_opens(st, wa, v, area::whichtab);
}

void open_inp(const AppState& st, WorkAreas& wa) {
    std::vector<TableOpen> v;
    add_inputs(v, false);
    v.push_back({area::whichinptab, TableKind::Work, "whichinptab"});
    run_opens(st, wa, v, area::whichinptab);
}

void open_appx(const AppState& st, WorkAreas& wa) {
    std::vector<TableOpen> v;
    add_inputs(v, false);
    v.push_back({area::whichappx, TableKind::Work, "whichappx"});
    run_opens(st, wa, v, area::whichappx);
}

} // namespace tavo
