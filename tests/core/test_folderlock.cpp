// Folder locks between real processes: one holder at a time, a killed
// holder's lock free at once, the holder named to whoever is refused, and
// no lock file left once the holder lets go.
#include "core/folderlock.h"

#include "fixture/child.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavo;
namespace fs = std::filesystem;

namespace {

// A child that takes the folder's lock and keeps it until it is let go or
// killed; 5 when the lock was not had.
int hold_until_told(const fs::path& folder, const fixture::Child::Pause& pause) {
    auto a = FolderLock::take(folder);
    if (a.outcome != FolderLock::Outcome::Held)
        return 5;
    pause();
    return 0;
}

} // namespace

TEST(FolderLock, OneProcessAtATimeAndAKilledHoldersLockIsFreeAtOnce) {
    fixture::TempDir tmp;
    // Made before this process holds anything: a child made while its
    // parent holds a lock shares that lock, as the system has it.
    fixture::Child third([&](const auto& pause) {
        pause();
        return hold_until_told(tmp.path(), pause);
    });
    ASSERT_TRUE(third.paused());
    fixture::Child other([&](const auto& pause) { return hold_until_told(tmp.path(), pause); });
    ASSERT_TRUE(other.paused());

    auto refused = FolderLock::take(tmp.path());
    EXPECT_EQ(refused.outcome, FolderLock::Outcome::InUse);
    EXPECT_EQ(refused.lock, nullptr);
    // The refused one learns who holds the folder, from the lock file.
    EXPECT_EQ(refused.holder.pid, other.pid());
    EXPECT_EQ(refused.holder.host, ProcessStamp::self().host);
    EXPECT_EQ(refused.holder.start, process_start_time(other.pid()));
    EXPECT_TRUE(refused.holder.runningHere());
    EXPECT_FALSE(FolderLock::held(tmp.path()));

    // Killed, as a crash: nothing to clear by hand.
    other.kill();
    EXPECT_TRUE(fs::exists(tmp / FolderLock::fileName)); // left behind, holding nothing
    auto mine = FolderLock::take(tmp.path());
    ASSERT_EQ(mine.outcome, FolderLock::Outcome::Held);
    EXPECT_TRUE(FolderLock::held(tmp.path()));
    // The lock file now names this process.
    EXPECT_EQ(FolderLock::holderOf(tmp.path()).pid, ::getpid());

    // And now the other way round.
    third.resume();
    EXPECT_FALSE(third.paused());
    EXPECT_EQ(third.wait(), 5);
}

// A child made before this process takes anything, which then tries the
// folder's lock at each of its two pauses: refused while the test holds it,
// had once the test let go (exit 0); 1 or 2 when a try went otherwise.
fixture::Child prober(const fs::path& folder) {
    return fixture::Child([folder](const fixture::Child::Pause& pause) {
        pause();
        if (FolderLock::take(folder).outcome != FolderLock::Outcome::InUse)
            return 1;
        pause();
        return FolderLock::take(folder).outcome == FolderLock::Outcome::Held ? 0 : 2;
    });
}

TEST(FolderLock, IsSharedWithinAProcessAndItsFileGoesWithTheLastHolder) {
    fixture::TempDir tmp;
    fixture::write_file(tmp / "abud.dbf", "table");
    fixture::Child other = prober(tmp.path());
    ASSERT_TRUE(other.paused());
    auto a = FolderLock::take(tmp.path());
    auto b = FolderLock::take(tmp.path());
    ASSERT_EQ(a.outcome, FolderLock::Outcome::Held);
    ASSERT_EQ(b.outcome, FolderLock::Outcome::Held);
    EXPECT_EQ(a.lock, b.lock);
    a = {};
    EXPECT_TRUE(FolderLock::held(tmp.path()));
    other.resume();
    ASSERT_TRUE(other.paused()); // refused: b still holds the folder
    b = {};
    EXPECT_FALSE(FolderLock::held(tmp.path()));
    // The folder holds its table alone again, and the lock is free.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(tmp.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"abud.dbf"});
    other.resume();
    EXPECT_EQ(other.wait(), 0);
}

TEST(FolderLock, FollowsItsFolderThroughARename) {
    fixture::TempDir tmp;
    fs::create_directories(tmp / "a");
    fixture::Child other = prober(tmp / "b");
    ASSERT_TRUE(other.paused());
    auto a = FolderLock::take(tmp / "a");
    ASSERT_EQ(a.outcome, FolderLock::Outcome::Held);
    fs::rename(tmp / "a", tmp / "b");
    EXPECT_TRUE(FolderLock::held(tmp / "b"));
    other.resume();
    ASSERT_TRUE(other.paused());
    a = {};
    EXPECT_FALSE(fs::exists(tmp / "b" / FolderLock::fileName));
    other.resume();
    EXPECT_EQ(other.wait(), 0);
}

TEST(FolderLock, AMissingFolderIsNotLocked) {
    fixture::TempDir tmp;
    auto a = FolderLock::take(tmp / "none");
    EXPECT_EQ(a.outcome, FolderLock::Outcome::Failed);
    EXPECT_NE(a.error, 0);
    EXPECT_FALSE(fs::exists(tmp / "none"));
}

TEST(ProcessStamp, TellsARunningProcessFromAnEndedOneAndFromALaterOneOfTheSameId) {
    const ProcessStamp me = ProcessStamp::self();
    EXPECT_EQ(me.pid, ::getpid());
    EXPECT_TRUE(me.isSelf());
    EXPECT_TRUE(me.runningHere());
    EXPECT_NE(me.start, 0u);

    ProcessStamp parent = me;
    parent.pid = ::getppid();
    parent.start = process_start_time(parent.pid);
    EXPECT_FALSE(parent.isSelf());
    EXPECT_TRUE(parent.runningHere());
    // The same id, started at another time: a later process, not that one.
    parent.start += 1;
    EXPECT_FALSE(parent.runningHere());

    ProcessStamp ended = me;
    ended.pid = fixture::ended_pid();
    ended.start = 0;
    EXPECT_FALSE(ended.runningHere());

    ProcessStamp elsewhere = me;
    elsewhere.host = me.host + "-other";
    EXPECT_FALSE(elsewhere.isSelf());
    EXPECT_FALSE(elsewhere.runningHere());

    // A child has a stamp of its own.
    EXPECT_EQ(fixture::run_in_child([&] {
                  const ProcessStamp& c = ProcessStamp::self();
                  return c.pid == ::getpid() && c.pid != me.pid && !me.isSelf() ? 0 : 1;
              }),
              0);
}
