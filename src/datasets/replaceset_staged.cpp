// New sets made out of sight (StagedFolder), and the start-up sweep of a
// folder and of a tree of sets.
#include "datasets/replaceset.h"
#include "datasets/replaceset_internal.h"
#include "core/folderlock.h"
#include "core/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tavo {

using namespace detail;

// ---- new sets made out of sight ---------------------------------------------------

namespace {

// The empty file that a hidden new-set folder holds from its first moment
// to its commit: ".tavo-new-set.<pid>-<start>@<computer>", the process that
// makes it, whose id the folder's name carries too. It is what shows a
// hidden folder to be one the program made, so that start-up removes no
// hidden folder of anyone else's, and it tells a process that has ended
// from one still at work, also on another computer of a shared drive.
// Being empty, it can be made on a full disk too.
const char* const kMarkerHead = ".tavo-new-set.";

fs::path marker_of(const fs::path& folder, const ProcessStamp& maker) {
    return folder / (kMarkerHead + owner_tag(maker));
}

// The process whose marker `folder` (".<name>.<pid>.new") holds, provided it
// is the process `pid` that the folder's name names.
std::optional<ProcessStamp> marker_owner(const fs::path& folder, long pid) {
    std::error_code ec;
    const std::string head = kMarkerHead;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(head, 0) != 0)
            continue;
        std::error_code fec;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), fec)))
            continue;
        if (auto owner = parse_owner_tag(name.substr(head.size())); owner && owner->pid == pid)
            return owner;
    }
    return std::nullopt;
}

// True when `folder` was made by a process of this computer that has ended:
// what a process still at work here or on another computer makes is left.
bool left_by_ended_process(const fs::path& folder, long pid) {
    const auto owner = marker_owner(folder, pid);
    return owner && owner->host == ProcessStamp::self().host && !owner->runningHere();
}

bool is_marker(const std::string& name) { return name.rfind(kMarkerHead, 0) == 0; }

} // namespace

StagedFolder::StagedFolder(fs::path target) : target_(std::move(target)) {
    const long pid = static_cast<long>(::getpid());
    const std::string stem = "." + target_.filename().string() + ".";
    std::error_code ec;
    // A folder of the name that this process left from an attempt that
    // failed is made anew; a folder of the name that the program did not
    // make is nobody's to remove, and the next name is taken.
    for (int k = 0;; ++k) {
        path_ = target_.parent_path() / (stem + (k ? std::to_string(k) + "." : "") + pid_text() + ".new");
        const auto status = fs::symlink_status(path_, ec);
        if (!fs::exists(status))
            break;
        const auto owner = fs::is_directory(status) ? marker_owner(path_, pid) : std::nullopt;
        if (owner && owner->isSelf()) {
            fs::remove_all(path_, ec);
            if (!ec)
                break;
        }
        if (k >= 100)
            throw DbfError(target_, "the folder cannot be made: every working name is taken");
    }
    ec.clear();
    fs::create_directories(path_, ec);
    if (ec)
        throw DbfError(target_, "the folder cannot be made: " + ec.message());
    const fs::path marker = marker_of(path_, ProcessStamp::self());
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove_all(path_, ec);
        throw DbfError(target_, "the folder cannot be made: " + why);
    }
}

StagedFolder::~StagedFolder() {
    if (committed_)
        return;
    std::error_code ig;
    fs::remove_all(path_, ig);
}

void StagedFolder::commit() {
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (it->is_regular_file(fec))
            sync_file(it->path());
    }
    sync_folder(path_);
    if (fs::exists(fs::symlink_status(target_, ec)))
        throw DbfError(target_, "cannot be made: a folder of that name appeared meanwhile");
    fs::rename(path_, target_, ec);
    if (ec)
        throw DbfError(target_, "the folder cannot be made: " + ec.message());
    committed_ = true;
    sync_folder(target_.parent_path());
    // The set is in place; its marker goes now. Should the program end
    // before, the next start's sweep of the set removes it.
    fs::remove(marker_of(target_, ProcessStamp::self()), ec);
    sync_folder(target_);
}

namespace {

// Names of the temporaries of the program's earlier versions, which carried
// no process id: removed only by the start-up sweep.
bool old_temporary(const std::string& name) {
    const std::string low = lower(name);
    if (low == ".import.add.part" || ends_with(low, ".dbf.tmp~") || ends_with(low, ".part.tmp~"))
        return true;
    return low.size() > 1 && low[0] == '.' && ends_with(low, ".dbf.part");
}

} // namespace

void sweep_folder(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return;
    try {
        recover_replaced(folder);
    } catch (const DbfError&) {
        // Reported by the next open of a table of the folder.
    }
    std::vector<fs::path> litter;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (old_temporary(it->path().filename().string()) || is_marker(it->path().filename().string()))
            litter.push_back(it->path());
    if (litter.empty())
        return;
    // Only while no other program works in the folder.
    FolderLock::Attempt lock = FolderLock::take(folder);
    if (lock.outcome != FolderLock::Outcome::Held)
        return;
    for (const auto& f : litter) {
        std::error_code ig;
        fs::remove(f, ig);
    }
}

void sweep_set_tree(const fs::path& tree) {
    std::error_code ec;
    if (tree.empty() || !fs::is_directory(tree, ec))
        return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const auto& p : entries) {
        std::error_code dec;
        if (!fs::is_directory(fs::symlink_status(p, dec)))
            continue;
        const std::string name = p.filename().string();
        // A hidden folder goes only when the program made it (it holds the
        // marker of the process its name names) and that process, one of
        // this computer, has ended.
        if (auto pid = tagged_pid(name, ".new")) {
            if (left_by_ended_process(p, *pid))
                fs::remove_all(p, dec);
            continue;
        }
        if (!name.empty() && name[0] != '.')
            sweep_folder(p);
    }
}

} // namespace tavo
