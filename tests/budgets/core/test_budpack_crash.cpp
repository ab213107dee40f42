// A process killed at each step of a rewrite of all five budget tables (the
// pack on closing the editor), then the set opened by each kind of opener:
// every table opens and the set holds either all its old rows or all its new
// ones, never a mix.
#include "budgets/core/budpack.h"

#include "core/appstate.h"
#include "core/folderlock.h"
#include "app/core/command_opens.h"
#include "app/core/setops.h"
#include "budgets/core/budcore.h"
#include "budgets/core/budutil.h"
#include "datasets/replaceset.h"
#include "datasets/workareas.h"
#include "fixture/killpoints.h"
#include "fixture/sampleset.h"
#include "fixture/samplestate.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

const char* const kTables[5] = {"abud", "bbud", "cbud", "dbud", "ebud"};

// Every record of a table with its deletion mark, as the table reads it.
std::vector<std::string> rows_of(const fs::path& file) {
    auto t = Table::open(file);
    std::vector<std::string> out;
    for (int r = 1; r <= t->recCount(); ++r) {
        std::string rec = t->deleted(r) ? "*" : " ";
        for (const auto& f : t->fields())
            rec += t->raw(r, f.name) + "|";
        out.push_back(rec);
    }
    return out;
}

using Contents = std::map<std::string, std::vector<std::string>>;

Contents contents(const fs::path& folder) {
    Contents c;
    for (const char* t : kTables)
        c[t] = rows_of(folder / (std::string(t) + ".dbf"));
    return c;
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) {
        // The lock file of the set that Open holds is no file of the set.
        if (e.path().filename() == FolderLock::fileName && FolderLock::held(folder))
            continue;
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void copy_folder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), to / e.path().filename());
}

// A command that rewrites all five budget tables: how the set is made
// ready for it (with the Budgets command's tables open) and the command.
struct Rewrite {
    const char* name;
    std::function<void(BudgetTables&)> prepare;
    std::function<bool(const AppState&, WorkAreas&)> run; // true when it rewrote the set
};

// Closing the editor after budget 2 was deleted and the last row of every
// child table marked deleted: all five tables packed, budget 3 renumbered 2.
const Rewrite kClose = {"close of the editor",
                        [](BudgetTables& t) {
                            delete_budget(t, 2);
                            for (auto* tb : {t.bbud.get(), t.cbud.get(), t.dbud.get(), t.ebud.get()})
                                tb->setDeleted(tb->recCount(), true);
                        },
                        [](const AppState& st, WorkAreas& wa) {
                            return close_budget_set(st, wa, true).status == CloseStatus::Renumbered;
                        }};

// Copy Budgets of budget 1, which has rows in every child table.
const Rewrite kCopy = {"Copy Budgets", [](BudgetTables& t) { t.abud->setStr(1, "budnum", "Y"); },
                       [](const AppState& st, WorkAreas& wa) {
                           return copy_bud(st, wa).status == CopyStatus::Copied;
                       }};

// The sample installation with a budget set whose bbud has grown to
// `bbudRows` rows, made ready for `rw`.
struct CrashSet {
    fixture::TempDir tmp;
    fs::path tavo60 = tmp / "tavo60";
    fs::path folder = tavo60 / "bud_data" / "sample";
    fs::path pristine = tmp / "pristine";
    AppState st;
    Contents oldRows, newRows;
    std::vector<std::string> names;

    const Rewrite& rw;

    CrashSet(int bbudRows, const Rewrite& rewrite) : rw(rewrite) {
        fixture::install_sample(tavo60);
        fixture::use_sample(st, tavo60);
        st.budget_path = tavo60 / "bud_data";
        {
            const fs::path seed = tmp / "seed.dbf";
            auto bbud = Table::open(folder / "bbud.dbf");
            while (bbud->recCount() < bbudRows) {
                fs::copy_file(folder / "bbud.dbf", seed, fs::copy_options::overwrite_existing);
                auto s = Table::open(seed);
                bbud->appendFrom(*s, true);
            }
            fs::remove(seed);
        }
        {
            WorkAreas wa;
            open_for_command(st, wa, CommandId::Budgets);
            BudgetTables t = BudgetTables::from(wa);
            rw.prepare(t);
        }
        copy_folder(folder, pristine);
        names = listing(folder);
        oldRows = contents(folder);
        // The rewrite once without a crash gives the new rows.
        {
            WorkAreas wa;
            open_for_command(st, wa, CommandId::Budgets);
            EXPECT_TRUE(rw.run(st, wa)) << rw.name;
        }
        newRows = contents(folder);
        for (const char* t : kTables)
            EXPECT_NE(oldRows[t], newRows[t]) << t << " must change in the rewrite";
        EXPECT_EQ(listing(folder), names);
        reset();
    }

    void reset() { copy_folder(pristine, folder); }

    // "old" or "new" when every table holds its old rows, or every table
    // its new ones; otherwise what was found.
    std::string side() {
        const Contents now = contents(folder);
        if (now == oldRows)
            return "old";
        if (now == newRows)
            return "new";
        std::string s = "mixed:";
        for (const char* t : kTables)
            s += std::string(" ") + t + "=" +
                 (now.at(t) == oldRows[t]   ? "old"
                  : now.at(t) == newRows[t] ? "new"
                                            : "neither");
        return s;
    }
};

