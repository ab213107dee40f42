// The eleven tables of an input data set as the program presents them: for
// each, its table, the work area its editor reads it from, the editor's form,
// the Inputs bar, the report-line tables of its input list and input report,
// and its Browse/Undelete utility. The menu, the editors, the utilities and
// the selection tables whichinptab and whichappx all read this one list, so
// a table's name or caption is written once.
//
// Order: the Inputs menu's, which is also the row order of whichinptab and
// whichappx (row k lists input_tables[k - 1]).
#pragma once

#include "datasets/workareas.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tavo {

struct InputTableDef {
    const char* table;       // the file's name without ".dbf"
    int area;                // the work area its editor reads it from
    const char* form;        // the editor's form name (its window's objectName)
    const char* title;       // the Inputs bar's text, also the command's name and
                             // the family's title in whichinptab and whichappx
    const char* menuText;    // the bar's text with its access key
    const char* listTable;   // report lines of its input list
    const char* reportTable; // report lines of its input report

    // The "Browse/Undelete Input Files..." utility; browseBar is nullptr for
    // a table that has none (Universal Parameters).
    const char* browseBar;      // the bar's text, also the command "Browse:" + bar
    const char* browseForm;     // the utility's form name
    const char* browseCaption;  // the utility's window caption
    int browseArea;             // the work area its opener uses
    const char* gridTitle;      // the caption of its record grid, which the
                                // editor's Browse grid shares (but for Labor
                                // and Products, whose editors show their own
                                // window caption there)
    const char* browseMenuText; // the utility's bar with its access key
};

// Each bar of the Inputs menu, and each of the Browse/Undelete sub-menu,
// has an access key of its own.
inline constexpr std::array<InputTableDef, 11> input_tables = {{
    {"param", area::param, "param", "Universal Parameters", "&Universal Parameters", "paramtab", "apxparam",
     nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"labor", area::labor, "labor", "Labor", "&Labor", "labortab", "apxlabor", "Labor", "blabor", "Labor",
     area::labor, "Labor", "&Labor"},
    {"tractors", area::tractors, "tractors", "Tractors/Harvesters", "&Tractors/Harvesters", "tractab",
     "apxtrac", "Tractors/Harvesters", "btractors", "Tractors", area::tractors, "tractors",
     "&Tractors/Harvesters"},
    {"selfpros", area::selfpros, "selfpros", "Self-Propelled Machines", "&Self-Propelled Machines", "selftab",
     "apxself", "Self Propelled", "bselfpros", "Self-Propelled Machines", area::selfpros,
     "Self Propelled Machines", "&Self Propelled"},
    {"implmnts", area::implmnts, "implmnts", "Implements", "&Implements", "impltab", "apximpl", "Implements",
     "bimplmnts", "Implements", area::implmnts, "Implements", "&Implements"},
    {"durinv", area::durinv, "durableinv", "Single Durable Inputs", "Single &Durable Inputs", "durtab",
     "apxodur", "Single Durable Inputs", "bdurables", "Durable Inputs", area::durinv, "durinv",
     "Single &Durable Inputs"},
    {"opnames", area::opnames, "opnames", "Operation/Activity Names", "&Operation/Activity Names",
     "opnamestab", "apxopnames", "Operation/Activity Names", "bopnames", "Operations", area::opnames_browse,
     "Operations", "&Operation/Activity Names"},
    {"opincats", area::opincats, "opincats", "Operating Input Categories", "Operating Input &Categories",
     "cattab", "apxopcat", "Input Categories", "bopincats", "Operating Input Caterogies", area::opincats,
     "Categories", "Input &Categories"},
    {"opinputs", area::opinputs, "opinputs", "Operating Inputs", "Operating I&nputs", "opintab", "apxopin",
     "Operating Inputs", "bopinputs", "Operating Inputs", area::opinputs, "Operating Inputs",
     "Operating I&nputs"},
    {"residual", area::residual, "residual", "Residuals", "&Residuals", "residtab", "apxresid", "Residuals",
     "bresidual", "Allocated Cost Items", area::residual, "Allocated Items", "&Residuals"},
    {"products", area::products, "products", "Products", "&Products", "prodtab", "apxprod", "Products",
     "bproducts", "Products", area::products, "products", "&Products"},
}};

// The table whose editor is `form`; nullptr for another name.
constexpr const InputTableDef* input_table_of_form(std::string_view form) {
    for (const auto& t : input_tables)
        if (form == t.form)
            return &t;
    return nullptr;
}

// The table whose Browse/Undelete bar is `bar`; nullptr for another text.
constexpr const InputTableDef* input_table_of_browse_bar(std::string_view bar) {
    for (const auto& t : input_tables)
        if (t.browseBar && bar == t.browseBar)
            return &t;
    return nullptr;
}

// One field of every table in order, e.g. the input-list tables.
constexpr std::array<const char*, input_tables.size()> input_table_column(const char* InputTableDef::*field) {
    std::array<const char*, input_tables.size()> v{};
    for (std::size_t i = 0; i < input_tables.size(); ++i)
        v[i] = input_tables[i].*field;
    return v;
}

} // namespace tavo
