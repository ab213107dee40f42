// Version 5.x import (`ximp_input_form`, `ximp_bud_form`): converts a set of
// the older version, found in the data trees of drive C, into a new set of
// the current layout on drive C. Each table of the new set starts as its
// blank template; the rows of the old tables are added by field name, then
// the fields the old layouts lack are filled in.
//
// The new tables are built under temporary names in the new folder and
// renamed over its table files only at the end, so the old tables are all
// read before anything is replaced (a set can be converted in place) and a
// failure leaves no half-made table. A file that cannot be read or added is
// reported through the error callback, naming the old file, and the import
// goes on with the next one; the table it was meant for keeps what the
// other files gave it.
#pragma once

#include "core/appstate.h"
#include "app/core/setops.h"
#include "datasets/dbf.h"

#include <functional>
#include <string>
#include <vector>

namespace tavo {

inline constexpr const char* msg_import_error = "ERROR was encountered importing file ";
inline constexpr const char* msg_import_complete = "Import Complete";
// "Input Set Name Not Given!" or "No Budget Set Name Given!"
const char* msg_import_no_name(SetKind kind);

// The tree the old sets are listed from: input_data or bud_data under the
// older installation folder (oldmain_path) on drive C.
fs::path import_tree(const AppState& st, SetKind kind);
// The tree the new set is written to: under main_path on drive C.
fs::path import_target_tree(const AppState& st, SetKind kind);
// Opening the dialog: import_path becomes the listed tree.
void import_begin(AppState& st, SetKind kind);

// Table names in the order the templates are laid into the new set.
const std::vector<std::string>& import_template_order(SetKind kind);

// The files of an old set folder with the extension .dbf (any case), in
// name order; empty when the folder is missing.
std::vector<std::string> import_files(const fs::path& old_folder);
// The table of the new set that an old file is added to, or "" when the
// file is not imported. Input: the file's name in capitals is one of the
// eleven input tables + ".DBF". Budget: its first letter A to E.
std::string import_table_for(SetKind kind, const std::string& file);

// rateperf of an imported machine: 1 / perfrate with two decimals in at
// most eight characters; "" when perfrate reads 0 or less.
std::string import_rateperf(double perfrate);

// The fill-ins of one table, made on every row of `t` (rows marked
// deleted included). For bbud, a field `bdopimpl` of `t` is copied into
// bdopimpl1.
void import_fillins(Table& t, const std::string& table);

// The name copy `category` of every operating input whose copy is blank:
// the name of the category that `catnum` names (1 to the record count of
// `opincats`, rows marked deleted reached too), else left blank.
void import_fill_categories(Table& opinputs, const Table& opincats);

// errtrap1: the name of the old file in capitals, as listed, and what went
// wrong.
using ImportErrorFn = std::function<void(const std::string& file, const std::string& reason)>;

struct ImportResult {
    fs::path folder;                // the new set's folder
    std::vector<std::string> added; // old files whose rows were added
    std::vector<std::string> failed;
};

// OK of an import dialog, after the name check and the replace question.
// `old_set` may be empty (the new set is then the templates alone). Throws
// DbfError, with nothing written, when the new folder or a template cannot
// be laid out or the finished tables cannot be put in place; each old file
// that fails is handed to `errtrap1` and the import goes on. Changes
// nothing of the application state.
ImportResult import_set(const AppState& st, SetKind kind, const std::string& old_set,
                        const std::string& new_name, const ImportErrorFn& errtrap1);

} // namespace tavo
