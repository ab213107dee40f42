// Small data sets for the generator tests: every table of both sets created
// empty from the current layouts in a temporary folder, rows appended by
// field name, plus a recording device file and a recording printer.
#pragma once

#include "datasets/dbf.h"
#include "fixture/tempdir.h"
#include "generator/context.h"
#include "generator/generate.h"
#include "generator/runstate.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo::gentest {

using Vals = std::vector<std::pair<std::string, std::string>>;

struct GenSet {
    fixture::TempDir dir;
    RunTables t;
    GenSet();

    std::shared_ptr<Table>& table(const std::string& name);
    // Appends a row: texts into C fields, numbers into N fields, "yyyymmdd"
    // into D fields. Returns the record number.
    int add(const std::string& table, const Vals& vals);
    // A budget row with key budkey(n) and the given fields.
    int bud(int n, Vals vals);
    // A child row of budget n.
    int child(const std::string& table, int n, Vals vals);
    RunContext ctx() const { return RunContext::load(t); }
    // param with the usual fuel prices and rates.
    void param(const std::string& stint = "8", const std::string& itint = "8");
};

// The device file as the generator uses it: rows of the current page,
// a write above the current row starting a new page.
class RecSink : public TextSink {
public:
    void clear() override;
    void say(int row, int col, std::string_view text) override;
    void newPage() override { pending_ = true; }
    void load(const std::string& table) override;

    std::vector<std::string> lines;                         // current device file
    std::map<std::string, std::vector<std::string>> loaded; // by report-line table
    int clears = 0;

private:
    int base_ = 0, row_ = -1;
    bool pending_ = false;
};

// What a printer saw of one budget.
struct Seen {
    int prtinitab = 0;
    double totincome = 0, totdircst = 0, tottotcst = 0;
    int a = 0;
    std::map<std::string, std::vector<double>> usage; // usage fields on disk, by table
};

class RecPrinter : public BudgetPrinter {
public:
    explicit RecPrinter(const RunTables& t) : t_(t) {}
    void prtbudout(const RunContext& ctx, RunState& st) override;
    void endbudrun(const RunContext& ctx, RunState& st) override { ++ends; }
    void prtwfout(const RunContext& ctx, RunState& st) override { ++wfends; }
    std::vector<Seen> seen;
    int ends = 0, wfends = 0;

private:
    RunTables t_;
};

// The usage field of every record of a table on disk.
std::vector<double> disk_usage(const std::shared_ptr<Table>& t);

// Every table of the input set in folder `in` and the budget set in folder
// `bud`, opened for a run.
RunTables open_sets(const fs::path& in, const fs::path& bud);

// A state ready for one calculation of budget n with `acres` units.
RunState calc(const RunContext& ctx, int n, double acres = 1, int budget_run = 1);

} // namespace tavo::gentest
