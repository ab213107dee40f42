// Replacing several files of a folder together: all or none, nothing left
// behind, and a crash in the middle put right at the next use.
#include "core/folderlock.h"
#include "datasets/replaceset.h"

#include "calls_seen.h"
#include "fixture/child.h"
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
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// The name under which this process keeps the original of `final` while it
// replaces it: ".<table>.<pid>-<start>@<computer>.old".
fs::path kept_by_me(const fs::path& final) {
    const ProcessStamp& me = ProcessStamp::self();
    return final.parent_path() / ("." + final.filename().string() + "." + std::to_string(me.pid) + "-" +
                                  std::to_string(me.start) + "@" + me.host + ".old");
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
        before = fixture::files_by_name(dir);
        for (auto n : {"a", "b", "c", "d"}) {
            fixture::write_file(dir / ("." + std::string(n) + ".dbf.part"), std::string("new ") + n);
            pairs.emplace_back(dir / ("." + std::string(n) + ".dbf.part"), dir / (std::string(n) + ".dbf"));
        }
    }
    void TearDown() override {
        replace_rename_hook() = nullptr;
        replace_keep_by_copy() = false;
        Table::writeFaultHook() = nullptr;
    }

    // The folder once every staged file is in place: a, b and c new, d
    // added, the notes file kept, nothing beside them.
    static std::map<std::string, std::string> replaced() {
        return {{"a.dbf", "new a"},
                {"b.dbf", "new b"},
                {"c.dbf", "new c"},
                {"d.dbf", "new d"},
                {"notes.txt", "keep"}};
    }

    // Fails the rename number `n` (1-based) with a full disk.
    void failRename(int n) {
        calls = 0;
        replace_rename_hook() = [this, n](const fs::path&, const fs::path&) {
            return ++calls == n ? ENOSPC : 0;
        };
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
    EXPECT_EQ(fixture::files_by_name(dir), replaced());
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
        EXPECT_EQ(fixture::files_by_name(dir), before);
    }
    // A new table already placed when a later rename fails is taken away.
    std::rotate(pairs.begin(), pairs.begin() + 3, pairs.end()); // d, a, b, c
    for (const auto& [s, f] : pairs)
        fixture::write_file(s, "new " + f.stem().string());
    failRename(2);
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fixture::files_by_name(dir), before);
}

// The journal holds one file a line, its names apart by tabs: a name with a
// tab or a line break in it is refused before anything is kept or renamed.
TEST_F(ReplaceSet, ANameWithATabOrALineBreakIsRefused) {
    for (const char* odd : {"e\tf.dbf", "e\nf.dbf"}) {
        SCOPED_TRACE(odd);
        auto list = pairs;
        for (const auto& [s, f] : list)
            fixture::write_file(s, "new " + f.stem().string());
        fixture::write_file(dir / ".odd.part", "new odd");
        list.emplace_back(dir / ".odd.part", dir / odd);
        EXPECT_THROW(replace_together(list), DbfError);
        EXPECT_EQ(fixture::files_by_name(dir), before);
    }
}

// Each step is on the disk before the step that counts on it: every staged
// file is flushed before the journal names it, the journal is written under
// a name of its own, flushed and renamed before the first staged file is
// renamed, and an original is kept by a hard link, not a copy, where the
// file system allows one.
TEST_F(ReplaceSet, EachStepIsOnTheDiskBeforeTheStepThatCountsOnIt) {
    dbftest::CallsSeen seen;
    replace_together(pairs);
    const std::size_t npos = dbftest::CallsSeen::npos;
    const std::size_t journaled = seen.indexTo("rename", dir / ".replace.journal");
    ASSERT_NE(journaled, npos);
    EXPECT_EQ(seen.calls()[journaled].file, fs::canonical(dir) / ".replace.journal.part");
    const std::size_t journalFlushed = seen.index("fsync", dir / ".replace.journal.part");
    ASSERT_NE(journalFlushed, npos);
    EXPECT_LT(journalFlushed, journaled);
    for (const auto& [s, f] : pairs) {
        SCOPED_TRACE(f.filename().string());
        const std::size_t flushed = seen.index("fsync", s);
        const std::size_t renamed = seen.index("rename", s);
        ASSERT_NE(flushed, npos);
        ASSERT_NE(renamed, npos);
        EXPECT_LT(flushed, journaled);
        EXPECT_LT(journaled, renamed);
        EXPECT_EQ(seen.calls()[renamed].to, fs::canonical(f));
        const fs::path kept = kept_by_me(f);
        if (f.stem() == "d") {
            EXPECT_EQ(seen.indexTo("link", kept), npos); // nothing to keep
        } else {
            const std::size_t linked = seen.indexTo("link", kept);
            ASSERT_NE(linked, npos);
            EXPECT_EQ(seen.calls()[linked].file, fs::canonical(f));
            EXPECT_LT(linked, journaled);
        }
    }
    EXPECT_EQ(seen.count("fsync", kept_by_me(dir / "a.dbf").string() + ".part"), 0);
}

