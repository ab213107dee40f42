// DBF table store. See dbf.h for the model: every record in memory, each
// change written straight through (over one descriptor per table), structural
// rewrites through a temporary file beside the original.
//
// This file: opening and creating tables, the one shared instance of each
// file, the writes straight through to a table's file, the stamps that
// show another program's changes, and the store's counted system calls.
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"
#include "core/text.h"

#include "datasets/codepage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tavo {

using namespace detail;

namespace {

// Reading a table file (Table::load): stat, open, the header and the records, close.
void countLoad() {
    IoCounts& c = io();
    c.stat += 1;
    c.open += 1;
    c.read += 2;
    c.close += 1;
}

// The command in progress (Table::Command): its number, 0 when none.
int g_commandDepth = 0;
uint64_t g_commandCount = 0;

// Shared instances: one Table per file, while any holder keeps it. This is
// process-wide on purpose: the work areas, an editor's grid and a report may
// reach the same file by different paths, and each must see the rows the
// others wrote (and take a rewrite at once), which one instance per file
// gives without any of them knowing of the others.
std::map<std::string, std::weak_ptr<Table>>& registry() {
    static std::map<std::string, std::weak_ptr<Table>> r;
    return r;
}

std::string registryKeyOf(const fs::path& file) {
    std::error_code ec;
    ++io().stat;
    fs::path c = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec)
        c = fs::absolute(file).lexically_normal();
    return c.string();
}


bool validFieldName(std::string_view n) {
    if (n.empty() || n.size() > 10)
        return false;
    if (!((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z')))
        return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

namespace detail {

void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Header bytes 1..3: the date of the last update (year since 1900, month, day).
std::array<char, 3> todayBytes() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {static_cast<char>(tm.tm_year % 256), static_cast<char>(tm.tm_mon + 1),
            static_cast<char>(tm.tm_mday)};
}

std::string sysError() { return std::strerror(errno); }

IoCounts& io() {
    static IoCounts counts;
    return counts;
}

uint64_t currentCommand() { return g_commandDepth > 0 ? g_commandCount : 0; }

// Writes the parts one after another from `at` on, in as few calls as the
// system takes them (one, mostly), going on after a short write or a signal.
void writeAll(int fd, std::initializer_list<std::string_view> parts, off_t at, const fs::path& file) {
    if (auto& hook = Table::writeFaultHook()) {
        if (int err = hook(file)) {
            errno = err;
            throw DbfError(file, "cannot write: " + sysError());
        }
    }
    // One call writes at most this much, well below what one call may be
    // asked to write.
    constexpr size_t kMaxCall = size_t{1} << 30;
    std::array<std::string_view, 4> left{};
    size_t nleft = 0;
    for (std::string_view p : parts)
        if (!p.empty())
            left.at(nleft++) = p;
    size_t first = 0;
    while (first < nleft) {
        std::array<iovec, 4> iov{};
        int n = 0;
        size_t total = 0;
        for (size_t k = first; k < nleft && total < kMaxCall; ++k, ++n) {
            const size_t len = std::min(left[k].size(), kMaxCall - total);
            iov[n].iov_base = const_cast<char*>(left[k].data());
            iov[n].iov_len = len;
            total += len;
        }
        ++io().write;
        ssize_t w = n == 1 ? ::pwrite(fd, iov[0].iov_base, iov[0].iov_len, at)
                           : ::pwritev(fd, iov.data(), n, at);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw DbfError(file, "cannot write: " + sysError());
        }
        if (w == 0) {
            // Nothing taken and no error: a device that takes no more. Asking
            // again would never end.
            errno = ENOSPC;
            throw DbfError(file, "cannot write: " + sysError());
        }
        at += w;
        for (auto done = static_cast<size_t>(w); done > 0;) {
            const size_t d = std::min(done, left[first].size());
            left[first].remove_prefix(d);
            done -= d;
            if (left[first].empty())
                ++first;
        }
    }
}

void writeAll(int fd, const char* data, size_t n, off_t at, const fs::path& file) {
    writeAll(fd, {std::string_view(data, n)}, at, file);
}

void checkNewField(const fs::path& file, const FieldDef& f) {
    if (!validFieldName(f.name))
        throw DbfError(file, "field name \"" + f.name + "\" is not valid");
    int maxw = 0;
    switch (f.type) {
    case 'C': maxw = 254; break;
    case 'N':
    case 'F': maxw = 20; break;
    case 'D': maxw = 8; break;
    case 'L': maxw = 1; break;
    default:
        throw DbfError(file, std::string("field ") + f.name + ": type '" + f.type + "' cannot be written");
    }
    if (f.width < 1 || f.width > maxw || ((f.type == 'D' || f.type == 'L') && f.width != maxw))
        throw DbfError(file, "field " + f.name + ": width " + std::to_string(f.width) +
                                 " is not valid for type " + std::string(1, f.type));
    bool numeric = f.type == 'N' || f.type == 'F';
    if (f.decimals < 0 || (!numeric && f.decimals != 0) ||
        (numeric && f.decimals > 0 && f.decimals > f.width - 2))
        throw DbfError(file, "field " + f.name + ": " + std::to_string(f.decimals) +
                                 " decimals do not fit width " + std::to_string(f.width));
}

FieldDef newField(const fs::path& file, FieldDef f) {
    f.name = lower(f.name);
    if (f.type == 'D')
        f.width = 8;
    if (f.type == 'L')
        f.width = 1;
    checkNewField(file, f);
    return f;
}

} // namespace detail

// ---------------------------------------------------------------- Table: files

std::function<void(const fs::path& tmp)>& Table::beforeReplaceHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

std::function<int(const fs::path& file)>& Table::writeFaultHook() {
    static std::function<int(const fs::path&)> hook;
    return hook;
}

const IoCounts& Table::ioCounts() { return io(); }

fs::path Table::resolve(const fs::path& file) {
    std::error_code ec;
    ++io().stat;
    if (fs::exists(file, ec))
        return file;
    fs::path dir = file.parent_path();
    fs::path name = file.filename();
    io().open += 1;
    io().close += 1;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec)
        return file;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        fs::path entry = it->path().filename();
        if (iequals(entry.string(), name.string()))
            return dir / entry;
    }
    return file;
}

