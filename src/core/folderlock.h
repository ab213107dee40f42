// One running copy of the program on a folder at a time.
//
// A FolderLock is an operating-system lock on the file ".tavo.lock" inside a
// folder (the installation folder, or a data set's folder). It is an open
// file description lock (fcntl F_OFD_SETLK, or a plain fcntl record lock on
// a kernel without them): the system drops it when the process ends in any
// way, a kill or a power cut included, so a crash never leaves a lock to
// clear by hand. fcntl locks are sent to the server of a network drive (NFS
// and SMB both), where flock() is kept on the computer that takes it on
// some systems and mounts, so two computers sharing a drive see each
// other's locks.
//
// The lock file holds the ProcessStamp of its holder, so a copy that is
// refused can say who holds the folder. It exists only while it is held:
// the holder removes it (still holding it) as it lets go. One left by a
// killed process holds nothing and is taken over by the next one. It is
// never a table: it is not copied with a set, listed or imported.
//
// Within one process a folder is locked once: a second take() of a folder
// the process holds shares the first lock, which is released when the last
// holder lets go. (fcntl locks of one process do not exclude one another,
// and closing any descriptor of the file would drop a plain record lock, so
// the file is opened once per process.) A child made by fork() shares the
// locks of its parent, as the system does.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavo {

namespace fs = std::filesystem;

// Which running copy of the program made something (a lock, a replacement's
// journal, a kept copy of a table): computer, user, process id and the
// time the process started, which tells a process from a later one that
// got the same id.
struct ProcessStamp {
    std::string host; // letters, digits, '.', '-' and '_' only
    std::string user;
    long pid = 0;
    unsigned long long start = 0; // clock ticks since the computer started; 0 unknown

    // This process (taken anew after a fork).
    static const ProcessStamp& self();
    bool isSelf() const;
    // True when this is a process of this computer that is still running
    // (this process included). A process of another computer cannot be
    // asked: false.
    bool runningHere() const;
    bool empty() const { return pid <= 0; }
};

// Start time of a running process of this computer; 0 when it cannot be
// read.
unsigned long long process_start_time(long pid);

class FolderLock {
public:
    static constexpr const char* fileName = ".tavo.lock";

    enum class Outcome { Held, InUse, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::shared_ptr<FolderLock> lock; // Held
        ProcessStamp holder;              // InUse: as the holder wrote it (may be empty)
        int error = 0;                    // Failed: the errno
    };

    // Takes the folder's lock without waiting.
    static Attempt take(const fs::path& folder);
    // True when this process holds the folder's lock.
    static bool held(const fs::path& folder);
    // The holder written in a folder's lock file; empty when there is none.
    static ProcessStamp holderOf(const fs::path& folder);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const fs::path& folder() const { return folder_; }

private:
    FolderLock() = default;
    fs::path folder_;
    int dirFd_ = -1, fd_ = -1;
    unsigned long long dev_ = 0, ino_ = 0;
};

// "computer farmpc, user ann": the holder as a message names it; "another
// program" when the stamp is empty.
std::string holder_words(const ProcessStamp& holder);

} // namespace tavo
