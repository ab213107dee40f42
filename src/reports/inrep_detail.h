// Helpers shared by the input-report printers (not for other callers).
#pragma once

#include "datasets/dbf.h"
#include "reports/devicefile.h"
#include "reports/textcols.h"

#include <memory>
#include <string>

namespace tavo::inrep {

// The title line at row 0: "Table " and the number, then `text` at once.
// Returns the column of the title text (where a second title line starts).
inline int title_line(DeviceFile& dev, int tn, const std::string& text) {
    const std::string head = "Table " + std::to_string(tn);
    dev.say(0, 0, head + text);
    return columns(head);
}

// A rule of `width` underscores at column 0 of `row`.
inline void rule(DeviceFile& dev, int row, int width) {
    dev.say(row, 0, std::string(static_cast<size_t>(width > 0 ? width : 0), '_'));
}

// A text field as stored, with its blanks; "" when the table lacks it.
inline std::string stored(const Table& t, int rec, const char* field) {
    return t.hasField(field) ? t.raw(rec, field) : std::string();
}

// A text field without trailing blanks; "" when the table lacks it.
inline std::string text(const Table& t, int rec, const char* field) {
    return t.hasField(field) ? t.str(rec, field) : std::string();
}

// A numeric text field read as a number; 0 when the table lacks it.
inline double num(const Table& t, int rec, const char* field) {
    return t.hasField(field) ? t.num(rec, field) : 0.0;
}

// The table a printer needs; DbfError naming it when it is not open.
inline const Table& need(const std::shared_ptr<Table>& t, const char* name) {
    if (!t)
        throw DbfError(std::string(name) + ".dbf", "table is not open");
    return *t;
}

} // namespace tavo::inrep
