// A table that another program changes on disk after the program read it,
// for the tests of the store's refusals: a small table to change, the ways
// the other program changes it, and the check of the refusal's first line.
// The other program is a process of its own (tests/tools/dbf_meddle).
#pragma once

#include "datasets/dbf.h"
#include "fixture/meddle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::dbftest {

// Four rows "row1" to "row4" with a quantity each.
inline std::shared_ptr<Table> fourRows(const fs::path& file) {
    auto t = Table::create(file, {{"name", 'C', 8, 0}, {"qty", 'N', 6, 1}});
    for (int r = 1; r <= 4; ++r) {
        t->appendBlank();
        t->setStr(r, "name", "row" + std::to_string(r));
        t->setNum(r, "qty", r);
    }
    return t;
}

// What the other program does to the file.
struct Meddling {
    const char* what;
    std::vector<std::string> args; // after the file
    std::string verb;              // swap, cut
};
inline const Meddling kMeddlings[] = {
    {"rows 1 and 2 swapped by a new file renamed over it", {"1", "2", "rename"}, "swap"},
    {"cut to two rows in place", {"2", "inplace"}, "cut"},
    {"cut to two rows by a new file renamed over it", {"2", "rename"}, "cut"},
};

inline void meddleWith(const Meddling& m, const fs::path& file) {
    std::vector<std::string> args{m.verb, file.string()};
    args.insert(args.end(), m.args.begin(), m.args.end());
    ASSERT_EQ(fixture::meddle(args), 0) << m.what;
}

// The message's first line names the table and no path.
inline void expectFirstLineNamesTheTable(const TableChangedError& e, const std::string& table) {
    const std::string text = e.what();
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find("Another program changed the table " + table), std::string::npos) << text;
    EXPECT_EQ(first.find('/'), std::string::npos) << text;
}

} // namespace tavo::dbftest
