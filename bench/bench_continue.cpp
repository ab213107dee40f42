// Report benchmark: what a press of Continue costs at farm scale, over the
// synthetic sets of synthetic_set.h (N budgets of 40 operations with 6
// operating inputs each) installed as the open input and budget sets.
//
//   - "table C" and "table J": the whole Continue of the Budget Reports with
//     that table chosen: open_all, bud_build (the generator run, the usage
//     batches, the device file loaded into the report-line table), the
//     report-line table read back and turned into the text of the output
//     file, and the file written, as the dialog's text-file output does,
//     without its widgets;
//   - "whole-farm 2": the same for the Whole Farm Reports, table 2;
//   - "generator": the same tables opened and the generator run alone, with a
//     printer and a sink that do nothing and the usage written once at the
//     end; the floor the Continue of table C is measured against.
//
// Each line gives the best of R runs (default 3) in milliseconds, per budget
// in microseconds, and the table store's system calls per budget (its own
// counters, Table::ioCounts: open, close, stat, read, write, fsync, rename).
//
//   bench_continue [-r R] [-p P] [-l L] [-t GCJW] [N ...]  (default N: 250 1000 4000)
//
// -p P lets the 240 input slots of a budget share P operating inputs
// (default: every slot its own input, as bench_generator has them), and -l L
// makes the input set's labour rows L (default 30), so fewer labour groups
// print. The default set prints about 400 table C lines a budget; "-p 6 -l 1"
// about 78, a plan whose budgets draw on a few inputs and one labour class.
// -t picks the runs: G generator, C table C, J table J, W whole-farm 2.
#include "synthetic_set.h"

#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/iocounts.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "generator/context.h"
#include "generator/generate.h"
#include "generator/null_sink.h"
#include "generator/runstate.h"
#include "reports/reportlines.h"
#include "reports/stmt_run.h"
#include "reports/wf_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tavo;
using namespace tavo::bench;