// Where the originals are kept by copying, each copy is written under a
// name of its own, flushed, and only then given the kept name, all before
// the journal.
TEST_F(ReplaceSet, AKeptCopyIsWholeAndOnTheDiskBeforeItTakesItsName) {
    replace_keep_by_copy() = true;
    dbftest::CallsSeen seen;
    replace_together(pairs);
    replace_keep_by_copy() = false;
    const std::size_t journaled = seen.indexTo("rename", dir / ".replace.journal");
    ASSERT_NE(journaled, dbftest::CallsSeen::npos);
    for (const char* n : {"a", "b", "c"}) {
        SCOPED_TRACE(n);
        const fs::path kept = kept_by_me(dir / (std::string(n) + ".dbf"));
        fs::path part = kept;
        part += ".part";
        const std::size_t flushed = seen.index("fsync", part);
        const std::size_t named = seen.index("rename", part);
        ASSERT_NE(flushed, dbftest::CallsSeen::npos);
        ASSERT_NE(named, dbftest::CallsSeen::npos);
        EXPECT_EQ(seen.calls()[named].to, fs::canonical(dir) / kept.filename());
        EXPECT_LT(flushed, named);
        EXPECT_LT(named, journaled);
    }
    EXPECT_EQ(seen.count("link"), 0);
    EXPECT_EQ(fixture::files_by_name(dir), replaced());
}

// A kept copy that does not come out as long as its original (another
// program wrote to the table meanwhile) stops the replacement: nothing is
// replaced, and no copy is left to be put back.
TEST_F(ReplaceSet, AKeptCopyOfAnotherLengthThanTheTableStopsTheReplacement) {
    replace_keep_by_copy() = true;
    bool grown = false;
    Table::writeFaultHook() = [&](const fs::path& p) {
        if (!grown && p.filename() == kept_by_me(dir / "b.dbf").filename().string() + ".part") {
            std::ofstream(dir / "b.dbf", std::ios::app) << " grown";
            grown = true;
        }
        return 0;
    };
    try {
        replace_together(pairs);
        ADD_FAILURE() << "replaced with a short kept copy";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), kept_by_me(dir / "b.dbf"));
        EXPECT_NE(e.reason().find("not as long"), std::string::npos) << e.reason();
    }
    Table::writeFaultHook() = nullptr;
    replace_keep_by_copy() = false;
    ASSERT_TRUE(grown);
    auto want = before;
    want["b.dbf"] = "old b grown";
    EXPECT_EQ(fixture::files_by_name(dir), want);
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
    EXPECT_EQ(fixture::files_by_name(dir), before);
    replace_rename_hook() = nullptr;
    EXPECT_FALSE(recover_replaced(dir));
    EXPECT_EQ(fixture::files_by_name(dir), before);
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
    EXPECT_EQ(fixture::files_by_name(dir), before);
}

// The same of the copy that keeps an original where no hard link can be
// made.
TEST_F(ReplaceSet, AKeptCopyWriteThatTakesNothingFailsAsAFullDisk) {
    replace_keep_by_copy() = true;
    fixture::ZeroWrites none(".old.part");
    EXPECT_THROW(replace_together(pairs), DbfError);
    replace_keep_by_copy() = false;
    EXPECT_EQ(none.calls, 1);
    EXPECT_EQ(fixture::files_by_name(dir), before);
}

TEST_F(ReplaceSet, AMissingStagedFileReplacesNothing) {
    fs::remove(pairs[2].first);
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(fixture::files_by_name(dir), before);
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
    EXPECT_EQ(fixture::files_by_name(dir), before);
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
    EXPECT_EQ(fixture::files_by_name(dir), want);
}

TEST_F(ReplaceSet, AnInterruptedReplacementIsUndoneBeforeTheNextOneWithoutTakingItsFiles) {
    // A crash left a journal naming the same staged names; the new
    // replacement undoes it first and then goes through with its own files.
    fixture::write_file(dir / ".b.dbf.old", "old b");
    fixture::write_file(dir / "b.dbf", "half new b");
    fixture::write_file(dir / ".replace.journal", "E\t.b.dbf.part\tb.dbf\nN\t.d.dbf.part\td.dbf\n");
    replace_together(pairs);
    EXPECT_EQ(fixture::files_by_name(dir), replaced());
}

