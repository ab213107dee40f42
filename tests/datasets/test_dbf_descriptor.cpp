// Table store: one descriptor per open table, the check for changes made by
// another program (at every write, or once per command), and the one-rewrite
// load of many records (replaceRecords).
#include "calls_seen.h"
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/iocounts.h"
#include "fixture/records.h"
#include "fixture/tempdir.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

std::shared_ptr<Table> threeRows(const fs::path& file) {
    auto t = Table::create(file,
                           {{"name", 'C', 8, 0}, {"qty", 'N', 6, 1}, {"when", 'D', 8, 0}, {"ok", 'L', 1, 0}});
    for (int r = 1; r <= 3; ++r) {
        t->appendBlank();
        t->setStr(r, "name", "row" + std::to_string(r));
    }
    return t;
}


// Another program rewrites the file in place with other rows.
void foreignRewrite(const fs::path& file) {
    RawTable rt;
    rt.fields = {{"NAME", 'C', 8}};
    rt.records = {" theirs  ", " theirs2 ", " theirs3 ", " theirs4 "};
    fixture::write_file(file, bytes(rt));
}

TEST(Descriptor, oneOpenForEveryWriteOfATableAndOneCloseWithIt) {
    TempDir dir;
    threeRows(dir / "t.dbf").reset();
    auto t = Table::open(dir / "t.dbf");
    const IoCounts before = Table::ioCounts();
    for (int k = 0; k < 30; ++k) {
        t->setStr(1 + k % 3, "name", "n" + std::to_string(k));
        t->setNum(1 + k % 3, "qty", k);
    }
    t->appendBlank();
    t->setNums("qty", {{1, 1}, {4, 4}});
    IoCounts d = fixture::io_since(before);
    EXPECT_EQ(d.open, 1u);
    EXPECT_EQ(d.close, 0u);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
    t.reset();
    EXPECT_EQ(fixture::io_since(before).close, 1u);
}

// How many descriptors of this process are open on `file`, as the system
// lists them in /proc/self/fd.
int descriptorsOn(const fs::path& file) {
    const fs::path want = fs::canonical(file);
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == want)
            ++n;
    }
    return n;
}

// After a rewrite the file is a new one: later writes must reach it, not the
// file it replaced. The table writes on through the descriptor it wrote the
// new file with, so it holds just that one, the file it replaced none.
TEST(Descriptor, writesAfterEveryKindOfRewriteReachTheNewFile) {
    struct Case {
        const char* what;
        std::function<void(Table&)> rewrite;
    };
    // clang-format off
    const Case cases[] = {
        {"pack", [](Table& t) { t.setDeleted(2, true); t.pack(); }},
        {"zap", [](Table& t) { t.zap(); t.appendBlank(); }},
        {"addFields", [](Table& t) { t.addFields({{"extra", 'C', 3, 0}}); }},
        {"widenField", [](Table& t) { t.widenField("name", 12); }},
        {"sort", [](Table& t) { t.sort([](const Table& tb, int r) { return std::to_string(9 - r); }); }},
        {"replaceRecords",
         [](Table& t) { t.replaceRecords({"name"}, 2, [](int r, std::vector<std::string>& v) { v[0] = "r" + std::to_string(r); }); }},
        {"create over it", [](Table& t) {
             Table::create(t.file(), {{"name", 'C', 8, 0}});
             t.appendBlank();
         }},
    };
    // clang-format on
    for (const auto& c : cases) {
        TempDir dir;
        auto t = threeRows(dir / "t.dbf");
        c.rewrite(*t);
        EXPECT_EQ(descriptorsOn(dir / "t.dbf"), 1) << c.what;
        const IoCounts before = Table::ioCounts();
        t->setStr(1, "name", "after");
        EXPECT_EQ(fixture::io_since(before).open, 0u) << c.what;
        EXPECT_EQ(descriptorsOn(dir / "t.dbf"), 1) << c.what;
        EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf")) << c.what;
        auto b = Table::open(dir / "t.dbf");
        EXPECT_EQ(b->str(1, "name"), "after") << c.what;
        t.reset();
        b.reset();
        auto fresh = Table::open(dir / "t.dbf");
        EXPECT_EQ(fresh->str(1, "name"), "after") << c.what;
    }
}

