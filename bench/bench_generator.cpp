// Generator benchmark: a synthetic budget set of N budgets (40 operations
// with 6 operating inputs each, 3 products, 2 single durables per budget)
// against a realistic input set, timed over a full budget run with every
// budget chosen. Prints the time per budget for N = 250, 1000 and 4000; it
// should stay flat as N grows.
//
//   bench_generator [N ...]
//
// The tables are written straight as DBF files (synthetic_set.h), so the
// setup does not dominate; the run itself goes through the table store.
#include "synthetic_set.h"

#include "datasets/dbf.h"
#include "fixture/tempdir.h"
#include "generator/context.h"
#include "generator/generate.h"
#include "generator/null_sink.h"
#include "generator/runstate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace tavo;
using namespace tavo::bench;

namespace {

using gentest::NullSink;

class CountingPrinter : public BudgetPrinter {
public:
    explicit CountingPrinter(bool tables) : tables_(tables) {}
    bool reads_usage_tables() const override { return tables_; }
    bool tables_;
    void prtbudout(const RunContext&, RunState& st) override {
        total += st.tottotcst;
        ++budgets;
    }
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext&, RunState& st) override { total += st.wf_tottotcst; }
    double total = 0;
    int budgets = 0;
};

RunTables open_tables(const fs::path& dir) {
    RunTables t;
    auto o = [&](const char* n) { return Table::open(dir / (std::string(n) + ".dbf")); };
    t.param = o("param");
    t.labor = o("labor");
    t.tractors = o("tractors");
    t.selfpros = o("selfpros");
    t.implmnts = o("implmnts");
    t.durinv = o("durinv");
    t.opnames = o("opnames");
    t.opincats = o("opincats");
    t.opinputs = o("opinputs");
    t.residual = o("residual");
    t.products = o("products");
    t.abud = o("abud");
    t.bbud = o("bbud");
    t.cbud = o("cbud");
    t.dbud = o("dbud");
    t.ebud = o("ebud");
    return t;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> ns;
    for (int a = 1; a < argc; ++a)
        ns.push_back(std::atoi(argv[a]));
    if (ns.empty())
        ns = {250, 1000, 4000};
    const Sizes z;
    for (bool ontables : {true, false}) {
        std::printf("%s\n", ontables ? "usage written to the tables before each budget prints:"
                                     : "usage read from the run state, written at the end of the run:");
        std::printf("%8s %12s %12s %12s %14s\n", "budgets", "load ms", "run ms", "total ms", "us per budget");
        for (int n : ns) {
            fixture::TempDir dir;
            write_input_set(dir.path(), z);
            write_budget_set(dir.path(), n, z);
            const RunTables tables = open_tables(dir.path());

            using clock = std::chrono::steady_clock;
            const auto t0 = clock::now();
            const RunContext ctx = RunContext::load(tables);
            const auto t1 = clock::now();
            RunState st;
            NullSink dev;
            CountingPrinter pr(ontables);
            const GenerateResult res = GENERATE(ctx, st, 1, pr, dev);
            const auto t2 = clock::now();

            const double load = std::chrono::duration<double, std::milli>(t1 - t0).count();
            const double run = std::chrono::duration<double, std::milli>(t2 - t1).count();
            std::printf("%8d %12.1f %12.1f %12.1f %14.1f   (errorcheck %d, %d printed, total cost %.2f)\n", n,
                        load, run, load + run, (load + run) * 1000.0 / n, res.errorcheck, pr.budgets,
                        pr.total);
        }
    }
    return 0;
}
