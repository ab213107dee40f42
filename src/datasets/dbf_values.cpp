// The values of the fields: dates, reading a field's bytes as text, number,
// date or logical value, and writing them back (each change straight
// through to the file), appends included.
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"
#include "core/text.h"

#include "datasets/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavo {

using namespace detail;

namespace {

// 10^w for w = 0..20: a numeric field of width w holds less than 10^w in
// plain digits; no field holds more than 20.
constexpr int kPlainDigits = 20;
constexpr double kPlainLimit[kPlainDigits + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                  1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

bool validDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dm = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        dm = 29;
    return d <= dm;
}

} // namespace

namespace detail {

std::string rtrimmed(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return std::string(s.substr(0, n));
}

std::string trimmed(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ')
        ++b;
    return rtrimmed(s.substr(b));
}

bool allBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// The leading number of a text: blanks skipped, an optional sign, digits with
// at most one decimal point (and, when asked, an exponent as some writers put
// into N and F fields); 0 when there is none.
double leadingNumber(std::string_view s, bool exponent) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    size_t start = i;
    bool digits = false, point = false;
    while (i < s.size()) {
        char c = s[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
        ++i;
    }
    if (!digits)
        return 0.0;
    // The digits are parsed in place; a trailing point is left out, and an
    // exponent is taken only when asked (otherwise the parse stops before it).
    size_t end = i;
    if (s[end - 1] == '.')
        --end;
    if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t k = j;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            ++k;
        if (k > j) {
            std::string num(s.substr(start, end - start));
            num += "e" + std::string(s.substr(i + 1, k - i - 1));
            double v = 0.0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), v);
            if (res.ec != std::errc() || !std::isfinite(v))
                return 0.0;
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
        if (afterPoint)
            ++frac;
    }
    if (nd <= 15) {
        static constexpr double kTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(m) / kTen[frac];
        return neg ? -v : v;
    }
    double v = 0.0;
    auto res = std::from_chars(s.data() + start, s.data() + end, v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return neg ? -v : v;
}

} // namespace detail

// ---------------------------------------------------------------- Date

std::string Date::yyyymmdd() const {
    if (empty())
        return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m % 100, d % 100);
    return buf;
}

Date Date::fromYmd(std::string_view s) {
    std::string t = trimmed(s);
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
    if (!validDate(y, m, d))
        return {};
    return {y, m, d};
}

std::string Date::mdy() const {
    if (empty())
        return "  /  /  ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m % 100, d % 100, y % 100);
    return buf;
}

// ---------------------------------------------------------------- values

