// Replacing several files of a folder together: all or none, nothing left
// behind, and a crash in the middle put right at the next use.
#include "datasets/replaceset.h"

#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> m;
    for (auto& e : fs::directory_iterator(dir))
        m[e.path().filename().string()] = bytes(e.path());
    return m;
}

// A folder with three tables "a", "b", "c" and a notes file; the staged
// files replace a, b and c and add a new table "d".
class ReplaceSet : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        for (auto n : {"a", "b", "c"})
            write(dir / (std::string(n) + ".dbf"), std::string("old ") + n);
        write(dir / "notes.txt", "keep");
        before = snapshot(dir);
        for (auto n : {"a", "b", "c", "d"}) {
            write(dir / ("." + std::string(n) + ".dbf.part"), std::string("new ") + n);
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
            write(s, "new " + f.stem().string());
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

TEST_F(ReplaceSet, AMissingStagedFileReplacesNothing) {
    fs::remove(pairs[2].first);
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(snapshot(dir), before);
}

TEST_F(ReplaceSet, FilesOfAnotherFolderAreRefused) {
    fs::create_directories(dir / "sub");
    pairs[1].second = dir / "sub" / "b.dbf";
    EXPECT_THROW(replace_together(pairs), DbfError);
    EXPECT_EQ(bytes(dir / "a.dbf"), "old a");
    EXPECT_EQ(bytes(dir / "b.dbf"), "old b");
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(ReplaceSet, ACrashAtTheSecondRenameIsUndoneAtTheNextUse) {
    // The child process dies at its second rename, as at a power cut.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int n = 0;
        replace_rename_hook() = [&n](const fs::path&, const fs::path&) {
            if (++n == 2)
                ::_exit(7);
            return 0;
        };
        replace_together(pairs);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    // Part old, part new, until the folder is next used.
    EXPECT_EQ(bytes(dir / "a.dbf"), "new a");
    EXPECT_EQ(bytes(dir / "b.dbf"), "old b");

    EXPECT_TRUE(recover_replaced(dir));
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_FALSE(recover_replaced(dir));
}

TEST_F(ReplaceSet, ACrashAfterTheLastRenameKeepsTheNewSet) {
    // The journal says done; only the kept copies are left.
    write(dir / ".a.dbf.old", "old a");
    write(dir / ".replace.done", "E\t.a.dbf.part\ta.dbf\n");
    write(dir / "a.dbf", "new a");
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
    write(dir / ".b.dbf.old", "old b");
    write(dir / "b.dbf", "half new b");
    write(dir / ".replace.journal", "E\t.b.dbf.part\tb.dbf\nN\t.d.dbf.part\td.dbf\n");
    replace_together(pairs);
    const std::map<std::string, std::string> want = {
        {"a.dbf", "new a"}, {"b.dbf", "new b"}, {"c.dbf", "new c"}, {"d.dbf", "new d"}, {"notes.txt", "keep"}};
    EXPECT_EQ(snapshot(dir), want);
}