// Runs the rewrite in a child process that dies at event number
// `killAt` (counted over the kept-copy writes and the steps and renames of
// the replacement). Returns false when the rewrite finished before it.
bool killed_rewrite(CrashSet& s, int killAt, bool byCopy) {
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        replace_keep_by_copy() = byCopy;
        // Of the writes, those of the kept copies count.
        fixture::die_at_event(killAt, [](const fs::path& f) {
            const std::string n = f.filename().string();
            return n.size() > 9 && n.compare(n.size() - 9, 9, ".old.part") == 0;
        });
        WorkAreas wa;
        try {
            open_for_command(s.st, wa, CommandId::Budgets);
            ::_exit(s.rw.run(s.st, wa) ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 9) << "child ended with " << code;
    return code == 9;
}

struct Opener {
    const char* name;
    std::function<void(AppState&, WorkAreas&)> open;
};

const std::vector<Opener>& openers() {
    static const std::vector<Opener> list = {
        {"budget editor", [](AppState& st, WorkAreas& wa) { open_for_command(st, wa, CommandId::Budgets); }},
        {"Budget Reports",
         [](AppState& st, WorkAreas& wa) {
             open_for_command(st, wa, CommandId::BudgetReports);
             open_all(st, wa);
         }},
        {"Whole Farm Reports",
         [](AppState& st, WorkAreas& wa) { open_for_command(st, wa, CommandId::WholeFarmReports); }},
        {"Open",
         [](AppState& st, WorkAreas&) { open_picked(st, SetKind::Budget, st.budget_path, "sample"); }},
    };
    return list;
}

void sweep_kills(const Rewrite& rw, bool byCopy) {
    CrashSet s(1200, rw);
    const fs::path killed = s.tmp / "killed";
    int kills = 0;
    std::map<std::string, int> sides;
    for (int n = 1; n < 200; ++n) {
        s.reset();
        if (!killed_rewrite(s, n, byCopy))
            break;
        ++kills;
        // The folder as the kill left it is opened once by each opener.
        copy_folder(s.folder, killed);
        for (const Opener& o : openers()) {
            SCOPED_TRACE(std::string(o.name) + ", killed at event " + std::to_string(n));
            copy_folder(killed, s.folder);
            WorkAreas wa;
            ASSERT_NO_THROW(o.open(s.st, wa));
            wa.closeAll();
            std::string side;
            ASSERT_NO_THROW(side = s.side());
            EXPECT_TRUE(side == "old" || side == "new") << side;
            ++sides[side];
            // Nothing of the killed rewrite is left in the folder.
            EXPECT_EQ(listing(s.folder), s.names);
        }
    }
    // Every kept copy (each write of it when copied), the journal, each
    // rename and the commit were hit; both outcomes occur.
    EXPECT_GE(kills, byCopy ? 20 : 15);
    EXPECT_GT(sides["old"], 0);
    EXPECT_GT(sides["new"], 0);
}

} // namespace

TEST(BudgetSetCrash, KilledAtEachStepWithLinkedKeptCopiesEveryOpenerSeesOldOrNew) {
    sweep_kills(kClose, false);
}

TEST(BudgetSetCrash, KilledAtEachStepWithCopiedKeptCopiesEveryOpenerSeesOldOrNew) {
    sweep_kills(kClose, true);
}

TEST(BudgetSetCrash, CopyBudgetsKilledAtEachStepEveryOpenerSeesOldOrNew) { sweep_kills(kCopy, true); }

// The fault of the former rewrite: the copy of bbud's original stops after
// its first 64 KiB. A full disk there fails the close and changes nothing; a
// kill there leaves bbud whole after the next open.
TEST(BudgetSetCrash, KeptCopyOfBbudBrokenOffAfter64KiBLeavesBbudIntact) {
    CrashSet s(3000, kClose);
    const fs::path bbud = s.folder / "bbud.dbf";
    std::ifstream in(bbud, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::streamoff>(in.tellg());
    ASSERT_GT(size, 3 * 65536);
    auto bbudCopyFault = [](int onFault) {
        return [onFault, calls = 0](const fs::path& f) mutable {
            // The kept copy of bbud, written under its ".part" name.
            const std::string n = f.filename().string();
            if (n.rfind(".bbud.dbf.", 0) != 0 || n.size() < 9 || n.compare(n.size() - 9, 9, ".old.part") != 0)
                return 0;
            if (++calls < 2)
                return 0; // the first 64 KiB go through
            if (onFault < 0)
                ::_exit(9);
            return onFault;
        };
    };

    {
        replace_keep_by_copy() = true;
        Table::writeFaultHook() = bbudCopyFault(ENOSPC);
        WorkAreas wa;
        open_for_command(s.st, wa, CommandId::Budgets);
        CloseOutcome out = close_budget_set(s.st, wa, true);
        Table::writeFaultHook() = nullptr;
        replace_keep_by_copy() = false;
        EXPECT_EQ(out.status, CloseStatus::Failed);
        EXPECT_NE(out.error.find("bbud"), std::string::npos) << out.error;
        wa.closeAll();
        EXPECT_EQ(static_cast<std::streamoff>(fs::file_size(bbud)), size);
        EXPECT_EQ(s.side(), "old");
        EXPECT_EQ(listing(s.folder), s.names);
    }

    s.reset();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        replace_keep_by_copy() = true;
        Table::writeFaultHook() = bbudCopyFault(-1);
        WorkAreas wa;
        open_for_command(s.st, wa, CommandId::Budgets);
        close_budget_set(s.st, wa, true);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);
    WorkAreas wa;
    open_for_command(s.st, wa, CommandId::Budgets);
    EXPECT_EQ(wa.at(area::bbud)->recCount(), static_cast<int>(s.oldRows["bbud"].size()));
    wa.closeAll();
    EXPECT_EQ(static_cast<std::streamoff>(fs::file_size(bbud)), size);
    EXPECT_EQ(s.side(), "old");
    EXPECT_EQ(listing(s.folder), s.names);
}