namespace {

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
        for (const auto& [name, text] : fixture::files_by_name(dir))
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
    const std::string dead = std::to_string(fixture::ended_pid());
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
    auto want = fixture::files_by_name(dir);
    for (const std::string& n :
         std::vector<std::string>{".a.dbf.old", ".b.dbf.old.part", ".c.dbf." + dead + ".part",
                                  ".c.dbf." + dead + ".part.tmp~", "NEW_cbud.dbf"})
        want.erase(n);
    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(fixture::files_by_name(dir), want);
    EXPECT_FALSE(recover_replaced(dir));
}

// What the earlier rewrite of the budget tables left: it copied each table
// to "<table>.old.dbf" (not always whole), built "<table>.new.dbf", renamed
// the new tables in place one by one and then removed the copies.
struct OldRewriteCase {
    const char* what;
    bool oldWhole;     // abud.old.dbf holds every record its header counts
    bool ownNewLeft;   // abud.new.dbf is still there
    bool otherNewLeft; // bbud.new.dbf is still there
    const char* table; // abud.dbf in place: "whole", "damaged" or "missing"
    bool oldGoesBack;  // abud.dbf is the old copy afterwards
};

void PrintTo(const OldRewriteCase& c, std::ostream* os) { *os << c.what; }

class OldRewrite : public ::testing::TestWithParam<OldRewriteCase> {};

TEST_P(OldRewrite, PutsBackOnlyAWholeCopyOfAReplacedOrDamagedTable) {
    const OldRewriteCase& c = GetParam();
    fixture::TempDir tmp;
    const fs::path dir = tmp.path();
    // A table of one row with its record count in the header.
    auto oneRow = [&](const char* name, const char* row) {
        auto t = Table::create(dir / name, {{"name", 'C', 8, 0}});
        t->setStr(t->appendBlank(), "name", row);
        t.reset();
        return fixture::read_file(dir / name);
    };
    const std::string old = oneRow("abud.old.dbf", "old");
    if (!c.oldWhole)
        fixture::write_file(dir / "abud.old.dbf", old.substr(0, old.size() - 5));
    const std::string inPlace = oneRow("abud.dbf", "new");
    if (std::string(c.table) == "damaged")
        fixture::write_file(dir / "abud.dbf", inPlace.substr(0, 40));
    if (std::string(c.table) == "missing")
        fs::remove(dir / "abud.dbf");
    const std::string tableBefore = fixture::read_file(dir / "abud.dbf");
    const std::string bbud = oneRow("bbud.dbf", "b");
    if (c.ownNewLeft)
        oneRow("abud.new.dbf", "newer");
    if (c.otherNewLeft)
        oneRow("bbud.new.dbf", "newer b");

    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(fixture::read_file(dir / "abud.dbf"), c.oldGoesBack ? old : tableBefore);
    EXPECT_EQ(fixture::read_file(dir / "bbud.dbf"), bbud);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    const bool tableThere = c.oldGoesBack || std::string(c.table) != "missing";
    const std::vector<std::string> want = tableThere ? std::vector<std::string>{"abud.dbf", "bbud.dbf"}
                                                     : std::vector<std::string>{"bbud.dbf"};
    EXPECT_EQ(left, want);
    EXPECT_FALSE(recover_replaced(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldRewrite,
    ::testing::Values(OldRewriteCase{"replacedWhileAnotherWaits", true, false, true, "whole", true},
                      OldRewriteCase{"replacedButItsCopyBroken", false, false, true, "whole", false},
                      OldRewriteCase{"neverReplaced", true, true, true, "whole", false},
                      OldRewriteCase{"neverReplacedNoOtherWaits", true, true, false, "whole", false},
                      OldRewriteCase{"rewriteCompleted", true, false, false, "whole", false},
                      OldRewriteCase{"damagedTableWholeCopy", true, false, false, "damaged", true},
                      OldRewriteCase{"damagedTableBrokenCopy", false, false, false, "damaged", false},
                      OldRewriteCase{"missingTableWholeCopy", true, false, false, "missing", true},
                      OldRewriteCase{"missingTableBrokenCopy", false, false, false, "missing", false}),
    [](const auto& info) { return std::string(info.param.what); });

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
        const std::string mark = ".tavo-new-set." + std::to_string(me.pid) + "-" + std::to_string(me.start) +
                                 "@" + me.host;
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
    // Even an empty one, which a rename would silently take the place of.
    const fs::path other = tmp / "farm2";
    {
        StagedFolder f(other);
        fixture::write_file(f.path() / "abud.dbf", "c");
        fs::create_directory(other);
        EXPECT_THROW(f.commit(), DbfError);
    }
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2);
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
    const std::string dead = std::to_string(fixture::ended_pid());
    const fs::path elsewhere = tree / (".farm5." + dead + ".new");
    fs::create_directories(elsewhere);
    fixture::write_file(elsewhere / (".tavo-new-set." + dead + "-12345@another-computer"), "");
    fixture::write_file(elsewhere / "abud.dbf", "theirs");
    // This computer, the pid of this very process, but an earlier start.
    const ProcessStamp& me = ProcessStamp::self();
    const std::string mine = std::to_string(me.pid);
    const fs::path reused = tree / (".farm6." + mine + ".new");
    fs::create_directories(reused);
    fixture::write_file(reused /
                            (".tavo-new-set." + mine + "-" + std::to_string(me.start - 1) + "@" + me.host),
                        "");
    sweep_set_tree(tree);
    EXPECT_EQ(fixture::read_file(elsewhere / "abud.dbf"), "theirs");
    EXPECT_FALSE(fs::exists(reused));
}

