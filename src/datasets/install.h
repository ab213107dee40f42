// First start: lays out the installation folder tavo60 so that a new user's
// first run works. Whatever is missing is made; nothing that exists is ever
// overwritten (a file counts as existing whatever the case of its name).
//
//   tavo60/work_data     options (one row), print_files, the selection
//                        tables, the report-line tables, the cost-per-hour
//                        tables, help/
//   tavo60/reports
//   tavo60/base_files    blank_<table>.dbf for the sixteen data-set tables
//   tavo60/input_data, tavo60/bud_data
#pragma once

#include "datasets/dbf.h"

#include <string_view>
#include <vector>

namespace tavo {

struct InstallResult {
    std::vector<fs::path> created; // folders and files made by this call
};

// Lays out `tavo60` (made when missing). Throws DbfError naming the folder
// or file that could not be made.
InstallResult install(const fs::path& tavo60);

// The data trees input_data and bud_data under an installation folder on a
// data drive; made when missing. Returns what was made.
std::vector<fs::path> install_data_trees(const fs::path& tavo60);

// Writes base_files/blank_<table>.dbf for every data-set table that has no
// template yet (all of them when `overwrite`). Returns the files written.
std::vector<fs::path> write_blank_templates(const fs::path& base_files, bool overwrite = false);

// Path of the blank template of a data-set table.
fs::path blank_template(const fs::path& base_files, std::string_view table);

// Creates an empty data-set table in its current layout (replacing a file of
// that name). Throws std::out_of_range for an unknown table name.
void create_blank_table(const fs::path& file, std::string_view table);

} // namespace tavo
