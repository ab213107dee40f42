// DBF table store: reads and writes dBase III / FoxPro / Visual FoxPro tables.
//
// A Table keeps every record of its file in memory and writes each change
// straight through to the file (the record, and the header's date and count),
// so an edit is on disk as soon as the setter returns. Structural rewrites
// (pack, zap, add or widen columns, sort, replaceRecords) build a temporary
// file beside the original and rename it over the original only when it is
// complete.
//
// A table keeps one descriptor of its file while it is open (opened at its
// first write, closed with the table or when the file is read again).
// Before writing it makes sure that no other program changed the file since
// the table read or last wrote it, and refuses the write (TableChangedError)
// when one did: at every write, or, while a Table::Command is in progress,
// once per command, and at every write of the command that the path still
// names the file it has open. A rewrite replaces the file only when it is
// still the one the table read.
//
// Records are held in memory as the file's bytes, in the table's code page
// (the one its language-driver byte names; see codepage.h); texts are
// converted from and to UTF-8 as they are read and written through the
// table. A table whose byte names no code page the program reads is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tavo {

class CodePage;

namespace fs = std::filesystem;

// The one error type of the store and of the file helpers: it names the file
// and says what is wrong.
class DbfError : public std::runtime_error {
public:
    DbfError(const fs::path& file, const std::string& what);
    const fs::path& file() const { return file_; }
    const std::string& reason() const { return reason_; }

protected:
    // An error whose message is `message` as it stands, not "file: reason".
    DbfError(const fs::path& file, const std::string& reason, const std::string& message);

private:
    fs::path file_;
    std::string reason_;
};

// A write refused because another program changed the table's file (wrote
// into it, or put another file in its place) since this program read it:
// nothing was written. The first line of the message names the table by its
// name (the file's name without ".dbf"), not by a path; the path follows on
// a line of its own.
class TableChangedError : public DbfError {
public:
    explicit TableChangedError(const fs::path& file);
    const std::string& table() const { return table_; }

private:
    std::string table_;
};

// Which file a path names and which version of it: the device and inode tell
// the file (a file put in its place by a rename is another one), the size and
// modification time (in nanoseconds) its version (a write in place changes
// them).
struct FileStamp {
    int64_t dev = 0, ino = 0, size = 0, mtime = 0;
    bool sameFile(const FileStamp& o) const { return dev == o.dev && ino == o.ino; }
    bool operator==(const FileStamp&) const = default;
    // The stamp of the file that `file` names now; nullopt when it names none.
    static std::optional<FileStamp> of(const fs::path& file);
};

struct FieldDef {
    std::string name; // lower case in memory; written upper case
    char type = 'C';  // 'C','N','F','D','L'; other types are read as text
    int width = 10;
    int decimals = 0;
};

// System calls the store has made since the program started, by kind: every
// table, temporary file and file copy. A std::filesystem query counts as one
// stat, reading a table file as one open, one stat, two reads and one
// close, and swapping a scratch table into place (with the removal of the
// old file after it) as one rename. For benchmarks and for tests of the
// write path.
struct IoCounts {
    uint64_t open = 0, close = 0, stat = 0, read = 0, write = 0, sync = 0, rename = 0;
    uint64_t total() const { return open + close + stat + read + write + sync + rename; }
};

// A calendar date; empty() when the field is blank or holds no valid date.
struct Date {
    int y = 0, m = 0, d = 0;
    bool empty() const { return y == 0; }
    std::string yyyymmdd() const;            // "" when empty
    static Date fromYmd(std::string_view s); // "20240301" -> date; blank -> empty
    std::string mdy() const;                 // "03/01/24"; "  /  /  " when empty
    bool operator==(const Date&) const = default;
};

class Table {
public:
    // Opens a table file. The name is resolved case-insensitively within its
    // folder (PARAM.DBF, Param.dbf). Every open of the same file returns the
    // same instance while any holder keeps it, so two views never diverge;
    // when another program changed the file since, the instance reads it again.
    // A damaged or foreign file is refused with DbfError saying what is wrong.
    static std::shared_ptr<Table> open(const fs::path& file);

    // Opens a table whose every record is about to be replaced
    // (replaceRecords next) without reading the records it holds: for a
    // table made anew from other data by every run (a report-line table),
    // whose old records would take as long to read as the new ones to
    // write. Its layout and code page are read as open() reads them, and a
    // file that open() refuses is refused the same way. Until its records
    // are replaced (or the table is zapped or made anew) it holds no records
    // and refuses every other change; an open() of the file meanwhile reads
    // the records into it. A table that is open already is returned as it is
    // (read again, as open() does, when another program changed its file).
    static std::shared_ptr<Table> openToReplace(const fs::path& file);