bool Table::exists(const fs::path& file) {
    std::error_code ec;
    fs::path real = resolve(file);
    ++io().stat;
    return fs::is_regular_file(real, ec);
}

Table::Table(fs::path file) : file_(std::move(file)), page_(CodePage::of(1252)) {}

Table::Command::Command() {
    if (g_commandDepth++ == 0)
        ++g_commandCount;
}

Table::Command::~Command() {
    if (--g_commandDepth > 0)
        return;
    // The tables written in the command take their files' stamps now, so the
    // next command's check does not take their own writes for another
    // program's.
    for (auto& [key, weak] : registry()) {
        auto t = weak.lock();
        if (!t || !t->stampPending_)
            continue;
        t->stampPending_ = false;
        if (t->fd_ >= 0)
            t->restamp(t->fd_);
    }
}

Table::~Table() {
    closeFile();
    auto& reg = registry();
    auto it = reg.find(registryKey_);
    if (it != reg.end() && it->second.expired())
        reg.erase(it);
}

namespace {

// The file of a table to open, as resolve() finds it; refuses a path that
// names no plain file.
fs::path existingTableFile(const fs::path& file) {
    fs::path real = Table::resolve(file);
    std::error_code ec;
    ++io().stat;
    if (!fs::is_regular_file(real, ec)) {
        if (fs::is_directory(real, ec))
            throw DbfError(real, "is a folder, not a table file");
        if (fs::exists(real, ec))
            throw DbfError(real, "is not a plain file, so it cannot be a table");
        throw DbfError(file, "table file not found");
    }
    return real;
}

} // namespace

