// Putting a folder right after a crash (recover_replaced() in replaceset.h):
// a replacement half done is finished or undone by its journal, and what
// killed processes and the program's earlier versions left is removed.
#include "datasets/replaceset.h"
#include "datasets/replaceset_internal.h"
#include "core/folderlock.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tavo {

using namespace detail;

namespace {

const char* const kBudgetTables[5] = {"abud", "bbud", "cbud", "dbud", "ebud"};

// True while another process of this computer that is still running made
// what carries `owner`: a recovery leaves it alone. A process of another
// computer is not asked: only the holder of the folder's lock recovers, and
// a process that still held it would hold the lock.
bool live_elsewhere(const std::optional<ProcessStamp>& owner) {
    return owner && !owner->isSelf() && owner->runningHere();
}

// True while the process that tagged a temporary may still be using it.
bool process_running(long pid) {
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A table file that holds every record its header counts: the header is
// there and the file is at least as long as the header and the records say.
// A copy broken off part way fails this.
bool table_whole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[32];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h))
        return false;
    const uint64_t count = uint64_t(h[4]) | uint64_t(h[5]) << 8 | uint64_t(h[6]) << 16 | uint64_t(h[7]) << 24;
    const uint64_t headerLen = uint64_t(h[8]) | uint64_t(h[9]) << 8;
    const uint64_t recLen = uint64_t(h[10]) | uint64_t(h[11]) << 8;
    if (headerLen < 33 || recLen < 1)
        return false;
    const int64_t size = size_of(p);
    return size >= 0 && static_cast<uint64_t>(size) >= headerLen + count * recLen;
}

// Undoes an interrupted replacement by its journal.
void undo_by_journal(const std::vector<Entry>& es) {
    for (const auto& e : es) {
        std::error_code ec;
        if (!e.existed) {
            fs::remove(e.final, ec);
            if (ec)
                throw DbfError(e.final, "cannot be removed: " + ec.message());
            continue;
        }
        if (!fs::exists(e.old, ec))
            continue; // never replaced, or already put back
        if (e.size >= 0 && size_of(e.old) != e.size)
            // Cannot happen by the steps above (the journal is written only
            // once every kept copy is whole), only by outside damage: the
            // table is left as it is and the set is refused until it is
            // looked at.
            throw DbfError(e.final, "cannot be put back: its kept copy " + e.old.filename().string() +
                                        " is not whole");
        fs::rename(e.old, e.final, ec);
        if (ec)
            throw DbfError(e.final,
                           "cannot be put back from " + e.old.filename().string() + ": " + ec.message());
    }
}

// Leftovers of the earlier rewrite of the budget tables, which copied each
// original straight to "<table>.old.dbf" (its copy was not always whole) and
// built the new tables as "<table>.new.dbf". That rewrite made every copy
// first, then renamed the new tables in place one by one, then removed the
// copies. So:
//  - a table whose ".new.dbf" is still there was never replaced: the table
//    in place is its original and its ".old.dbf" (whole or not) is not
//    needed;
//  - a table with an ".old.dbf" but without a ".new.dbf", while another
//    table's ".new.dbf" is still there, was replaced by a rewrite that did
//    not complete: its whole ".old.dbf" goes back (a copy that is not whole
//    belongs to a rewrite that failed before any rename, whose table in
//    place is the original);
//  - no ".new.dbf" at all: the rewrite completed (or was undone) and only
//    the copies are left;
// and in every case a table that is damaged or missing gets its ".old.dbf"
// back when that is whole. Every ".new.dbf" is removed.
bool recover_old_budget_rewrite(const fs::path& folder, const std::vector<fs::path>& names) {
    std::set<std::string> news;
    std::vector<std::pair<std::string, fs::path>> olds, newFiles;
    for (const auto& p : names) {
        const std::string low = lower(p.filename().string());
        for (const char* t : kBudgetTables) {
            if (low == std::string(t) + ".new.dbf") {
                news.insert(t);
                newFiles.emplace_back(t, p);
            } else if (low == std::string(t) + ".old.dbf") {
                olds.emplace_back(t, p);
            }
        }
    }
    if (news.empty() && olds.empty())
        return false;
    for (const auto& [t, old] : olds) {
        const fs::path table = Table::resolve(folder / (t + ".dbf"));
        const bool replaced = !news.empty() && !news.count(t);
        std::error_code ec;
        const bool tableOk = fs::is_regular_file(table, ec) && table_whole(table);
        if (table_whole(old) && (replaced || !tableOk)) {
            fs::rename(old, table, ec);
            if (ec)
                throw DbfError(table,
                               "cannot be put back from " + old.filename().string() + ": " + ec.message());
        } else {
            fs::remove(old, ec);
        }
    }
    std::error_code ig;
    for (const auto& nf : newFiles)
        fs::remove(nf.second, ig);
    sync_folder(folder);
    return true;
}

// The added set's tables that Combine holds in its target folder while it
// works, "new_abud.dbf" to "new_ebud.dbf": left behind only by a Combine
// that did not end (it removes them before it replaces anything).
bool combine_work_copy(const std::string& name) {
    const std::string low = lower(name);
    for (const char* t : kBudgetTables)
        if (low == "new_" + std::string(t) + ".dbf")
            return true;
    return false;
}

