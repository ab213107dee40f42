// A small input data set for the input-report tests, written row by row with
// the table store, opened the way the Input Reports command opens it
// (open_appx), plus the line helpers of the expected texts.
#pragma once

#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "fixture/tempdir.h"
#include "reports/inrep_print.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavo::inreptest {

using Row = std::vector<std::pair<const char*, std::string>>;
using Lines = std::vector<std::string>;

// Every input table empty, in a temporary installation with a work folder.
class InrepSet {
public:
    InrepSet() {
        inputDir = dir / "input_data" / "set";
        fs::create_directories(inputDir);
        fs::create_directories(dir / "work_data");
        fs::create_directories(dir / "reports");
        for (const auto& s : input_schemas())
            tables[s.name] = Table::create(inputDir / (s.name + ".dbf"), s.fields);
        st.base_path = dir.path();
        st.work_path = dir / "work_data";
        st.file_path = dir / "reports";
        st.input_set_name = inputDir.string() + "/";
        st.input_sub_dir = "set";
    }

    // Appends a row; each value is given as text and stored by field type.
    int add(const std::string& table, const Row& row, bool deleted = false) {
        Table& t = *tables.at(table);
        const int rec = t.appendBlank();
        for (const auto& [field, value] : row) {
            const FieldDef& f = t.field(field);
            if (f.type == 'N' || f.type == 'F')
                t.setNum(rec, field, numval(value));
            else
                t.setStr(rec, field, value);
        }
        if (deleted)
            t.setDeleted(rec, true);
        return rec;
    }

    // Opens the set as the Input Reports command does.
    AppxData open() {
        open_appx(st, wa);
        return appx_data(wa);
    }

    fixture::TempDir dir;
    fs::path inputDir;
    std::map<std::string, std::shared_ptr<Table>> tables;
    AppState st;
    WorkAreas wa;
};

// The fixture's parameters: diesel 2.50, electricity 0.10, gasoline 3.00,
// LP gas 1.50, natural gas not a number, short-term 6, intermediate 8 (a
// percent), title extension ", Lake County".
inline void add_param(InrepSet& s, const std::string& natgas = "abc") {
    s.add("param", {{"diefuel", "2.50"},
                    {"elec", "0.10"},
                    {"gas", "3.00"},
                    {"lpgas", "1.50"},
                    {"natgas", natgas},
                    {"stint", "6"},
                    {"itint", "8"},
                    {"location", ", Lake County"},
                    {"comment", "Footnote"}});
}

// Labor: 1 Operator 15.00, 2 Hired 12.50 (display flag N), 3 Gone 9.00
// (marked deleted).
inline void add_labor(InrepSet& s) {
    s.add("labor", {{"name", "Operator"}, {"unit", "hour"}, {"price", "15.00"}, {"displab", "Y"}});
    s.add("labor", {{"name", "Hired"}, {"unit", "hour"}, {"price", "12.50"}, {"displab", "N"}});
    s.add("labor", {{"name", "Gone"}, {"unit", "hour"}, {"price", "9.00"}, {"displab", "Y"}}, true);
}

// A line of texts placed at columns (gaps filled with blanks), the way the
// input report tables place their columns.
inline std::string cols(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string s;
    for (const auto& [col, t] : parts) {
        if (static_cast<int>(s.size()) < col)
            s.append(static_cast<size_t>(col) - s.size(), ' ');
        s += t;
    }
    return s;
}

// "P07": a prefix and a number of two digits.
inline std::string two_digits(const char* prefix, int k) {
    return prefix + std::string(k < 10 ? "0" : "") + std::to_string(k);
}

inline std::string underscores(int n) { return std::string(static_cast<size_t>(n), '_'); }

// The lines of a device file, trailing blanks removed.
inline Lines lines_of(const DeviceFile& dev) {
    Lines out;
    for (const auto& l : dev.lines())
        out.push_back(rtrim(l));
    return out;
}

// Compares line by line; the message shows the first line that differs.
inline ::testing::AssertionResult same_lines(const Lines& got, const Lines& want) {
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        if (rtrim(got[i]) != rtrim(want[i]))
            return ::testing::AssertionFailure() << "first difference at line " << i << "\n  got:  ["
                                                 << rtrim(got[i]) << "]\n  want: [" << rtrim(want[i]) << "]";
    }
    if (got.size() != want.size())
        return ::testing::AssertionFailure()
               << "line counts differ: got " << got.size() << ", want " << want.size()
               << "; first extra line " << n << ": [" << (got.size() > n ? got[n] : want[n]) << "]";
    return ::testing::AssertionSuccess();
}

// Prints whichappx row `row` with table number `tn` into a fresh device file.
inline DeviceFile print_row(int row, const AppxData& d, int tn) {
    DeviceFile dev;
    print_appx_row(row, dev, d, tn);
    return dev;
}

} // namespace tavo::inreptest
