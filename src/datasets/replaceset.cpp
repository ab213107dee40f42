#include "datasets/replaceset.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tavo {

namespace {

const char* const kJournal = ".replace.journal";
const char* const kJournalPart = ".replace.journal.part";
const char* const kDone = ".replace.done";

struct Entry {
    bool existed = false;
    fs::path staged, final, old;
};

fs::path kept_name(const fs::path& final) {
    return final.parent_path() / ("." + final.filename().string() + ".old");
}

fs::path copy_part_name(const fs::path& old) {
    return old.parent_path() / (old.filename().string() + ".part");
}

// Flushes a folder to the disk; best effort (a folder that cannot be opened
// for syncing is left to the system).
void sync_folder(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Flushes a file that is about to replace an original: a failure (the disk
// filled while the system wrote it back) must stop the replacement.
void sync_file(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0)
        throw DbfError(p, std::string("cannot be opened to flush it: ") + std::strerror(errno));
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        throw DbfError(p, std::string("cannot be written to the disk: ") + std::strerror(err));
}

std::string journal_text(const std::vector<Entry>& es) {
    std::string s;
    for (const auto& e : es)
        s += std::string(e.existed ? "E" : "N") + "\t" + e.staged.filename().string() + "\t" +
             e.final.filename().string() + "\n";
    return s;
}

// Reads a journal written by write_journal(); lines that do not parse are
// skipped (the journal is written whole through a rename, so there are none
// unless someone edited it).
std::vector<Entry> read_journal(const fs::path& folder, const fs::path& file) {
    std::vector<Entry> es;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos || a != 1 || (line[0] != 'E' && line[0] != 'N'))
            continue;
        Entry e;
        e.existed = line[0] == 'E';
        e.staged = folder / line.substr(a + 1, b - a - 1);
        e.final = folder / line.substr(b + 1);
        if (e.staged.filename().empty() || e.final.filename().empty())
            continue;
        e.old = kept_name(e.final);
        es.push_back(e);
    }
    return es;
}

void write_journal(const fs::path& folder, const std::vector<Entry>& es) {
    const fs::path part = folder / kJournalPart;
    const std::string text = journal_text(es);
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw DbfError(part, std::string("cannot be written: ") + std::strerror(errno));
    const char* p = text.data();
    size_t n = text.size();
    int err = 0;
    while (n > 0) {
        if (auto& hook = Table::writeFaultHook()) {
            if ((err = hook(part)) != 0)
                break;
        }
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    std::error_code ec;
    if (!err) {
        fs::rename(part, folder / kJournal, ec);
        if (ec)
            err = ec.value();
    }
    if (err) {
        fs::remove(part, ec);
        throw DbfError(folder / kJournal, std::string("cannot be written: ") + std::strerror(err));
    }
    sync_folder(folder);
}

// Keeps the original of `e` as its ".old" name: a hard link where the file
// system allows it (no data is copied), a copy otherwise.
void keep_original(const Entry& e) {
    std::error_code ec;
    fs::remove(e.old, ec);
    ec.clear();
    fs::create_hard_link(e.final, e.old, ec);
    if (!ec)
        return;
    // The copy is made under a name of its own first: a crash while copying
    // must not leave a short copy under the name that recovery puts back.
    ec.clear();
    const fs::path part = copy_part_name(e.old);
    if (!copy_file_whole(e.final, part, ec) || ec) {
        std::error_code ig;
        fs::remove(part, ig);
        throw DbfError(e.old, "cannot keep a copy of the table: " + ec.message());
    }
    sync_file(part);
    fs::rename(part, e.old, ec);
    if (ec) {
        std::error_code ig;
        fs::remove(part, ig);
        throw DbfError(e.old, "cannot keep a copy of the table: " + ec.message());
    }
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

// The recovery; the files in `keep` are staged files of a replacement about
// to start and are left alone even when the interrupted one used their names.
bool recover(const fs::path& folder, const std::vector<fs::path>& keep) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return false;
    const fs::path journal = folder / kJournal;
    const fs::path done = folder / kDone;
    bool changed = false;
    if (fs::exists(folder / kJournalPart, ec)) {
        // A journal that was never completed: nothing was renamed yet.
        fs::remove(folder / kJournalPart, ec);
        changed = true;
    }
    if (fs::exists(journal, ec)) {
        // The renames did not all complete: every kept original goes back
        // and every file placed where none was is removed.
        const std::vector<Entry> es = read_journal(folder, journal);
        for (const auto& e : es) {
            std::error_code rec;
            if (e.existed) {
                if (fs::exists(e.old, rec)) {
                    fs::rename(e.old, e.final, rec);
                    if (rec)
                        throw DbfError(e.final, "cannot be put back from " + e.old.filename().string() + ": " +
                                                    rec.message());
                }
            } else {
                fs::remove(e.final, rec);
                if (rec)
                    throw DbfError(e.final, "cannot be removed: " + rec.message());
            }
        }
        remove_leftovers(folder, es, keep);
        return true;
    }
    if (fs::exists(done, ec)) {
        remove_leftovers(folder, read_journal(folder, done), keep);
        return true;
    }
    if (changed)
        sync_folder(folder);
    return changed;
}

} // namespace

bool recover_replaced(const fs::path& folder) {
    return recover(folder, {});
}

std::function<int(const fs::path&, const fs::path&)>& replace_rename_hook() {
    return replace_rename_hook_store();
}

void replace_together(const std::vector<std::pair<fs::path, fs::path>>& stagedToFinal) {
    if (stagedToFinal.empty())
        return;
    const fs::path folder = stagedToFinal.front().second.parent_path();
    std::vector<Entry> es;
    auto dropStaged = [&] {
        std::error_code ig;
        for (const auto& [s, f] : stagedToFinal)
            fs::remove(s, ig);
    };
    try {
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
            e.old = kept_name(f);
            e.existed = fs::exists(fs::symlink_status(f, ec));
            es.push_back(e);
        }
        for (const auto& e : es)
            sync_file(e.staged);
        write_journal(folder, es);
    } catch (...) {
        dropStaged();
        throw;
    }

    try {
        for (const auto& e : es)
            if (e.existed)
                keep_original(e);
        sync_folder(folder);
    } catch (...) {
        remove_leftovers(folder, es);
        throw;
    }

    size_t placed = 0;
    try {
        for (const auto& e : es) {
            std::error_code ec;
            if (auto& hook = replace_rename_hook()) {
                if (int err = hook(e.staged, e.final))
                    ec = std::error_code(err, std::generic_category());
            }
            if (!ec)
                fs::rename(e.staged, e.final, ec);
            if (ec)
                throw DbfError(e.final, "cannot be replaced: " + ec.message());
            ++placed;
        }
    } catch (...) {
        // Put back what was replaced and take away what was new. Should a
        // step of this fail, the journal and the kept copies stay so that
        // the next use of the folder finishes it.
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
        throw;
    }

    // Every file is in place: the decision is made once the journal is
    // renamed to its done name; the kept copies are then only clutter.
    std::error_code ec;
    fs::rename(folder / kJournal, folder / kDone, ec);
    sync_folder(folder);
    remove_leftovers(folder, es);
}

} // namespace tavo
