// Layouts and shipped rows of the work-folder tables.
#include "datasets/worktables.h"

#include "datasets/inputtables.h"
#include "datasets/numtext.h"

#include <stdexcept>

namespace tavo {

namespace {

FieldDef C(const char* name, int width) { return {name, 'C', width, 0}; }
FieldDef N(const char* name, int width, int dec = 0) { return {name, 'N', width, dec}; }

// The position here becomes the record number, while taborder is a value of its own: record 1
// carries 10, which is why the numbers below jump from 9 to 11. Moving a row changes its record
// number even when its taborder stays.
const std::vector<SelectionRow> whichtab_shipped = {
    // Row 1 prints as table J, rows 2 to 10 as A to I.
    {"Resource Use and Costs for Field Operations", 10},
    {"Resource Use for Field Operations", 1},
    {"Costs for Field Operations", 2},
    {"Costs and Returns", 3},
    {"Summary of Costs and Returns", 4},
    {"Costs", 5},
    {"Summary of Costs", 6},
    {"Returns at Selected Prices", 7},
    {"Monthly Income and Expense Flows", 8},
    {"Returns for Price/Yield Combinations", 9},
    {"Breakeven Prices Above Direct Expenses", 11},
    {"Breakeven Prices Above Total Expenses", 12},
    {"Costs and Returns (Semicolon Delimited)", 13},
    {"Costs (Semicolon Delimited)", 14},
    {"Spreadsheet Cost Summary", 15},
};

const std::vector<SelectionRow> whichwftab_shipped = {
    {"Budgets and Units in the Farm Plan", 1},
    {"Summary of Costs and Returns for the Whole Farm", 2},
    {"Monthly Income and Direct Expense Flows for the Whole Farm", 3},
    {"Resources Used in the Farm Plan", 4},
};

// whichinptab and whichappx: one row per input table, in menu order.
std::vector<SelectionRow> make_input_family_rows() {
    std::vector<SelectionRow> v;
    // Raised before use, so the first input table gets 1 and taborder equals the record number,
    // unlike in whichtab.
    int order = 0;
    for (const auto& t : input_tables)
        v.push_back({t.title, ++order});
    return v;
}

const std::vector<SelectionRow> input_family_shipped = make_input_family_rows();

// The list and report table names come from input_tables, so an entry added there also gets its
// two report line tables here, and through make_work their schemas.
std::vector<std::string> make_report_names() {
    std::vector<std::string> v;
    for (int k = 1; k <= 10; ++k)
        v.push_back("table" + std::to_string(k));
    for (int k = 1; k <= 4; ++k)
        v.push_back("wftable" + std::to_string(k));
    for (const auto& t : input_tables)
        v.push_back(t.listTable);
    for (const auto& t : input_tables)
        v.push_back(t.reportTable);
    v.push_back("Ops_table");
    return v;
}

std::vector<FieldDef> selection_layout() { return {C("title", 60), C("yorn", 1), N("taborder", 3)}; }

// The label must stay the first field: fill_shipped_rows zeroes everything from field index 1 on
// as a number. N(16,7) leaves eight places before the decimal point, a minus sign included.
std::vector<FieldDef> cost_layout(std::initializer_list<const char*> cols) {
    std::vector<FieldDef> f{C(costhour_label_field, 25)};
    for (const char* c : cols)
        f.push_back(N(c, 16, 7));
    return f;
}

std::vector<TableSchema> make_work() {
    std::vector<TableSchema> v;
    v.push_back({"options", {C("walpaper", 60), C("alt_drive", 1), N("drv_but", 1)}});
    v.push_back({"print_files", {C("filename", 60)}});
    for (const char* n : {"whichtab", "whichwftab", "whichinptab", "whichappx"})
        v.push_back({n, selection_layout()});
    // Each name gets its own layout, as only some of these tables have the tn column.
    for (const auto& n : report_line_table_names())
        v.push_back({n, report_line_layout(n)});
    v.push_back({"traccost", cost_layout({"tracchr"})});
    v.push_back({"selfcost", cost_layout({"selfpchr", "selfpcac"})});
    v.push_back({"implcost", cost_layout({"tracchr", "traccac", "implchr", "implcac", "totchr", "totcac"})});
    return v;
}

} // namespace

// Built on the first call and unchanged afterwards, so the returned reference stays valid for the
// whole run.
const std::vector<std::string>& report_line_table_names() {
    static const std::vector<std::string> v = make_report_names();
    return v;
}

bool report_line_numbered(std::string_view table) {
    const std::string t = upper(trim(table));
    if (t == "OPS_TABLE")
        return true;
    // Whole names are compared, so "table10" matches at k = 10, while "wftable1" and "table11"
    // match nothing and get no tn column.
    for (int k = 1; k <= 10; ++k)
        if (t == "TABLE" + std::to_string(k))
            return true;
    return false;
}

std::vector<FieldDef> report_line_layout(std::string_view table) {
    std::vector<FieldDef> f{C("rptline", 254)};
    // tn goes in before pgstart, so pgstart is the third field in a numbered table and the second
    // in the others. Code that reads either kind should find it by name, not by position.
    if (report_line_numbered(table))
        f.push_back(C("tn", 5));
    f.push_back({"pgstart", 'L', 1, 0});
    return f;
}

const std::vector<TableSchema>& work_schemas() {
    static const std::vector<TableSchema> v = make_work();
    return v;
}

// The name is matched without regard to case or surrounding blanks. An unknown one throws;
// is_work_table answers the same question without an exception.
const TableSchema& work_schema_of(std::string_view name) {
    const std::string want = upper(trim(name));
    for (const auto& s : work_schemas())
        if (upper(s.name) == want)
            return s;
    throw std::out_of_range("no work table named " + std::string(name));
}

bool is_work_table(std::string_view name) {
    const std::string want = upper(trim(name));
    for (const auto& s : work_schemas())
        if (upper(s.name) == want)
            return true;
    return false;
}

const std::vector<SelectionRow>& shipped_selection_rows(std::string_view table) {
    const std::string t = upper(trim(table));
    if (t == "WHICHTAB")
        return whichtab_shipped;
    if (t == "WHICHWFTAB")
        return whichwftab_shipped;
    // Both tables ship the same rows, so a change to the shared list shows in both.
    if (t == "WHICHINPTAB" || t == "WHICHAPPX")
        return input_family_shipped;
    throw std::out_of_range("no selection table named " + std::string(table));
}

// Rows are appended without a look at what the table holds, so it must be empty: a second call
// would double them. A name that fits no branch, such as print_files or a report line table, is
// left without rows and raises no error.
void fill_shipped_rows(Table& t, std::string_view name) {
    const std::string n = upper(trim(name));
    if (n == "OPTIONS") {
        const int r = t.appendBlank();
        // Only drv_but gets a value; the other two fields stay as appendBlank leaves them.
        t.setNum(r, "drv_but", 1);
    } else if (n == "WHICHTAB" || n == "WHICHWFTAB" || n == "WHICHINPTAB" || n == "WHICHAPPX") {
        for (const auto& row : shipped_selection_rows(n)) {
            const int r = t.appendBlank();
            t.setStr(r, "title", row.title);
            t.setStr(r, "yorn", "N");
            t.setNum(r, "taborder", row.taborder);
        }
    } else if (n == "TRACCOST" || n == "SELFCOST" || n == "IMPLCOST") {
        const auto& fields = t.fields();
        for (const char* text : costhour_row_texts) {
            const int r = t.appendBlank();
            t.setStr(r, costhour_label_field, text);
            // Starts at 1 to step over the label just written. The loop follows the table's own
            // fields, so it sets one number per row in traccost and six in implcost.
            for (size_t c = 1; c < fields.size(); ++c)
                t.setNum(r, fields[c].name, 0.0);
        }
    }
}

std::shared_ptr<Table> create_work_table(const fs::path& work, std::string_view name) {
    // Looked up before anything is created, so an unknown name throws without leaving a file
    // behind. The file takes the schema's spelling, not the caller's: "WHICHTAB" makes
    // whichtab.dbf.
    const TableSchema& s = work_schema_of(name);
    auto t = Table::create(work / (s.name + ".dbf"), s.fields);
    fill_shipped_rows(*t, s.name);
    return t;
}

} // namespace tavo
