// A process killed (SIGKILL, as a power cut or kill -9 would stop it) at
// random moments of an editor's writes and of a table rewrite: the table
// opens afterwards and every record holds its old or its new contents;
// a rewrite leaves the whole old table or the whole new one.
#include "datasets/dbf.h"
#include "fixture/killpoints.h"
#include "fixture/records.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tavo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void makeTable(const fs::path& file, int n) {
    auto t = Table::create(file, {{"name", 'C', 20, 0}, {"price", 'C', 8, 0}, {"usage", 'N', 14, 2}});
    for (int r = 1; r <= n; ++r) {
        t->appendBlank();
        t->setStr(r, "name", "row " + std::to_string(r));
        t->setStr(r, "price", std::to_string(r) + ".5");
    }
}

// The time `work` takes in a child left to finish.
std::chrono::microseconds timeOf(const std::function<void()>& work) {
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
}

constexpr int kKills = 24;

TEST(KilledWrites, editorFieldWritesLeaveEachRecordOldOrNew) {
    fixture::TempDir dir;
    const fs::path file = dir / "labor.dbf", orig = dir / "orig.dbf", done = dir / "done.dbf";
    makeTable(orig, 1500);
    // The edits: every row's price and name typed anew, one field at a time.
    auto editing = [](const fs::path& f) {
        return [f] {
            auto t = Table::open(f);
            for (int r = 1; r <= t->recCount(); ++r) {
                t->setStr(r, "price", "9.25");
                t->setStr(r, "name", "edited " + std::to_string(r));
            }
        };
    };
    const auto old = fixture::records_in_memory(*Table::open(orig));
    // What a finished run leaves, from a copy.
    fs::copy_file(orig, done);
    const auto full = timeOf(editing(done));
    const auto fresh = fixture::records_in_memory(*Table::open(done));
    ASSERT_NE(fresh, old);
    std::mt19937 rnd(1301);
    int killed = 0;
    for (int k = 0; k < kKills; ++k) {
        fs::copy_file(orig, file, fs::copy_options::overwrite_existing);
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(full.count()))(rnd));
        killed += fixture::kill_during(editing(file), delay);
        std::shared_ptr<Table> t;
        ASSERT_NO_THROW(t = Table::open(file)) << "kill " << k;
        const auto now = fixture::records_in_memory(*t);
        ASSERT_EQ(now.size(), old.size()) << "kill " << k;
        for (size_t i = 0; i < now.size(); ++i) {
            // A record may hold one field edited and not yet the other (the
            // editor writes each field as it is left), but never a torn
            // field or bytes of another record.
            const std::string name = now[i].substr(1, 20), price = now[i].substr(21, 8);
            EXPECT_TRUE(name == old[i].substr(1, 20) || name == fresh[i].substr(1, 20))
                << "kill " << k << " row " << i + 1;
            EXPECT_TRUE(price == old[i].substr(21, 8) || price == fresh[i].substr(21, 8))
                << "kill " << k << " row " << i + 1;
            EXPECT_EQ(now[i][0], ' ');
        }
    }
    EXPECT_GT(killed, 0) << "no kill landed before the edits ended";
}

TEST(KilledWrites, rewritesLeaveTheWholeOldOrTheWholeNewTable) {
    fixture::TempDir dir;
    const fs::path file = dir / "bbud.dbf";
    struct Rewrite {
        const char* what;
        std::function<void(Table&)> run;
    };
    // clang-format off
    const std::vector<Rewrite> rewrites = {
        {"pack", [](Table& t) { t.pack(); }},
        {"add a column", [](Table& t) { t.addFields({{"extra", 'C', 30, 0}}); }},
        {"widen a column", [](Table& t) { t.widenField("name", 30); }},
        {"append rows", [](Table& t) {
             for (int k = 0; k < 300; ++k) t.setStr(t.appendBlank(), "name", "added");
         }}};
    // clang-format on
    std::mt19937 rnd(77);
    for (const auto& rw : rewrites) {
        SCOPED_TRACE(rw.what);
        makeTable(file, 3000);
        {
            auto t = Table::open(file);
            for (int r = 2; r <= t->recCount(); r += 3)
                t->setDeleted(r, true);
        }
        const auto old = fixture::records_in_memory(*Table::open(file));
        const auto oldFields = Table::open(file)->fields().size();
        fs::copy_file(file, dir / "new.dbf", fs::copy_options::overwrite_existing);
        const auto full = timeOf([&] { rw.run(*Table::open(dir / "new.dbf")); });
        const auto fresh = fixture::records_in_memory(*Table::open(dir / "new.dbf"));
        const fs::path orig = dir / "orig.dbf";
        fs::copy_file(file, orig, fs::copy_options::overwrite_existing);
        for (int k = 0; k < 6; ++k) {
            fs::copy_file(orig, file, fs::copy_options::overwrite_existing);
            const auto delay = std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, static_cast<long>(full.count()))(rnd));
            fixture::kill_during([&] { rw.run(*Table::open(file)); }, delay);
            std::shared_ptr<Table> t;
            ASSERT_NO_THROW(t = Table::open(file)) << "kill " << k;
            const auto now = fixture::records_in_memory(*t);
            if (std::string(rw.what) == "append rows") {
                // Appends are written one row at a time: the old rows stay
                // and some of the new ones follow.
                ASSERT_GE(now.size(), old.size());
                ASSERT_LE(now.size(), fresh.size());
                for (size_t i = 0; i < now.size(); ++i) {
                    if (i < old.size())
                        EXPECT_EQ(now[i], old[i]);
                    else
                        EXPECT_TRUE(now[i] == fresh[i] || now[i].substr(1, 20) == std::string(20, ' '));
                }
            } else {
                EXPECT_TRUE((now == old && t->fields().size() == oldFields) || now == fresh) << "kill " << k;
            }
        }
    }
}

} // namespace