    // The instance of a file that is open now, as it stands in memory (not
    // read again, whatever is on disk); nullptr when no one holds the file.
    static std::shared_ptr<Table> findOpen(const fs::path& file);

    // Writes a new empty table (cp1252, version 0x03) through a temporary file
    // and opens it. An existing file of that name (in any case) is replaced;
    // an open instance of it becomes the new table for every holder.
    static std::shared_ptr<Table> create(const fs::path& file, const std::vector<FieldDef>& fields);

    // Resolves a file name case-insensitively; returns the path as given when
    // nothing matches.
    static fs::path resolve(const fs::path& file);
    static bool exists(const fs::path& file);

    // The store's system calls so far (see IoCounts).
    static const IoCounts& ioCounts();

    // One command of the program (a press of Continue, a run): while one is
    // alive, a table checks that no other program changed its file once in
    // the command (at its open or its first write), not at every write, and
    // writes its header's date and count only when they change. At each
    // later open or write of the command it only makes sure, with one stat,
    // that the path still names the file it has open (another program's
    // rename shows; its write in place into the same file waits for the
    // next command's check). Outside a command every write is checked on
    // its own. Commands nest; the outermost one counts. Single-threaded,
    // like the rest of the store.
    class Command {
    public:
        Command();
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;
    };

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const fs::path& file() const { return file_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    int fieldIndex(std::string_view name) const; // case-insensitive; -1 when absent
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
    const FieldDef& field(std::string_view name) const; // throws when absent
    uint8_t version() const { return version_; }

    // Records are numbered from 1; the count includes rows marked deleted.
    int recCount() const { return static_cast<int>(recs_.count()); }
    bool valid(int recno) const { return recno >= 1 && recno <= recCount(); }
    bool deleted(int recno) const;
    void setDeleted(int recno, bool del); // mark / recall

    // Record numbers in physical order, deleted rows left out unless asked.
    std::vector<int> scan(bool showDeleted = false) const;

    // --- reading; recno outside 1..recCount throws ---
    std::string raw(int recno, std::string_view field) const; // full width, padded
    std::string str(int recno, std::string_view field) const; // trailing blanks removed (N/F: leading too)
    double num(int recno, std::string_view field) const;      // N/F value, or leading number of text; blank 0
    Date date(int recno, std::string_view field) const;
    bool logical(int recno, std::string_view field) const;

    // --- reading by field number (0..fieldCount-1, from fieldIndex), for
    // loops over many rows that look the name up once; a record or field
    // number out of range throws ---
    // The field's stored bytes at full width, in the table's code page (not
    // decoded); valid until the record or the table changes.
    std::string_view rawAt(int recno, int field) const;
    // As str(): trimmed and decoded to UTF-8; the second form reuses `out`.
    std::string strAt(int recno, int field) const;
    void strAt(int recno, int field, std::string& out) const;
    double numAt(int recno, int field) const;   // as num()
    bool logicalAt(int recno, int field) const; // as logical()

    // --- writing (straight through to the file) ---
    // Text longer than the field is cut to the field width (never through a
    // character of two bytes). A character that
    // the table's code page cannot hold is refused with DbfError. Into an N or
    // F field the text must be a number (or blank), into a D field yyyymmdd
    // (or blank), into an L field T/F/Y/N/? (or blank); anything else is
    // refused. Binary and other foreign field types are not written.
    void setStr(int recno, std::string_view field, std::string_view text);
    // The first character of a text (UTF-8) that the table's code page
    // cannot hold, as UTF-8; nullopt when the whole text can be stored.
    std::optional<std::string> unstorableChar(std::string_view utf8) const;
    // True when the table's code page holds every character of the UTF-8
    // text (no unstorableChar).
    bool canHold(std::string_view text) const;
    // The name of the table's code page ("cp1252", "cp1251").
    std::string codePageName() const;
    // Writes a number into an N or F field with the field's decimals, or
    // with as many of them as fit (rounded; a whole number when none fit).
    // An integer part that does not fit is refused with DbfError (never cut
    // or starred). Into a C field the number is written as numeric text with
    // `decimals` decimals (no leading blanks; -1: as few as the value needs,
    // up to ten), cut only in the decimals, refused when it cannot fit.
    void setNum(int recno, std::string_view field, double value, int decimals = -1);
    // Writes numbers into one field of many records with one open of the
    // file and one header update (the generator's usage accumulators): each
    // changed record once, in one write per run of adjacent records; a
    // record whose stored bytes would not change is not written. Every value
    // is checked before anything is written, so a value that does not fit
    // leaves the table as it was.
    void setNums(std::string_view field, const std::vector<std::pair<int, double>>& values);
    // Checks a setNums batch without writing: throws the DbfError that
    // setNums would throw before it writes anything.
    void checkNums(std::string_view field, const std::vector<std::pair<int, double>>& values) const;
    void setDate(int recno, std::string_view field, const Date& d);
    void setLogical(int recno, std::string_view field, bool v);
    void setBlank(int recno, std::string_view field);

    int appendBlank(); // returns the new record number
    // Appends every record of `src` (deleted ones too when asked), copying
    // fields by name with conversion between types; fields missing on either
    // side are left blank. Returns the number of records appended.
    int appendFrom(const Table& src, bool includeDeleted = false);

    // --- rewrites through a temporary file ---
    // Replaces every record with `count` new ones in one rewrite, so a
    // failure or crash leaves either the old table or the new one whole.
    // `fill` is called for each new record in order (1..count) with one
    // text per name of `fields`, empty (blank) on each call; it sets the
    // texts, each stored as setStr stores it. A text setStr would refuse
    // refuses the whole rewrite.
    //
    // `durability` says how the new file reaches the disk. Synced (every
    // data-set table): the temporary file is forced to the disk (fsync)
    // before it replaces the table, so a power loss leaves the old table or
    // the new one. Scratch: written to a temporary file the same way and
    // swapped into place (where the file system can swap two names; else
    // renamed), so a failed write still leaves the old file, but neither
    // forced to the disk nor written out at the replace; only for a
    // work-folder table that every run makes again from nothing and that
    // holds nothing of the user's (a report-line table), which a power loss
    // may leave short and the next run makes anew.
    enum class Durability { Synced, Scratch };
    void replaceRecords(const std::vector<std::string>& fields, int count,
                        const std::function<void(int recno, std::vector<std::string>& texts)>& fill,
                        Durability durability = Durability::Synced);
    void zap();                                          // remove every record
    void pack();                                         // remove the rows marked deleted
    void addFields(const std::vector<FieldDef>& fields); // new columns blank
    // Adds columns and fills them in the same rewrite, so a failure or crash
    // leaves either the old table or the filled one, never a half-filled
    // column. `fill` gives, for each record of the old table, the texts of
    // the new fields in order, each stored as setStr stores it; a shorter
    // list leaves the rest blank. It may read the old table.
    void addFields(const std::vector<FieldDef>& fields,
                   const std::function<std::vector<std::string>(int recno)>& fill);
    void widenField(std::string_view field, int newWidth); // C fields; values kept
    // Widens an N or F field and sets its decimals; every value is written
    // again in the new layout (blank stays blank).
    void widenNumber(std::string_view field, int newWidth, int newDecimals);
    // Physically reorders the records by a key (stable: ties keep record order).
    void sort(const std::function<std::string(const Table&, int)>& key);

    // Re-reads the file from disk (after another program changed it).
    void reload();

    // The stamp of the file as the table last read or wrote it (within a
    // command that wrote it: as of its last check).
    FileStamp stamp() const;
    // True when both tables hold the same fields and the same records byte
    // for byte, deletion marks included; false when either was opened to be
    // replaced and holds no records.
    bool holdsSameAs(const Table& other) const;

    // Increases on every change of data or structure; orders use it to know
    // when to rebuild.
    uint64_t changeCount() const { return changes_; }
    // How many times the records were read from the file: at the open, and
    // again at each reload (after another program changed it, or after a
    // rewrite of the set put a new file in place).
    uint64_t readCount() const { return reads_; }

    // The store's test hooks (these two, and those of replaceset.h) are
    // process-wide: the faults they stand in for (a full disk, a crash
    // between two steps) happen deep inside writes that every command
    // reaches, and passing an injector down through every call would put
    // test plumbing into every signature. Unset, each costs one test of an
    // empty function. A test sets a hook in its set-up and clears it after.
    //
    // Test hook: called after a rewrite's temporary file is complete and
    // before it replaces the original. Throwing from it aborts the rewrite.
    static std::function<void(const fs::path& tmp)>& beforeReplaceHook();
    // Test hook: called with the table's file before every write to it or to
    // its rewrite's temporary file, and with the file being written before
    // each write of copy_file_whole and of a replacement's journal. A
    // non-zero return is taken as the errno of a failed write (e.g. ENOSPC),
    // so tests can simulate a full disk.
    static std::function<int(const fs::path& file)>& writeFaultHook();

    // The records whose fields were edited after change number `since`
    // (oldest first, a record may repeat). Returns false when anything else
    // happened since then (append, delete mark, rewrite, reload) or when the
    // log no longer reaches back that far; the caller then rebuilds.
    bool editsSince(uint64_t since, std::vector<int>& recnos) const;

private:
    // Every record of a table in one block of memory: recLen bytes each, in
    // file order, the delete flag first. A whole table is one allocation
    // (appends grow it by doubling), and its bytes are not cleared before
    // they are written over, so loading or building a large table costs no
    // allocation or fill per record.
    class Records {
    public:
        Records() = default;
        explicit Records(int recLen) : len_(static_cast<size_t>(recLen)) {}
        size_t recLen() const { return len_; }
        size_t count() const { return count_; }
        char* at(size_t i) { return data_.get() + i * len_; }
        const char* at(size_t i) const { return data_.get() + i * len_; }
        std::string_view view(size_t i) const { return {at(i), len_}; }
        std::string_view bytes() const { return {data_.get(), count_ * len_}; }
        void reserve(size_t n); // room for n records in all
        // Adds n records whose bytes the caller then writes; returns the first.
        char* grow(size_t n);
        char* appendBlank();          // a record of blanks
        void append(const char* rec); // a copy of recLen bytes from another block
        void truncate(size_t n) { count_ = n < count_ ? n : count_; }

    private:
        struct Release {
            Release() noexcept : bytes(0) {}
            explicit Release(size_t mapped) noexcept : bytes(mapped) {}
            size_t bytes; // of a mapping; 0: from new[]
            void operator()(char* p) const;
        };
        std::unique_ptr<char, Release> data_;
        size_t len_ = 0, count_ = 0, cap_ = 0;
    };

    explicit Table(fs::path file);
    static std::shared_ptr<Table> openFile(const fs::path& file, bool withRecords);
    void load(bool withRecords = true);
    void reread(bool withRecords);
    void requireRead() const; // refuses a change that needs the records of a table opened to be replaced
    void writeHeaderCountsTo(int fd); // header date and record count
    struct Lent { // the table's own descriptor, lent for one change; never closed by the borrower
        int fd = -1;
    };
    Lent openForWrite() const; // refuses a file changed behind the table
    void wrote(int fd);        // after a write: the file's new stamp, now or at the command's end
    void closeFile() const;
    void restamp(int fd); // takes the stamp of an open file after a failed write
    // Writes the records held from `before` on after the file's records, then
    // the header's new count; when the file does not get them they are taken
    // back from memory and the file's stamp is taken again.
    void appendToFile(const Lent& f, size_t before);
    bool changedOnDisk() const;
    // `overwrite`: the file is replaced whatever it holds now (a table made
    // anew); otherwise a file another program changed is not replaced.
    void rewrite(const std::vector<FieldDef>& fields, Records records,
                 Durability durability = Durability::Synced, bool overwrite = false);
    bool sameFileOnDisk() const; // the path still names the file the table has open
    const char* rec(int recno) const { return recs_.at(static_cast<size_t>(recno - 1)); }
    std::string recCopy(int recno) const { return std::string(recs_.view(static_cast<size_t>(recno - 1))); }
    std::string encode(std::string_view utf8, const fs::path& forMessage) const;
    size_t fitted(std::string_view bytes, size_t width) const; // encoded bytes that fit the width
    std::string fieldBytes(const FieldDef& f, std::string_view text) const; // as setStr stores text
    std::string decode(std::string_view bytes) const;
    void decodeInto(std::string_view bytes, std::string& out) const;
    void requireFieldNo(int field) const;
    int fieldOffset(int idx) const { return offsets_[idx]; }
    int requireField(std::string_view name) const;
    void requireRec(int recno) const;
    void storeRecord(int recno, std::string rec); // writes, then keeps it
    std::vector<std::pair<int, std::string>> numsBytes(
        int field, const std::vector<std::pair<int, double>>& values) const;
    void writeFieldBatch(int field, const std::vector<std::pair<int, std::string>>& bytes);
    void noteEdit(int recno);
    void noteStructural();
    std::string headerBytes(const std::vector<FieldDef>& fields, const std::vector<std::string>& descs,
                            int recLen, uint32_t count) const;

    fs::path file_;
    uint8_t version_ = 0x03;
    uint8_t codepage_ = 0x03;        // the language-driver byte, written back as read
    const CodePage* page_ = nullptr; // the code page it names; never null once constructed
    int headerLen_ = 0;
    int recLen_ = 0;
    std::string headerExtra_; // VFP backlink or other bytes after the field terminator
    std::vector<FieldDef> fields_;
    std::vector<int> offsets_; // byte offset of each field in a record (after the delete flag)
    Records recs_;             // raw records, recLen_ bytes each, flag byte first
    uint64_t changes_ = 0;
    uint64_t reads_ = 0;
    bool unread_ = false;                // opened to be replaced: the records on disk are not in recs_
    std::string headerFixed_;            // header bytes 12..31 as read (flags, code page)
    std::vector<std::string> fieldDesc_; // each field's 32-byte descriptor as read
    uint64_t lastStructural_ = 0;        // change number of the last non-edit change
    uint64_t editsFrom_ = 0;             // edits_ holds every edit after this change
    std::vector<std::pair<uint64_t, int>> edits_; // (change number, record) of field edits
    std::string registryKey_;
    FileStamp stamp_;                   // the file as last read or written
    mutable int fd_ = -1;               // the file, open for writing from the first write on
    mutable uint64_t checkedIn_ = 0;    // the command in which the stamp was last checked (0: none)
    mutable bool stampPending_ = false; // written in this command; the stamp is taken at its end
    mutable std::string headOnDisk_;    // header bytes 1..7 (date, count) as last written, "" unknown
};

// Copies a file over `to` (replacing it) and reports any failure in `ec`,
// a full disk included: std::filesystem::copy_file of some library versions
// returns a short copy on a full disk without setting an error. Returns
// false on failure; a partial copy is then removed.
bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec);
// The same, and `copied` tells which version of `from` was copied: its stamp
// when the file was the same before and after the copy, nullopt when it
// changed meanwhile (the copy may then mix two versions).
bool copy_file_whole(const fs::path& from, const fs::path& to, std::error_code& ec,
                     std::optional<FileStamp>& copied);

