// Table store: a write that fails (a full disk) is reported naming the file,
// and memory never claims what the file lacks.
#include "calls_seen.h"
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/records.h"
#include "fixture/smalldisk.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"
#include "test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// Fails the n-th write (counting from 1) and every later one with ENOSPC.
using FullDiskAt = fixture::FailingWrites;

std::shared_ptr<Table> fiveRows(const fs::path& file) {
    auto t = Table::create(file,
                           {{"name", 'C', 8, 0}, {"qty", 'N', 8, 2}, {"when", 'D', 8, 0}, {"ok", 'L', 1, 0}});
    for (int r = 1; r <= 5; ++r) {
        t->appendBlank();
        t->setStr(r, "name", "row" + std::to_string(r));
        t->setNum(r, "qty", r);
    }
    return t;
}


void expectDiskFull(const DbfError& e, const fs::path& file) {
    EXPECT_EQ(e.file(), file);
    EXPECT_NE(e.reason().find("cannot write"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
}

} // namespace

TEST(DbfFaults, setNumsFailingMidBatchKeepsMemoryAndFileInStep) {
    TempDir dir;
    fs::path file = dir / "usage.dbf";
    auto t = fiveRows(file);
    // An order by the field written: right-aligned numbers order as numbers.
    Order byQty(t, [](const Table& tb, int r) { return tb.raw(r, "qty"); });
    {
        // The first batch writes two runs (1-2 and 4; 3 and 5 are unchanged)
        // and the header; the second batch's runs 1, 3 and 5 are apart, and
        // its third write fails.
        FullDiskAt full(6);
        try {
            t->setNums("qty", {{1, 10.5}, {2, 20.25}, {4, 40}, {5, 5}, {3, 3}, {2, 21}});
            EXPECT_EQ(byQty.recs(), (std::vector<int>{3, 5, 1, 2, 4}));
            t->setNums("qty", {{1, 11}, {3, 30}, {5, 50}});
            FAIL() << "the full disk went unreported";
        } catch (const DbfError& e) {
            expectDiskFull(e, file);
        }
        EXPECT_EQ(full.calls, 6);
    }
    EXPECT_DOUBLE_EQ(t->num(1, "qty"), 11);
    EXPECT_DOUBLE_EQ(t->num(2, "qty"), 21);
    EXPECT_DOUBLE_EQ(t->num(3, "qty"), 30);
    EXPECT_DOUBLE_EQ(t->num(4, "qty"), 40);
    EXPECT_DOUBLE_EQ(t->num(5, "qty"), 5); // not written, so not claimed
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    // The order follows what the failed batch did write.
    EXPECT_EQ(byQty.recs(), (std::vector<int>{5, 1, 2, 3, 4}));

    // The table stays usable: the next write is not refused as a foreign change.
    t->setNums("qty", {{3, 7}, {3, 8}});
    EXPECT_DOUBLE_EQ(t->num(3, "qty"), 8); // a record named twice keeps the later value
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
}

// A batch writes each changed record once, one write per run of adjacent
// changed records, and never writes a record whose bytes stay the same.
TEST(DbfFaults, setNumsWritesOnlyChangedRecordsOneWritePerRun) {
    TempDir dir;
    fs::path file = dir / "usage.dbf";
    auto t = fiveRows(file); // qty of record r is r
    for (int r = 6; r <= 9; ++r)
        t->setNum(t->appendBlank(), "qty", r);
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> batch;
        int writes; // record runs plus one header update; 0 when nothing changes
    };
    const std::vector<Case> cases = {
        {"nothing changes", {{1, 1}, {5, 5}, {9, 9.001}}, 0},
        {"one record", {{4, 44}, {5, 5}}, 2},
        {"adjacent records in any order", {{3, 33}, {1, 11}, {2, 22}}, 2},
        {"a gap of an unchanged record splits the run", {{6, 66}, {7, 7}, {8, 88}}, 3},
        {"record named twice, back to its value", {{9, 1}, {9, 9}}, 0},
        {"every record", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}, 2},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> before = fixture::records_on_disk(file);
        std::vector<std::string> want = before;
        for (const auto& [r, v] : c.batch) {
            char b[16];
            std::snprintf(b, sizeof b, "%8.2f", v); // flag and name are 9 bytes, qty 8
            want[r - 1] = before[r - 1].substr(0, 9) + b + before[r - 1].substr(17);
        }
        FullDiskAt counting(1000);
        t->setNums("qty", c.batch);
        EXPECT_EQ(counting.calls, c.writes) << c.what;
        EXPECT_EQ(fixture::records_on_disk(file), want) << c.what;
        EXPECT_EQ(fixture::records_in_memory(*t), want) << c.what;
    }
}

