// DBF table store. See dbf.h for the model: every record in memory, each
// change written straight through (over one descriptor per table), structural
// rewrites through a temporary file beside the original.
#include "datasets/dbf.h"
#include "core/text.h"
#include "core/utf8.h"

#include "datasets/codepage.h"
#include "datasets/numtext.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tavo {

namespace {

std::string rtrimmed(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

std::string trimmed(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return rtrimmed(s.substr(b));
}

bool allBlank(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// The leading number of a text: blanks skipped, an optional sign, digits with
// at most one decimal point (and, when asked, an exponent as some writers put
// into N and F fields); 0 when there is none.
double leadingNumber(std::string_view s, bool exponent = false)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    size_t start = i;
    bool digits = false, point = false;
    while (i < s.size()) {
        char c = s[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
        ++i;
    }
    if (!digits) return 0.0;
    // The digits are parsed in place; a trailing point is left out, and an
    // exponent is taken only when asked (otherwise the parse stops before it).
    size_t end = i;
    if (s[end - 1] == '.') --end;
    if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t k = j;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        if (k > j) {
            std::string num(s.substr(start, end - start));
            num += "e" + std::string(s.substr(i + 1, k - i - 1));
            double v = 0.0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), v);
            if (res.ec != std::errc() || !std::isfinite(v)) return 0.0;
            return neg ? -v : v;
        }
    }
    // Up to 15 digits make an integer that a double holds exactly, and
    // 10^k for k <= 15 is exact too, so one division gives the correctly
    // rounded value, the same that from_chars gives for the text.
    uint64_t m = 0;
    int nd = 0, frac = 0;
    bool afterPoint = false;
    for (size_t p = start; p < end && nd <= 15; ++p) {
        if (s[p] == '.') {
            afterPoint = true;
            continue;
        }
        m = m * 10 + static_cast<uint64_t>(s[p] - '0');
        ++nd;
        if (afterPoint) ++frac;
    }
    if (nd <= 15) {
        static constexpr double kTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(m) / kTen[frac];
        return neg ? -v : v;
    }
    double v = 0.0;
    auto res = std::from_chars(s.data() + start, s.data() + end, v);
    if (res.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return neg ? -v : v;
}

// 10^w for w = 0..20: a numeric field of width w holds less than 10^w in
// plain digits; no field holds more than 20.
constexpr int kPlainDigits = 20;
constexpr double kPlainLimit[kPlainDigits + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                  1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

bool validDate(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dm = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) dm = 29;
    return d <= dm;
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
void put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Header bytes 1..3: the date of the last update (year since 1900, month, day).
std::array<char, 3> todayBytes()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {static_cast<char>(tm.tm_year % 256), static_cast<char>(tm.tm_mon + 1),
            static_cast<char>(tm.tm_mday)};
}

std::string sysError() { return std::strerror(errno); }

IoCounts& io()
{
    static IoCounts counts;
    return counts;
}

// Reading a table file (Table::load): stat, open, the header and the records, close.
void countLoad()
{
    IoCounts& c = io();
    c.stat += 1;
    c.open += 1;
    c.read += 2;
    c.close += 1;
}

// An open file descriptor that closes itself.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) {
            ++io().close;
            ::close(fd);
        }
    }
};

// The command in progress (Table::Command): its number, 0 when none.
int g_commandDepth = 0;
uint64_t g_commandCount = 0;
uint64_t currentCommand() { return g_commandDepth > 0 ? g_commandCount : 0; }

// Writes the parts one after another from `at` on, in as few calls as the
// system takes them (one, mostly), going on after a short write or a signal.
void writeAll(int fd, std::initializer_list<std::string_view> parts, off_t at, const fs::path& file)
{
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
        if (!p.empty()) left.at(nleft++) = p;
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
        ssize_t w = n == 1 ? ::pwrite(fd, iov[0].iov_base, iov[0].iov_len, at) : ::pwritev(fd, iov.data(), n, at);
        if (w < 0) {
            if (errno == EINTR) continue;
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
            if (left[first].empty()) ++first;
        }
    }
}

void writeAll(int fd, const char* data, size_t n, off_t at, const fs::path& file)
{
    writeAll(fd, {std::string_view(data, n)}, at, file);
}

// Reads up to n bytes from `at` on into `to`, going on after a short read or
// a signal; returns the bytes read (fewer at the end of the file), -1 on an
// error (errno set).
ssize_t readAll(int fd, char* to, size_t n, off_t at)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, to + got, std::min(n - got, size_t{1} << 30), at + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Shared instances: one Table per file, while any holder keeps it. This is
// process-wide on purpose: the work areas, an editor's grid and a report may
// reach the same file by different paths, and each must see the rows the
// others wrote (and take a rewrite at once), which one instance per file
// gives without any of them knowing of the others.
std::map<std::string, std::weak_ptr<Table>>& registry()
{
    static std::map<std::string, std::weak_ptr<Table>> r;
    return r;
}

std::string registryKeyOf(const fs::path& file)
{
    std::error_code ec;
    ++io().stat;
    fs::path c = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) c = fs::absolute(file).lexically_normal();
    return c.string();
}

// Visual FoxPro puts the path of the table's database container (or zeros)
// after the field terminator.
constexpr size_t kVfpBacklink = 263;

bool knownVersion(uint8_t v)
{
    switch (v) {
    case 0x03: // dBase III / FoxBASE+ / FoxPro without memo
    case 0x04: // dBase IV without memo
    case 0x83: // dBase III with memo (the memo file is not read)
    case 0x8B: // dBase IV with memo
    case 0xF5: // FoxPro 2.x with memo
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with autoincrement
    case 0x32: // Visual FoxPro with varchar/varbinary
        return true;
    default:
        return false;
    }
}