TEST(Descriptor, aFileReplacedByAnotherProgramIsNeverWrittenThroughTheOldDescriptor) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    // Another program writes a new file and renames it over the table.
    RawTable rt;
    rt.fields = {{"NAME", 'C', 8}};
    rt.records = {" theirs  "};
    fixture::write_file(dir / "new.dbf", bytes(rt));
    fs::rename(dir / "new.dbf", dir / "t.dbf");
    const std::string theirs = fixture::read_file(dir / "t.dbf");
    EXPECT_THROW(t->setStr(1, "name", "mine"), DbfError);
    {
        Table::Command command;
        EXPECT_THROW(t->setStr(1, "name", "mine"), DbfError);
    }
    EXPECT_EQ(fixture::read_file(dir / "t.dbf"), theirs);
    // Opened again, the table is the new file, and writes reach it.
    auto b = Table::open(dir / "t.dbf");
    ASSERT_EQ(b->recCount(), 1);
    b->setStr(1, "name", "mine");
    EXPECT_EQ(fixture::records_on_disk(dir / "t.dbf"), (std::vector<std::string>{" mine    "}));
}

TEST(Command, checksTheFileOnceAndWritesOnlyTheChangedBytes) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    const IoCounts before = Table::ioCounts();
    {
        Table::Command command;
        for (int k = 0; k < 60; ++k)
            t->setNum(1 + k % 3, "qty", k);
        // The check at the first write, then at each write only that the
        // path still names the file (one stat).
        EXPECT_EQ(fixture::io_since(before).stat, 60u);
    }
    IoCounts d = fixture::io_since(before);
    EXPECT_EQ(d.open, 0u);
    EXPECT_EQ(d.stat, 61u);  // and the stamp at the end
    EXPECT_EQ(d.write, 60u); // the header's date and count did not change
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
    // The table's own writes in the command are not taken for another
    // program's afterwards, in a command or outside one.
    t->setStr(1, "name", "outside");
    {
        Table::Command command;
        t->setStr(2, "name", "inside");
    }
    t->setStr(3, "name", "outside");
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
}

TEST(Command, aChangeByAnotherProgramIsRefusedAtTheNextCommandsFirstWrite) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    {
        Table::Command command;
        t->setStr(1, "name", "mine");
    }
    foreignRewrite(dir / "t.dbf");
    const std::string theirs = fixture::read_file(dir / "t.dbf");
    {
        Table::Command command;
        EXPECT_THROW(t->setStr(1, "name", "again"), DbfError);
        EXPECT_THROW(t->appendBlank(), DbfError);
        EXPECT_THROW(t->setNums("qty", {{1, 2}}), DbfError);
    }
    EXPECT_EQ(fixture::read_file(dir / "t.dbf"), theirs);
    // An open within a command reads the changed file again.
    {
        Table::Command command;
        auto b = Table::open(dir / "t.dbf");
        EXPECT_EQ(b.get(), t.get());
        ASSERT_EQ(b->recCount(), 4);
        EXPECT_EQ(b->str(4, "name"), "theirs4");
        b->setStr(4, "name", "mine4");
    }
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
}

TEST(Command, anOpenWithinTheCommandDoesNotReadTheTablesOwnWritesAgain) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    Table::Command command;
    t->setStr(1, "name", "mine");
    t->appendBlank();
    const uint64_t changes = t->changeCount();
    const IoCounts before = Table::ioCounts();
    auto b = Table::open(dir / "t.dbf");
    EXPECT_EQ(b.get(), t.get());
    EXPECT_EQ(t->changeCount(), changes); // not read again
    EXPECT_EQ(fixture::io_since(before).read, 0u);
}

