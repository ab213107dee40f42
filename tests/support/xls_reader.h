// Reading back the .xls files the spreadsheet cost summary writes, so tests
// can check the cells a user's spreadsheet program would show.
#pragma once

#include "reports/xls_writer.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavo {

// Reads back the "Workbook" stream of an OLE2 file written by write_xls or
// another program (empty when the file has none). Throws DbfError naming the
// file when it cannot be opened as a compound document.
std::vector<std::uint8_t> read_xls_workbook_stream(const std::filesystem::path& file);

// The cells of the first worksheet of a BIFF8 workbook stream, parsed from
// its LABEL, LABELSST (with SST), NUMBER and RK records: rows of cells,
// holes filled with empty texts. For tests and checks.
XlsSheet parse_xls_workbook_stream(const std::vector<std::uint8_t>& stream);

} // namespace tavo
