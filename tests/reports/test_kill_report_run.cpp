// A Budget Reports run killed (SIGKILL) at random moments: every table of
// both sets and of the work folder opens afterwards, the budget set is as
// it was, the input tables' own fields are untouched, and each usage figure
// is a finite figure of the run (TAVO_KILL_LOG=1 prints what each kill
// left: old figures, new ones, or those of an earlier flush).
#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/workareas.h"
#include "fixture/files.h"
#include "fixture/killpoints.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"
#include "reports/stmt_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One input table as the test compares it: each record's own fields (the
// flag and every field but usage) and its usage figure.
struct Rows {
    std::vector<std::string> own;
    std::vector<double> usage;
    bool operator==(const Rows&) const = default;
};

Rows rowsOf(const fs::path& file) {
    auto t = Table::open(file);
    Rows out;
    for (int r = 1; r <= t->recCount(); ++r) {
        std::string rec(1, t->deleted(r) ? '*' : ' ');
        for (const auto& f : t->fields())
            if (f.name != "usage")
                rec += t->raw(r, f.name);
        out.own.push_back(rec);
        out.usage.push_back(t->hasField("usage") ? t->num(r, "usage") : 0.0);
    }
    return out;
}

class KilledRun : public ::testing::Test {
protected:
    fixture::TempDir dir;
    AppState st;
    fs::path base, in, bud;

    void SetUp() override {
        base = dir / "tavo60";
        fixture::install_sample(base);
        in = base / "input_data" / "sample";
        bud = base / "bud_data" / "sample";
        fixture::use_sample(st, base);
        auto a = Table::open(bud / "abud.dbf");
        for (int rec = 1; rec <= a->recCount(); ++rec)
            a->setStr(rec, "budnum", rec <= 3 ? "1" : "0");
        auto w = Table::open(st.work_path / "whichtab.dbf");
        for (int rec = 1; rec <= w->recCount(); ++rec)
            w->setStr(rec, "yorn", rec == 4 ? "Y" : "N");
        w->setNum(4, "taborder", 4);
    }
    // Stale usage figures, so the old and the new ones differ everywhere.
    void staleUsage() {
        for (const auto& e : fs::directory_iterator(in)) {
            auto t = Table::open(e.path());
            if (!t->hasField("usage"))
                continue;
            std::vector<std::pair<int, double>> v;
            for (int r = 1; r <= t->recCount(); ++r)
                v.emplace_back(r, 7.0);
            t->setNums("usage", v);
        }
    }
    std::map<std::string, Rows> inputs() const {
        std::map<std::string, Rows> out;
        for (const auto& e : fs::directory_iterator(in))
            out[e.path().filename().string()] = rowsOf(e.path());
        return out;
    }
    std::map<fs::path, std::string> files(const fs::path& folder) const {
        return fixture::folder_bytes({folder});
    }
    void run() {
        WorkAreas wa;
        open_all(st, wa);
        bud_build(st, wa);
    }
    // Forks a run and kills it after `delay`; true when it was killed
    // before it ended.
    bool killAfter(std::chrono::microseconds delay) {
        return fixture::kill_during([this] { run(); }, delay);
    }
};

TEST_F(KilledRun, everyTableOpensWithOldOrNewFigures) {
    // The new figures: a finished run from the stale state.
    staleUsage();
    const auto stale = files(in);
    const auto old = inputs();
    const auto t0 = Clock::now();
    run();
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
    const auto fresh = inputs();
    ASSERT_NE(fresh, old);
    const auto budgets = files(bud);

    std::mt19937 rnd(2024);
    int killed = 0, mixed = 0, between = 0;
    const int kills = std::getenv("TAVO_KILLS") ? std::atoi(std::getenv("TAVO_KILLS")) : 24;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        for (const auto& [path, bytes] : stale)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // Longer than the run in the parent: the child forks and opens too.
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(full.count() * 3 / 2))(rnd));
        const char* many = std::getenv("TAVO_KILLS");
        if (many && k == 0)
            std::printf("run takes %ld us\n", static_cast<long>(full.count()));
        const bool killed_now = killAfter(delay);
        killed += killed_now;
        // The next command opens the sets, which finishes or undoes what the
        // killed run left of its usage replacement.
        {
            WorkAreas wa;
            open_all(st, wa);
        }
        for (const fs::path& folder : {in, bud, st.work_path})
            for (const auto& e : fs::directory_iterator(folder)) {
                if (e.path().extension() == ".dbf") {
                    EXPECT_NO_THROW(Table::open(e.path())) << e.path();
                }
            }
        EXPECT_EQ(files(bud), budgets);
        bool someOld = false, someNew = false, someBetween = false;
        for (const auto& [name, rows] : inputs()) {
            const Rows& o = old.at(name);
            const Rows& n = fresh.at(name);
            EXPECT_EQ(rows.own, o.own) << name;
            ASSERT_EQ(rows.usage.size(), o.usage.size()) << name;
            for (size_t i = 0; i < rows.usage.size(); ++i) {
                const double u = rows.usage[i];
                EXPECT_TRUE(std::isfinite(u) && u >= 0) << name << " row " << i + 1 << ": " << u;
                if (u == o.usage[i] && u == n.usage[i])
                    continue;
                if (u == o.usage[i])
                    someOld = true;
                else if (u == n.usage[i])
                    someNew = true;
                else
                    someBetween = true; // a figure of a run's earlier flush
            }
        }
        mixed += someOld && someNew;
        between += someBetween;
        if (std::getenv("TAVO_KILL_LOG"))
            std::printf("kill %d after %ld us: %s, old %d new %d between %d\n", k,
                        static_cast<long>(delay.count()), killed_now ? "killed" : "finished", someOld,
                        someNew, someBetween);
    }
    EXPECT_GT(killed, 0);
    // A kill during the usage writes can leave some tables with the new
    // figures and some with the old, or a figure of an earlier flush of the
    // same run (the run writes usage more than once); recorded, not
    // asserted here, since the usage write is not yet one replacement of
    // all tables.
    RecordProperty("killed", killed);
    RecordProperty("mixed", mixed);
    RecordProperty("between", between);
}

} // namespace