TEST(Command, appendsUpdateTheHeaderCountAndDate) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    {
        Table::Command command;
        for (int k = 0; k < 4; ++k)
            t->setStr(t->appendBlank(), "name", "new" + std::to_string(k));
    }
    const std::string b = fixture::read_file(dir / "t.dbf");
    EXPECT_EQ(get32(b, 4), 7u);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(static_cast<unsigned char>(b[1]), tm.tm_year % 256);
    EXPECT_EQ(static_cast<unsigned char>(b[2]), tm.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[3]), tm.tm_mday);
    EXPECT_EQ(b.back(), '\x1A');
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
}

TEST(ReplaceRecords, storesEveryTextAsSetStrDoesInOneRewrite) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    t->setDeleted(2, true);
    auto copy = Table::create(dir / "c.dbf", t->fields());
    const char* rows[][4] = {{"a", "1.5", "20240301", "T"}, {"", "", "", ""}, {"toolongname", "-3", "", "n"}};
    for (int r = 1; r <= 3; ++r) {
        const int rec = copy->appendBlank();
        const char* names[] = {"name", "qty", "when", "ok"};
        for (int k = 0; k < 4; ++k)
            copy->setStr(rec, names[k], rows[r - 1][k]);
    }
    std::vector<int> order;
    const IoCounts before = Table::ioCounts();
    t->replaceRecords({"name", "qty", "when", "ok"}, 3, [&](int r, std::vector<std::string>& v) {
        order.push_back(r);
        ASSERT_EQ(v.size(), 4u);
        for (const auto& s : v)
            EXPECT_TRUE(s.empty());
        for (int k = 0; k < 4; ++k)
            v[k] = rows[r - 1][k];
    });
    IoCounts d = fixture::io_since(before);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d.rename, 1u);
    EXPECT_EQ(d.write, 1u);
    EXPECT_EQ(fixture::records_in_memory(*t),
              fixture::records_in_memory(*copy)); // the delete mark is gone too
    EXPECT_EQ(fixture::records_on_disk(dir / "t.dbf"), fixture::records_on_disk(dir / "c.dbf"));
    EXPECT_EQ(t->str(3, "name"), "toolongn");
    EXPECT_DOUBLE_EQ(t->num(1, "qty"), 1.5);
}

TEST(ReplaceRecords, aRefusedTextOrAFullDiskLeavesTheTableAsItWas) {
    TempDir dir;
    auto t = threeRows(dir / "t.dbf");
    const std::string before = fixture::read_file(dir / "t.dbf");
    const auto memBefore = fixture::records_in_memory(*t);
    auto fill = [](const char* qty) {
        return [qty](int r, std::vector<std::string>& v) {
            v[0] = "new" + std::to_string(r);
            v[1] = r == 2 ? qty : "1";
        };
    };
    EXPECT_THROW(t->replaceRecords({"name", "qty"}, 5, fill("abc")), DbfError);     // not a number
    EXPECT_THROW(t->replaceRecords({"name", "qty"}, 5, fill("1234567")), DbfError); // does not fit
    EXPECT_THROW(t->replaceRecords({"name", "nosuch"}, 5, fill("1")), DbfError);    // no such field
    EXPECT_THROW(t->replaceRecords({"name"}, 1,
                                   [](int, std::vector<std::string>& v) { v[0] = "\xE2\x94\x80"; }),
                 DbfError); // outside the code page
    EXPECT_FALSE(t->canHold("\xE2\x94\x80"));
    EXPECT_TRUE(t->canHold("Caf\xC3\xA9"));
    Table::writeFaultHook() = [](const fs::path&) { return ENOSPC; };
    try {
        t->replaceRecords({"name", "qty"}, 5, fill("2"));
        ADD_FAILURE() << "the full disk went unreported";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), dir / "t.dbf");
        EXPECT_NE(e.reason().find("cannot write"), std::string::npos) << e.what();
    }
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(fixture::read_file(dir / "t.dbf"), before);
    EXPECT_EQ(fixture::records_in_memory(*t), memBefore);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "t.dbf");
    t->setStr(1, "name", "still");
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "t.dbf"));
}