std::shared_ptr<Table> Table::open(const fs::path& file) { return openFile(file, true); }

std::shared_ptr<Table> Table::openToReplace(const fs::path& file) { return openFile(file, false); }

std::shared_ptr<Table> Table::findOpen(const fs::path& file) {
    auto& reg = registry();
    auto it = reg.find(registryKeyOf(resolve(file)));
    return it == reg.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Table> Table::openFile(const fs::path& file, bool withRecords) {
    fs::path real = existingTableFile(file);
    std::string key = registryKeyOf(real);
    auto& reg = registry();
    if (auto it = reg.find(key); it != reg.end()) {
        if (auto t = it->second.lock()) {
            // An open table is read again when another program replaced or
            // changed its file, and one opened to be replaced and not
            // replaced yet is read whole once its records are wanted.
            if (t->changedOnDisk() || (withRecords && t->unread_))
                t->reread(withRecords || !t->unread_);
            return t;
        }
    }
    std::shared_ptr<Table> t(new Table(real));
    t->registryKey_ = key;
    countLoad();
    t->load(withRecords);
    reg[key] = t;
    return t;
}

std::shared_ptr<Table> Table::create(const fs::path& file, const std::vector<FieldDef>& fields) {
    if (fields.empty())
        throw DbfError(file, "a table needs at least one field");
    std::vector<FieldDef> defs;
    int recLen = 1;
    for (const auto& f0 : fields) {
        const FieldDef f = newField(file, f0);
        for (const auto& g : defs)
            if (g.name == f.name)
                throw DbfError(file, "field " + f.name + " is named twice");
        recLen += f.width;
        defs.push_back(f);
    }
    if (defs.size() > 254 || recLen > 65535)
        throw DbfError(file, "too many fields or records too long");

    fs::path real = resolve(file);
    std::string key = registryKeyOf(real);
    auto& reg = registry();
    std::shared_ptr<Table> t;
    if (auto it = reg.find(key); it != reg.end())
        t = it->second.lock();
    if (t) {
        // The open instance is rewritten in place, so every holder sees the new table.
        auto saved = std::make_tuple(t->version_, t->codepage_, t->page_, t->headerExtra_, t->headerFixed_,
                                     t->fieldDesc_);
        try {
            t->version_ = 0x03;
            t->codepage_ = 0x03;
            t->page_ = CodePage::of(1252);
            t->headerExtra_.clear();
            t->headerFixed_.assign(20, '\0');
            t->fieldDesc_.assign(defs.size(), std::string());
            t->rewrite(defs, {}, Durability::Synced, true);
        } catch (...) {
            std::tie(t->version_, t->codepage_, t->page_, t->headerExtra_, t->headerFixed_,
                     t->fieldDesc_) = saved;
            throw;
        }
        return t;
    }
    t.reset(new Table(real));
    t->registryKey_ = key;
    t->version_ = 0x03;
    t->codepage_ = 0x03;
    t->headerFixed_.assign(20, '\0');
    t->fieldDesc_.assign(defs.size(), std::string());
    t->rewrite(defs, {}, Durability::Synced, true);
    reg[key] = t;
    return t;
}

void Table::reload() { reread(true); }

void Table::reread(bool withRecords) {
    closeFile(); // the file may have been replaced: the next write opens it anew
    countLoad();
    load(withRecords);
}

void Table::requireRead() const {
    if (unread_)
        throw DbfError(file_,
                       "the table was opened to have its records replaced; open it again to change them");
}


void Table::writeHeaderCountsTo(int fd) {
    std::string b(7, '\0');
    auto today = todayBytes();
    std::memcpy(b.data(), today.data(), 3);
    put32(b, 3, static_cast<uint32_t>(recs_.count()));
    // Within a command the date and count are written when they change; a
    // write on its own always writes them.
    if (currentCommand() == 0 || b != headOnDisk_) {
        headOnDisk_.clear();
        writeAll(fd, b.data(), b.size(), 1, file_); // on failure the caller takes the stamp
        headOnDisk_ = b;
    }
    wrote(fd);
}

Table::Lent Table::openForWrite() const {
    requireRead();
    const uint64_t command = currentCommand();
    if (fd_ >= 0) {
        if (command != 0 && checkedIn_ == command) {
            // Checked once in this command; a rename by another program since
            // would take the write into the file it replaced, which is gone.
            if (!sameFileOnDisk())
                throw TableChangedError(file_);
            return {fd_};
        }
        // The path may now name another file (replaced by a rename) or the
        // same file changed in place: both show in its stamp.
        const std::optional<FileStamp> now = FileStamp::of(file_);
        if (!now || *now != stamp_)
            throw TableChangedError(file_);
        checkedIn_ = command;
        return {fd_};
    }
    ++io().open;
    int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbfError(file_, "cannot open the table file for writing: " + sysError());
    struct stat st {};
    ++io().stat;
    if (::fstat(fd, &st) != 0 || stampOf(st) != stamp_) {
        ++io().close;
        ::close(fd);
        throw TableChangedError(file_);
    }
    fd_ = fd;
    checkedIn_ = command;
    return {fd_};
}

// After a write: outside a command the file's new stamp is taken at once;
// within one, when the command ends (one fstat per table, not per write).
void Table::wrote(int fd) {
    if (currentCommand() != 0 && fd == fd_) {
        stampPending_ = true;
        return;
    }
    restamp(fd);
}

void Table::closeFile() const {
    if (fd_ < 0)
        return;
    ++io().close;
    ::close(fd_);
    fd_ = -1;
    stampPending_ = false;
    headOnDisk_.clear();
}

bool Table::sameFileOnDisk() const {
    const std::optional<FileStamp> now = FileStamp::of(file_);
    return now && now->sameFile(stamp_);
}

FileStamp Table::stamp() const { return stamp_; }

bool Table::holdsSameAs(const Table& other) const {
    if (unread_ || other.unread_ || recLen_ != other.recLen_ || fields_.size() != other.fields_.size())
        return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& a = fields_[i];
        const FieldDef& b = other.fields_[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width || a.decimals != b.decimals)
            return false;
    }
    return recs_.count() == other.recs_.count() && recs_.bytes() == other.recs_.bytes();
}

