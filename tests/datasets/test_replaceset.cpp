// Replacing several files of a folder together: all or none, nothing left
// behind, and a crash in the middle put right at the next use.
#include "core/folderlock.h"
#include "datasets/replaceset.h"

#include "fixture/files.h"
#include "fixture/iocounts.h"
#include "fixture/killpoints.h"
#include "fixture/replacedtables.h"
#include "fixture/tempdir.h"
#include "fixture/zerowrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> m;
    for (auto& e : fs::directory_iterator(dir))
        m[e.path().filename().string()] = fixture::read_file(e.path());
    return m;
}

// A folder with three tables "a", "b", "c" and a notes file; the staged
// files replace a, b and c and add a new table "d".
class ReplaceSet : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        for (auto n : {"a", "b", "c"})
            fixture::write_file(dir / (std::string(n) + ".dbf"), std::string("old ") + n);
        fixture::write_file(dir / "notes.txt", "keep");
        before = snapshot(dir);
        for (auto n : {"a", "b", "c", "d"}) {
            fixture::write_file(dir / ("." + std::string(n) + ".dbf.part"), std::string("new ") + n);
            pairs.emplace_back(dir / ("." + std::string(n) + ".dbf.part"), dir / (std::string(n) + ".dbf"));
        }
    }
    void TearDown() override { replace_rename_hook() = nullptr; }

    // Fails the rename number `n` (1-based) with a full disk.
    void failRename(int n) {
        calls = 0;
        replace_rename_hook() = [this, n](const fs::path&, const fs::path&) { return ++calls == n ? ENOSPC : 0; };
    }

    fixture::TempDir tmp;
    fs::path dir;
    std::map<std::string, std::string> before;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    int calls = 0;
};

} // namespace

TEST_F(ReplaceSet, EveryFileIsReplacedAndTheNewOneAppearsWithNothingLeftBehind) {
    replace_together(pairs);
    const std::map<std::string, std::string> want = {
        {"a.dbf", "new a"}, {"b.dbf", "new b"}, {"c.dbf", "new c"}, {"d.dbf", "new d"}, {"notes.txt", "keep"}};
    EXPECT_EQ(snapshot(dir), want);
}

TEST_F(ReplaceSet, AFailedRenameAnywhereLeavesTheFolderAsItWas) {
    // The first, a middle, the last of the replaced ones, and the new one.
    for (int n : {1, 2, 3, 4}) {
        SCOPED_TRACE(n);
        for (const auto& [s, f] : pairs)
            fixture::write_file(s, "new " + f.stem().string());
        failRename(n);
        try {
            replace_together(pairs);
            FAIL() << "expected DbfError";
        } catch (const DbfError& e) {
            // The error names the table that could not be replaced.
            EXPECT_EQ(e.file(), pairs[n - 1].second);
        }
        EXPECT_EQ(calls, n);
        EXPECT_EQ(snapshot(dir), before);
    }
}

// The last rename, that of the journal to its done name, decides. When it
// fails the replacement is undone, as the next recovery would undo it, and
// the caller hears of it.
TEST_F(ReplaceSet, AFailedRenameOfTheJournalToDoneFailsAndLeavesTheFolderAsItWas) {
    replace_rename_hook() = [](const fs::path&, const fs::path& final) {
        return final.filename() == ".replace.done" ? EIO : 0;
    };
    try {
        replace_together(pairs);
        FAIL() << "expected DbfError";
    } catch (const DbfError& e) {
        EXPECT_NE(e.reason().find(std::strerror(EIO)), std::string::npos) << e.reason();
    }
    EXPECT_EQ(snapshot(dir), before);
    replace_rename_hook() = nullptr;
    EXPECT_FALSE(recover_replaced(dir));
    EXPECT_EQ(snapshot(dir), before);
}

// A write that takes nothing and says no error (a device that takes no
// more) is a full disk: the journal is not asked for again and again.
TEST_F(ReplaceSet, AJournalWriteThatTakesNothingFailsAsAFullDisk) {
    fixture::ZeroWrites none(".replace.journal.part");
    try {
        replace_together(pairs);
        FAIL() << "expected DbfError";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), dir / ".replace.journal");
        EXPECT_NE(e.reason().find(std::strerror(ENOSPC)), std::string::npos) << e.reason();
    }
    EXPECT_EQ(none.calls, 1);
    EXPECT_EQ(snapshot(dir), before);
}

