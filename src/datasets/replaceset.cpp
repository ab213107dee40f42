#include "datasets/replaceset.h"
#include "core/folderlock.h"
#include "core/text.h"
#include "datasets/setlock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tavo {

namespace {

const char* const kJournal = ".replace.journal";
const char* const kJournalPart = ".replace.journal.part";
const char* const kDone = ".replace.done";
// First line of a journal that records the kept originals' lengths. A
// journal without it comes from an earlier version, which wrote the journal
// before keeping the originals; its kept copies are whole whenever present
// (they appeared by a rename once complete).
const char* const kJournalHead = "tavo replace journal 2";
// First line of a journal that also says which process wrote it (its
// second line) and names each kept copy, whose name carries the same
// process.
const char* const kJournalHead3 = "tavo replace journal 3";

const char* const kBudgetTables[5] = {"abud", "bbud", "cbud", "dbud", "ebud"};

struct Entry {
    bool existed = false;
    fs::path staged, final, old;
    int64_t size = -1; // length of the kept original; -1 when the journal does not say
    std::optional<FileStamp> expect; // the version the final must still be; none: any
};

struct Journal {
    std::optional<ProcessStamp> owner; // none in a journal of an earlier version
    std::vector<Entry> entries;
};

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The kept copy of an earlier version, which said nothing of its process.
fs::path kept_name(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + ".old");
}

// A process as a name carries it: "<pid>-<start>@<computer>".
std::string owner_tag(const ProcessStamp& s) {
    return std::to_string(s.pid) + "-" + std::to_string(s.start) + "@" + s.host;
}

std::optional<ProcessStamp> parse_owner_tag(const std::string& tag) {
    const size_t dash = tag.find('-'), at = tag.find('@');
    if (dash == std::string::npos || at == std::string::npos || dash == 0 || at <= dash + 1 || at + 1 >= tag.size())
        return std::nullopt;
    const std::string pid = tag.substr(0, dash), start = tag.substr(dash + 1, at - dash - 1);
    if (pid.size() > 9 || start.size() > 19 || pid.find_first_not_of("0123456789") != std::string::npos ||
        start.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::string host = tag.substr(at + 1);
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") !=
        std::string::npos)
        return std::nullopt;
    ProcessStamp s;
    s.pid = std::stol(pid);
    s.start = std::stoull(start);
    s.host = host;
    return s;
}

// The kept copy of `final` that this process makes: ".<name>.<tag>.old".
fs::path kept_name_of_this_process(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + "." + owner_tag(ProcessStamp::self()) + ".old");
}

// True while another process of this computer that is still running made
// what carries `owner`: a recovery leaves it alone. A process of another
// computer is not asked: only the holder of the folder's lock recovers, and
// a process that still held it would hold the lock.
bool live_elsewhere(const std::optional<ProcessStamp>& owner) {
    return owner && !owner->isSelf() && owner->runningHere();
}

fs::path copy_part_name(const fs::path& old) {
    return old.parent_path() / (old.filename().string() + ".part");
}

std::string pid_text() {
    return std::to_string(static_cast<long>(::getpid()));
}

// The process id in a hidden name ".<anything>.<pid><tail>"; none when the
// name is not of that form.
std::optional<long> tagged_pid(const std::string& name, const std::string& tail) {
    if (name.size() < 2 || name[0] != '.' || !ends_with(name, tail))
        return std::nullopt;
    const std::string head = name.substr(0, name.size() - tail.size());
    const size_t dot = head.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= head.size())
        return std::nullopt;
    const std::string digits = head.substr(dot + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(digits);
}

