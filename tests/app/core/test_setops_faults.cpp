// Set copies under a full disk: the store's injected write fault reaches the
// whole-set copy of Save As.
#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"
#include "datasets/test_dbf_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using namespace tavo;
using namespace tavo::dbftest;
using tavo::fixture::TempDir;

namespace {

// Fails the n-th write (counting from 1) and every later one with ENOSPC.
using FullDiskAt = fixture::FailingWrites;

} // namespace

// Save As of a set on a full disk: the copy that does not fit is reported,
// and the target keeps its old tables, whole, without temporary files.
TEST(CopyFileWhole, setCopyOnAFullDiskLeavesTheTargetSetWhole) {
    TempDir dir;
    const fs::path one = dir / "one", two = dir / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    for (const std::string& t : saveas_order(SetKind::Budget)) {
        for (const fs::path& set : {one, two}) {
            auto tb = Table::create(set / (t + ".dbf"), {{"budid", 'C', 4, 0}});
            tb->appendBlank();
            tb->setStr(1, "budid", set == one ? "new" : "old");
        }
    }
    const auto oneBefore = fixture::files_by_name(one), twoBefore = fixture::files_by_name(two);
    {
        FullDiskAt full(3); // two tables are copied, the third does not fit
        try {
            copy_set_tables(one, two, SetKind::Budget);
            FAIL() << "the full disk went unreported";
        } catch (const DbfError& e) {
            EXPECT_NE(e.reason().find("No space left on device"), std::string::npos) << e.what();
            EXPECT_EQ(e.file().parent_path(), one) << e.what(); // names the table in hand
        }
    }
    EXPECT_EQ(fixture::files_by_name(two), twoBefore);
    EXPECT_EQ(fixture::files_by_name(one), oneBefore);

    // Into a folder not there before: nothing of it is left.
    {
        FullDiskAt full(3);
        EXPECT_THROW(copy_set_tables(one, dir / "three", SetKind::Budget), DbfError);
    }
    EXPECT_FALSE(fs::exists(dir / "three"));
}