// The same of the copy that keeps an original where no hard link can be
// made.
TEST_F(ReplaceSet, AKeptCopyWriteThatTakesNothingFailsAsAFullDisk) {
    replace_keep_by_copy() = true;
    fixture::ZeroWrites none(".old.part");
    EXPECT_THROW(replace_together(pairs), DbfError);
    replace_keep_by_copy() = false;
    EXPECT_EQ(none.calls, 1);
    EXPECT_EQ(snapshot(dir), before);
}

TEST_F(ReplaceSet, AMissingStagedFileReplacesNothing) {
    fs::remove(pairs[2].first);
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(snapshot(dir), before);
}

TEST_F(ReplaceSet, FilesOfAnotherFolderAreRefused) {
    fs::create_directories(dir / "sub");
    pairs[1].second = dir / "sub" / "b.dbf";
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(fixture::read_file(dir / "a.dbf"), "old a");
    EXPECT_EQ(fixture::read_file(dir / "b.dbf"), "old b");
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(ReplaceSet, ACrashAtTheSecondRenameIsUndoneAtTheNextUse) {
    // The child process dies at its second rename, as at a power cut.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        fixture::exit_at_rename(2, 7);
        replace_together(pairs);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    // Part old, part new, until the folder is next used.
    EXPECT_EQ(fixture::read_file(dir / "a.dbf"), "new a");
    EXPECT_EQ(fixture::read_file(dir / "b.dbf"), "old b");

    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_FALSE(recover_replaced(dir));
}

TEST_F(ReplaceSet, ACrashAfterTheLastRenameKeepsTheNewSet) {
    // The journal says done; only the kept copies are left.
    fixture::write_file(dir / ".a.dbf.old", "old a");
    fixture::write_file(dir / ".replace.done", "E\t.a.dbf.part\ta.dbf\n");
    fixture::write_file(dir / "a.dbf", "new a");
    EXPECT_TRUE(recover_replaced(dir));
    auto want = before;
    want["a.dbf"] = "new a";
    // The staged files of the set-up are not part of that replacement
    // except .a.dbf.part, which is gone with it.
    for (auto n : {"b", "c", "d"})
        want["." + std::string(n) + ".dbf.part"] = "new " + std::string(n);
    EXPECT_EQ(snapshot(dir), want);
}

TEST_F(ReplaceSet, AnInterruptedReplacementIsUndoneBeforeTheNextOneWithoutTakingItsFiles) {
    // A crash left a journal naming the same staged names; the new
    // replacement undoes it first and then goes through with its own files.
    fixture::write_file(dir / ".b.dbf.old", "old b");
    fixture::write_file(dir / "b.dbf", "half new b");
    fixture::write_file(dir / ".replace.journal", "E\t.b.dbf.part\tb.dbf\nN\t.d.dbf.part\td.dbf\n");
    replace_together(pairs);
    const std::map<std::string, std::string> want = {
        {"a.dbf", "new a"}, {"b.dbf", "new b"}, {"c.dbf", "new c"}, {"d.dbf", "new d"}, {"notes.txt", "keep"}};
    EXPECT_EQ(snapshot(dir), want);
}

namespace {

// The id of a process that has ended.
pid_t ended_pid() {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A process that ended while it made the set `target` out of sight: its
// hidden folder holds abud.dbf, and `then` ran in it before the end. Returns
// the hidden folder.
fs::path ended_while_making(const fs::path& target, void (*then)(const StagedFolder&) = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        StagedFolder f(target);
        fixture::write_file(f.path() / "abud.dbf", "half a set");
        if (then)
            then(f);
        const std::string name = f.path().filename().string();
        (void)!::write(fds[1], name.data(), name.size());
        ::_exit(0); // ended without commit or clean-up
    }
    ::close(fds[1]);
    char buf[256];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 ? target.parent_path() / std::string(buf, static_cast<size_t>(n)) : fs::path();
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

// A child dies at each step of a replacement whose kept copies are written
// (as where hard links are not possible) and whose second table spans
// several writes; the next use of the folder leaves either every old file or
// every new one, and nothing else.
TEST_F(ReplaceSet, AKillAtAnyStepLeavesAllOldOrAllNewAfterRecovery) {
    for (const auto& [s, f] : pairs)
        fs::remove(s);
    const std::string bigOld(200000, 'o'), bigNew(150000, 'n');
    fixture::write_file(dir / "b.dbf", bigOld);
    // Names and lengths only: the big file would flood a failure message.
    auto shape = [&] {
        std::map<std::string, std::string> m;
        for (const auto& [name, text] : snapshot(dir))
            m[name] = text.size() > 20 ? text.substr(0, 1) + " x" + std::to_string(text.size()) : text;
        return m;
    };
    const auto old = shape();
    const std::map<std::string, std::string> after = {{"a.dbf", "new a"},
                                                      {"b.dbf", "n x150000"},
                                                      {"c.dbf", "new c"},
                                                      {"d.dbf", "new d"},
                                                      {"notes.txt", "keep"}};
    int kills = 0, olds = 0, news = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE(n);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The process that dies is the one that staged the files.
            std::vector<std::pair<fs::path, fs::path>> mine;
            for (const auto& [s, f] : pairs) {
                mine.emplace_back(staging_name(f), f);
                fixture::write_file(mine.back().first, f.stem() == "b" ? bigNew : "new " + f.stem().string());
            }
            replace_keep_by_copy() = true;
            fixture::die_at_event(n);
            replace_together(mine);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0)
            break;
        ASSERT_EQ(WEXITSTATUS(status), 9);
        ++kills;
        recover_replaced(dir);
        const auto now = shape();
        if (now == old) {
            ++olds;
        } else {
            EXPECT_EQ(now, after);
            ++news;
            // Back to the old files for the next round.
            for (const auto& [name, text] : before)
                fixture::write_file(dir / name, text);
            fixture::write_file(dir / "b.dbf", bigOld);
            fs::remove(dir / "d.dbf");
        }
    }
    // Three kept copies (b in four writes), the journal, four renames and
    // the commit.
    EXPECT_GE(kills, 16);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

TEST_F(ReplaceSet, AKeptCopyShorterThanTheJournalSaysIsNeverPutBack) {
    fixture::write_file(dir / ".b.dbf.old", "old");
    fixture::write_file(dir / "b.dbf", "new b");
    fixture::write_file(dir / ".replace.journal", "tavo replace journal 2\nE\t.b.dbf.part\tb.dbf\t5\n");
    try {
        recover_replaced(dir);
        FAIL() << "expected DbfError";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), dir / "b.dbf");
        EXPECT_NE(e.reason().find("not whole"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(fixture::read_file(dir / "b.dbf"), "new b");
    EXPECT_EQ(fixture::read_file(dir / ".b.dbf.old"), "old");
    // A kept copy of the recorded length goes back.
    fixture::write_file(dir / ".b.dbf.old", "old b");
    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(fixture::read_file(dir / "b.dbf"), "old b");
    EXPECT_FALSE(fs::exists(dir / ".replace.journal"));
}

TEST_F(ReplaceSet, WithoutAJournalKeptCopiesAndTheTemporariesOfEndedProcessesGo) {
    for (const auto& [s, f] : pairs)
        fs::remove(s);
    const std::string dead = std::to_string(ended_pid());
    const std::string mine = std::to_string(::getpid());
    // Killed before its journal was written: nothing was renamed.
    fixture::write_file(dir / ".a.dbf.old", "old a");
    fixture::write_file(dir / ".b.dbf.old.part", "ol");
    fixture::write_file(dir / (".c.dbf." + dead + ".part"), "half new c");
    fixture::write_file(dir / (".c.dbf." + dead + ".part.tmp~"), "half packed c");
    fixture::write_file(dir / "NEW_cbud.dbf", "a killed Combine's work copy");
    // This process's own temporaries and files that are no temporaries stay.
    fixture::write_file(dir / (".a.dbf." + mine + ".part"), "being built");
    fixture::write_file(dir / ".a.dbf.part", "untagged");
    fixture::write_file(dir / "a.dbf.12.part", "visible");
    auto want = snapshot(dir);
    for (const std::string& n : std::vector<std::string>{".a.dbf.old", ".b.dbf.old.part", ".c.dbf." + dead + ".part",
                                ".c.dbf." + dead + ".part.tmp~", "NEW_cbud.dbf"})
        want.erase(n);
    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(snapshot(dir), want);
    EXPECT_FALSE(recover_replaced(dir));
}

TEST(StagedFolder, AppearsWholeOnCommitAndLeavesNothingWhenDropped) {
    fixture::TempDir tmp;
    const fs::path target = tmp / "farm";
    {
        StagedFolder f(target);
        EXPECT_EQ(f.path().parent_path(), tmp.path());
        EXPECT_EQ(f.path().filename().string().front(), '.');
        fixture::write_file(f.path() / "abud.dbf", "a");
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    {
        StagedFolder f(target);
        fixture::write_file(f.path() / "abud.dbf", "a");
        // The program's mark, while the set is being made: the process that
        // makes it, with its start time and computer.
        const ProcessStamp& me = ProcessStamp::self();
        const std::string mark =
            ".tavo-new-set." + std::to_string(me.pid) + "-" + std::to_string(me.start) + "@" + me.host;
        EXPECT_EQ(names_in(f.path()), (std::vector<std::string>{mark, "abud.dbf"}));
        f.commit();
    }
    EXPECT_EQ(fixture::read_file(target / "abud.dbf"), "a");
    // The set in place carries nothing but what was written into it.
    EXPECT_EQ(names_in(target), std::vector<std::string>{"abud.dbf"});
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
    // A folder of the name that appeared meanwhile is left alone.
    {
        StagedFolder f(target);
        fixture::write_file(f.path() / "abud.dbf", "b");
        EXPECT_THROW(f.commit(), DbfError);
    }
    EXPECT_EQ(fixture::read_file(target / "abud.dbf"), "a");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

// A hidden folder of the form of the program's own that it did not make
// (no marker) is left where it is, whoever's it is.
TEST(StagedFolder, AFolderOfItsNameThatTheProgramDidNotMakeIsLeftAlone) {
    fixture::TempDir tmp;
    const fs::path target = tmp / "farm";
    const fs::path users = tmp / (".farm." + std::to_string(::getpid()) + ".new");
    fs::create_directories(users);
    fixture::write_file(users / "abud.dbf", "the user's");
    {
        StagedFolder f(target);
        EXPECT_NE(f.path(), users);
        fixture::write_file(f.path() / "abud.dbf", "new");
    }
    EXPECT_EQ(fixture::read_file(users / "abud.dbf"), "the user's");
    StagedFolder f(target);
    fixture::write_file(f.path() / "abud.dbf", "new");
    f.commit();
    EXPECT_EQ(fixture::read_file(target / "abud.dbf"), "new");
    EXPECT_EQ(fixture::read_file(users / "abud.dbf"), "the user's");
}

// On a shared drive a process of another computer may be making a set: its
// pid means nothing here, so its folder stays whatever that pid does here.
// One of this computer whose pid now belongs to another process (a later
// start) is known to have ended by its start time.
TEST(SweepSetTree, LeavesWhatAnotherComputerIsMaking) {
    fixture::TempDir tmp;
    const fs::path tree = tmp.path();
    const std::string dead = std::to_string(ended_pid());
    const fs::path elsewhere = tree / (".farm5." + dead + ".new");
    fs::create_directories(elsewhere);
    fixture::write_file(elsewhere / (".tavo-new-set." + dead + "-12345@another-computer"), "");
    fixture::write_file(elsewhere / "abud.dbf", "theirs");
    // This computer, the pid of this very process, but an earlier start.
    const ProcessStamp& me = ProcessStamp::self();
    const std::string mine = std::to_string(me.pid);
    const fs::path reused = tree / (".farm6." + mine + ".new");
    fs::create_directories(reused);
    fixture::write_file(reused / (".tavo-new-set." + mine + "-" + std::to_string(me.start - 1) + "@" + me.host), "");
    sweep_set_tree(tree);
    EXPECT_EQ(fixture::read_file(elsewhere / "abud.dbf"), "theirs");
    EXPECT_FALSE(fs::exists(reused));
}

TEST(SweepSetTree, RemovesUnfinishedSetsAndTheTemporariesKilledCommandsLeft) {
    fixture::TempDir tmp;
    const fs::path tree = tmp.path();
    const std::string dead = std::to_string(ended_pid());
    const std::string mine = std::to_string(::getpid());
    const fs::path unfinished = ended_while_making(tree / "farm2");
    ASSERT_TRUE(fs::is_directory(unfinished));
    // Hidden folders of that form the program did not make: the user's.
    for (const std::string& n : {".farm4." + dead + ".new", std::string(".a.999.new"), std::string(".hid")}) {
        fs::create_directories(tree / n);
        fixture::write_file(tree / n / "abud.dbf", "the user's");
    }
    // Put in place just before its process ended, the marker still in it.
    const fs::path placed = ended_while_making(tree / "farm5", [](const StagedFolder& f) {
        fs::rename(f.path(), f.target());
    });
    ASSERT_FALSE(placed.empty());
    ASSERT_EQ(names_in(tree / "farm5").size(), 2u);
    StagedFolder being(tree / "farm3"); // being made by this process
    fs::create_directories(tree / "farm1");
    for (const char* n : {".abud.dbf.part", ".import.add.part", "new_abud.dbf", "NEW_EBUD.DBF", "bbud.dbf.tmp~"})
        fixture::write_file(tree / "farm1" / n, "litter");
    fixture::write_file(tree / "farm1" / ("." + std::string("cbud.dbf.") + dead + ".part"), "litter");
    for (const char* n : {"abud.dbf", "new_crop.dbf", "notes.txt"})
        fixture::write_file(tree / "farm1" / n, "keep");
    sweep_set_tree(tree);
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_TRUE(fs::exists(tree / (".farm3." + mine + ".new")));
    for (const std::string& n : {".farm4." + dead + ".new", std::string(".a.999.new"), std::string(".hid")})
        EXPECT_EQ(fixture::read_file(tree / n / "abud.dbf"), "the user's") << n;
    EXPECT_EQ(names_in(tree / "farm5"), std::vector<std::string>{"abud.dbf"});
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(tree / "farm1"))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"abud.dbf", "new_crop.dbf", "notes.txt"}));
}

// After a commit each rewritten table is read back once where a holder
// keeps it open, so every view sees the new rows, and not at all where no
// one holds it.
TEST(SetRewrite, ReadsBackOnceOnlyTheTablesSomeoneHolds) {
    fixture::TempDir tmp;
    for (const char* t : {"abud", "bbud"}) {
        auto tb = Table::create(tmp / (std::string(t) + ".dbf"), {{"name", 'C', 8, 0}});
        tb->setStr(tb->appendBlank(), "name", "old");
    }
    auto held = Table::open(tmp / "abud.dbf");
    {
        SetRewrite rw(tmp.path());
        for (const char* t : {"abud", "bbud"})
            rw.stage(t).setStr(1, "name", "new");
        const IoCounts before = Table::ioCounts();
        rw.commit();
        // One table read: two reads of the file (its header, its records).
        EXPECT_EQ(fixture::io_since(before).read, 2u);
    }
    EXPECT_EQ(held->str(1, "name"), "new");
    EXPECT_EQ(Table::open(tmp / "bbud.dbf")->str(1, "name"), "new");
}

// A commit reports each table it puts in place through the replacement's
// own step hook, by the table's file, also where the file's name is in
// capitals; a test hears it by the table's name.
TEST(SetRewrite, EachTableReplacedIsHeardThroughTheStepHook) {
    fixture::TempDir tmp;
    for (const char* f : {"abud.dbf", "BBUD.DBF"}) {
        auto tb = Table::create(tmp / f, {{"name", 'C', 8, 0}});
        tb->setStr(tb->appendBlank(), "name", "old");
    }
    std::vector<std::pair<ReplaceStep, std::string>> steps;
    replace_step_hook() = [&](ReplaceStep s, const fs::path& file) { steps.emplace_back(s, file.filename().string()); };
    {
        SetRewrite rw(tmp.path());
        for (const char* t : {"bbud", "abud"})
            rw.stage(t).setStr(1, "name", "new");
        rw.commit();
    }
    replace_step_hook() = nullptr;
    std::vector<std::string> renamed;
    for (const auto& [s, f] : steps)
        if (s == ReplaceStep::Renamed)
            renamed.push_back(f);
    EXPECT_EQ(renamed, (std::vector<std::string>{"BBUD.DBF", "abud.dbf"}));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, ReplaceStep::Committed);

    // The same by name, and a throw at the second table puts both back.
    std::vector<std::string> heard;
    fixture::on_table_replaced([&](const std::string& t) {
        heard.push_back(t);
        if (heard.size() == 2)
            throw DbfError(tmp / "abud.dbf", "disk full");
    });
    {
        SetRewrite rw(tmp.path());
        for (const char* t : {"bbud", "abud"})
            rw.stage(t).setStr(1, "name", "newer");
        EXPECT_THROW(rw.commit(), DbfError);
    }
    fixture::on_table_replaced(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"bbud", "abud"}));
    EXPECT_EQ(Table::open(tmp / "abud.dbf")->str(1, "name"), "new");
    EXPECT_EQ(Table::open(tmp / "BBUD.DBF")->str(1, "name"), "new");
    EXPECT_FALSE(replace_step_hook());
}