namespace {

using Clock = std::chrono::steady_clock;

using gentest::NullSink;

// Prints nothing; the usage stays in the run state until the end of the run.
class NullPrinter : public BudgetPrinter {
public:
    bool reads_usage_tables() const override { return false; }
    void prtbudout(const RunContext&, RunState& st) override { total += st.tottotcst; }
    void endbudrun(const RunContext&, RunState&) override {}
    void prtwfout(const RunContext&, RunState& st) override { total += st.wf_tottotcst; }
    double total = 0;
};

struct Sample {
    double ms = 0;
    IoCounts calls;
    size_t lines = 0, bytes = 0;
};

// Marks one row of a selection table "Y" (with an order number above 0) and
// the others "N".
void choose(const fs::path& file, int row) {
    auto t = Table::open(file);
    for (int rec = 1; rec <= t->recCount(); ++rec)
        t->setStr(rec, "yorn", rec == row ? "Y" : "N");
    if (t->num(row, "taborder") <= 0)
        t->setNum(row, "taborder", row);
}

// The text of the report in area 25, written to the reports folder.
void write_output(AppState& st, WorkAreas& wa, Sample& s) {
    auto rpt = wa.at(area::reportlines);
    if (!rpt) {
        std::fprintf(stderr, "no report-line table was loaded\n");
        std::exit(1);
    }
    const std::vector<ReportLine> lines = read_report_lines(*rpt);
    const std::string text = report_text(lines);
    std::ofstream(st.file_path / "bench.txt", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    s.lines = lines.size();
    s.bytes = text.size();
}

Sample best_of(int reps, const std::function<void(Sample&)>& run) {
    Sample best;
    for (int k = 0; k < reps; ++k) {
        Sample s;
        const IoCounts before = Table::ioCounts();
        const auto t0 = Clock::now();
        run(s);
        s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        s.calls = fixture::io_since(before);
        if (k == 0 || s.ms < best.ms)
            best = s;
    }
    return best;
}

void print(const char* what, int n, const Sample& s, double floorMs) {
    const IoCounts& c = s.calls;
    std::printf("%-13s %6d %10.1f %10.1f %9.1f", what, n, s.ms, s.ms * 1000.0 / n,
                static_cast<double>(c.total()) / n);
    if (floorMs > 0)
        std::printf(" %7.2fx", s.ms / floorMs);
    else
        std::printf(" %8s", "");
    std::printf("   open %llu close %llu stat %llu read %llu write %llu fsync %llu rename %llu",
                static_cast<unsigned long long>(c.open), static_cast<unsigned long long>(c.close),
                static_cast<unsigned long long>(c.stat), static_cast<unsigned long long>(c.read),
                static_cast<unsigned long long>(c.write), static_cast<unsigned long long>(c.sync),
                static_cast<unsigned long long>(c.rename));
    if (s.lines)
        std::printf("; %zu lines, %.1f MB", s.lines, static_cast<double>(s.bytes) / 1e6);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    int reps = 3;
    std::string runs = "GCJW";
    Sizes z;
    std::vector<int> ns;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "-r") == 0 && a + 1 < argc)
            reps = std::max(1, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "-p") == 0 && a + 1 < argc)
            z.inputPool = std::max(0, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "-l") == 0 && a + 1 < argc)
            z.labor = std::max(1, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "-t") == 0 && a + 1 < argc)
            runs = argv[++a];
        else
            ns.push_back(std::atoi(argv[a]));
    }
    if (ns.empty())
        ns = {250, 1000, 4000};
    if (z.inputPool > 0)
        std::printf("each budget's 240 input slots share %d inputs\n", z.inputPool);
    std::printf("best of %d; syscalls: the table store's own, per budget; x: time over the generator's\n",
                reps);
    std::printf("%-13s %6s %10s %10s %9s %8s\n", "run", "N", "ms", "us/budget", "calls/b", "x gen");
    for (int n : ns) {
        fixture::TempDir dir;
        const fs::path base = dir / "tavo60";
        fixture::install_sample(base);
        const fs::path inputs = base / "input_data" / "sample";
        const fs::path budgets = base / "bud_data" / "sample";
        write_input_set(inputs, z);
        write_budget_set(budgets, n, z);

        AppState st;
        fixture::use_sample(st, base);

        auto wanted = [&](char c) { return runs.find(c) != std::string::npos; };
        const Sample gen = best_of(wanted('G') ? reps : 0, [&](Sample&) {
            WorkAreas wa;
            open_all(st, wa);
            const RunContext ctx = RunContext::load(wa);
            RunState rs;
            NullPrinter pr;
            NullSink sink;
            GENERATE(ctx, rs, 1, pr, sink);
            wa.closeAll();
        });

        auto budget_table = [&](int row, char which) {
            if (!wanted(which))
                return Sample{};
            choose(st.work_path / "whichtab.dbf", row);
            return best_of(reps, [&](Sample& s) {
                WorkAreas wa;
                open_all(st, wa);
                const BudBuild b = bud_build(st, wa);
                if (!b.needsOutput() || b.errorcheck) {
                    std::fprintf(stderr, "row %d: no report built (errorcheck %d)\n", row, b.errorcheck);
                    std::exit(1);
                }
                write_output(st, wa, s);
                wa.closeAll();
            });
        };
        const Sample tc = budget_table(4, 'C'); // table C: costs and returns
        const Sample tj = budget_table(1, 'J'); // table J

        choose(st.work_path / "whichwftab.dbf", 2);
        const Sample wf = best_of(wanted('W') ? reps : 0, [&](Sample& s) {
            WorkAreas wa;
            open_all(st, wa);
            const WfBuild b = wf_build(st, wa);
            if (!b.built() || b.errorcheck) {
                std::fprintf(stderr, "whole-farm table 2: nothing built (errorcheck %d)\n", b.errorcheck);
                std::exit(1);
            }
            write_output(st, wa, s);
            wa.closeAll();
        });

        if (wanted('G'))
            print("generator", n, gen, 0);
        if (wanted('C'))
            print("table C", n, tc, gen.ms);
        if (wanted('J'))
            print("table J", n, tj, gen.ms);
        if (wanted('W'))
            print("whole-farm 2", n, wf, gen.ms);
        std::fflush(stdout);
    }
    return 0;
}
