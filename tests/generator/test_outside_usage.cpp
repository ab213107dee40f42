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

class NoPrinter : public BudgetPrinter {
public:
    void prtbudout(const RunContext&, RunState&) override {}
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext&, RunState&) override {}
};

TEST(OutsideUsage, aTableReadAgainAfterTheRunReadItTakesNoUsage) {
    fixture::TempDir dir;
    fixture::write_sample_input_set(dir / "in");
    fixture::write_sample_budget_set(dir / "bud");
    RunTables t;
    auto o = [&](const char* set, const char* n) {
        return Table::open(dir / set / (std::string(n) + ".dbf"));
    };
    for (auto [p, n] : {std::pair{&t.param, "param"},
                        {&t.labor, "labor"},
                        {&t.tractors, "tractors"},
                        {&t.selfpros, "selfpros"},
                        {&t.implmnts, "implmnts"},
                        {&t.durinv, "durinv"},
                        {&t.opnames, "opnames"},
                        {&t.opincats, "opincats"},
                        {&t.opinputs, "opinputs"},
                        {&t.residual, "residual"},
                        {&t.products, "products"}})
        *p = o("in", n);
    for (auto [p, n] : {std::pair{&t.abud, "abud"},
                        {&t.bbud, "bbud"},
                        {&t.cbud, "cbud"},
                        {&t.dbud, "dbud"},
                        {&t.ebud, "ebud"}})
        *p = o("bud", n);
    const RunContext ctx = RunContext::load(t);
    const fs::path file = dir / "in" / "opinputs.dbf";
    ASSERT_EQ(fixture::meddle({"swap", file.string(), "1", "2", "rename"}), 0);
    const std::string theirs = fixture::read_file(file);
    ASSERT_EQ(Table::open(file), t.opinputs);
    ASSERT_EQ(t.opinputs->str(1, "name"), "Seed corn"); // read again

    RunState st;
    NoPrinter pr;
    gentest::RecSink dev;
    EXPECT_THROW(GENERATE(ctx, st, 2, pr, dev), TableChangedError);
    EXPECT_EQ(fixture::read_file(file), theirs);
}

} // namespace
} // namespace tavo