bool Table::changedOnDisk() const {
    const uint64_t command = currentCommand();
    // Checked once in this command: only a file put in its place since.
    if (command != 0 && checkedIn_ == command)
        return !sameFileOnDisk();
    const std::optional<FileStamp> now = FileStamp::of(file_);
    if (!now || *now != stamp_)
        return true;
    checkedIn_ = command;
    return false;
}

void Table::storeRecord(int recno, std::string rec) {
    const Lent f = openForWrite();
    try {
        writeAll(f.fd, rec.data(), rec.size(),
                 static_cast<off_t>(headerLen_) + static_cast<off_t>(recno - 1) * recLen_, file_);
    } catch (...) {
        restamp(f.fd); // the memory keeps the old record
        throw;
    }
    std::memcpy(recs_.at(static_cast<size_t>(recno - 1)), rec.data(), static_cast<size_t>(recLen_));
    try {
        writeHeaderCountsTo(f.fd);
    } catch (...) {
        // The record itself is on disk, as in memory; the caller does not get
        // to note the change, so note it here for the orders to rebuild.
        restamp(f.fd);
        noteStructural();
        throw;
    }
}

// After a failed write the file may have changed in part (its time, a record
// written before the failure): take its stamp again, so the next change is not
// refused as if another program had written the file.
void Table::restamp(int fd) {
    struct stat st {};
    ++io().stat;
    if (::fstat(fd, &st) == 0)
        stamp_ = stampOf(st);
}

} // namespace tavo