// A table of several megabytes is written in pieces: every byte arrives, and
// a disk that fills after the first piece leaves the old file.
TEST(ReplaceRecords, aLargeTableIsWrittenWholeOrNotAtAll) {
    TempDir dir;
    auto t = Table::create(dir / "big.dbf", {{"line", 'C', 254, 0}, {"n", 'N', 6, 0}});
    auto fill = [](const char* tag) {
        return [tag](int r, std::vector<std::string>& v) {
            v[0] = tag + std::to_string(r) + std::string(static_cast<size_t>(r % 200), 'x');
            v[1] = std::to_string(r);
        };
    };
    t->replaceRecords({"line", "n"}, 12000, fill("old"));
    const std::string before = fixture::read_file(dir / "big.dbf");
    ASSERT_GT(before.size(), 2u << 20); // three pieces or more
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(dir / "big.dbf"));
    int calls = 0;
    Table::writeFaultHook() = [&calls](const fs::path&) { return ++calls >= 2 ? ENOSPC : 0; };
    EXPECT_THROW(t->replaceRecords({"line", "n"}, 12000, fill("new")), DbfError);
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fixture::read_file(dir / "big.dbf"), before);
    EXPECT_EQ(t->str(7, "line"), "old7" + std::string(7, 'x'));
    EXPECT_FALSE(fs::exists(dir / "big.dbf.tmp~"));
    t->replaceRecords({"line", "n"}, 11999, fill("new"));
    t.reset();
    auto again = Table::open(dir / "big.dbf");
    ASSERT_EQ(again->recCount(), 11999);
    EXPECT_EQ(again->str(11999, "line"), "new11999" + std::string(199, 'x'));
    EXPECT_EQ(again->num(5000, "n"), 5000);
    EXPECT_EQ(fixture::read_file(dir / "big.dbf").back(), '\x1A');
}

// Whether the file system of `dir` swaps two names in one step
// (renameat2 with RENAME_EXCHANGE), tried on two files of its own.
bool swapsNames(const fs::path& dir) {
#ifdef RENAME_EXCHANGE
    fixture::write_file(dir / "swap.a", "a");
    fixture::write_file(dir / "swap.b", "b");
    const bool swapped = ::renameat2(AT_FDCWD, (dir / "swap.a").c_str(), AT_FDCWD, (dir / "swap.b").c_str(),
                                     RENAME_EXCHANGE) == 0 &&
                         fixture::read_file(dir / "swap.b") == "a";
    fs::remove(dir / "swap.a");
    fs::remove(dir / "swap.b");
    return swapped;
#else
    (void)dir;
    return false;
#endif
}

// The kernel's own report of what happened to one file (its inode, not its
// name): IN_MOVE_SELF when it was moved to another name, none when another
// file was renamed over its name.
class InodeWatch {
public:
    explicit InodeWatch(const fs::path& file)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          wd_(fd_ < 0 ? -1 : ::inotify_add_watch(fd_, file.c_str(), IN_MOVE_SELF | IN_MODIFY)) {}
    ~InodeWatch() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InodeWatch(const InodeWatch&) = delete;
    InodeWatch& operator=(const InodeWatch&) = delete;
    bool watching() const { return wd_ >= 0; }
    // The events of the watched file so far, or-ed together.
    uint32_t events() const {
        uint32_t all = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->wd == wd_)
                    all |= e->mask;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return all;
    }

private:
    int fd_;
    int wd_;
};