namespace {

bool writableType(char t) { return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L'; }

// The text of an N or F field for a value, right-aligned in the field: with
// the field's decimals when they fit, else with as many as fit (a whole
// number when none do), each count rounded as fixedtext rounds. nullopt when
// even the integer part does not fit, or the value is not finite.
std::optional<std::string> numberText(const FieldDef& f, double value) {
    for (int d = f.decimals < 0 ? 0 : f.decimals; d >= 0; --d) {
        auto t = fixedtext(value, d);
        if (!t)
            return std::nullopt;
        if (static_cast<int>(t->size()) <= f.width)
            return std::string(static_cast<size_t>(f.width) - t->size(), ' ') + *t;
    }
    return std::nullopt;
}

} // namespace

namespace detail {

// The bytes of an N or F field for a value (numberText); a value whose
// integer part does not fit is refused, naming the field and the value.
std::string numberBytes(const fs::path& file, const FieldDef& f, double value) {
    if (!std::isfinite(value))
        throw DbfError(file, "field " + f.name + ": the value is not a finite number");
    auto t = numberText(f, value);
    if (!t)
        throw DbfError(file, "field " + f.name + ": " + fixedtext(value, 0).value_or("") +
                                 " does not fit in " + std::to_string(f.width) +
                                 " characters, even without decimals");
    return *t;
}

} // namespace detail

namespace {

// Numeric text for a character field, as numtext writes it: fixed decimals,
// no leading blanks, cut only in the decimals to fit. decimals < 0 writes as
// few as the value needs (up to ten).
std::string numericTextBytes(const fs::path& file, const FieldDef& f, double value, int decimals) {
    if (!std::isfinite(value))
        throw DbfError(file, "field " + f.name + ": the value is not a finite number");
    auto t = numtext(value, decimals, f.width);
    if (!t)
        throw DbfError(file, "field " + f.name + ": " +
                                 fixedtext(value, decimals < 0 ? 0 : decimals).value_or("") +
                                 " does not fit in " + std::to_string(f.width) + " characters");
    return *t + std::string(static_cast<size_t>(f.width) - t->size(), ' ');
}

// A whole text that is a number (blanks around allowed): sign, digits, point.
std::optional<double> wholeNumber(std::string_view s) {
    std::string t = trimmed(s);
    if (t.empty())
        return std::nullopt;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+')
        i = 1;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return leadingNumber(t);
}

} // namespace

int Table::fieldIndex(std::string_view name) const {
    // Names are held in lower case and mostly asked for so: an exact match
    // first, then one in any case.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (iequals(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const FieldDef& Table::field(std::string_view name) const { return fields_[requireField(name)]; }

int Table::requireField(std::string_view name) const {
    int i = fieldIndex(name);
    if (i < 0)
        throw DbfError(file_, "the table has no field " + std::string(name));
    return i;
}

void Table::requireRec(int recno) const {
    if (!valid(recno))
        throw DbfError(file_, "record " + std::to_string(recno) + " does not exist (the table has " +
                                  std::to_string(recCount()) + " records)");
}

bool Table::deleted(int recno) const {
    requireRec(recno);
    return rec(recno)[0] == '*';
}

void Table::setDeleted(int recno, bool del) {
    requireRec(recno);
    std::string r = recCopy(recno);
    r[0] = del ? '*' : ' ';
    storeRecord(recno, std::move(r));
    noteStructural(); // membership of orders that hide deleted rows changes
}

std::vector<int> Table::scan(bool showDeleted) const {
    std::vector<int> out;
    out.reserve(recs_.count());
    for (size_t i = 0; i < recs_.count(); ++i)
        if (showDeleted || *recs_.at(i) != '*')
            out.push_back(static_cast<int>(i) + 1);
    return out;
}

void Table::requireFieldNo(int field) const {
    if (field < 0 || field >= fieldCount())
        throw DbfError(file_, "the table has no field number " + std::to_string(field) + " (it has " +
                                  std::to_string(fieldCount()) + " fields)");
}

std::string_view Table::rawAt(int recno, int field) const {
    requireRec(recno);
    requireFieldNo(field);
    // Every record is recLen_ bytes and every field lies within it.
    return std::string_view(rec(recno) + 1 + offsets_[field], static_cast<size_t>(fields_[field].width));
}

std::string Table::raw(int recno, std::string_view field) const {
    requireRec(recno);
    return decode(rawAt(recno, requireField(field)));
}

void Table::strAt(int recno, int field, std::string& out) const {
    // Blanks and NULs are the same bytes in every code page, so the value is
    // trimmed before it is decoded.
    std::string_view b = rawAt(recno, field);
    size_t end = b.size();
    // A wide text field is mostly trailing blanks: skip them eight at a time.
    static constexpr uint64_t eightBlanks = 0x2020202020202020ULL;
    for (uint64_t w; end >= 8; end -= 8) {
        std::memcpy(&w, b.data() + end - 8, 8);
        if (w != eightBlanks)
            break;
    }
    while (end > 0 && (b[end - 1] == ' ' || b[end - 1] == '\0'))
        --end;
    size_t begin = 0;
    if (fields_[field].type == 'N' || fields_[field].type == 'F')
        while (begin < end && b[begin] == ' ')
            ++begin;
    decodeInto(b.substr(begin, end - begin), out);
}

std::string Table::strAt(int recno, int field) const {
    std::string out;
    strAt(recno, field, out);
    return out;
}

std::string Table::str(int recno, std::string_view field) const {
    requireRec(recno);
    return strAt(recno, requireField(field));
}

double Table::numAt(int recno, int field) const {
    std::string_view b = rawAt(recno, field);
    bool numeric = fields_[field].type == 'N' || fields_[field].type == 'F';
    const double v = leadingNumber(b, numeric); // asterisks, garbage and blanks read as 0
    // Another program may write an exponent ("1e308") into a numeric field.
    // Such a number counts only when the field could hold it in plain
    // digits; a larger one reads as 0, as the asterisks of a field that
    // overflowed do, so no sum or product built from it runs to infinity.
    if (numeric && std::fabs(v) >= kPlainLimit[std::min(fields_[field].width, kPlainDigits)])
        return 0.0;
    return v;
}

double Table::num(int recno, std::string_view field) const {
    requireRec(recno);
    return numAt(recno, requireField(field));
}

Date Table::date(int recno, std::string_view field) const {
    requireRec(recno);
    return Date::fromYmd(rawAt(recno, requireField(field)));
}

bool Table::logicalAt(int recno, int field) const {
    std::string_view b = rawAt(recno, field);
    size_t i = 0;
    while (i < b.size() && b[i] == ' ')
        ++i;
    if (i == b.size())
        return false;
    const char c = b[i];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

bool Table::logical(int recno, std::string_view field) const {
    requireRec(recno);
    return logicalAt(recno, requireField(field));
}

std::string Table::fieldBytes(const FieldDef& f, std::string_view text) const {
    std::string bytes;
    switch (f.type) {
    case 'N':
    case 'F': {
        if (allBlank(text))
            return std::string(static_cast<size_t>(f.width), ' ');
        auto v = wholeNumber(text);
        if (!v)
            throw DbfError(file_, "field " + f.name + ": \"" + std::string(text) + "\" is not a number");
        return numberBytes(file_, f, *v);
    }
    case 'D': {
        if (allBlank(text))
            return std::string(static_cast<size_t>(f.width), ' ');
        Date d = Date::fromYmd(text);
        if (d.empty())
            throw DbfError(file_,
                           "field " + f.name + ": \"" + std::string(text) + "\" is not a date (yyyymmdd)");
        bytes = d.yyyymmdd();
        bytes.resize(f.width, ' ');
        return bytes;
    }
    case 'L': {
        std::string t = trimmed(text);
        char c = ' ';
        if (t.empty())
            c = ' ';
        else if (t == "T" || t == "t" || t == "Y" || t == "y")
            c = 'T';
        else if (t == "F" || t == "f" || t == "N" || t == "n")
            c = 'F';
        else if (t == "?")
            c = '?';
        else
            throw DbfError(file_, "field " + f.name + ": \"" + t + "\" is not a logical value");
        bytes.assign(f.width, ' ');
        bytes[0] = c;
        return bytes;
    }
    case 'C': {
        bytes = encode(text, file_);
        // Cut to the field, never through the middle of a two-byte character.
        if (static_cast<int>(bytes.size()) > f.width)
            bytes.resize(fitted(bytes, static_cast<size_t>(f.width)));
        bytes.resize(f.width, ' ');
        return bytes;
    }
    default:
        throw DbfError(file_,
                       "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot be written");
    }
}

void Table::setStr(int recno, std::string_view field, std::string_view text) {
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    std::string bytes = fieldBytes(f, text);
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setNum(int recno, std::string_view field, double value, int decimals) {
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    std::string bytes;
    if (f.type == 'N' || f.type == 'F')
        bytes = numberBytes(file_, f, value);
    else if (f.type == 'C')
        bytes = numericTextBytes(file_, f, value, decimals);
    else
        throw DbfError(file_,
                       "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a number");
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

std::vector<std::pair<int, std::string>> Table::numsBytes(
    int i, const std::vector<std::pair<int, double>>& values) const {
    const FieldDef& f = fields_[i];
    if (f.type != 'N' && f.type != 'F' && f.type != 'C')
        throw DbfError(file_,
                       "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a number");
    std::vector<std::pair<int, std::string>> bytes;
    bytes.reserve(values.size());
    for (const auto& [recno, value] : values) {
        requireRec(recno);
        bytes.emplace_back(recno, f.type == 'C' ? numericTextBytes(file_, f, value, -1)
                                                : numberBytes(file_, f, value));
    }
    return bytes;
}

void Table::checkNums(std::string_view field, const std::vector<std::pair<int, double>>& values) const {
    numsBytes(requireField(field), values);
}

void Table::setNums(std::string_view field, const std::vector<std::pair<int, double>>& values) {
    if (values.empty())
        return;
    const int i = requireField(field);
    writeFieldBatch(i, numsBytes(i, values));
}

// Writes new bytes of field `i` into many records: each changed record once,
// one write for each run of adjacent changed records, one header update, and
// nothing at all for records whose bytes stay the same.
void Table::writeFieldBatch(int i, const std::vector<std::pair<int, std::string>>& bytes) {
    const FieldDef& f = fields_[i];
    const size_t at = 1 + static_cast<size_t>(offsets_[i]);
    const size_t width = static_cast<size_t>(f.width);
    // The value each record ends with, in file order: a record named twice
    // takes the later value, and one whose bytes stay the same is left out.
    std::vector<std::pair<int, const std::string*>> given;
    given.reserve(bytes.size());
    for (const auto& [recno, b] : bytes)
        given.emplace_back(recno, &b);
    std::stable_sort(given.begin(), given.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<int, const std::string*>> next;
    for (size_t k = 0; k < given.size(); ++k) {
        if (k + 1 < given.size() && given[k + 1].first == given[k].first)
            continue;
        const std::string& b = *given[k].second;
        const std::string_view now(rec(given[k].first) + at, width);
        if (b.size() == width && now == b)
            continue;
        next.push_back(given[k]);
    }
    if (next.empty())
        return;

    // Runs of adjacent records: (first index in next, one past the last).
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = 0; k < next.size(); ++k) {
        if (k > 0 && next[k].first == next[k - 1].first + 1)
            ++runs.back().second;
        else
            runs.emplace_back(k, k + 1);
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
        if (written > 0)
            noteStructural();
        restamp(fd.fd);
        throw;
    }
    for (const auto& [recno, rec] : next)
        noteEdit(recno);
    try {
        writeHeaderCountsTo(fd.fd);
    } catch (...) {
        restamp(fd.fd);
        throw;
    }
}

void Table::setDate(int recno, std::string_view field, const Date& d) {
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (f.type != 'D' && f.type != 'C')
        throw DbfError(file_,
                       "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot hold a date");
    if (!d.empty() && !validDate(d.y, d.m, d.d))
        throw DbfError(file_, "field " + f.name + ": " + std::to_string(d.y) + "-" + std::to_string(d.m) +
                                  "-" + std::to_string(d.d) + " is not a valid date");
    std::string bytes = d.yyyymmdd();
    if (static_cast<int>(bytes.size()) > f.width)
        throw DbfError(file_, "field " + f.name + " is too narrow for a date");
    bytes.resize(f.width, ' ');
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setLogical(int recno, std::string_view field, bool v) {
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (f.type != 'L' && f.type != 'C')
        throw DbfError(file_, "field " + f.name + " of type '" + std::string(1, f.type) +
                                  "' cannot hold a logical value");
    std::string bytes(f.width, ' ');
    bytes[0] = v ? 'T' : 'F';
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, bytes);
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::setBlank(int recno, std::string_view field) {
    requireRec(recno);
    int i = requireField(field);
    const FieldDef& f = fields_[i];
    if (!writableType(f.type))
        throw DbfError(file_,
                       "field " + f.name + " of type '" + std::string(1, f.type) + "' cannot be written");
    std::string r = recCopy(recno);
    r.replace(1 + offsets_[i], f.width, std::string(f.width, ' '));
    storeRecord(recno, std::move(r));
    noteEdit(recno);
}

void Table::appendToFile(const Lent& f, size_t before) {
    const std::string_view added = recs_.bytes().substr(before * recs_.recLen());
    try {
        writeAll(f.fd, {added, std::string_view("\x1A", 1)},
                 static_cast<off_t>(headerLen_) + static_cast<off_t>(before) * recLen_, file_);
        writeHeaderCountsTo(f.fd);
    } catch (...) {
        recs_.truncate(before);
        restamp(f.fd); // the header's count still leaves the new bytes out
        throw;
    }
}

int Table::appendBlank() {
    const Lent f = openForWrite();
    const size_t before = recs_.count();
    recs_.appendBlank(); // taken back when the file does not get it
    appendToFile(f, before);
    noteStructural();
    return recCount();
}

int Table::appendFrom(const Table& src, bool includeDeleted) {
    requireRead();
    src.requireRead();
    // Map each of our fields to the source field of the same name.
    std::vector<int> from(fields_.size(), -1);
    for (size_t i = 0; i < fields_.size(); ++i)
        from[i] = src.fieldIndex(fields_[i].name);

    std::vector<int> rows = src.scan(includeDeleted);
    // Built apart from our own records (src may be this table), then taken
    // over and written; taken back when the file does not get them.
    Records added(recLen_);
    added.reserve(rows.size());
    for (int r : rows) {
        char* rec = added.appendBlank();
        if (src.deleted(r))
            rec[0] = '*';
        const std::string_view srec = src.recs_.view(static_cast<size_t>(r - 1));
        for (size_t i = 0; i < fields_.size(); ++i) {
            int j = from[i];
            if (j < 0)
                continue;
            const FieldDef& f = fields_[i];
            const FieldDef& g = src.fields_[j];
            std::string_view sb = srec.substr(1 + src.offsets_[j], g.width);
            if (allBlank(sb))
                continue;
            std::string bytes;
            bool gNum = g.type == 'N' || g.type == 'F';
            switch (f.type) {
            case 'N':
            case 'F':
                if (g.type == 'D' || g.type == 'L')
                    continue;
                bytes = numberBytes(file_, f, leadingNumber(sb));
                break;
            case 'D': {
                Date d = Date::fromYmd(sb);
                if (g.type == 'L' || gNum || d.empty())
                    continue;
                bytes = d.yyyymmdd();
                break;
            }
            case 'L': {
                std::string t = trimmed(sb);
                char c = t.empty() ? ' ' : t[0];
                if (c == 't' || c == 'y' || c == 'Y')
                    c = 'T';
                else if (c == 'f' || c == 'n' || c == 'N')
                    c = 'F';
                if (c != 'T' && c != 'F' && c != '?')
                    continue;
                bytes.assign(1, c);
                break;
            }
            case 'C': {
                std::string text = gNum ? trimmed(src.decode(sb)) : rtrimmed(src.decode(sb));
                bytes = encode(text, file_);
                if (static_cast<int>(bytes.size()) > f.width) {
                    if (gNum)
                        throw DbfError(file_, "field " + f.name + ": the number " + text +
                                                  " does not fit in " + std::to_string(f.width) +
                                                  " characters");
                    bytes.resize(fitted(bytes, static_cast<size_t>(f.width)));
                }
                break;
            }
            default: continue;
            }
            bytes.resize(f.width, ' ');
            std::memcpy(rec + 1 + offsets_[i], bytes.data(), static_cast<size_t>(f.width));
        }
    }
    if (added.count() == 0)
        return 0;
    if (recs_.count() + added.count() > UINT32_MAX)
        throw DbfError(file_, "too many records");

    const Lent f = openForWrite();
    const size_t before = recs_.count();
    std::memcpy(recs_.grow(added.count()), added.bytes().data(), added.bytes().size());
    appendToFile(f, before);
    noteStructural();
    return static_cast<int>(added.count());
}

} // namespace tavo
