// What the user reads of an error of the store and the file helpers.
//
// A DbfError's what() is "<full path>: <reason>", which suits a log and
// support but not a message box: the user knows the tables, the data sets
// and the report files by their names, not by where they lie. error_text()
// gives the text a message box shows instead:
//
//   The table bbud of the budget data set "sample": the table is damaged: ...
//   (/home/u/tavo60/bud_data/sample/bbud.dbf)
//
// The first line names the file as the user knows it and says what is
// wrong, with no path in it (a path inside the reason, such as the
// temporary file of a rewrite, is shortened to its last name); the full
// path follows last, on a line of its own, for support. No Qt: the core
// makes the text, the Qt layer shows it.
#pragma once

#include "datasets/dbf.h"

#include <exception>
#include <string>

namespace tavo {

// The text of a store error for a message box. An error that made its own
// text for the user (a table another program changed, a data set in use) is
// given as it stands.
std::string error_text(const DbfError& e);

// The same for any exception a command catches: a DbfError as above, a
// file-system error of the standard library named in the same way by the
// file it names, anything else by its own text.
std::string error_text(const std::exception& e);

// How the first line names `file`, starting in lower case:
//   <set>/bbud.dbf, and the scratch files and kept copies of its rewrites
//                              the table bbud of the budget data set "sample"
//   work_data/whichtab.dbf     the table whichtab
//   base_files/blank_abud.dbf  the blank template of the table abud
//   bud_data/sample            the budget data set "sample"
//   reports/farm.txt           the report file farm.txt
//   any other folder or file   the folder ... / the file ...
std::string file_words(const fs::path& file);

} // namespace tavo
