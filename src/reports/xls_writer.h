// A one-sheet spreadsheet file in the Excel binary format: a BIFF8 workbook
// stream ("Workbook") inside an OLE2 compound document, written with libgsf.
// Excel, LibreOffice and the usual .xls readers open it.
//
//   XlsSheet s;
//   s.name = "tempfile";
//   s.rows = {{XlsCell::txt("Name1"), XlsCell::txt("Seed")},
//             {XlsCell::txt("Corn"), XlsCell::num(41.25)}};
//   write_xls("c:/tavo60/reports/corn.xls", s);
//
// Texts are UTF-8 (at most 255 characters a cell are kept); numbers are
// shown with two decimals. The file is written as a text report is
// (save_output_file in output.h): beside its final name and renamed over it
// only when complete, so a failure never leaves a half workbook in place of
// a good one. Errors are DbfError naming the file, with the system's reason
// when a write fails ("No space left on device").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo {

struct XlsCell {
    bool isText = true;
    std::string text;
    double value = 0;
    static XlsCell txt(std::string s) { return XlsCell{true, std::move(s), 0}; }
    static XlsCell num(double v) { return XlsCell{false, {}, v}; }
};

struct XlsSheet {
    std::string name = "Sheet1";            // at most 31 characters are kept
    std::vector<std::vector<XlsCell>> rows; // rows of cells from A1
};

// Limits of the format: 65536 rows and 256 columns; a larger sheet is
// refused with DbfError before anything is written.
inline constexpr int xls_max_rows = 65536;
inline constexpr int xls_max_cols = 256;

// The BIFF8 workbook stream of a sheet (for tests and for write_xls).
std::vector<std::uint8_t> xls_workbook_stream(const XlsSheet& sheet);

// Writes the sheet as an .xls file. Throws DbfError naming the file.
void write_xls(const std::filesystem::path& file, const XlsSheet& sheet);

} // namespace tavo