TEST(SweepSetTree, RemovesUnfinishedSetsAndTheTemporariesKilledCommandsLeft) {
    fixture::TempDir tmp;
    const fs::path tree = tmp.path();
    const std::string dead = std::to_string(fixture::ended_pid());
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
    for (const char* n :
         {".abud.dbf.part", ".import.add.part", "new_abud.dbf", "NEW_EBUD.DBF", "bbud.dbf.tmp~"})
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

namespace {

// A set's folder with two small tables of the store, abud and bbud, each of
// three rows "a1".."a3" and "b1".."b3".
class SetRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        for (const char* t : {"abud", "bbud"}) {
            auto table = Table::create(dir / (std::string(t) + ".dbf"), {{"name", 'C', 8, 0}});
            for (int r = 1; r <= 3; ++r)
                table->setStr(table->appendBlank(), "name", std::string(1, t[0]) + std::to_string(r));
        }
        before = fixture::files_by_name(dir);
    }
    static std::vector<std::string> names(const fs::path& file) {
        auto t = Table::open(file);
        std::vector<std::string> v;
        for (int r = 1; r <= t->recCount(); ++r)
            v.push_back(t->str(r, "name"));
        return v;
    }

    fixture::TempDir tmp;
    fs::path dir;
    std::map<std::string, std::string> before;
};

} // namespace

// A rewrite dropped without its commit leaves the set as it was, and
// nothing beside it.
TEST_F(SetRewriteTest, ADroppedRewriteLeavesTheSetAsItWas) {
    {
        SetRewrite rw(dir);
        rw.stage("abud").setStr(1, "name", "changed");
        rw.stage("bbud").appendBlank();
        EXPECT_TRUE(rw.staged("abud"));
    }
    EXPECT_EQ(fixture::files_by_name(dir), before);
}

// A table staged twice is one copy, so the changes made through either
// reach the set; after the commit the table the work areas hold reads the
// result.
TEST_F(SetRewriteTest, ACommitReplacesTheTablesAndTheOpenOnesReadTheResult) {
    auto live = Table::open(dir / "abud.dbf");
    {
        SetRewrite rw(dir);
        Table& a = rw.stage("abud");
        a.setStr(1, "name", "first");
        Table& again = rw.stage("abud");
        EXPECT_EQ(&again, &a);
        again.setStr(2, "name", "second");
        rw.stage("bbud").setStr(3, "name", "third");
        EXPECT_EQ(live->str(1, "name"), "a1"); // not yet
        rw.commit();
    }
    EXPECT_EQ(live->str(1, "name"), "first");
    EXPECT_EQ(live->str(2, "name"), "second");
    live.reset();
    EXPECT_EQ(names(dir / "abud.dbf"), (std::vector<std::string>{"first", "second", "a3"}));
    EXPECT_EQ(names(dir / "bbud.dbf"), (std::vector<std::string>{"b1", "b2", "third"}));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A replacement of the set that a crash interrupted is undone before a
// rewrite stages anything, so the rewrite builds on the set as it last was
// whole, not on a half-replaced table.
TEST_F(SetRewriteTest, AnInterruptedReplacementIsUndoneBeforeAnythingIsStaged) {
    const std::string original = fixture::read_file(dir / "abud.dbf");
    fixture::write_file(dir / ".abud.dbf.old", original);
    Table::open(dir / "abud.dbf")->setStr(1, "name", "half");
    fixture::write_file(dir / ".replace.journal", "tavo replace journal 2\nE\t.abud.dbf.part\tabud.dbf\t" +
                                                      std::to_string(original.size()) + "\n");
    SetRewrite rw(dir);
    Table& a = rw.stage("abud");
    EXPECT_EQ(a.str(1, "name"), "a1");
    a.setStr(2, "name", "mine");
    rw.commit();
    EXPECT_EQ(names(dir / "abud.dbf"), (std::vector<std::string>{"a1", "mine", "a3"}));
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
    replace_step_hook() = [&](ReplaceStep s, const fs::path& file) {
        steps.emplace_back(s, file.filename().string());
    };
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