// A scratch table is swapped into place rather than renamed over the old
// file: the old file itself moves aside to the temporary name and is
// removed there, never written into, so a reader that has it open still
// reads it whole while the name holds the new table; nothing is left beside
// it. A table with no old file (just created elsewhere and removed) still
// gets its file.
TEST(ReplaceRecords, aScratchTableIsSwappedInWhole) {
    TempDir dir;
    const fs::path file = dir / "table4.dbf";
    auto t = threeRows(file);
    const std::string old = fixture::read_file(file);
    const bool swaps = swapsNames(dir.path());
    InodeWatch oldFile(file);
    ASSERT_TRUE(oldFile.watching());
    std::ifstream reader(file, std::ios::binary); // the old file, as another reader holds it
    auto fill = [](int r, std::vector<std::string>& v) { v[0] = "new" + std::to_string(r); };
    const IoCounts before = Table::ioCounts();
    t->replaceRecords({"name"}, 2, fill, Table::Durability::Scratch);
    const IoCounts d = fixture::io_since(before);
    EXPECT_EQ(d.rename, 1u);
    EXPECT_EQ(d.sync, 0u);
    const uint32_t happened = oldFile.events();
    EXPECT_EQ(happened & IN_MODIFY, 0u) << "the old file was written into";
    if (swaps) {
        EXPECT_NE(happened & IN_MOVE_SELF, 0u)
            << "the new table was renamed over the old file, not swapped with it";
    }
    const std::string held((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, old);
    EXPECT_NE(fixture::read_file(file), old);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    EXPECT_EQ(t->str(2, "name"), "new2");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "table4.dbf");

    fs::remove(file);
    t->replaceRecords({"name"}, 1, fill, Table::Durability::Scratch);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "table4.dbf");
}

// A data-set table is on the disk before it takes the old one's place: each
// rewrite flushes its temporary file and only then renames it over the
// table. A scratch table is never flushed.
TEST(Rewrites, aDataSetTableIsFlushedBeforeItReplacesTheOld) {
    // clang-format off
    const std::vector<std::pair<const char*, std::function<void(Table&)>>> rewrites = {
        {"pack", [](Table& t) { t.pack(); }},
        {"zap", [](Table& t) { t.zap(); }},
        {"addFields", [](Table& t) { t.addFields({{"extra", 'C', 3, 0}}); }},
        {"widenNumber", [](Table& t) { t.widenNumber("qty", 9, 2); }},
        {"sort", [](Table& t) { t.sort([](const Table& tb, int r) { return std::to_string(9 - r); }); }},
        {"replaceRecords",
         [](Table& t) { t.replaceRecords({"name"}, 2, [](int r, std::vector<std::string>& v) { v[0] = "r" + std::to_string(r); }); }},
        {"create over it", [](Table& t) { Table::create(t.file(), {{"name", 'C', 8, 0}}); }},
    };
    // clang-format on
    for (const auto& [what, rewrite] : rewrites) {
        TempDir dir;
        const fs::path file = dir / "abud.dbf";
        auto t = threeRows(file);
        fs::path tmp = file;
        tmp += ".tmp~";
        dbftest::CallsSeen seen;
        rewrite(*t);
        const size_t flushed = seen.index("fsync", tmp);
        // Put in place by a rename, or by a swap of the two names where the
        // system has one (the table then checks the file it took out).
        size_t placed = seen.index("rename", tmp);
        if (placed == dbftest::CallsSeen::npos)
            placed = seen.index("swap", tmp);
        ASSERT_NE(flushed, dbftest::CallsSeen::npos) << what << ": the new table was never flushed";
        ASSERT_NE(placed, dbftest::CallsSeen::npos) << what;
        EXPECT_LT(flushed, placed) << what;
        EXPECT_EQ(seen.calls()[placed].to, fs::canonical(file)) << what;
        EXPECT_EQ(seen.count("fsync"), 1) << what;
    }
    TempDir dir;
    auto t = threeRows(dir / "table4.dbf");
    dbftest::CallsSeen seen;
    t->replaceRecords(
        {"name"}, 2, [](int, std::vector<std::string>& v) { v[0] = "x"; }, Table::Durability::Scratch);
    EXPECT_EQ(seen.count("fsync"), 0);
    EXPECT_EQ(seen.count("swap") + seen.count("rename"), 1);
}

// The three rows on disk, the table closed again.
fs::path threeRowFile(const fs::path& file) {
    threeRows(file);
    return file;
}