// Puts the complete file `tmp` in the place of `file`, provided `file` is
// still the file and version `expected` stamps; the file it replaces is
// removed. Where the system swaps two names in one step the swap itself is
// checked: the file it took out of the way must be `expected`, else it is
// swapped back, so no file that another program renamed into place between
// the check and the replacement is lost. Elsewhere `file` is checked just
// before a plain rename. Returns false, with both files left as they are,
// when `file` is missing, another file or another version; a rename that
// fails sets `ec` (and returns false).
bool replace_if_unchanged(const fs::path& tmp, const fs::path& file, const FileStamp& expected,
                          std::error_code& ec);

// Writes all of `data` into the open file `fd` from offset `at` on through
// the store's own write loop: on after a short write or a signal, and a
// write that takes nothing fails as a full disk. Throws DbfError naming
// `file`; the write fault hook applies.
void write_whole(int fd, std::string_view data, int64_t at, const fs::path& file);

// An in-memory order over a table: record numbers sorted by a key text.
// Ties keep record order. Rows marked deleted are left out unless asked.
// The order rebuilds itself when the table has changed since it was built,
// so it stays current when a key field is edited.
class Order {
public:
    using KeyFn = std::function<std::string(const Table&, int recno)>;
    Order(std::shared_ptr<Table> table, KeyFn key, bool showDeleted = false);

