// Reading a table file: the header and its checks, the field descriptors
// and the records, all or none (see Table::load at the end).
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"
#include "core/text.h"

#include "datasets/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

using namespace detail;

namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Reads up to n bytes from `at` on into `to`, going on after a short read or
// a signal; returns the bytes read (fewer at the end of the file), -1 on an
// error (errno set).
ssize_t readAll(int fd, char* to, size_t n, off_t at) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, to + got, std::min(n - got, size_t{1} << 30), at + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Visual FoxPro puts the path of the table's database container (or zeros)
// after the field terminator.
constexpr size_t kVfpBacklink = 263;

bool knownVersion(uint8_t v) {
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
    default: return false;
    }
}

// A table whose structure does not hold together is refused whole: it is
// neither read askew nor written to.
struct Damaged {
    const fs::path& file;
    DbfError operator()(const std::string& why) const {
        return DbfError(file, "the table is damaged: " + why);
    }
};

// The start of a table file as the first read took it, and what its first
// 32 bytes say, checked.
struct Head {
    std::string hdr; // the whole header, and the first records with it
    uint8_t version = 0;
    uint8_t codepage = 0; // the language-driver byte
    const CodePage* page = nullptr;
    uint32_t count = 0;
    uint16_t headerLen = 0;
    uint16_t recLen = 0;
};

Head readHead(const fs::path& file, int fd, uint64_t size) {
    const Damaged damaged{file};
    if (size < 32)
        throw damaged("file too short for a table header (" + std::to_string(size) + " bytes)");
    // The first read takes the whole header (never longer than 65535 bytes)
    // and the first records with it; the rest of the records come in one
    // more read, straight into their block.
    std::string hdr(static_cast<size_t>(std::min<uint64_t>(size, 65536)), '\0');
    const ssize_t got = readAll(fd, hdr.data(), hdr.size(), 0);
    if (got < 32)
        throw DbfError(file, "cannot read the table header");
    hdr.resize(static_cast<size_t>(got));
    auto h = reinterpret_cast<const unsigned char*>(hdr.data());
    uint8_t version = h[0];
    if (!knownVersion(version)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not a DBF table (version byte 0x%02X)", version);
        throw DbfError(file, buf);
    }
    // The texts are read in the code page the header names, or not at all:
    // a table in a code page the program does not know is refused, never
    // read in another one.
    const uint8_t driver = h[29];
    const CodePage* page = CodePage::of(CodePage::numberOf(driver));
    if (!page) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "the table's code page is not one the program can read (language driver byte 0x%02X)",
                      driver);
        throw DbfError(file, buf);
    }
    uint32_t count = le32(h + 4);
    uint16_t headerLen = le16(h + 8);
    uint16_t recLen = le16(h + 10);
    if (headerLen < 33 + 32) // header, one field descriptor and the terminator
        throw damaged("header length " + std::to_string(headerLen) + " is too small for any field");
    if (headerLen > size)
        throw damaged("header length " + std::to_string(headerLen) + " exceeds the file size (" +
                      std::to_string(size) + " bytes)");
    if (headerLen > hdr.size())
        throw DbfError(file, "cannot read the field list");
    return Head{std::move(hdr), version, driver, page, count, headerLen, recLen};
}

// The field descriptors up to the end marker, each checked.
struct FieldList {
    std::vector<FieldDef> fields;
    std::vector<std::string> descs; // each descriptor's 32 bytes as read
    std::vector<int> offsets;       // from the record's start, its deletion flag at 0
    size_t pos = 0;                 // the end marker's place in the header
    int sum = 0;                    // the record length the fields make, flag included
};

FieldList readFields(const fs::path& file, const Head& hd) {
    const Damaged damaged{file};
    const std::string& hdr = hd.hdr;
    const uint16_t headerLen = hd.headerLen;
    const CodePage* page = hd.page;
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
        if (pos + 32 > headerLen)
            break;
        const auto* d = reinterpret_cast<const unsigned char*>(hdr.data() + pos);
        std::string rawName(reinterpret_cast<const char*>(d), 11);
        rawName = rawName.substr(0, rawName.find('\0'));
        FieldDef f;
        std::string utf8Name;
        page->decode(rtrimmed(rawName), utf8Name);
        f.name = lower(utf8Name);
        f.type = static_cast<char>(d[11]);
        if (f.type >= 'a' && f.type <= 'z')
            f.type = static_cast<char>(f.type - 'a' + 'A');
        f.width = d[16];
        f.decimals = (f.type == 'N' || f.type == 'F') ? d[17] : 0;
        int no = static_cast<int>(fields.size()) + 1;
        if (f.name.empty())
            throw damaged("field " + std::to_string(no) + " has no name");
        if (f.width == 0)
            throw damaged("field " + f.name + " has width 0");
        offsets.push_back(sum);
        sum += f.width;
        fields.push_back(f);
        descs.emplace_back(hdr.data() + pos, 32);
        pos += 32;
    }
    if (!terminated)
        throw damaged("the field list has no end marker within the header length");
    if (fields.empty())
        throw damaged("the table has no fields");
    return FieldList{std::move(fields), std::move(descs), std::move(offsets), pos, sum};
}