// True while the process that tagged a temporary may still be using it.
bool process_running(long pid) {
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int64_t size_of(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? -1 : static_cast<int64_t>(n);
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

// Flushes a folder to the disk; best effort (a folder that cannot be opened
// for syncing is left to the operating system).
void sync_folder(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Flushes a file that is about to replace an original: a failure (the disk
// filled while the operating system wrote it back) must stop the replacement.
void sync_file(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbfError(p, std::string("cannot be opened to flush it: ") + std::strerror(errno));
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        throw DbfError(p, std::string("cannot be written to the disk: ") + std::strerror(err));
}

std::string journal_text(const std::vector<Entry>& es) {
    const ProcessStamp& me = ProcessStamp::self();
    std::string s = std::string(kJournalHead3) + "\n";
    s += "owner\t" + me.host + "\t" + std::to_string(me.pid) + "\t" + std::to_string(me.start) + "\n";
    for (const auto& e : es)
        s += std::string(e.existed ? "E" : "N") + "\t" + e.staged.filename().string() + "\t" +
             e.final.filename().string() + "\t" + (e.existed ? std::to_string(e.size) : std::string("-")) + "\t" +
             (e.existed ? e.old.filename().string() : std::string("-")) + "\n";
    return s;
}

std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> cols;
    for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        cols.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    return cols;
}

bool digits(const std::string& s, size_t most) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
}

// Reads a journal written by write_journal() (or by an earlier version,
// without its process or without lengths); lines that do not parse are
// skipped (the journal is written whole through a rename, so there are none
// unless someone edited it).
Journal read_journal(const fs::path& folder, const fs::path& file) {
    Journal j;
    std::ifstream in(file);
    std::string line;
    bool lengths = false, named = false;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && (line == kJournalHead || line == kJournalHead3)) {
            lengths = true;
            named = line == kJournalHead3;
            first = false;
            continue;
        }
        first = false;
        const std::vector<std::string> cols = columns(line);
        if (named && cols.size() >= 4 && cols[0] == "owner" && digits(cols[2], 9) && digits(cols[3], 19)) {
            ProcessStamp o;
            o.host = cols[1];
            o.pid = std::stol(cols[2]);
            o.start = std::stoull(cols[3]);
            j.owner = o;
            continue;
        }
        if (cols.size() < 3 || (cols[0] != "E" && cols[0] != "N"))
            continue;
        Entry e;
        e.existed = cols[0] == "E";
        e.staged = folder / cols[1];
        e.final = folder / cols[2];
        if (cols[1].empty() || cols[2].empty())
            continue;
        if (lengths && e.existed) {
            if (cols.size() < 4 || !digits(cols[3], 18))
                continue;
            e.size = std::stoll(cols[3]);
        }
        e.old = kept_name(e.final);
        if (named && e.existed) {
            // The kept copy's name, which must be one of this folder.
            if (cols.size() < 5 || cols[4].empty() || cols[4].find('/') != std::string::npos || cols[4][0] != '.')
                continue;
            e.old = folder / cols[4];
        }
        j.entries.push_back(e);
    }
    return j;
}

void write_journal(const fs::path& folder, const std::vector<Entry>& es) {
    const fs::path part = folder / kJournalPart;
    const std::string text = journal_text(es);
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DbfError(part, std::string("cannot be written: ") + std::strerror(errno));
    std::string why;
    try {
        // The store's own write loop: a write that takes nothing is a full
        // disk, not a reason to ask again.
        write_whole(fd, text, 0, part);
        if (::fsync(fd) != 0)
            why = std::string("cannot be written: ") + std::strerror(errno);
    } catch (const DbfError& e) {
        why = e.reason();
    }
    ::close(fd);
    std::error_code ec;
    if (why.empty()) {
        fs::rename(part, folder / kJournal, ec);
        if (ec)
            why = "cannot be written: " + ec.message();
    }
    if (!why.empty()) {
        fs::remove(part, ec);
        throw DbfError(folder / kJournal, why);
    }
    sync_folder(folder);
}

