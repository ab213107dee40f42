#include "support/xls_reader.h"

#include "core/utf8.h"
#include "datasets/dbf.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

namespace tavo {

namespace {

// libgsf must be initialised before use; the flag makes repeated calls harmless, also from several
// threads.
void init_gsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

std::string gerror_text(GError* err) {
    std::string s = err && err->message ? err->message : "unknown error";
    if (err)
        g_error_free(err);
    return s;
}

std::string utf8(const std::u16string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The second unit is then skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        utf8_append(r, cp);
    }
    return r;
}

} // namespace

std::vector<std::uint8_t> read_xls_workbook_stream(const std::filesystem::path& file) {
    init_gsf();
    GError* err = nullptr;
    GsfInput* in = gsf_input_stdio_new(file.string().c_str(), &err);
    if (!in)
        throw DbfError(file, "cannot be read: " + gerror_text(err));
    GsfInfile* ole = gsf_infile_msole_new(in, &err);
    g_object_unref(in);
    if (!ole)
        throw DbfError(file, "is not a compound document: " + gerror_text(err));
    std::vector<std::uint8_t> data;
    GsfInput* wb = gsf_infile_child_by_name(ole, "Workbook");
    if (!wb)
        wb = gsf_infile_child_by_name(ole, "Book");
    if (wb) {
        const gsf_off_t size = gsf_input_size(wb);
        data.resize(static_cast<std::size_t>(size));
        if (size > 0 && !gsf_input_read(wb, static_cast<size_t>(size), data.data()))
            data.clear();
        g_object_unref(wb);
    }
    g_object_unref(ole);
    return data;
}

namespace {

// Numbers in the stream are little-endian. A read past the end gives 0, so a cut-off record yields
// zeros.
unsigned rd16(const std::vector<std::uint8_t>& d, std::size_t p) {
    return p + 1 < d.size() ? d[p] | (d[p + 1] << 8) : 0;
}
std::uint32_t rd32(const std::vector<std::uint8_t>& d, std::size_t p) {
    return rd16(d, p) | (static_cast<std::uint32_t>(rd16(d, p + 2)) << 16);
}

// An XLUnicodeString's characters at p (after its length), n of them.
std::string rdchars(const std::vector<std::uint8_t>& d, std::size_t& p, unsigned n) {
    const bool wide = p < d.size() && (d[p] & 1);
    ++p;
    std::u16string s;
    for (unsigned i = 0; i < n && p < d.size(); ++i) {
        if (wide) {
            s.push_back(static_cast<char16_t>(rd16(d, p)));
            p += 2;
        } else {
            s.push_back(d[p]);
            ++p;
        }
    }
    return utf8(s);
}

void put(XlsSheet& s, unsigned r, unsigned c, XlsCell cell) {
    if (s.rows.size() <= r)
        s.rows.resize(r + 1);
    if (s.rows[r].size() <= c)
        s.rows[r].resize(c + 1);
    s.rows[r][c] = std::move(cell);
}

} // namespace

XlsSheet parse_xls_workbook_stream(const std::vector<std::uint8_t>& d) {
    XlsSheet s;
    std::vector<std::string> sst;
    int bofs = 0;
    for (std::size_t p = 0; p + 4 <= d.size();) {
        const unsigned type = rd16(d, p), len = rd16(d, p + 2);
        const std::size_t b = p + 4;
        p = b + len;
        if (type == 0 && len == 0)
            break; // padding
        switch (type) {
        case 0x0809: ++bofs; break;
        case 0x0085: {
            std::size_t q = b + 7;
            if (s.name == "Sheet1")
                s.name = rdchars(d, q, d[b + 6]);
            break;
        }
        case 0x00FC: { // SST (continuations not followed: tests only)
            const std::uint32_t n = rd32(d, b + 4);
            std::size_t q = b + 8;
            for (std::uint32_t i = 0; i < n && q < p; ++i) {
                const unsigned cch = rd16(d, q);
                q += 2;
                sst.push_back(rdchars(d, q, cch));
            }
            break;
        }
        case 0x0204:
            if (bofs == 2) {
                std::size_t q = b + 8;
                put(s, rd16(d, b), rd16(d, b + 2), XlsCell::txt(rdchars(d, q, rd16(d, b + 6))));
            }
            break;
        case 0x00FD:
            if (bofs == 2) {
                const std::uint32_t i = rd32(d, b + 6);
                put(s, rd16(d, b), rd16(d, b + 2), XlsCell::txt(i < sst.size() ? sst[i] : ""));
            }
            break;
        case 0x0203:
            if (bofs == 2) {
                std::uint64_t bits = rd32(d, b + 6) | (static_cast<std::uint64_t>(rd32(d, b + 10)) << 32);
                double v;
                std::memcpy(&v, &bits, 8);
                put(s, rd16(d, b), rd16(d, b + 2), XlsCell::num(v));
            }
            break;
        case 0x027E:
            if (bofs == 2) {
                const std::uint32_t rk = rd32(d, b + 6);
                double v;
                if (rk & 2)
                    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
                else {
                    std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
                    std::memcpy(&v, &bits, 8);
                }
                if (rk & 1)
                    v /= 100;
                put(s, rd16(d, b), rd16(d, b + 2), XlsCell::num(v));
            }
            break;
        default: break;
        }
        if (bofs == 2 && type == 0x000A)
            break;
    }
    return s;
}

} // namespace tavo