// A table opened to be replaced reads its layout, not its records; only
// replacing them (or zapping) is allowed until then, and an open() of the
// file meanwhile reads them in.
TEST(OpenToReplace, readsTheLayoutAloneAndRefusesAllButTheReplace) {
    TempDir dir;
    const fs::path file = threeRowFile(dir / "table4.dbf");
    const std::string before = fixture::read_file(file);
    auto t = Table::openToReplace(file);
    EXPECT_EQ(t->recCount(), 0);
    EXPECT_TRUE(t->hasField("qty"));
    EXPECT_EQ(t->field("name").width, 8);
    // Every change that would build on the unread records is refused and
    // leaves the file as it was.
    // clang-format off
    const std::vector<std::function<void()>> refused = {
        [&] { t->appendBlank(); },
        [&] { t->pack(); },
        [&] { t->addFields({{"more", 'C', 4, 0}}); },
        [&] { t->widenField("name", 12); },
        [&] { t->widenNumber("qty", 8, 2); },
        [&] { t->sort([](const Table& x, int r) { return x.str(r, "name"); }); },
        [&] { t->appendFrom(*Table::create(dir / "other.dbf", t->fields())); },
    };
    // clang-format on
    for (size_t k = 0; k < refused.size(); ++k) {
        EXPECT_THROW(refused[k](), DbfError) << "change " << k;
        EXPECT_EQ(fixture::read_file(file), before) << "change " << k;
    }
    // Nor are its unread records appended elsewhere as if it had none.
    auto other = Table::create(dir / "other.dbf", t->fields());
    const std::string otherBefore = fixture::read_file(other->file());
    EXPECT_THROW(other->appendFrom(*t), DbfError);
    EXPECT_EQ(other->recCount(), 0);
    EXPECT_EQ(fixture::read_file(other->file()), otherBefore);
    auto fill = [](int r, std::vector<std::string>& v) { v[0] = "new" + std::to_string(r); };
    t->replaceRecords({"name"}, 2, fill, Table::Durability::Scratch);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    EXPECT_EQ(Table::open(file), t); // the one instance, now whole
    t->setStr(1, "name", "edited");
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
}

// Zapping needs none of the records either: the table is then whole, and
// empty on disk as in memory.
TEST(OpenToReplace, aZapEmptiesTheTableAndMakesItWhole) {
    TempDir dir;
    const fs::path file = threeRowFile(dir / "table4.dbf");
    auto t = Table::openToReplace(file);
    t->zap();
    EXPECT_EQ(t->recCount(), 0);
    EXPECT_TRUE(fixture::records_on_disk(file).empty());
    EXPECT_EQ(t->appendBlank(), 1);
    t->setStr(1, "name", "first");
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
}

TEST(OpenToReplace, anOpenMeanwhileReadsTheRecordsAndAFailedReplaceKeepsThem) {
    TempDir dir;
    const fs::path file = threeRowFile(dir / "table4.dbf");
    const std::string before = fixture::read_file(file);
    auto t = Table::openToReplace(file);
    auto other = Table::open(file);
    EXPECT_EQ(other, t);
    EXPECT_EQ(t->recCount(), 3);
    EXPECT_EQ(t->str(2, "name"), "row2");
    t.reset();
    other.reset();

    // A replace that fails leaves the file, and the table read from it, as
    // they were.
    t = Table::openToReplace(file);
    Table::writeFaultHook() = [](const fs::path&) { return ENOSPC; };
    EXPECT_THROW(t->replaceRecords({"name"}, 5, [](int, std::vector<std::string>& v) { v[0] = "x"; }),
                 DbfError);
    Table::writeFaultHook() = nullptr;
    EXPECT_EQ(fixture::read_file(file), before);
    EXPECT_EQ(Table::open(file)->str(3, "name"), "row3");

    // An open table is handed back as it is.
    auto open = Table::open(file);
    EXPECT_EQ(Table::openToReplace(file), open);
    EXPECT_EQ(open->recCount(), 3);
}

TEST(OpenToReplace, refusesWhatOpenRefuses) {
    TempDir dir;
    fixture::write_file(dir / "short.dbf", std::string("\x03\x7d\x01", 3));
    EXPECT_THROW(Table::openToReplace(dir / "short.dbf"), DbfError);
    EXPECT_THROW(Table::openToReplace(dir / "missing.dbf"), DbfError);
    fs::create_directory(dir / "folder.dbf");
    EXPECT_THROW(Table::openToReplace(dir / "folder.dbf"), DbfError);
}

} // namespace