// Keeps the original of `e` as its ".old" name: a hard link where the file
// system allows it (no data is copied), a copy otherwise. Returns the kept
// length, which is the original's.
int64_t keep_original(const Entry& e) {
    const int64_t want = size_of(e.final);
    if (want < 0)
        throw DbfError(e.final, "cannot keep a copy of the table: its length cannot be read");
    std::error_code ec;
    fs::remove(e.old, ec);
    ec.clear();
    if (!replace_keep_by_copy()) {
        fs::create_hard_link(e.final, e.old, ec);
        if (!ec)
            return want;
    }
    // The copy is made under a name of its own first: a crash while copying
    // must not leave a short copy under the name that recovery puts back.
    ec.clear();
    const fs::path part = copy_part_name(e.old);
    auto fail = [&](const std::string& why) {
        std::error_code ig;
        fs::remove(part, ig);
        throw DbfError(e.old, "cannot keep a copy of the table: " + why);
    };
    if (!copy_file_whole(e.final, part, ec) || ec)
        fail(ec.message());
    sync_file(part);
    if (size_of(part) != want)
        fail("the copy is not as long as the table");
    fs::rename(part, e.old, ec);
    if (ec)
        fail(ec.message());
    return want;
}

// Removes the staged files, the kept originals and the journal of a
// replacement that has been undone or has nothing left to undo.
void remove_leftovers(const fs::path& folder, const std::vector<Entry>& es,
                      const std::vector<fs::path>& keep = {}) {
    std::error_code ig;
    for (const auto& e : es) {
        if (std::find(keep.begin(), keep.end(), e.staged) == keep.end())
            fs::remove(e.staged, ig);
        fs::remove(e.old, ig);
        fs::remove(copy_part_name(e.old), ig);
    }
    fs::remove(folder / kJournal, ig);
    fs::remove(folder / kJournalPart, ig);
    fs::remove(folder / kDone, ig);
    sync_folder(folder);
}

std::function<int(const fs::path&, const fs::path&)>& replace_rename_hook_store() {
    static std::function<int(const fs::path&, const fs::path&)> hook;
    return hook;
}

void step(ReplaceStep s, const fs::path& file) {
    if (auto& hook = replace_step_hook())
        hook(s, file);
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
            throw DbfError(e.final, "cannot be put back from " + e.old.filename().string() + ": " + ec.message());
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
                throw DbfError(table, "cannot be put back from " + old.filename().string() + ": " + ec.message());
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
bool recover_held(const fs::path& folder, const std::vector<fs::path>& names, const std::vector<fs::path>& keep) {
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

// Names of the temporaries of the program's earlier versions, which carried
// no process id: removed only by the start-up sweep.
bool old_temporary(const std::string& name) {
    const std::string low = lower(name);
    if (low == ".import.add.part" || ends_with(low, ".dbf.tmp~") || ends_with(low, ".part.tmp~"))
        return true;
    return low.size() > 1 && low[0] == '.' && ends_with(low, ".dbf.part");
}

} // namespace

bool recover_replaced(const fs::path& folder) {
    return recover(folder, {});
}

fs::path staging_name(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + "." + pid_text() + ".part");
}

std::function<int(const fs::path&, const fs::path&)>& replace_rename_hook() {
    return replace_rename_hook_store();
}

std::function<void(ReplaceStep, const fs::path&)>& replace_step_hook() {
    static std::function<void(ReplaceStep, const fs::path&)> hook;
    return hook;
}

bool& replace_keep_by_copy() {
    static bool byCopy = false;
    return byCopy;
}