TEST(DbfFaults, setNumsRefusingAValueWritesNothing) {
    TempDir dir;
    fs::path file = dir / "usage.dbf";
    auto t = fiveRows(file);
    std::string before = fixture::read_file(file);
    EXPECT_THROW(t->setNums("qty", {{1, 2}, {2, 123456789.0}}), DbfError);
    EXPECT_EQ(fixture::read_file(file), before);
    EXPECT_DOUBLE_EQ(t->num(1, "qty"), 1);
}

struct WriteCase {
    const char* what;
    std::function<void(Table&, const fs::path& dir)> change;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class FailedWrite : public ::testing::TestWithParam<WriteCase> {};

// The first write fails: the file is byte for byte as before, memory too, no
// temporary file is left, and the message names the table.
TEST_P(FailedWrite, leavesTableAsItWas) {
    TempDir dir;
    fs::path file = dir / "t.dbf";
    auto t = fiveRows(file);
    t->setDeleted(4, true);
    std::string before = fixture::read_file(file);
    std::vector<std::string> memBefore = fixture::records_in_memory(*t);
    auto fieldsBefore = t->fields().size();
    {
        FullDiskAt full(1);
        try {
            GetParam().change(*t, dir.path());
            FAIL() << GetParam().what << ": the full disk went unreported";
        } catch (const DbfError& e) {
            expectDiskFull(e, file);
        }
    }
    EXPECT_EQ(fixture::read_file(file), before) << GetParam().what;
    EXPECT_EQ(fixture::records_in_memory(*t), memBefore) << GetParam().what;
    EXPECT_EQ(t->fields().size(), fieldsBefore);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "t.dbf") << GetParam().what << " left " << e.path();
    // Still writable afterwards.
    t->setStr(1, "name", "again");
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dbf, FailedWrite,
    ::testing::Values(
        WriteCase{"setStr", [](Table& t, const fs::path&) { t.setStr(2, "name", "new"); }},
        WriteCase{"setNum", [](Table& t, const fs::path&) { t.setNum(2, "qty", 9); }},
        WriteCase{"setDate", [](Table& t, const fs::path&) { t.setDate(2, "when", Date{2024, 3, 1}); }},
        WriteCase{"setLogical", [](Table& t, const fs::path&) { t.setLogical(2, "ok", true); }},
        WriteCase{"setBlank", [](Table& t, const fs::path&) { t.setBlank(2, "name"); }},
        WriteCase{"setDeleted", [](Table& t, const fs::path&) { t.setDeleted(2, true); }},
        WriteCase{"setNums", [](Table& t, const fs::path&) { t.setNums("qty", {{1, 4}, {2, 5}}); }},
        WriteCase{"appendBlank", [](Table& t, const fs::path&) { t.appendBlank(); }},
        WriteCase{"appendFrom",
                  [](Table& t, const fs::path&) {
                      auto hook = Table::writeFaultHook();
                      Table::writeFaultHook() = nullptr;
                      TempDir other; // the source lives elsewhere, so only t.dbf is in dir
                      auto src = Table::create(other / "src.dbf", {{"name", 'C', 8, 0}});
                      src->appendBlank();
                      src->setStr(1, "name", "copied");
                      Table::writeFaultHook() = hook;
                      t.appendFrom(*src);
                  }},
        WriteCase{"pack", [](Table& t, const fs::path&) { t.pack(); }},
        WriteCase{"zap", [](Table& t, const fs::path&) { t.zap(); }},
        WriteCase{"addFields", [](Table& t, const fs::path&) { t.addFields({{"extra", 'C', 4, 0}}); }},
        WriteCase{"widenField", [](Table& t, const fs::path&) { t.widenField("name", 12); }},
        WriteCase{"sort", [](Table& t, const fs::path&) {
                      t.sort([](const Table& tb, int r) { return std::to_string(9 - r); });
                  }}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

// The record reaches the file but the header update fails: memory holds what
// the file holds, and the table stays writable.
TEST(DbfFaults, headerUpdateFailingAfterRecordWrite) {
    TempDir dir;
    fs::path file = dir / "t.dbf";
    auto t = fiveRows(file);
    Order byName(t, keys::upper({"name"}));
    ASSERT_EQ(byName.seek("ROW3"), 3);
    {
        FullDiskAt full(2);
        EXPECT_THROW(t->setStr(3, "name", "changed"), DbfError);
    }
    EXPECT_EQ(t->str(3, "name"), "changed");
    EXPECT_EQ(byName.seek("ROW3"), 0); // the order sees the edit
    EXPECT_EQ(byName.seek("CHANGED"), 3);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    {
        FullDiskAt full(2); // the appended record is written, its count is not
        EXPECT_THROW(t->appendBlank(), DbfError);
    }
    EXPECT_EQ(t->recCount(), 5);
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    EXPECT_EQ(t->appendBlank(), 6);
    t.reset();
    auto again = Table::open(file);
    EXPECT_EQ(again->recCount(), 6);
    EXPECT_EQ(again->str(3, "name"), "changed");
}

// On a really full disk, a record write into a stretch of the file that
// holds no data yet (a hole, as another program may leave one) fails part
// way, after the system has touched the file. The failure is reported, and
// once there is room again the table writes on: it does not take its own
// failed write for another program's change.
TEST(DbfFaults, aRecordWriteThatFailsPartWayLeavesTheTableWritable) {
    fixture::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    // One text field of 200: a header of 65 bytes, records of 201; record 21
    // runs from byte 4085 over the end of the first page, and every page
    // after the first is a hole.
    const fs::path file = disk / "holes.dbf";
    RawTable rt;
    rt.fields = {{"NAME", 'C', 200}};
    rt.countOverride = 40;
    rt.eof = false;
    fixture::write_file(file, bytes(rt));
    fs::resize_file(file, 65 + 40 * 201);
    // Stamped long ago, so that any change the system makes shows.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(file, longAgo);
    auto t = Table::open(file);
    ASSERT_EQ(t->recCount(), 40);
    disk.fill();
    try {
        t->setStr(21, "name", std::string(200, 'x'));
        FAIL() << "the full disk went unreported";
    } catch (const DbfError& e) {
        expectDiskFull(e, file);
    }
    ASSERT_NE(fs::last_write_time(file), longAgo) << "the failed write left the file untouched";
    EXPECT_EQ(t->str(21, "name"), "");
    disk.unfill();
    t->setStr(21, "name", "whole");
    t->setStr(22, "name", "next");
    const std::vector<std::string> onDisk = fixture::records_on_disk(file);
    ASSERT_EQ(onDisk.size(), 40u);
    EXPECT_EQ(onDisk[20].substr(1), "whole" + std::string(195, ' '));
    EXPECT_EQ(onDisk[21].substr(1), "next" + std::string(196, ' '));
    t.reset();
    auto again = Table::open(file);
    EXPECT_EQ(again->str(21, "name"), "whole");
}

// A real full disk, run by hand on a tiny file system:
//   mkdir -p /tmp/fulldisk && mount -t tmpfs -o size=64k tmpfs /tmp/fulldisk
//   TAVO_FULLDISK_DIR=/tmp/fulldisk test_datasets --gtest_also_run_disabled_tests
//       --gtest_filter='*realFullDisk*'
TEST(DbfFaults, DISABLED_realFullDisk) {
    const char* where = std::getenv("TAVO_FULLDISK_DIR");
    if (!where)
        GTEST_SKIP() << "TAVO_FULLDISK_DIR names no small file system";
    fs::path file = fs::path(where) / "grow.dbf";
    auto t = Table::create(file, {{"name", 'C', 200, 0}});
    bool full = false;
    for (int k = 0; k < 100000 && !full; ++k) {
        try {
            int r = t->appendBlank();
            t->setStr(r, "name", std::string(150, 'x'));
        } catch (const DbfError& e) {
            full = true;
            expectDiskFull(e, file);
            EXPECT_NE(e.reason().find("No space left"), std::string::npos) << e.what();
        }
    }
    ASSERT_TRUE(full) << "the file system never filled";
    EXPECT_EQ(fixture::records_in_memory(*t), fixture::records_on_disk(file));
    // A rewrite that does not fit leaves the table whole and no temporary file.
    std::string before = fixture::read_file(file);
    EXPECT_THROW(t->addFields({{"more", 'C', 200, 0}}), DbfError);
    EXPECT_EQ(fixture::read_file(file), before);
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp~"));
    t.reset();
    fs::remove(file);
}

TEST(CopyFileWhole, copiesEveryByteOverAnOlderFile) {
    TempDir dir;
    std::string content;
    for (int k = 0; k < 200000; ++k)
        content += static_cast<char>(k * 7 % 251); // several chunks
    fixture::write_file(dir / "from.dbf", content);
    fixture::write_file(dir / "to.dbf", std::string(300000, 'z')); // longer than the copy: must not linger
    std::error_code ec;
    EXPECT_TRUE(copy_file_whole(dir / "from.dbf", dir / "to.dbf", ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(fixture::read_file(dir / "to.dbf"), content);
}

// The copy is on the disk before the copy reports success: it is flushed,
// and the file copied from is only read.
TEST(CopyFileWhole, flushesTheCopyBeforeItReportsSuccess) {
    TempDir dir;
    fixture::write_file(dir / "from.dbf", std::string(100000, 'c'));
    std::error_code ec;
    dbftest::CallsSeen seen;
    ASSERT_TRUE(copy_file_whole(dir / "from.dbf", dir / "to.dbf", ec));
    EXPECT_EQ(seen.count("fsync", dir / "to.dbf"), 1);
    EXPECT_EQ(seen.count("fsync", dir / "from.dbf"), 0);
    EXPECT_EQ(fixture::read_file(dir / "to.dbf"), std::string(100000, 'c'));
}

TEST(CopyFileWhole, aFullDiskIsAFailureAndLeavesNoPartialCopy) {
    TempDir dir;
    fixture::write_file(dir / "from.dbf", std::string(200000, 'a'));
    std::error_code ec;
    {
        FullDiskAt full(2); // the first 64 KiB are written, then the disk is full
        EXPECT_FALSE(copy_file_whole(dir / "from.dbf", dir / "to.dbf", ec));
        EXPECT_EQ(full.files.front(), dir / "to.dbf");
    }
    EXPECT_EQ(ec, std::errc::no_space_on_device);
    EXPECT_FALSE(fs::exists(dir / "to.dbf"));
    EXPECT_EQ(fixture::read_file(dir / "from.dbf"), std::string(200000, 'a'));
    EXPECT_FALSE(copy_file_whole(dir / "missing.dbf", dir / "to.dbf", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}