// A kept copy of this protocol, or its ".part": ".<name>.<tag>.old" naming
// its process, or ".<name>.dbf.old" of an earlier version, which names
// none. Not a kept copy: nullopt; a kept copy: its process, if it names one.
std::optional<std::optional<ProcessStamp>> kept_copy(const std::string& name) {
    if (name.size() < 2 || name[0] != '.')
        return std::nullopt;
    std::string body = name.substr(1);
    if (ends_with(lower(body), ".part"))
        body.resize(body.size() - 5);
    if (!ends_with(lower(body), ".old"))
        return std::nullopt;
    body.resize(body.size() - 4);
    const std::string low = lower(body);
    if (ends_with(low, ".dbf"))
        return std::optional<ProcessStamp>();
    // The tag follows the last dot before its "@" (a computer's name may
    // hold dots of its own).
    const size_t at = body.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    const size_t tagStart = body.rfind('.', at);
    if (tagStart == std::string::npos || tagStart == 0)
        return std::nullopt;
    if (auto owner = parse_owner_tag(body.substr(tagStart + 1)))
        return std::optional<ProcessStamp>(*owner);
    return std::nullopt;
}

// A temporary of staging_name() (or a table rewrite's temporary beside one)
// whose process has ended.
bool stale_staged(const std::string& name) {
    for (const char* tail : {".part", ".part.tmp~"})
        if (auto pid = tagged_pid(name, tail))
            return !process_running(*pid);
    return false;
}

std::vector<fs::path> names_in(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path());
    return names;
}

bool named(const std::vector<fs::path>& names, const fs::path& n) {
    return std::any_of(names.begin(), names.end(), [&](const fs::path& p) { return p.filename() == n; });
}

// True when anything in the folder is for a recovery to look at: a
// journal, a kept copy, a temporary of an ended process, Combine's work
// copies, the earlier budget rewrite's copies, or a lock file that this
// process does not hold (left by a process that was killed, it goes with
// the lock's release once the recovery has taken it over).
bool anything_to_recover(const fs::path& folder, const std::vector<fs::path>& names) {
    if (named(names, FolderLock::fileName) && !FolderLock::held(folder))
        return true;
    for (const auto& p : names) {
        const std::string n = p.filename().string();
        if (n == kJournal || n == kJournalPart || n == kDone || kept_copy(n) || stale_staged(n) ||
            combine_work_copy(n))
            return true;
        const std::string low = lower(n);
        for (const char* t : kBudgetTables)
            if (low == std::string(t) + ".new.dbf" || low == std::string(t) + ".old.dbf")
                return true;
    }
    return false;
}

// The recovery, in a folder this process holds; the files in `keep` are
// staged files of a replacement about to start and are left alone even when
// the interrupted one used their names. What a running process of this
// computer made is left alone too: only a process that did not honour the
// lock (an earlier version) could be at work there.
bool recover_held(const fs::path& folder, const std::vector<fs::path>& names,
                  const std::vector<fs::path>& keep) {
    std::error_code ec;
    const fs::path journal = folder / kJournal;
    const fs::path done = folder / kDone;
    const fs::path part = folder / kJournalPart;
    for (const fs::path& j : {part, journal, done})
        if (named(names, j.filename()) && live_elsewhere(read_journal(folder, j).owner))
            return false;
    bool changed = false;
    if (named(names, kJournalPart)) {
        // A journal that was never completed: nothing was renamed yet.
        fs::remove(part, ec);
        changed = true;
    }
    if (named(names, kJournal)) {
        // The renames did not all complete: every kept original goes back
        // and every file placed where none was is removed.
        const Journal j = read_journal(folder, journal);
        undo_by_journal(j.entries);
        remove_leftovers(folder, j.entries, keep);
        return true;
    }
    if (named(names, kDone)) {
        remove_leftovers(folder, read_journal(folder, done).entries, keep);
        return true;
    }
    // No journal: nothing of a replacement was renamed, so its kept copies
    // are not needed, unless their process is still at work; staged files
    // of processes that ended are litter, and so are the work copies of a
    // Combine that did not end.
    for (const auto& p : names) {
        const std::string n = p.filename().string();
        const auto kept = kept_copy(n);
        if ((kept && !live_elsewhere(*kept)) || stale_staged(n) || combine_work_copy(n)) {
            if (std::find(keep.begin(), keep.end(), p) != keep.end())
                continue;
            std::error_code ig;
            fs::remove(p, ig);
            changed = true;
        }
    }
    if (recover_old_budget_rewrite(folder, names))
        changed = true;
    if (changed)
        sync_folder(folder);
    return changed;
}

} // namespace

namespace detail {

// The recovery of a folder: a look at its names, and only when something
// is there to put right, the folder's lock and the recovery under it. A
// folder that another program holds is left to that program, which finishes
// its own replacement or puts the folder right when it next uses it.
bool recover(const fs::path& folder, const std::vector<fs::path>& keep) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return false;
    if (!anything_to_recover(folder, names_in(folder)))
        return false;
    FolderLock::Attempt lock = FolderLock::take(folder);
    if (lock.outcome == FolderLock::Outcome::InUse)
        return false;
    // The names again, now that no one else changes them.
    const std::vector<fs::path> names = names_in(folder);
    if (lock.outcome == FolderLock::Outcome::Failed) {
        // Where no lock can be had (a read-only medium), a replacement left
        // half done is refused rather than read; litter is left.
        if (named(names, kJournal))
            throw DbfError(folder, std::string("holds a change that did not complete and cannot be put "
                                               "right: the folder cannot be locked (") +
                                       std::strerror(lock.error) + ")");
        return false;
    }
    return recover_held(folder, names, keep);
}

} // namespace detail

bool recover_replaced(const fs::path& folder) { return recover(folder, {}); }

} // namespace tavo