void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal,
                      const std::vector<std::optional<FileStamp>>& expected) {
    if (stagedToFinal.empty())
        return;
    const fs::path folder = stagedToFinal.front().second.parent_path();
    std::vector<Entry> es;
    auto dropStaged = [&] {
        std::error_code ig;
        for (const auto& [s, f] : stagedToFinal)
            fs::remove(s, ig);
    };
    // The folder is held from before the recovery to the end of the clean-up,
    // so no other program recovers or replaces anything in it meanwhile.
    std::shared_ptr<FolderLock> hold;
    try {
        hold = hold_folder(folder);
        // An interrupted replacement is finished first, so that what exists
        // now is the set as it last was whole.
        std::vector<fs::path> keep;
        for (const auto& p : stagedToFinal)
            keep.push_back(p.first);
        recover(folder, keep);
        for (const auto& [s, f] : stagedToFinal) {
            if (f.parent_path() != folder || s.parent_path() != folder)
                throw DbfError(f, "cannot be replaced: " + s.string() + " and " + f.string() +
                                      " are not both in " + folder.string());
            const std::string names = s.filename().string() + f.filename().string();
            if (names.find_first_of("\t\n") != std::string::npos)
                throw DbfError(f, "cannot be replaced: the file name holds a tab or a line break");
            std::error_code ec;
            if (!fs::is_regular_file(s, ec))
                throw DbfError(s, "cannot replace " + f.filename().string() + ": the file is missing");
            Entry e;
            e.staged = s;
            e.final = f;
            e.old = kept_name_of_this_process(f);
            e.existed = fs::exists(fs::symlink_status(f, ec));
            if (es.size() < expected.size())
                e.expect = expected[es.size()];
            es.push_back(e);
        }
        for (const auto& e : es)
            sync_file(e.staged);
    } catch (...) {
        dropStaged();
        throw;
    }

    // The kept originals are whole and on the disk, and then the journal
    // that names them, before anything is renamed.
    try {
        for (auto& e : es)
            if (e.existed) {
                e.size = keep_original(e);
                step(ReplaceStep::Kept, e.final);
            }
        sync_folder(folder);
        write_journal(folder, es);
        step(ReplaceStep::Journaled, folder / kJournal);
    } catch (...) {
        remove_leftovers(folder, es);
        throw;
    }

    // Puts back what the first `placed` renames replaced and takes away what
    // they made new. Should a step of this fail, the journal and the kept
    // copies stay so that the next use of the folder finishes it.
    auto undoPlaced = [&](size_t placed) {
        for (size_t i = 0; i < placed; ++i) {
            const Entry& e = es[i];
            std::error_code ec;
            if (e.existed)
                fs::rename(e.old, e.final, ec);
            else
                fs::remove(e.final, ec);
            if (ec)
                throw DbfError(e.final, "cannot be put back (" + ec.message() +
                                            "); the set is put back at its next use");
        }
        remove_leftovers(folder, es);
    };

    size_t placed = 0;
    try {
        for (const auto& e : es) {
            std::error_code ec;
            if (auto& hook = replace_rename_hook()) {
                if (int err = hook(e.staged, e.final))
                    ec = std::error_code(err, std::generic_category());
            }
            if (!ec) {
                // Checked in the step that replaces it: another program's
                // change up to that moment is not lost.
                if (!e.expect)
                    fs::rename(e.staged, e.final, ec);
                else if (!replace_if_unchanged(e.staged, e.final, *e.expect, ec) && !ec)
                    throw TableChangedError(e.final);
            }
            if (ec)
                throw DbfError(e.final, "cannot be replaced: " + ec.message());
            ++placed;
            step(ReplaceStep::Renamed, e.final);
        }
    } catch (...) {
        undoPlaced(placed);
        throw;
    }

    // Every file is in place: the decision is made once the journal is
    // renamed to its done name; the kept copies are then only clutter. Until
    // then the journal says the replacement did not complete, so a failure
    // of that rename undoes it here as the next recovery would, and the
    // command fails.
    std::error_code ec;
    if (auto& hook = replace_rename_hook()) {
        if (int err = hook(folder / kJournal, folder / kDone))
            ec = std::error_code(err, std::generic_category());
    }
    if (!ec)
        fs::rename(folder / kJournal, folder / kDone, ec);
    if (ec) {
        undoPlaced(es.size());
        throw DbfError(es.back().final, "cannot be replaced: the replacement cannot be completed (" +
                                            ec.message() + ")");
    }
    sync_folder(folder);
    step(ReplaceStep::Committed, folder / kDone);
    remove_leftovers(folder, es);
}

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

bool is_marker(const std::string& name) {
    return name.rfind(kMarkerHead, 0) == 0;
}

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

// ---- SetRewrite -------------------------------------------------------------

SetRewrite::SetRewrite(fs::path folder) : folder_(std::move(folder)) {
    lock_ = hold_folder(folder_);
    recover_replaced(folder_);
}