// The header length must be where the field list says the records begin:
// the terminator, then for Visual FoxPro the 263-byte backlink where the
// writer put one, or the NUL that the first dBase III wrote after the
// terminator (never a record's deletion flag, which is a blank or "*").
// Any other length would read every record shifted and a write would
// land across two records. The record length must be the fields', and the
// file must hold every record the header counts.
void checkLayout(const fs::path& file, const Head& hd, const FieldList& fl, uint64_t size) {
    const Damaged damaged{file};
    const uint8_t version = hd.version;
    const uint16_t headerLen = hd.headerLen, recLen = hd.recLen;
    const uint32_t count = hd.count;
    const std::string& hdr = hd.hdr;
    const std::vector<FieldDef>& fields = fl.fields;
    const size_t pos = fl.pos;
    const int sum = fl.sum;
    const size_t listEnd = pos + 1;
    const bool vfp = version == 0x30 || version == 0x31 || version == 0x32;
    const bool nulPad = !vfp && headerLen == listEnd + 1 && hdr[listEnd] == '\0';
    const bool agrees = headerLen == listEnd || nulPad || (vfp && headerLen == listEnd + kVfpBacklink);
    if (!agrees) {
        std::string expected = std::to_string(listEnd);
        if (vfp)
            expected += " or " + std::to_string(listEnd + kVfpBacklink);
        throw damaged("header length " + std::to_string(headerLen) + " disagrees with the " +
                      std::to_string(fields.size()) + " fields of the header (" + expected + " expected)");
    }
    if (sum != recLen)
        throw damaged("record length " + std::to_string(recLen) + " disagrees with the fields (" +
                      std::to_string(sum) + ")");
    uint64_t available = (size - headerLen) / recLen;
    if (count > available)
        throw damaged("record count " + std::to_string(count) + " exceeds the data in the file (" +
                      std::to_string(available) + " records)");
}

} // namespace

// Read in stages: the header's first bytes, the field descriptors, the
// layout they make checked against the file, then the records; nothing of
// the table changes until every stage has passed.
void Table::load(bool withRecords) {
    // Counted whole by countLoad, so not through Fd.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } in{::open(file_.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throw DbfError(file_, "cannot open the table file: " + sysError());
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throw DbfError(file_, "cannot open the table file: " + sysError());
    const auto size = static_cast<uint64_t>(st.st_size);
    Head hd = readHead(file_, in.fd, size);
    FieldList fl = readFields(file_, hd);
    checkLayout(file_, hd, fl, size);
    const uint32_t count = hd.count;
    const uint16_t headerLen = hd.headerLen, recLen = hd.recLen;
    std::string& hdr = hd.hdr;

    Records recs(recLen);
    if (count > 0 && withRecords) {
        const size_t want = static_cast<size_t>(count) * recLen;
        char* to = recs.grow(count);
        // The records that the first read took along.
        const size_t had = std::min(hdr.size() - headerLen, want);
        std::memcpy(to, hdr.data() + headerLen, had);
        if (had < want) {
            const ssize_t more = readAll(in.fd, to + had, want - had, static_cast<off_t>(headerLen + had));
            if (more < 0 || static_cast<size_t>(more) != want - had)
                throw DbfError(file_, "cannot read the records");
        }
    }
    hdr.resize(headerLen);

    version_ = hd.version;
    codepage_ = hd.codepage;
    page_ = hd.page;
    headerLen_ = headerLen;
    recLen_ = recLen;
    headerFixed_ = hdr.substr(12, 20);
    headerExtra_ = hdr.substr(fl.pos + 1);
    fields_ = std::move(fl.fields);
    fieldDesc_ = std::move(fl.descs);
    offsets_ = std::move(fl.offsets);
    recs_ = std::move(recs);
    unread_ = !withRecords;
    ++reads_;
    // offsets_ count from the start of the record's fields (after the flag).
    for (int& o : offsets_)
        o -= 1;
    stamp_ = stampOf(st);
    noteStructural();
}

} // namespace tavo
