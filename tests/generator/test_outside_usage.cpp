// The usage of a run goes to the rows the run read. When the open table was
// read again during the run (another program changed its file, and an open
// of the table saw it), the rows on disk and in memory agree again, but not
// with the rows the run added its usage to: the flush is refused all the
// same, and nothing is written.
#include "gen_fixture.h"

#include "fixture/files.h"
#include "fixture/meddle.h"
#include "fixture/sampleset.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(OutsideUsage, aTableReadAgainAfterTheRunReadItTakesNoUsage) {
    fixture::TempDir dir;
    fixture::write_sample_input_set(dir / "in");
    fixture::write_sample_budget_set(dir / "bud");
    RunTables t = gentest::open_sets(dir / "in", dir / "bud");
    const RunContext ctx = RunContext::load(t);
    const fs::path file = dir / "in" / "opinputs.dbf";
    ASSERT_EQ(fixture::meddle({"swap", file.string(), "1", "2", "rename"}), 0);
    const std::string theirs = fixture::read_file(file);
    ASSERT_EQ(Table::open(file), t.opinputs);
    ASSERT_EQ(t.opinputs->str(1, "name"), "Seed corn"); // read again

    RunState st;
    gentest::RecPrinter pr(t);
    gentest::RecSink dev;
    EXPECT_THROW(GENERATE(ctx, st, 2, pr, dev), TableChangedError);
    EXPECT_EQ(fixture::read_file(file), theirs);
}

} // namespace
} // namespace tavo