    const std::vector<int>& recs() const; // record numbers in key order
    std::string key(int recno) const;
    // First record whose key begins with `prefix` (inexact seek); 0 when none.
    int seek(std::string_view prefix) const;
    // First record whose key equals `key` exactly; 0 when none.
    int seekExact(std::string_view key) const;
    // Position of a record in recs(); -1 when it is not in the order.
    int position(int recno) const;
    void setShowDeleted(bool show);
    const std::shared_ptr<Table>& table() const { return table_; }

private:
    void refresh() const;
    std::shared_ptr<Table> table_;
    KeyFn keyFn_;
    bool showDeleted_;
    mutable uint64_t builtAt_ = UINT64_MAX;
    mutable std::vector<int> recs_;
    mutable std::vector<std::string> keys_; // keys_[i] belongs to recs_[i]
    mutable std::vector<int> pos_;          // pos_[recno] = index in recs_, or -1
};

// Ready-made key functions of the program's orders.
namespace keys {
// Fields upper-cased and concatenated (each at full field width, as dBase
// concatenates them), e.g. name + size.
Order::KeyFn upper(std::vector<std::string> fields);
// Budget key alone.
Order::KeyFn budid();
// Budget key followed by a date field as yyyymmdd (empty date sorts first).
Order::KeyFn budidDate(std::string dateField);
} // namespace keys

} // namespace tavo
