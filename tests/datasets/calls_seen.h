// The file calls that reach the C library while a CallsSeen lives: every
// fsync, rename, renameat2 and link made by this test program, the store
// and the replacement included, in the order they were made. The calls are
// taken over by definitions in this test program that note each call and
// pass it on to the C library's own, so a test sees what the disk was
// asked to do, not what the code under test counts of itself.
//
//   dbftest::CallsSeen seen;
//   t->pack();
//   EXPECT_LT(seen.index("fsync", tmp), seen.index("rename", tmp));
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo::dbftest {

struct FileCall {
    std::string what;           // "fsync", "rename", "swap" (renameat2 exchanging two names), "link"
    std::filesystem::path file; // the file flushed, or the name moved or linked from
    std::filesystem::path to;   // the name moved or linked to (empty for fsync)
    int result = 0;             // what the call returned
};

class CallsSeen {
public:
    CallsSeen();
    ~CallsSeen();
    CallsSeen(const CallsSeen&) = delete;
    CallsSeen& operator=(const CallsSeen&) = delete;

    // The calls seen so far.
    const std::vector<FileCall>& calls() const;
    // The place in calls() of the first call `what` whose `file` is `file`;
    // npos when there is none.
    std::size_t index(const std::string& what, const std::filesystem::path& file) const;
    // The place of the first call `what` whose `to` is `to`; npos when none.
    std::size_t indexTo(const std::string& what, const std::filesystem::path& to) const;
    // How many calls `what` there were on `file` (any file when empty).
    int count(const std::string& what, const std::filesystem::path& file = {}) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

} // namespace tavo::dbftest
