// Folder locks and process stamps.
#include "core/folderlock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavo {

namespace {

std::string safe_host(std::string h) {
    for (char& c : h) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok)
            c = '_';
    }
    if (h.size() > 64)
        h.resize(64);
    return h.empty() ? std::string("localhost") : h;
}

std::string user_name() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    return std::to_string(static_cast<long>(::geteuid()));
}

std::string this_host() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return "localhost";
    return safe_host(buf);
}

// The lock file's text: one "key value" line each.
std::string stamp_text(const ProcessStamp& s) {
    return "TAVO lock\nhost " + s.host + "\nuser " + s.user + "\npid " + std::to_string(s.pid) + "\nstart " +
           std::to_string(s.start) + "\n";
}

ProcessStamp parse_stamp(const std::string& text) {
    ProcessStamp s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        if (sp == std::string::npos)
            continue;
        const std::string key = line.substr(0, sp), value = line.substr(sp + 1);
        if (key == "host")
            s.host = safe_host(value);
        else if (key == "user")
            s.user = value;
        else if (key == "pid")
            s.pid = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "start")
            s.start = std::strtoull(value.c_str(), nullptr, 10);
    }
    return s;
}

std::string read_fd(int fd) {
    std::string text;
    char buf[512];
    off_t at = 0;
    while (text.size() < 4096) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// The locks this process holds, by folder (device and inode, which a
// rename of the folder keeps). Process-wide like the locks themselves: the
// system knows one holder per process, so the process must know its own
// locks to share them between the commands, the open sets and the
// replacements that each ask for one.
using Key = std::pair<unsigned long long, unsigned long long>;
std::map<Key, std::weak_ptr<FolderLock>>& held_locks() {
    static std::map<Key, std::weak_ptr<FolderLock>> m;
    return m;
}

bool key_of(const fs::path& folder, Key& key) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    key = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

// Sets a write lock on the whole file without waiting: 0, or the errno.
int lock_whole(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
        // A kernel without open file description locks.
#endif
    if (::fcntl(fd, F_SETLK, &fl) == 0)
        return 0;
    return errno;
}

bool busy(int err) { return err == EAGAIN || err == EACCES || err == EWOULDBLOCK; }

} // namespace

const ProcessStamp& ProcessStamp::self() {
    static ProcessStamp s;
    const long pid = static_cast<long>(::getpid());
    if (s.pid != pid) {
        s.host = this_host();
        s.user = user_name();
        s.pid = pid;
        s.start = process_start_time(pid);
    }
    return s;
}

bool ProcessStamp::isSelf() const {
    const ProcessStamp& me = self();
    return pid == me.pid && host == me.host && (start == 0 || me.start == 0 || start == me.start);
}

bool ProcessStamp::runningHere() const {
    if (pid <= 0 || host != self().host)
        return false;
    if (isSelf())
        return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process of that id is running; it is the one stamped unless it
    // started at another time (the id was given again).
    const unsigned long long now = process_start_time(pid);
    return start == 0 || now == 0 || now == start;
}

unsigned long long process_start_time(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    // The name in parentheses may hold blanks; the fields after it are
    // numbered from 3, and the start time is field 22.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    for (int k = 3; k <= 22; ++k)
        if (!(rest >> field))
            return 0;
    return std::strtoull(field.c_str(), nullptr, 10);
}

FolderLock::Attempt FolderLock::take(const fs::path& folder) {
    Attempt a;
    Key key;
    if (!key_of(folder, key)) {
        a.error = errno ? errno : ENOTDIR;
        return a;
    }
    auto& reg = held_locks();
    if (auto it = reg.find(key); it != reg.end()) {
        // A folder removed while held may have left its number to a new
        // one; the lock of the removed folder is not the new one's.
        struct stat was {};
        auto l = it->second.lock();
        if (l && ::fstat(l->dirFd_, &was) == 0 && was.st_nlink > 0) {
            a.outcome = Outcome::Held;
            a.lock = std::move(l);
            return a;
        }
    }
    std::shared_ptr<FolderLock> l(new FolderLock());
    l->folder_ = folder;
    l->dev_ = key.first;
    l->ino_ = key.second;
    l->dirFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (l->dirFd_ < 0) {
        a.error = errno;
        return a;
    }
    // The file may be removed by its holder between our open and our lock:
    // a lock on a file no longer under the name holds nothing, so that is
    // tried again on the file now there.
    for (int tries = 0; tries < 100; ++tries) {
        int fd = ::openat(l->dirFd_, fileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            a.error = errno;
            return a;
        }
        if (const int err = lock_whole(fd)) {
            if (busy(err)) {
                a.outcome = Outcome::InUse;
                a.holder = parse_stamp(read_fd(fd));
            } else {
                a.error = err;
            }
            ::close(fd);
            return a;
        }
        struct stat mine {
        }, there{};
        if (::fstat(fd, &mine) == 0 && ::fstatat(l->dirFd_, fileName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
            l->fd_ = fd;
            break;
        }
        ::close(fd);
    }
    if (l->fd_ < 0) {
        a.error = EAGAIN;
        return a;
    }
    // Anyone may take the lock after us, whatever our umask.
    ::fchmod(l->fd_, 0666);
    const std::string text = stamp_text(ProcessStamp::self());
    if (::ftruncate(l->fd_, 0) == 0) {
        // The stamp only tells a refused copy who holds the folder; the
        // lock holds without it.
        ssize_t w = ::pwrite(l->fd_, text.data(), text.size(), 0);
        (void)w;
    }
    reg[key] = l;
    a.outcome = Outcome::Held;
    a.lock = std::move(l);
    return a;
}

bool FolderLock::held(const fs::path& folder) {
    Key key;
    if (!key_of(folder, key))
        return false;
    auto& reg = held_locks();
    auto it = reg.find(key);
    if (it == reg.end())
        return false;
    auto l = it->second.lock();
    struct stat was {};
    return l && ::fstat(l->dirFd_, &was) == 0 && was.st_nlink > 0;
}

ProcessStamp FolderLock::holderOf(const fs::path& folder) {
    const int fd = ::open((folder / fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    ProcessStamp s = parse_stamp(read_fd(fd));
    ::close(fd);
    return s;
}

FolderLock::~FolderLock() {
    auto& reg = held_locks();
    if (auto it = reg.find({dev_, ino_}); it != reg.end() && it->second.expired())
        reg.erase(it);
    if (fd_ >= 0) {
        // Removed while still held, and only when the name is still ours,
        // so no other process ever holds a file that is gone.
        struct stat mine {
        }, there{};
        if (::fstat(fd_, &mine) == 0 && ::fstatat(dirFd_, fileName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
            ::unlinkat(dirFd_, fileName, 0);
        ::close(fd_);
    }
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

std::string holder_words(const ProcessStamp& holder) {
    if (holder.empty())
        return "another program";
    std::string s = holder.host == ProcessStamp::self().host ? "another copy of TAVO on this computer"
                                                             : "TAVO on computer " + holder.host;
    if (!holder.user.empty())
        s += " (user " + holder.user + ")";
    return s;
}

} // namespace tavo
