// Replacing the tables of a set together (see replaceset.h): the kept
// originals, the journal, the renames and the commit. The recovery after a
// crash, the new sets and their sweep, and SetRewrite have files of their
// own (replaceset_recover.cpp, replaceset_staged.cpp, replaceset_rewrite.cpp).
#include "datasets/replaceset.h"
#include "datasets/replaceset_internal.h"
#include "core/folderlock.h"
#include "datasets/setlock.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tavo {

using namespace detail;

namespace {

// First line of a journal that records the kept originals' lengths. A
// journal without it comes from an earlier version, which wrote the journal
// before keeping the originals; its kept copies are whole whenever present
// (they appeared by a rename once complete).
const char* const kJournalHead = "tavo replace journal 2";
// First line of a journal that also says which process wrote it (its
// second line) and names each kept copy, whose name carries the same
// process.
const char* const kJournalHead3 = "tavo replace journal 3";

// The kept copy of an earlier version, which said nothing of its process.
fs::path kept_name(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + ".old");
}

fs::path copy_part_name(const fs::path& old) {
    return old.parent_path() / (old.filename().string() + ".part");
}

std::string journal_text(const std::vector<Entry>& es) {
    const ProcessStamp& me = ProcessStamp::self();
    std::string s = std::string(kJournalHead3) + "\n";
    s += "owner\t" + me.host + "\t" + std::to_string(me.pid) + "\t" + std::to_string(me.start) + "\n";
    for (const auto& e : es)
        s += std::string(e.existed ? "E" : "N") + "\t" + e.staged.filename().string() + "\t" +
             e.final.filename().string() + "\t" + (e.existed ? std::to_string(e.size) : std::string("-")) +
             "\t" + (e.existed ? e.old.filename().string() : std::string("-")) + "\n";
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

void step(ReplaceStep s, const fs::path& file) {
    if (auto& hook = replace_step_hook())
        hook(s, file);
}

} // namespace

namespace detail {

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A process as a name carries it: "<pid>-<start>@<computer>".
std::string owner_tag(const ProcessStamp& s) {
    return std::to_string(s.pid) + "-" + std::to_string(s.start) + "@" + s.host;
}

std::optional<ProcessStamp> parse_owner_tag(const std::string& tag) {
    const size_t dash = tag.find('-'), at = tag.find('@');
    if (dash == std::string::npos || at == std::string::npos || dash == 0 || at <= dash + 1 ||
        at + 1 >= tag.size())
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
    return final.parent_path() /
           ("." + final.filename().string() + "." + owner_tag(ProcessStamp::self()) + ".old");
}

std::string pid_text() { return std::to_string(static_cast<long>(::getpid())); }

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

int64_t size_of(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? -1 : static_cast<int64_t>(n);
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
            if (cols.size() < 5 || cols[4].empty() || cols[4].find('/') != std::string::npos ||
                cols[4][0] != '.')
                continue;
            e.old = folder / cols[4];
        }
        j.entries.push_back(e);
    }
    return j;
}

// Removes the staged files, the kept originals and the journal of a
// replacement that has been undone or has nothing left to undo.
void remove_leftovers(const fs::path& folder, const std::vector<Entry>& es,
                      const std::vector<fs::path>& keep) {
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

} // namespace detail

fs::path staging_name(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + "." + pid_text() + ".part");
}

std::function<int(const fs::path&, const fs::path&)>& replace_rename_hook() {
    static std::function<int(const fs::path&, const fs::path&)> hook;
    return hook;
}

std::function<void(ReplaceStep, const fs::path&)>& replace_step_hook() {
    static std::function<void(ReplaceStep, const fs::path&)> hook;
    return hook;
}

bool& replace_keep_by_copy() {
    static bool byCopy = false;
    return byCopy;
}

namespace {

using StagedToFinal = std::vector<std::pair<fs::path, fs::path>>;

// The entries of a replacement, each checked and its staged file on the
// disk. The folder's lock is taken first (into `hold`, for the caller to
// keep to the end) and an interrupted replacement is finished. On a failure
// the staged files are removed.
std::vector<Entry> prepare_entries(const fs::path& folder, const StagedToFinal& stagedToFinal,
                                   const std::vector<std::optional<FileStamp>>& expected,
                                   std::shared_ptr<FolderLock>& hold) {
    std::vector<Entry> es;
    auto dropStaged = [&] {
        std::error_code ig;
        for (const auto& [s, f] : stagedToFinal)
            fs::remove(s, ig);
    };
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
    return es;
}

// The kept originals are whole and on the disk, and then the journal
// that names them, before anything is renamed.
void keep_and_journal(const fs::path& folder, std::vector<Entry>& es) {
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
}

// Puts back what the first `placed` renames replaced and takes away what
// they made new. Should a step of this fail, the journal and the kept
// copies stay so that the next use of the folder finishes it.
void undo_placed(const fs::path& folder, const std::vector<Entry>& es, size_t placed) {
    for (size_t i = 0; i < placed; ++i) {
        const Entry& e = es[i];
        std::error_code ec;
        if (e.existed)
            fs::rename(e.old, e.final, ec);
        else
            fs::remove(e.final, ec);
        if (ec)
            throw DbfError(e.final,
                           "cannot be put back (" + ec.message() + "); the set is put back at its next use");
    }
    remove_leftovers(folder, es);
}

// Renames each staged file over its final; a failure puts back what the
// renames before it replaced.
void rename_staged(const fs::path& folder, const std::vector<Entry>& es) {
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
        undo_placed(folder, es, placed);
        throw;
    }
}

// Every file is in place: the decision is made once the journal is
// renamed to its done name; the kept copies are then only clutter. Until
// then the journal says the replacement did not complete, so a failure
// of that rename undoes it here as the next recovery would, and the
// command fails.
void commit_replacement(const fs::path& folder, const std::vector<Entry>& es) {
    std::error_code ec;
    if (auto& hook = replace_rename_hook()) {
        if (int err = hook(folder / kJournal, folder / kDone))
            ec = std::error_code(err, std::generic_category());
    }
    if (!ec)
        fs::rename(folder / kJournal, folder / kDone, ec);
    if (ec) {
        undo_placed(folder, es, es.size());
        throw DbfError(es.back().final,
                       "cannot be replaced: the replacement cannot be completed (" + ec.message() + ")");
    }
    sync_folder(folder);
    step(ReplaceStep::Committed, folder / kDone);
    remove_leftovers(folder, es);
}

} // namespace

void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal,
                      const std::vector<std::optional<FileStamp>>& expected) {
    if (stagedToFinal.empty())
        return;
    const fs::path folder = stagedToFinal.front().second.parent_path();
    // The folder is held from before the recovery to the end of the clean-up,
    // so no other program recovers or replaces anything in it meanwhile.
    std::shared_ptr<FolderLock> hold;
    std::vector<Entry> es = prepare_entries(folder, stagedToFinal, expected, hold);
    keep_and_journal(folder, es);
    rename_staged(folder, es);
    commit_replacement(folder, es);
}

} // namespace tavo
