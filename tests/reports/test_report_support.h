// Helpers shared by the report tests over the sample installation and by
// their expected texts: the state pointed at the sample sets, a test
// fixture holding a fresh sample installation, a line built from texts at
// their columns, and a figure right-aligned in its width.
//
//   class MyTest : public reptest::SampleTest {
//       void SetUp() override { useSample(/*budgets=*/true); }
//   };
//   const std::string want = reptest::at({{0, "Diesel Fuel"}, {30, "gal"}});
#pragma once

#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>

namespace tavo::reptest {

using fixture::use_sample;

// A fresh sample installation in a temporary folder, with the state and the
// work areas of one test. useSample (from SetUp) writes it and points the
// state at it.
class SampleTest : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppState st;
    WorkAreas wa;
    std::filesystem::path base;

    void useSample(bool budgets) {
        base = dir / "tavo60";
        fixture::install_sample(base);
        use_sample(st, base, budgets);
    }
    // A table of the sample budget set, or of the sample input set.
    std::shared_ptr<Table> bud(const char* t) {
        return Table::open(base / "bud_data" / "sample" / (std::string(t) + ".dbf"));
    }
    std::shared_ptr<Table> inp(const char* t) {
        return Table::open(base / "input_data" / "sample" / (std::string(t) + ".dbf"));
    }
};

// Pieces of a line at their columns (counted from 0); the gaps are blanks
// and empty pieces are skipped. A piece that would overlap the one before
// fails the test: the expected line itself is wrong.
inline std::string at(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string s;
    for (const auto& [col, text] : parts) {
        if (text.empty())
            continue;
        EXPECT_LE(static_cast<int>(s.size()), col) << "expected line overlaps at column " << col;
        if (static_cast<int>(s.size()) < col)
            s.append(static_cast<std::size_t>(col) - s.size(), ' ');
        s += text;
    }
    return s;
}

// A hand-written figure right-aligned in its picture's width.
inline std::string r(int width, const std::string& text) {
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

} // namespace tavo::reptest