SetRewrite::~SetRewrite() {
    if (!done_)
        discard();
}

Table& SetRewrite::stage(const std::string& name) {
    for (auto& it : items_)
        if (it.name == name)
            return *it.copy;
    Item it;
    it.name = name;
    it.orig = Table::resolve(folder_ / (name + ".dbf"));
    if (!fs::exists(it.orig))
        throw DbfError(it.orig, "the table file is missing");
    it.tmp = staging_name(it.orig);
    // What the program holds of the table, as it read it: the copy must be of
    // that, since it is changed by record number.
    const std::shared_ptr<Table> live = Table::findOpen(it.orig);
    std::error_code ec;
    copy_file_whole(it.orig, it.tmp, ec, it.from);
    if (ec)
        throw DbfError(it.orig, "cannot write its working copy: " + ec.message());
    items_.push_back(it);
    Item& added = items_.back();
    added.copy = Table::open(added.tmp);
    if (!added.from || (live && (!live->stamp().sameFile(*added.from) || !live->holdsSameAs(*added.copy))))
        throw TableChangedError(added.orig);
    return *added.copy;
}

bool SetRewrite::staged(const std::string& name) const {
    for (auto& it : items_)
        if (it.name == name)
            return true;
    return false;
}

void SetRewrite::commit() {
    for (auto& it : items_)
        it.copy.reset();
    std::vector<std::pair<fs::path, fs::path>> pairs;
    std::vector<std::optional<FileStamp>> expected;
    for (auto& it : items_) {
        pairs.emplace_back(it.tmp, it.orig);
        expected.push_back(it.from);
    }
    // The test hook of the budget tables hears of each table replaced, by
    // its name, through the replacement's own step hook.
    auto outer = replace_step_hook();
    if (set_rewrite_hook())
        replace_step_hook() = [this, outer](ReplaceStep s, const fs::path& file) {
            if (outer)
                outer(s, file);
            if (s != ReplaceStep::Renamed)
                return;
            for (auto& it : items_)
                if (it.orig == file && set_rewrite_hook())
                    set_rewrite_hook()(it.name);
        };
    try {
        try {
            replace_together(pairs, expected);
        } catch (const DbfError& e) {
            rethrowNamed(e);
        }
    } catch (...) {
        replace_step_hook() = outer;
        done_ = true;
        reloadLive();
        throw;
    }
    replace_step_hook() = outer;
    done_ = true;
    reloadLive();
}

DbfError SetRewrite::named(const DbfError& e) const {
    const fs::path& f = e.file();
    if (f != folder_ / f.filename())
        return e; // not a file of the set's folder
    const std::string name = f.filename().string();
    for (const auto& it : items_) {
        // The staged copy, the store's own rewrite of it ("<copy>.tmp~") and
        // the kept original (".<table>.<process>.old", and its ".part").
        const std::string copy = it.tmp.filename().string();
        const std::string kept = kept_name_of_this_process(it.orig).filename().string();
        if (name.rfind(copy, 0) == 0 || name == kept || name == kept + ".part")
            return DbfError(it.orig, e.reason());
    }
    // The journal, which speaks for every table of the rewrite.
    if (!items_.empty() && !name.empty() && name[0] == '.')
        return DbfError(items_.front().orig, e.reason());
    return e;
}

void SetRewrite::rethrowNamed(const DbfError& e) const {
    if (const auto* changed = dynamic_cast<const TableChangedError*>(&e))
        throw *changed;
    throw named(e);
}

void SetRewrite::discard() {
    for (auto& it : items_) {
        it.copy.reset();
        std::error_code ec;
        fs::remove(it.tmp, ec);
    }
}

void SetRewrite::reloadLive() {
    // Read once, and only where a window or work area holds the table; the
    // next open of a table no one holds reads the file anyway.
    for (auto& it : items_)
        if (auto t = Table::findOpen(it.orig))
            t->reload();
}

std::function<void(const std::string&)>& set_rewrite_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}


} // namespace tavo