bool validFieldName(std::string_view n)
{
    if (n.empty() || n.size() > 10) return false;
    if (!((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z'))) return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void checkNewField(const fs::path& file, const FieldDef& f)
{
    if (!validFieldName(f.name)) throw DbfError(file, "field name \"" + f.name + "\" is not valid");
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
        throw DbfError(file, "field " + f.name + ": width " + std::to_string(f.width) + " is not valid for type " +
                                 std::string(1, f.type));
    bool numeric = f.type == 'N' || f.type == 'F';
    if (f.decimals < 0 || (!numeric && f.decimals != 0) || (numeric && f.decimals > 0 && f.decimals > f.width - 2))
        throw DbfError(file, "field " + f.name + ": " + std::to_string(f.decimals) + " decimals do not fit width " +
                                 std::to_string(f.width));
}

} // namespace

// ---------------------------------------------------------------- Records

void Table::Records::Release::operator()(char* p) const
{
    if (bytes > 0) ::munmap(p, bytes);
    else delete[] p;
}

namespace {
// A block this large is mapped with its pages made present in one call, not
// page-faulted in one at a time as the records are first written (some
// 25,000 faults for a 100 MB report-line table). The address sanitizer
// checks heap blocks only, so its builds keep every block on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_BLOCKS_ON_HEAP 1
#endif
#endif
#ifdef TAVO_BLOCKS_ON_HEAP
constexpr size_t kMappedBlock = SIZE_MAX;
#else
constexpr size_t kMappedBlock = size_t{8} << 20;
#endif
} // namespace

void Table::Records::reserve(size_t n)
{
    if (n <= cap_) return;
    const size_t bytes = n * len_;
    std::unique_ptr<char, Release> bigger;
    void* p = bytes >= kMappedBlock
                  ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                  : MAP_FAILED;
    if (p != MAP_FAILED) bigger = std::unique_ptr<char, Release>(static_cast<char*>(p), Release(bytes));
    else bigger = std::unique_ptr<char, Release>(new char[bytes]); // not cleared: every byte is written before use
    if (count_ > 0) std::memcpy(bigger.get(), data_.get(), count_ * len_);
    data_ = std::move(bigger);
    cap_ = n;
}

char* Table::Records::grow(size_t n)
{
    if (count_ + n > cap_) reserve(std::max(count_ + n, cap_ * 2));
    char* first = at(count_);
    count_ += n;
    return first;
}

char* Table::Records::appendBlank()
{
    char* r = grow(1);
    std::memset(r, ' ', len_);
    return r;
}

void Table::Records::append(const char* rec) { std::memcpy(grow(1), rec, len_); }

// ---------------------------------------------------------------- DbfError

DbfError::DbfError(const fs::path& file, const std::string& what)
    : std::runtime_error(file.string() + ": " + what), file_(file), reason_(what)
{
}

DbfError::DbfError(const fs::path& file, const std::string& reason, const std::string& message)
    : std::runtime_error(message), file_(file), reason_(reason)
{
}

namespace {

// The table's name as the user knows it: the file's name without ".dbf".
std::string tableNameOf(const fs::path& file)
{
    std::string name = file.filename().string();
    if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".dbf") name.resize(name.size() - 4);
    return lower(name);
}

const char* const kChangedReason = "the table file was changed by another program since it was read";

} // namespace

TableChangedError::TableChangedError(const fs::path& file)
    : DbfError(file, kChangedReason,
               "Another program changed the table " + tableNameOf(file) +
                   " since this program read it; nothing was written to it.\n"
                   "Try again to work with the table as it is now.\n(" +
                   file.string() + ")"),
      table_(tableNameOf(file))
{
}

namespace {

FileStamp stampOf(const struct stat& st)
{
    FileStamp f;
    f.dev = static_cast<int64_t>(st.st_dev);
    f.ino = static_cast<int64_t>(st.st_ino);
    f.size = static_cast<int64_t>(st.st_size);
    f.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return f;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const fs::path& file)
{
    struct stat st {};
    ++io().stat;
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

// ---------------------------------------------------------------- Date

std::string Date::yyyymmdd() const
{
    if (empty()) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m % 100, d % 100);
    return buf;
}

Date Date::fromYmd(std::string_view s)
{
    std::string t = trimmed(s);
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
    if (!validDate(y, m, d)) return {};
    return {y, m, d};
}

std::string Date::mdy() const
{
    if (empty()) return "  /  /  ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m % 100, d % 100, y % 100);
    return buf;
}

// ---------------------------------------------------------------- Table: files

std::function<void(const fs::path& tmp)>& Table::beforeReplaceHook()
{
    static std::function<void(const fs::path&)> hook;
    return hook;
}

std::function<int(const fs::path& file)>& Table::writeFaultHook()
{
    static std::function<int(const fs::path&)> hook;
    return hook;
}

const IoCounts& Table::ioCounts() { return io(); }

fs::path Table::resolve(const fs::path& file)
{
    std::error_code ec;
    ++io().stat;
    if (fs::exists(file, ec)) return file;
    fs::path dir = file.parent_path();
    fs::path name = file.filename();
    io().open += 1;
    io().close += 1;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return file;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        fs::path entry = it->path().filename();
        if (iequals(entry.string(), name.string())) return dir / entry;
    }
    return file;
}

bool Table::exists(const fs::path& file)
{
    std::error_code ec;
    fs::path real = resolve(file);
    ++io().stat;
    return fs::is_regular_file(real, ec);
}

Table::Table(fs::path file) : file_(std::move(file)), page_(CodePage::of(1252)) {}

Table::Command::Command()
{
    if (g_commandDepth++ == 0) ++g_commandCount;
}

Table::Command::~Command()
{
    if (--g_commandDepth > 0) return;
    // The tables written in the command take their files' stamps now, so the
    // next command's check does not take their own writes for another
    // program's.
    for (auto& [key, weak] : registry()) {
        auto t = weak.lock();
        if (!t || !t->stampPending_) continue;
        t->stampPending_ = false;
        if (t->fd_ >= 0) t->restamp(t->fd_);
    }
}

Table::~Table()
{
    closeFile();
    auto& reg = registry();
    auto it = reg.find(registryKey_);
    if (it != reg.end() && it->second.expired()) reg.erase(it);
}

namespace {

// The file of a table to open, as resolve() finds it; refuses a path that
// names no plain file.
fs::path existingTableFile(const fs::path& file)
{
    fs::path real = Table::resolve(file);
    std::error_code ec;
    ++io().stat;
    if (!fs::is_regular_file(real, ec)) {
        if (fs::is_directory(real, ec)) throw DbfError(real, "is a folder, not a table file");
        if (fs::exists(real, ec)) throw DbfError(real, "is not a plain file, so it cannot be a table");
        throw DbfError(file, "table file not found");
    }
    return real;
}

} // namespace

std::shared_ptr<Table> Table::open(const fs::path& file) { return openFile(file, true); }

std::shared_ptr<Table> Table::openToReplace(const fs::path& file) { return openFile(file, false); }

std::shared_ptr<Table> Table::findOpen(const fs::path& file)
{
    auto& reg = registry();
    auto it = reg.find(registryKeyOf(resolve(file)));
    return it == reg.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Table> Table::openFile(const fs::path& file, bool withRecords)
{
    fs::path real = existingTableFile(file);
    std::string key = registryKeyOf(real);
    auto& reg = registry();
    if (auto it = reg.find(key); it != reg.end()) {
        if (auto t = it->second.lock()) {
            // An open table is read again when another program replaced or
            // changed its file, and one opened to be replaced and not
            // replaced yet is read whole once its records are wanted.
            if (t->changedOnDisk() || (withRecords && t->unread_)) t->reread(withRecords || !t->unread_);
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

std::shared_ptr<Table> Table::create(const fs::path& file, const std::vector<FieldDef>& fields)
{
    if (fields.empty()) throw DbfError(file, "a table needs at least one field");
    std::vector<FieldDef> defs;
    int recLen = 1;
    for (const auto& f0 : fields) {
        FieldDef f = f0;
        f.name = lower(f.name);
        if (f.type == 'D') f.width = 8;
        if (f.type == 'L') f.width = 1;
        checkNewField(file, f);
        for (const auto& g : defs)
            if (g.name == f.name) throw DbfError(file, "field " + f.name + " is named twice");
        recLen += f.width;
        defs.push_back(f);
    }
    if (defs.size() > 254 || recLen > 65535) throw DbfError(file, "too many fields or records too long");

    fs::path real = resolve(file);
    std::string key = registryKeyOf(real);
    auto& reg = registry();
    std::shared_ptr<Table> t;
    if (auto it = reg.find(key); it != reg.end()) t = it->second.lock();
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
            std::tie(t->version_, t->codepage_, t->page_, t->headerExtra_, t->headerFixed_, t->fieldDesc_) = saved;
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

void Table::reread(bool withRecords)
{
    closeFile(); // the file may have been replaced: the next write opens it anew
    countLoad();
    load(withRecords);
}

void Table::requireRead() const
{
    if (unread_)
        throw DbfError(file_, "the table was opened to have its records replaced; open it again to change them");
}

void Table::load(bool withRecords)
{
    // A table whose structure does not hold together is refused whole: it is
    // neither read askew nor written to.
    auto damaged = [this](const std::string& why) { return DbfError(file_, "the table is damaged: " + why); };
    // Counted whole by countLoad, so not through Fd.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0) ::close(fd);
        }
    } in{::open(file_.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw DbfError(file_, "cannot open the table file: " + sysError());
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) throw DbfError(file_, "cannot open the table file: " + sysError());
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size < 32) throw damaged("file too short for a table header (" + std::to_string(size) + " bytes)");
    // The first read takes the whole header (never longer than 65535 bytes)
    // and the first records with it; the rest of the records come in one
    // more read, straight into their block.
    std::string hdr(static_cast<size_t>(std::min<uint64_t>(size, 65536)), '\0');
    const ssize_t got = readAll(in.fd, hdr.data(), hdr.size(), 0);
    if (got < 32) throw DbfError(file_, "cannot read the table header");
    hdr.resize(static_cast<size_t>(got));
    const std::string head = hdr.substr(0, 32);
    auto h = reinterpret_cast<const unsigned char*>(head.data());
    uint8_t version = h[0];
    if (!knownVersion(version)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not a DBF table (version byte 0x%02X)", version);
        throw DbfError(file_, buf);
    }
    // The texts are read in the code page the header names, or not at all:
    // a table in a code page the program does not know is refused, never
    // read in another one.
    const CodePage* page = CodePage::of(CodePage::numberOf(h[29]));
    if (!page) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "the table's code page is not one the program can read (language driver byte 0x%02X)", h[29]);
        throw DbfError(file_, buf);
    }
    uint32_t count = le32(h + 4);
    uint16_t headerLen = le16(h + 8);
    uint16_t recLen = le16(h + 10);
    if (headerLen < 33 + 32) // header, one field descriptor and the terminator
        throw damaged("header length " + std::to_string(headerLen) + " is too small for any field");
    if (headerLen > size)
        throw damaged("header length " + std::to_string(headerLen) + " exceeds the file size (" +
                                  std::to_string(size) + " bytes)");
    if (headerLen > hdr.size()) throw DbfError(file_, "cannot read the field list");

    std::vector<FieldDef> fields;
    std::vector<std::string> descs;
    std::vector<int> offsets;
    size_t pos = 32;
    int sum = 1;
    bool terminated = false;
    while (pos < headerLen) {
        if (static_cast<unsigned char>(hdr[pos]) == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > headerLen) break;
        const auto* d = reinterpret_cast<const unsigned char*>(hdr.data() + pos);
        std::string rawName(reinterpret_cast<const char*>(d), 11);
        rawName = rawName.substr(0, rawName.find('\0'));
        FieldDef f;
        std::string utf8Name;
        page->decode(rtrimmed(rawName), utf8Name);
        f.name = lower(utf8Name);
        f.type = static_cast<char>(d[11]);
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
        f.width = d[16];
        f.decimals = (f.type == 'N' || f.type == 'F') ? d[17] : 0;
        int no = static_cast<int>(fields.size()) + 1;
        if (f.name.empty()) throw damaged("field " + std::to_string(no) + " has no name");
        if (f.width == 0) throw damaged("field " + f.name + " has width 0");
        offsets.push_back(sum);
        sum += f.width;
        fields.push_back(f);
        descs.emplace_back(hdr.data() + pos, 32);
        pos += 32;
    }
    if (!terminated) throw damaged("the field list has no end marker within the header length");
    if (fields.empty()) throw damaged("the table has no fields");
    // The header length must be where the field list says the records begin:
    // the terminator, then for Visual FoxPro the 263-byte backlink where the
    // writer put one, or the NUL that the first dBase III wrote after the
    // terminator (never a record's deletion flag, which is a blank or "*").
    // Any other length would read every record shifted and a write would
    // land across two records.
    {
        const size_t listEnd = pos + 1;
        const bool vfp = version == 0x30 || version == 0x31 || version == 0x32;
        const bool nulPad = !vfp && headerLen == listEnd + 1 && hdr[listEnd] == '\0';
        const bool agrees = headerLen == listEnd || nulPad || (vfp && headerLen == listEnd + kVfpBacklink);
        if (!agrees) {
            std::string expected = std::to_string(listEnd);
            if (vfp) expected += " or " + std::to_string(listEnd + kVfpBacklink);
            throw damaged("header length " + std::to_string(headerLen) + " disagrees with the " +
                                      std::to_string(fields.size()) + " fields of the header (" + expected +
                                      " expected)");
        }
    }
    if (sum != recLen)
        throw damaged("record length " + std::to_string(recLen) + " disagrees with the fields (" +
                                  std::to_string(sum) + ")");
    uint64_t available = (size - headerLen) / recLen;
    if (count > available)
        throw damaged("record count " + std::to_string(count) + " exceeds the data in the file (" +
                                  std::to_string(available) + " records)");

    Records recs(recLen);
    if (count > 0 && withRecords) {
        const size_t want = static_cast<size_t>(count) * recLen;
        char* to = recs.grow(count);
        // The records that the first read took along.
        const size_t had = std::min(hdr.size() - headerLen, want);
        std::memcpy(to, hdr.data() + headerLen, had);
        if (had < want) {
            const ssize_t more = readAll(in.fd, to + had, want - had, static_cast<off_t>(headerLen + had));
            if (more < 0 || static_cast<size_t>(more) != want - had) throw DbfError(file_, "cannot read the records");
        }
    }
    hdr.resize(headerLen);

    version_ = version;
    codepage_ = h[29];
    page_ = page;
    headerLen_ = headerLen;
    recLen_ = recLen;
    headerFixed_ = head.substr(12, 20);
    headerExtra_ = hdr.substr(pos + 1);
    fields_ = std::move(fields);
    fieldDesc_ = std::move(descs);
    offsets_ = std::move(offsets);
    recs_ = std::move(recs);
    unread_ = !withRecords;
    ++reads_;
    // offsets_ count from the start of the record's fields (after the flag).
    for (int& o : offsets_) o -= 1;
    takeStamp(st);
    noteStructural();
}

std::string Table::headerBytes(const std::vector<FieldDef>& fields, const std::vector<std::string>& descs,
                               int recLen, uint32_t count) const
{
    size_t headerLen = 32 + 32 * fields.size() + 1 + headerExtra_.size();
    std::string h(headerLen, '\0');
    h[0] = static_cast<char>(version_);
    auto today = todayBytes();
    std::memcpy(h.data() + 1, today.data(), 3);
    put32(h, 4, count);
    put16(h, 8, static_cast<uint16_t>(headerLen));
    put16(h, 10, static_cast<uint16_t>(recLen));
    std::string fixed = headerFixed_;
    fixed.resize(20, '\0');
    std::memcpy(h.data() + 12, fixed.data(), 20);
    h[29] = static_cast<char>(codepage_);
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        std::string d = i < descs.size() && descs[i].size() == 32 ? descs[i] : std::string(32, '\0');
        std::string name = f.name;
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        std::string encName;
        try {
            encName = encode(name, file_);
        } catch (const DbfError&) {
            encName = name;
        }
        encName.resize(11, '\0');
        encName[10] = '\0';
        std::memcpy(d.data(), encName.data(), 11);
        d[11] = f.type;
        put32(d, 12, static_cast<uint32_t>(offset));
        d[16] = static_cast<char>(f.width & 0xFF);
        d[17] = static_cast<char>(f.decimals & 0xFF);
        std::memcpy(h.data() + 32 + 32 * i, d.data(), 32);
        offset += f.width;
    }
    h[32 + 32 * fields.size()] = 0x0D;
    std::memcpy(h.data() + 33 + 32 * fields.size(), headerExtra_.data(), headerExtra_.size());
    return h;
}

namespace {

// Puts a complete temporary file in the place of an existing one by
// swapping the two names in one step, then removes the old file, now under
// the temporary name. ext4 writes the whole new file out at once when a
// plain rename replaces an existing file (its guard for programs that do
// not sync before they replace), which on a large report costs about as
// long as writing it; a scratch table does not want that, and a swap is
// not such a replace. Returns false, with nothing changed, where the
// system cannot swap (another file system, an older kernel) or there is no
// old file: the caller then renames.
bool swapInto(const fs::path& tmp, const fs::path& file)
{
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0) return false;
    // A removal that fails leaves only the old report under the temporary
    // name, which the next rewrite truncates.
    ::unlink(tmp.c_str());
    return true;
#else
    (void)tmp;
    (void)file;
    return false;
#endif
}

} // namespace

void Table::rewrite(const std::vector<FieldDef>& fields, Records records, Durability durability, bool overwrite)
{
    // The new file is built from the memory, so it may only replace the file
    // the memory was read from: the one the table read or last wrote, as it
    // was then (writes of this command are the table's own: its stamp is
    // taken from its descriptor first). A scratch table holds nothing of the
    // user's and is made anew whatever is there.
    std::optional<FileStamp> expected;
    if (!overwrite && durability == Durability::Synced) {
        if (stampPending_ && fd_ >= 0) {
            restamp(fd_);
            stampPending_ = false;
        }
        expected = stamp();
    }
    int recLen = 1;
    for (const auto& f : fields) recLen += f.width;
    if (records.count() == 0) records = Records(recLen);
    if (records.recLen() != static_cast<size_t>(recLen))
        throw std::logic_error("Table::rewrite: records of " + std::to_string(records.recLen()) +
                               " bytes for fields of " + std::to_string(recLen));
    std::vector<std::string> descs = fieldDesc_;
    descs.resize(fields.size());
    std::string header = headerBytes(fields, descs, recLen, static_cast<uint32_t>(records.count()));

    fs::path tmp = file_;
    tmp += ".tmp~";
    Fd out;
    ++io().open;
    out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0) throw DbfError(file_, "cannot create the temporary file " + tmp.string() + ": " + sysError());
    try {
        // Written about a megabyte at a time, each piece straight from the
        // records' own block (not copied into another buffer): the header
        // with the first records, then whole records until a piece reaches a
        // megabyte, the end mark with the last piece.
        constexpr size_t chunk = size_t{1} << 20;
        std::string_view head = header;
        const char* next = records.bytes().data();
        size_t left = records.count();
        off_t at = 0;
        for (;;) {
            const size_t missing = head.size() >= chunk ? 0 : chunk - head.size();
            const size_t take = std::max<size_t>(1, (missing + recLen - 1) / recLen);
            if (take > left) break;
            const std::string_view recs(next, take * recLen);
            writeAll(out.fd, {head, recs}, at, file_);
            at += static_cast<off_t>(head.size() + recs.size());
            head = {};
            next += recs.size();
            left -= take;
        }
        writeAll(out.fd, {head, std::string_view(next, left * recLen), std::string_view("\x1A", 1)}, at, file_);
        // A data-set table is on the disk before it replaces the old one; a
        // scratch table (see Durability) is left to the system's own
        // writeback, which the rename does not wait for.
        if (durability == Durability::Synced) {
            ++io().sync;
            if (::fsync(out.fd) != 0) throw DbfError(file_, "cannot write the temporary file: " + sysError());
        }
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    try {
        if (auto& hook = beforeReplaceHook()) hook(tmp);
        std::error_code ec;
        ++io().rename;
        if (expected) {
            if (!replace_if_unchanged(tmp, file_, *expected, ec) && !ec) throw TableChangedError(file_);
        } else if (!(durability == Durability::Scratch && swapInto(tmp, file_))) {
            fs::rename(tmp, file_, ec);
        }
        if (ec) throw DbfError(file_, "cannot replace the table file: " + ec.message());
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    // The temporary file is now the table's file: its descriptor becomes the
    // table's, and its stamp the one later writes are checked against.
    closeFile();
    fd_ = out.fd;
    out.fd = -1;
    restamp(fd_);
    stampPending_ = false;
    checkedIn_ = currentCommand();
    headOnDisk_ = header.substr(1, 7);

    std::vector<int> offsets;
    int o = 0;
    for (const auto& f : fields) {
        offsets.push_back(o);
        o += f.width;
    }
    fields_ = fields;
    fieldDesc_ = descs;
    offsets_ = std::move(offsets);
    recs_ = std::move(records);
    unread_ = false;
    recLen_ = recLen;
    headerLen_ = static_cast<int>(header.size());
    noteStructural();
}

void Table::writeHeaderCountsTo(int fd)
{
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

Table::Lent Table::openForWrite() const
{
    requireRead();
    const uint64_t command = currentCommand();
    if (fd_ >= 0) {
        if (command != 0 && checkedIn_ == command) {
            // Checked once in this command; a rename by another program since
            // would take the write into the file it replaced, which is gone.
            if (!sameFileOnDisk()) throw TableChangedError(file_);
            return {fd_};
        }
        // The path may now name another file (replaced by a rename) or the
        // same file changed in place: both show in its stamp.
        struct stat st {};
        ++io().stat;
        if (::stat(file_.c_str(), &st) != 0 || !sameStamp(st)) throw TableChangedError(file_);
        checkedIn_ = command;
        return {fd_};
    }
    ++io().open;
    int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw DbfError(file_, "cannot open the table file for writing: " + sysError());
    struct stat st {};
    ++io().stat;
    if (::fstat(fd, &st) != 0 || !sameStamp(st)) {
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
void Table::wrote(int fd)
{
    if (currentCommand() != 0 && fd == fd_) {
        stampPending_ = true;
        return;
    }
    restamp(fd);
}

void Table::closeFile() const
{
    if (fd_ < 0) return;
    ++io().close;
    ::close(fd_);
    fd_ = -1;
    stampPending_ = false;
    headOnDisk_.clear();
}

void Table::takeStamp(const struct stat& st)
{
    stamp_[0] = static_cast<int64_t>(st.st_dev);
    stamp_[1] = static_cast<int64_t>(st.st_ino);
    stamp_[2] = static_cast<int64_t>(st.st_size);
    stamp_[3] = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool Table::sameStamp(const struct stat& st) const
{
    return stamp_[0] == static_cast<int64_t>(st.st_dev) && stamp_[1] == static_cast<int64_t>(st.st_ino) &&
           stamp_[2] == static_cast<int64_t>(st.st_size) &&
           stamp_[3] == static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool Table::sameFileOnDisk() const
{
    struct stat st {};
    ++io().stat;
    return ::stat(file_.c_str(), &st) == 0 && stamp_[0] == static_cast<int64_t>(st.st_dev) &&
           stamp_[1] == static_cast<int64_t>(st.st_ino);
}

FileStamp Table::stamp() const { return FileStamp{stamp_[0], stamp_[1], stamp_[2], stamp_[3]}; }

bool Table::holdsSameAs(const Table& other) const
{
    if (unread_ || other.unread_ || recLen_ != other.recLen_ || fields_.size() != other.fields_.size()) return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& a = fields_[i];
        const FieldDef& b = other.fields_[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width || a.decimals != b.decimals) return false;
    }
    return recs_.count() == other.recs_.count() && recs_.bytes() == other.recs_.bytes();
}

bool Table::changedOnDisk() const
{
    const uint64_t command = currentCommand();
    // Checked once in this command: only a file put in its place since.
    if (command != 0 && checkedIn_ == command) return !sameFileOnDisk();
    struct stat st {};
    ++io().stat;
    if (::stat(file_.c_str(), &st) != 0) return true;
    if (!sameStamp(st)) return true;
    checkedIn_ = command;
    return false;
}

void Table::storeRecord(int recno, std::string rec)
{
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
void Table::restamp(int fd)
{
    struct stat st {};
    ++io().stat;
    if (::fstat(fd, &st) == 0) takeStamp(st);
}

// ---------------------------------------------------------------- change log

void Table::noteEdit(int recno)
{
    ++changes_;
    if (edits_.size() >= 512) {
        edits_.clear();
        editsFrom_ = changes_ - 1;
    }
    edits_.emplace_back(changes_, recno);
}

void Table::noteStructural()
{
    ++changes_;
    lastStructural_ = changes_;
    edits_.clear();
    editsFrom_ = changes_;
}

bool Table::editsSince(uint64_t since, std::vector<int>& recnos) const
{
    recnos.clear();
    if (since < lastStructural_ || since < editsFrom_) return false;
    for (const auto& [change, recno] : edits_)
        if (change > since) recnos.push_back(recno);
    return true;
}

// ---------------------------------------------------------------- code pages

std::string Table::decode(std::string_view bytes) const
{
    std::string out;
    decodeInto(bytes, out);
    return out;
}

void Table::decodeInto(std::string_view bytes, std::string& out) const
{
    // ASCII is the same in every code page.
    if (ascii_only(bytes)) {
        out.assign(bytes);
        return;
    }
    page_->decode(bytes, out);
}

std::string Table::encode(std::string_view utf8, const fs::path& forMessage) const
{
    std::string out;
    if (const auto bad = page_->encode(utf8, out)) {
        if (bad->invalidUtf8) throw DbfError(forMessage, "text is not valid UTF-8");
        throw DbfError(forMessage, "the character \"" + bad->ch + "\" cannot be stored in the table's code page (" +
                                       page_->name() + ")");
    }
    return out;
}

size_t Table::fitted(std::string_view bytes, size_t width) const { return page_->fit(bytes, width); }

std::optional<std::string> Table::unstorableChar(std::string_view utf8) const
{
    std::string out;
    if (const auto bad = page_->encode(utf8, out)) return bad->ch;
    return std::nullopt;
}

std::string Table::codePageName() const { return page_->name(); }

// ---------------------------------------------------------------- values

namespace {

bool writableType(char t) { return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L'; }

// The text of an N or F field for a value, right-aligned in the field: with
// the field's decimals when they fit, else with as many as fit (a whole
// number when none do), each count rounded as fixedtext rounds. nullopt when
// even the integer part does not fit, or the value is not finite.
std::optional<std::string> numberText(const FieldDef& f, double value)
{
    for (int d = f.decimals < 0 ? 0 : f.decimals; d >= 0; --d) {
        auto t = fixedtext(value, d);
        if (!t) return std::nullopt;
        if (static_cast<int>(t->size()) <= f.width) return std::string(static_cast<size_t>(f.width) - t->size(), ' ') + *t;
    }
    return std::nullopt;
}

// The bytes of an N or F field for a value (numberText); a value whose
// integer part does not fit is refused, naming the field and the value.
std::string numberBytes(const fs::path& file, const FieldDef& f, double value)
{
    if (!std::isfinite(value)) throw DbfError(file, "field " + f.name + ": the value is not a finite number");
    auto t = numberText(f, value);
    if (!t)
        throw DbfError(file, "field " + f.name + ": " + fixedtext(value, 0).value_or("") + " does not fit in " +
                                 std::to_string(f.width) + " characters, even without decimals");
    return *t;
}

// Numeric text for a character field, as numtext writes it: fixed decimals,
// no leading blanks, cut only in the decimals to fit. decimals < 0 writes as
// few as the value needs (up to ten).
std::string numericTextBytes(const fs::path& file, const FieldDef& f, double value, int decimals)
{
    if (!std::isfinite(value)) throw DbfError(file, "field " + f.name + ": the value is not a finite number");
    auto t = numtext(value, decimals, f.width);
    if (!t)
        throw DbfError(file, "field " + f.name + ": " + fixedtext(value, decimals < 0 ? 0 : decimals).value_or("") +
                                 " does not fit in " + std::to_string(f.width) + " characters");
    return *t + std::string(static_cast<size_t>(f.width) - t->size(), ' ');
}

// A whole text that is a number (blanks around allowed): sign, digits, point.
std::optional<double> wholeNumber(std::string_view s)
{
    std::string t = trimmed(s);
    if (t.empty()) return std::nullopt;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') i = 1;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if (t[i] == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digits) return std::nullopt;
    return leadingNumber(t);
}

} // namespace

int Table::fieldIndex(std::string_view name) const
{
    // Names are held in lower case and mostly asked for so: an exact match
    // first, then one in any case.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (iequals(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

const FieldDef& Table::field(std::string_view name) const { return fields_[requireField(name)]; }

int Table::requireField(std::string_view name) const
{
    int i = fieldIndex(name);
    if (i < 0) throw DbfError(file_, "the table has no field " + std::string(name));
    return i;
}

void Table::requireRec(int recno) const
{
    if (!valid(recno))
        throw DbfError(file_, "record " + std::to_string(recno) + " does not exist (the table has " +
                                  std::to_string(recCount()) + " records)");
}

bool Table::deleted(int recno) const
{
    requireRec(recno);
    return rec(recno)[0] == '*';
}

void Table::setDeleted(int recno, bool del)
{
    requireRec(recno);
    std::string r = recCopy(recno);
    r[0] = del ? '*' : ' ';
    storeRecord(recno, std::move(r));
    noteStructural(); // membership of orders that hide deleted rows changes
}

std::vector<int> Table::scan(bool showDeleted) const
{
    std::vector<int> out;
    out.reserve(recs_.count());
    for (size_t i = 0; i < recs_.count(); ++i)
        if (showDeleted || *recs_.at(i) != '*') out.push_back(static_cast<int>(i) + 1);
    return out;
}

void Table::requireFieldNo(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DbfError(file_, "the table has no field number " + std::to_string(field) + " (it has " +
                                  std::to_string(fieldCount()) + " fields)");
}

std::string_view Table::rawAt(int recno, int field) const
{
    requireRec(recno);
    requireFieldNo(field);
    // Every record is recLen_ bytes and every field lies within it.
    return std::string_view(rec(recno) + 1 + offsets_[field], static_cast<size_t>(fields_[field].width));
}

std::string Table::raw(int recno, std::string_view field) const
{
    requireRec(recno);
    return decode(rawAt(recno, requireField(field)));
}

void Table::strAt(int recno, int field, std::string& out) const
{
    // Blanks and NULs are the same bytes in every code page, so the value is
    // trimmed before it is decoded.
    std::string_view b = rawAt(recno, field);
    size_t end = b.size();
    // A wide text field is mostly trailing blanks: skip them eight at a time.
    static constexpr uint64_t eightBlanks = 0x2020202020202020ULL;
    for (uint64_t w; end >= 8; end -= 8) {
        std::memcpy(&w, b.data() + end - 8, 8);
        if (w != eightBlanks) break;
    }
    while (end > 0 && (b[end - 1] == ' ' || b[end - 1] == '\0')) --end;
    size_t begin = 0;
    if (fields_[field].type == 'N' || fields_[field].type == 'F')
        while (begin < end && b[begin] == ' ') ++begin;
    decodeInto(b.substr(begin, end - begin), out);
}

std::string Table::strAt(int recno, int field) const
{
    std::string out;
    strAt(recno, field, out);
    return out;
}

std::string Table::str(int recno, std::string_view field) const
{
    requireRec(recno);
    return strAt(recno, requireField(field));
}

double Table::numAt(int recno, int field) const
{
    std::string_view b = rawAt(recno, field);
    bool numeric = fields_[field].type == 'N' || fields_[field].type == 'F';
    const double v = leadingNumber(b, numeric); // asterisks, garbage and blanks read as 0
    // Another program may write an exponent ("1e308") into a numeric field.
    // Such a number counts only when the field could hold it in plain
    // digits; a larger one reads as 0, as the asterisks of a field that
    // overflowed do, so no sum or product built from it runs to infinity.
    if (numeric && std::fabs(v) >= kPlainLimit[std::min(fields_[field].width, kPlainDigits)]) return 0.0;
    return v;
}

double Table::num(int recno, std::string_view field) const
{
    requireRec(recno);
    return numAt(recno, requireField(field));
}

Date Table::date(int recno, std::string_view field) const
{
    requireRec(recno);
    return Date::fromYmd(rawAt(recno, requireField(field)));
}

bool Table::logicalAt(int recno, int field) const
{
    std::string_view b = rawAt(recno, field);
    size_t i = 0;
    while (i < b.size() && b[i] == ' ') ++i;
    if (i == b.size()) return false;
    const char c = b[i];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

bool Table::logical(int recno, std::string_view field) const
{
    requireRec(recno);
    return logicalAt(recno, requireField(field));
}

std::string Table::fieldBytes(const FieldDef& f, std::string_view text) const
{
    std::string bytes;
    switch (f.type) {
    case 'N':
    case 'F': {
        if (allBlank(text)) return std::string(static_cast<size_t>(f.width), ' ');
        auto v = wholeNumber(text);
        if (!v) throw DbfError(file_, "field " + f.name + ": \"" + std::string(text) + "\" is not a number");
        return numberBytes(file_, f, *v);
    }
    case 'D': {
        if (allBlank(text)) return std::string(static_cast<size_t>(f.width), ' ');
        Date d = Date::fromYmd(text);
        if (d.empty()) throw DbfError(file_, "field " + f.name + ": \"" + std::string(text) + "\" is not a date (yyyymmdd)");
        bytes = d.yyyymmdd();
        bytes.resize(f.width, ' ');
        return bytes;
    }
    case 'L': {
        std::string t = trimmed(text);
        char c = ' ';
        if (t.empty()) c = ' ';
        else if (t == "T" || t == "t" || t == "Y" || t == "y") c = 'T';
        else if (t == "F" || t == "f" || t == "N" || t == "n") c = 'F';
        else if (t == "?") c = '?';
        else throw DbfError(file_, "field " + f.name + ": \"" + t + "\" is not a logical value");
        bytes.assign(f.width, ' ');
        bytes[0] = c;
        return bytes;
    }
    case 'C': {
        bytes = encode(text, file_);
        // Cut to the field, never through the middle of a two-byte character.
        if (static_cast<int>(bytes.size()) > f.width) bytes.resize(fitted(bytes, static_cast<size_t>(f.width)));
        bytes.resize(f.width, ' ');
        return bytes;
    }
    default:
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot be written");
    }
}

void Table::setStr(int recno, std::string_view field, std::string_view text)
{
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    std::string bytes = fieldBytes(f, text);
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setNum(int recno, std::string_view field, double value, int decimals)
{
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    std::string bytes;
    if (f.type == 'N' || f.type == 'F') bytes = numberBytes(file_, f, value);
    else if (f.type == 'C') bytes = numericTextBytes(file_, f, value, decimals);
    else throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a number");
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

std::vector<std::pair<int, std::string>> Table::numsBytes(int i, const std::vector<std::pair<int, double>>& values) const
{
    const FieldDef& f = fields_[i];
    if (f.type != 'N' && f.type != 'F' && f.type != 'C')
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a number");
    std::vector<std::pair<int, std::string>> bytes;
    bytes.reserve(values.size());
    for (const auto& [recno, value] : values) {
        requireRec(recno);
        bytes.emplace_back(recno, f.type == 'C' ? numericTextBytes(file_, f, value, -1) : numberBytes(file_, f, value));
    }
    return bytes;
}

void Table::checkNums(std::string_view field, const std::vector<std::pair<int, double>>& values) const
{
    numsBytes(requireField(field), values);
}

void Table::setNums(std::string_view field, const std::vector<std::pair<int, double>>& values)
{
    if (values.empty()) return;
    const int i = requireField(field);
    writeFieldBatch(i, numsBytes(i, values));
}

// Writes new bytes of field `i` into many records: each changed record once,
// one write for each run of adjacent changed records, one header update, and
// nothing at all for records whose bytes stay the same.
void Table::writeFieldBatch(int i, const std::vector<std::pair<int, std::string>>& bytes)
{
    const FieldDef& f = fields_[i];
    const size_t at = 1 + static_cast<size_t>(offsets_[i]);
    const size_t width = static_cast<size_t>(f.width);
    // The value each record ends with, in file order: a record named twice
    // takes the later value, and one whose bytes stay the same is left out.
    std::vector<std::pair<int, const std::string*>> given;
    given.reserve(bytes.size());
    for (const auto& [recno, b] : bytes) given.emplace_back(recno, &b);
    std::stable_sort(given.begin(), given.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<int, const std::string*>> next;
    for (size_t k = 0; k < given.size(); ++k) {
        if (k + 1 < given.size() && given[k + 1].first == given[k].first) continue;
        const std::string& b = *given[k].second;
        const std::string_view now(rec(given[k].first) + at, width);
        if (b.size() == width && now == b) continue;
        next.push_back(given[k]);
    }
    if (next.empty()) return;

    // Runs of adjacent records: (first index in next, one past the last).
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = 0; k < next.size(); ++k) {
        if (k > 0 && next[k].first == next[k - 1].first + 1) ++runs.back().second;
        else runs.emplace_back(k, k + 1);
    }
    // Each run is built in a copy of its records and written; only then is
    // the copy kept in memory, so a write that fails part way leaves memory
    // holding nothing the file lacks (and the runs written before it, which
    // the file has).
    const Lent fd = openForWrite();
    size_t written = 0; // runs on disk
    try {
        std::string buf;
        for (; written < runs.size(); ++written) {
            const auto [from, to] = runs[written];
            const int first = next[from].first;
            buf.assign(rec(first), (to - from) * static_cast<size_t>(recLen_));
            for (size_t k = from; k < to; ++k) {
                const std::string& b = *next[k].second;
                char* field = buf.data() + static_cast<size_t>(next[k].first - first) * recLen_ + at;
                std::memset(field, ' ', width);
                std::memcpy(field, b.data(), std::min(b.size(), width));
            }
            writeAll(fd.fd, buf.data(), buf.size(),
                     static_cast<off_t>(headerLen_) + static_cast<off_t>(first - 1) * recLen_, file_);
            std::memcpy(recs_.at(static_cast<size_t>(first - 1)), buf.data(), buf.size());
        }
    } catch (...) {
        if (written > 0) noteStructural();
        restamp(fd.fd);
        throw;
    }
    for (const auto& [recno, rec] : next) noteEdit(recno);
    try {
        writeHeaderCountsTo(fd.fd);
    } catch (...) {
        restamp(fd.fd);
        throw;
    }
}

void Table::setDate(int recno, std::string_view field, const Date& d)
{
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (f.type != 'D' && f.type != 'C')
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a date");
    if (!d.empty() && !validDate(d.y, d.m, d.d))
        throw DbfError(file_, "field " + f.name + ": " + std::to_string(d.y) + "-" + std::to_string(d.m) + "-" +
                                  std::to_string(d.d) + " is not a valid date");
    std::string bytes = d.yyyymmdd();
    if (static_cast<int>(bytes.size()) > f.width)
        throw DbfError(file_, "field " + f.name + " is too narrow for a date");
    bytes.resize(f.width, ' ');
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setLogical(int recno, std::string_view field, bool v)
{
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (f.type != 'L' && f.type != 'C')
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a logical value");
    std::string bytes(f.width, ' ');
    bytes[0] = v ? 'T' : 'F';
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setBlank(int recno, std::string_view field)
{
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (!writableType(f.type))
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot be written");
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, std::string(f.width, ' '));
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

int Table::appendBlank()
{
    const Lent f = openForWrite();
    const size_t before = recs_.count();
    const char* rec = recs_.appendBlank(); // taken back when the file does not get it
    try {
        writeAll(f.fd, {std::string_view(rec, static_cast<size_t>(recLen_)), std::string_view("\x1A", 1)},
                 static_cast<off_t>(headerLen_) + static_cast<off_t>(before) * recLen_, file_);
    } catch (...) {
        recs_.truncate(before);
        restamp(f.fd); // the header's count still leaves the new bytes out
        throw;
    }
    try {
        writeHeaderCountsTo(f.fd);
    } catch (...) {
        recs_.truncate(before);
        restamp(f.fd);
        throw;
    }
    noteStructural();
    return recCount();
}

int Table::appendFrom(const Table& src, bool includeDeleted)
{
    requireRead();
    src.requireRead();
    // Map each of our fields to the source field of the same name.
    std::vector<int> from(fields_.size(), -1);
    for (size_t i = 0; i < fields_.size(); ++i) from[i] = src.fieldIndex(fields_[i].name);

    std::vector<int> rows = src.scan(includeDeleted);
    // Built apart from our own records (src may be this table), then taken
    // over once the file has them.
    Records added(recLen_);
    added.reserve(rows.size());
    for (int r : rows) {
        char* rec = added.appendBlank();
        if (src.deleted(r)) rec[0] = '*';
        const std::string_view srec = src.recs_.view(static_cast<size_t>(r - 1));
        for (size_t i = 0; i < fields_.size(); ++i) {
            int j = from[i];
            if (j < 0) continue;
            const FieldDef& f = fields_[i];
            const FieldDef& g = src.fields_[j];
            std::string_view sb = srec.substr(1 + src.offsets_[j], g.width);
            if (allBlank(sb)) continue;
            std::string bytes;
            bool gNum = g.type == 'N' || g.type == 'F';
            switch (f.type) {
            case 'N':
            case 'F':
                if (g.type == 'D' || g.type == 'L') continue;
                bytes = numberBytes(file_, f, leadingNumber(sb));
                break;
            case 'D': {
                Date d = Date::fromYmd(sb);
                if (g.type == 'L' || gNum || d.empty()) continue;
                bytes = d.yyyymmdd();
                break;
            }
            case 'L': {
                std::string t = trimmed(sb);
                char c = t.empty() ? ' ' : t[0];
                if (c == 't' || c == 'y' || c == 'Y') c = 'T';
                else if (c == 'f' || c == 'n' || c == 'N') c = 'F';
                if (c != 'T' && c != 'F' && c != '?') continue;
                bytes.assign(1, c);
                break;
            }
            case 'C': {
                std::string text = gNum ? trimmed(src.decode(sb)) : rtrimmed(src.decode(sb));
                bytes = encode(text, file_);
                if (static_cast<int>(bytes.size()) > f.width) {
                    if (gNum)
                        throw DbfError(file_, "field " + f.name + ": the number " + text + " does not fit in " +
                                                  std::to_string(f.width) + " characters");
                    bytes.resize(fitted(bytes, static_cast<size_t>(f.width)));
                }
                break;
            }
            default:
                continue;
            }
            bytes.resize(f.width, ' ');
            std::memcpy(rec + 1 + offsets_[i], bytes.data(), static_cast<size_t>(f.width));
        }
    }
    if (added.count() == 0) return 0;
    if (recs_.count() + added.count() > UINT32_MAX) throw DbfError(file_, "too many records");

    const Lent f = openForWrite();
    const size_t before = recs_.count();
    try {
        writeAll(f.fd, {added.bytes(), std::string_view("\x1A", 1)},
                 static_cast<off_t>(headerLen_) + static_cast<off_t>(before) * recLen_, file_);
    } catch (...) {
        restamp(f.fd); // the header's count still leaves the new bytes out
        throw;
    }
    std::memcpy(recs_.grow(added.count()), added.bytes().data(), added.bytes().size());
    try {
        writeHeaderCountsTo(f.fd);
    } catch (...) {
        recs_.truncate(before);
        restamp(f.fd);
        throw;
    }
    noteStructural();
    return static_cast<int>(added.count());
}

// ---------------------------------------------------------------- rewrites

void Table::replaceRecords(const std::vector<std::string>& fields, int count,
                           const std::function<void(int recno, std::vector<std::string>& texts)>& fill,
                           Durability durability)
{
    std::vector<int> idx;
    idx.reserve(fields.size());
    for (const auto& name : fields) idx.push_back(requireField(name));
    count = std::max(count, 0);
    // The new records are built straight into one block, each blank first.
    Records recs(recLen_);
    recs.reserve(static_cast<size_t>(count));
    std::vector<std::string> texts(fields.size());
    for (int r = 1; r <= count; ++r) {
        for (auto& t : texts) t.clear();
        fill(r, texts);
        char* rec = recs.appendBlank();
        for (size_t k = 0; k < idx.size(); ++k) {
            const std::string& text = texts[k];
            if (text.empty()) continue; // blank, as every type stores an empty text
            const FieldDef& f = fields_[idx[k]];
            char* at = rec + 1 + offsets_[idx[k]];
            if (f.type == 'C') {
                // As fieldBytes stores text, without padding a copy first;
                // ASCII is the same bytes in every code page.
                if (ascii_only(text)) {
                    std::memcpy(at, text.data(), std::min<size_t>(text.size(), f.width));
                } else {
                    const std::string bytes = encode(text, file_);
                    std::memcpy(at, bytes.data(), fitted(bytes, static_cast<size_t>(f.width)));
                }
            } else {
                const std::string bytes = fieldBytes(f, text);
                std::memcpy(at, bytes.data(), std::min<size_t>(bytes.size(), f.width));
            }
        }
    }
    rewrite(fields_, std::move(recs), durability);
}

bool Table::canHold(std::string_view text) const
{
    try {
        (void)encode(text, file_);
        return true;
    } catch (const DbfError&) {
        return false;
    }
}

void Table::zap() { rewrite(fields_, {}); }

void Table::pack()
{
    requireRead();
    Records keep(recLen_);
    keep.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r)
        if (*recs_.at(r) != '*') keep.append(recs_.at(r));
    rewrite(fields_, std::move(keep));
}

void Table::addFields(const std::vector<FieldDef>& fields) { addFields(fields, nullptr); }

void Table::addFields(const std::vector<FieldDef>& fields,
                      const std::function<std::vector<std::string>(int recno)>& fill)
{
    requireRead();
    if (fields.empty()) return;
    std::vector<FieldDef> all = fields_;
    std::vector<FieldDef> fresh;
    int added = 0;
    for (const auto& f0 : fields) {
        FieldDef f = f0;
        f.name = lower(f.name);
        if (f.type == 'D') f.width = 8;
        if (f.type == 'L') f.width = 1;
        checkNewField(file_, f);
        for (const auto& g : all)
            if (g.name == f.name) throw DbfError(file_, "the table already has a field " + f.name);
        all.push_back(f);
        fresh.push_back(f);
        added += f.width;
    }
    if (all.size() > 254 || recLen_ + added > 65535) throw DbfError(file_, "too many fields or records too long");
    const size_t oldLen = static_cast<size_t>(recLen_);
    Records recs(recLen_ + added);
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        char* rec = recs.grow(1);
        std::memcpy(rec, recs_.at(r), oldLen);
        char* tail = rec + oldLen;
        std::memset(tail, ' ', static_cast<size_t>(added));
        if (fill) {
            const std::vector<std::string> values = fill(static_cast<int>(r) + 1);
            size_t at = 0;
            for (size_t k = 0; k < fresh.size(); ++k) {
                const auto width = static_cast<size_t>(fresh[k].width);
                if (k < values.size()) {
                    const std::string bytes = fieldBytes(fresh[k], values[k]);
                    std::memcpy(tail + at, bytes.data(), std::min(bytes.size(), width));
                }
                at += width;
            }
        }
    }
    rewrite(all, std::move(recs));
}

void Table::widenField(std::string_view field, int newWidth)
{
    requireRead();
    int i = requireField(field);
    FieldDef f = fields_[i];
    if (f.type != 'C') throw DbfError(file_, "field " + f.name + " is not a character field and cannot be widened");
    if (newWidth == f.width) return;
    if (newWidth < f.width) throw DbfError(file_, "field " + f.name + " cannot be narrowed to " + std::to_string(newWidth));
    if (newWidth > 254) throw DbfError(file_, "field " + f.name + ": width " + std::to_string(newWidth) + " is too large");
    int extra = newWidth - f.width;
    if (recLen_ + extra > 65535) throw DbfError(file_, "records too long");
    std::vector<FieldDef> all = fields_;
    all[i].width = newWidth;
    // Each record: the bytes up to the field's end, the new blanks, the rest.
    const size_t at = 1 + offsets_[i] + f.width;
    const size_t rest = static_cast<size_t>(recLen_) - at;
    Records recs(recLen_ + extra);
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        char* rec = recs.grow(1);
        std::memcpy(rec, recs_.at(r), at);
        std::memset(rec + at, ' ', static_cast<size_t>(extra));
        std::memcpy(rec + at + extra, recs_.at(r) + at, rest);
    }
    rewrite(all, std::move(recs));
}

void Table::widenNumber(std::string_view field, int newWidth, int newDecimals)
{
    requireRead();
    const int i = requireField(field);
    const FieldDef old = fields_[i];
    if (old.type != 'N' && old.type != 'F')
        throw DbfError(file_, "field " + old.name + " is not a numeric field");
    if (newWidth < old.width)
        throw DbfError(file_, "field " + old.name + " cannot be narrowed to " + std::to_string(newWidth));
    FieldDef f = old;
    f.width = newWidth;
    f.decimals = newDecimals;
    checkNewField(file_, f);
    if (recLen_ + (newWidth - old.width) > 65535) throw DbfError(file_, "records too long");
    std::vector<FieldDef> all = fields_;
    all[i] = f;
    const size_t at = 1 + offsets_[i];
    const size_t rest = static_cast<size_t>(recLen_) - at - static_cast<size_t>(old.width);
    const auto width = static_cast<size_t>(newWidth);
    Records recs(recLen_ + (newWidth - old.width));
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        const char* from = recs_.at(r);
        char* rec = recs.grow(1);
        std::memcpy(rec, from, at);
        std::string_view b(from + at, static_cast<size_t>(old.width));
        // Each value is written again with the new decimals; a blank stays
        // blank, and text that is not a number keeps the value it reads as.
        std::memset(rec + at, ' ', width);
        if (!allBlank(b)) {
            const std::string bytes = numberBytes(file_, f, leadingNumber(b, true));
            std::memcpy(rec + at, bytes.data(), std::min(bytes.size(), width));
        }
        std::memcpy(rec + at + width, from + at + old.width, rest);
    }
    rewrite(all, std::move(recs));
}

void Table::sort(const std::function<std::string(const Table&, int)>& key)
{
    requireRead();
    std::vector<std::string> keys;
    keys.reserve(recs_.count());
    for (int r = 1; r <= recCount(); ++r) keys.push_back(key(*this, r));
    std::vector<size_t> idx(recs_.count());
    std::iota(idx.begin(), idx.end(), size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    Records recs(recLen_);
    recs.reserve(recs_.count());
    for (size_t k : idx) recs.append(recs_.at(k));
    rewrite(fields_, std::move(recs));
}

// ---------------------------------------------------------------- file copy

void write_whole(int fd, std::string_view data, int64_t at, const fs::path& file)
{
    writeAll(fd, {data}, static_cast<off_t>(at), file);
}

bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    std::optional<FileStamp> copied;
    return copy_file_whole(from, to, ec, copied);
}

bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec,
                     std::optional<FileStamp>& copied)
{
    copied.reset();
    ec.clear();
    auto fail = [&](int err) {
        ec = std::error_code(err, std::generic_category());
        return false;
    };
    Fd in;
    ++io().open;
    in.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return fail(errno);
    struct stat st {};
    ++io().stat;
    if (::fstat(in.fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    bool made = false;
    {
        Fd out;
        ++io().open;
        out.fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
        if (out.fd < 0) return fail(errno);
        made = true;
        std::array<char, 65536> buf{};
        int err = 0;
        for (;;) {
            ++io().read;
            ssize_t n = ::read(in.fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            if (n == 0) break;
            const char* p = buf.data();
            while (n > 0 && !err) {
                if (auto& hook = Table::writeFaultHook()) err = hook(to);
                if (err) break;
                ++io().write;
                ssize_t w = ::write(out.fd, p, static_cast<size_t>(n));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    err = errno;
                    break;
                }
                if (w == 0) {
                    // A device that takes no more: asking again would never end.
                    err = ENOSPC;
                    break;
                }
                p += w;
                n -= w;
            }
            if (err) break;
        }
        ++io().sync;
        if (!err && ::fsync(out.fd) != 0) err = errno;
        const int fd = out.fd;
        out.fd = -1;
        ++io().close;
        if (::close(fd) != 0 && !err) err = errno;
        if (err) {
            std::error_code ig;
            if (made) fs::remove(to, ig);
            return fail(err);
        }
    }
    // The source as it is after the copy: the same version as at its start
    // (another program's write or rename meanwhile shows in the stamp).
    struct stat after {};
    ++io().stat;
    if (::fstat(in.fd, &after) == 0) {
        struct stat named {};
        ++io().stat;
        if (stampOf(after) == stampOf(st) && ::stat(from.c_str(), &named) == 0 && stampOf(named) == stampOf(st))
            copied = stampOf(st);
    }
    return true;
}

bool replace_if_unchanged(const fs::path& tmp, const fs::path& file, const FileStamp& expected,
                          std::error_code& ec)
{
    ec.clear();
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        // `tmp` now names what was in place: it must be the expected file.
        const std::optional<FileStamp> out = FileStamp::of(tmp);
        if (out && *out == expected) {
            // A removal that fails leaves only the old file under the
            // temporary name, which the start-up sweep removes.
            ::unlink(tmp.c_str());
            return true;
        }
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0)
            ec = std::error_code(errno, std::generic_category());
        return false;
    }
    const int err = errno;
    if (err == ENOENT && FileStamp::of(tmp)) return false; // nothing in place: it is gone
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        ec = std::error_code(err, std::generic_category());
        return false;
    }
#endif
    // No swap on this system: checked just before the rename.
    const std::optional<FileStamp> now = FileStamp::of(file);
    if (!now || !(*now == expected)) return false;
    fs::rename(tmp, file, ec);
    return !ec;
}

// ---------------------------------------------------------------- Order

Order::Order(std::shared_ptr<Table> table, KeyFn key, bool showDeleted)
    : table_(std::move(table)), keyFn_(std::move(key)), showDeleted_(showDeleted)
{
}

void Order::refresh() const
{
    uint64_t now = table_->changeCount();
    if (builtAt_ == now) return;
    if (builtAt_ != UINT64_MAX) {
        // Edits that left every key as it was need no rebuild.
        std::vector<int> edited;
        if (table_->editsSince(builtAt_, edited)) {
            bool same = true;
            for (int r : edited) {
                if (r < 0 || r >= static_cast<int>(pos_.size())) { same = false; break; }
                int p = pos_[r];
                if (p < 0) continue; // not in this order
                if (keyFn_(*table_, r) != keys_[p]) { same = false; break; }
            }
            if (same) {
                builtAt_ = now;
                return;
            }
        }
    }
    std::vector<int> rows = table_->scan(showDeleted_);
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (int r : rows) keys.push_back(keyFn_(*table_, r));
    std::vector<size_t> idx(rows.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    recs_.clear();
    keys_.clear();
    recs_.reserve(rows.size());
    keys_.reserve(rows.size());
    for (size_t k : idx) {
        recs_.push_back(rows[k]);
        keys_.push_back(std::move(keys[k]));
    }
    pos_.assign(static_cast<size_t>(table_->recCount()) + 1, -1);
    for (size_t p = 0; p < recs_.size(); ++p) pos_[recs_[p]] = static_cast<int>(p);
    builtAt_ = now;
}

const std::vector<int>& Order::recs() const
{
    refresh();
    return recs_;
}

std::string Order::key(int recno) const { return keyFn_(*table_, recno); }

int Order::seek(std::string_view prefix) const
{
    refresh();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), prefix,
                               [](const std::string& k, std::string_view p) { return std::string_view(k) < p; });
    if (it == keys_.end() || std::string_view(*it).substr(0, prefix.size()) != prefix) return 0;
    return recs_[static_cast<size_t>(it - keys_.begin())];
}

int Order::seekExact(std::string_view key) const
{
    refresh();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                               [](const std::string& k, std::string_view p) { return std::string_view(k) < p; });
    if (it == keys_.end() || *it != key) return 0;
    return recs_[static_cast<size_t>(it - keys_.begin())];
}

int Order::position(int recno) const
{
    refresh();
    if (recno < 0 || recno >= static_cast<int>(pos_.size())) return -1;
    return pos_[recno];
}

void Order::setShowDeleted(bool show)
{
    if (show == showDeleted_) return;
    showDeleted_ = show;
    builtAt_ = UINT64_MAX;
}

// ---------------------------------------------------------------- keys

namespace {

// Upper case of ASCII and of the Latin-1 letters (as UTF-8), so names with
// accents order as their capitals do.
std::string upperText(std::string s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char& c = s[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < s.size()) {
            auto n = static_cast<unsigned char>(s[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7) s[i + 1] = static_cast<char>(n - 0x20);
            ++i;
        }
    }
    return s;
}

} // namespace

namespace keys {

Order::KeyFn upper(std::vector<std::string> fields)
{
    return [fields = std::move(fields)](const Table& t, int recno) {
        std::string k;
        for (const auto& f : fields) k += upperText(t.raw(recno, f));
        return k;
    };
}

Order::KeyFn budid()
{
    return [](const Table& t, int recno) { return t.raw(recno, "budid"); };
}

Order::KeyFn budidDate(std::string dateField)
{
    return [dateField = std::move(dateField)](const Table& t, int recno) {
        Date d = t.date(recno, dateField);
        // An empty date is eight blanks, which sort before every digit.
        return t.raw(recno, "budid") + (d.empty() ? std::string(8, ' ') : d.yyyymmdd());
    };
}

} // namespace keys

} // namespace tavo
