// The program started twice on one installation, in two real processes:
// the second start says that the program is already running and ends
// without touching a file, and a start after the first copy was killed
// goes ahead.
#include "app/core/startup.h"

#include "core/folderlock.h"
#include "fixture/child.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string bytes; // a file's bytes, "<folder>" for a folder
    fs::file_time_type mtime;
    bool operator==(const Entry&) const = default;
};

// Every entry under `root` with its bytes and its time of last change.
std::map<fs::path, Entry> tree(const fs::path& root) {
    std::map<fs::path, Entry> m;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        Entry x;
        x.bytes = e.is_directory() ? "<folder>" : fixture::read_file(e.path());
        x.mtime = fs::last_write_time(e.path());
        m[e.path()] = x;
    }
    return m;
}

DriveMap drives_under(const fs::path& root) {
    fs::create_directories(root / "home");
    fs::create_directories(root / "mnt");
    DriveMap d;
    d.home = root / "home";
    d.mnt = root / "mnt";
    return d;
}

// A second start in a process of its own: 0 when it was refused as a
// second copy held by `holder`, with the message a farmer reads.
int second_start(const DriveMap& drives, pid_t holder) {
    return fixture::run_in_child([&] {
        AppState st;
        try {
            tavow_start(st, drives);
        } catch (const AlreadyRunning& e) {
            const std::string text = e.what();
            const bool plain = text.rfind(msg_already_running, 0) == 0 &&
                               text.find(drives.home.string()) == std::string::npos;
            return e.holder().pid == holder && plain ? 0 : 1;
        } catch (...) {
            return 2;
        }
        return 3;
    });
}

} // namespace

TEST(StartTwice, TheSecondStartIsRefusedAndTouchesNoFile) {
    fixture::TempDir tmp;
    const DriveMap drives = drives_under(tmp.path());
    // A set with something for the start-up's sweep to do, and an
    // alternate data drive: the second start must do none of it.
    fs::create_directories(drives.home / "tavo60" / "bud_data" / "farm");
    fixture::write_file(drives.home / "tavo60" / "bud_data" / "farm" / "new_abud.dbf",
                        "a Combine's work copy");

    fixture::Child first([&](const fixture::Child::Pause& pause) {
        AppState st;
        tavow_start(st, drives);
        pause();
        return 0;
    });
    ASSERT_TRUE(first.paused());
    // The first start swept the set.
    EXPECT_FALSE(fs::exists(drives.home / "tavo60" / "bud_data" / "farm" / "new_abud.dbf"));
    fixture::write_file(drives.home / "tavo60" / "bud_data" / "farm" / "new_abud.dbf",
                        "a Combine's work copy");
    // A row in print_files, which every start empties.
    Table::open(drives.home / "tavo60" / "work_data" / "print_files.dbf")->appendBlank();
    const auto before = tree(tmp.path());

    EXPECT_EQ(second_start(drives, first.pid()), 0);
    EXPECT_EQ(tree(tmp.path()), before);
    EXPECT_EQ(Table::open(drives.home / "tavo60" / "work_data" / "print_files.dbf")->recCount(), 1);

    // The first copy killed: the next start goes ahead.
    first.kill();
    AppState st;
    EXPECT_NO_THROW(tavow_start(st, drives));
    EXPECT_FALSE(fs::exists(drives.home / "tavo60" / "bud_data" / "farm" / "new_abud.dbf"));
    EXPECT_TRUE(FolderLock::held(drives.home / "tavo60"));
    EXPECT_EQ(FolderLock::holderOf(drives.home / "tavo60").pid, ::getpid());
}

TEST(StartTwice, ASecondStartOfTheSameProcessSharesItsInstallation) {
    fixture::TempDir tmp;
    const DriveMap drives = drives_under(tmp.path());
    AppState a, b;
    tavow_start(a, drives);
    EXPECT_NO_THROW(tavow_start(b, drives));
    // Ended, the copy lets go: its lock file goes with it.
    a = AppState{};
    b = AppState{};
    EXPECT_FALSE(fs::exists(drives.home / "tavo60" / FolderLock::fileName));
}
