#include "reports/xls_writer.h"

#include "core/utf8.h"
#include "datasets/dbf.h"
#include "reports/output.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tavo {

namespace {

// --- BIFF8 records ---

class Biff {
public:
    // Finished records back to back. A body is put together in a vector of its own first, because
    // the record header in front of it carries its length.
    std::vector<std::uint8_t> out;

    void u8(std::vector<std::uint8_t>& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
    // BIFF is little-endian whatever the host is: 0x0809 goes out as 09 08.
    void u16(std::vector<std::uint8_t>& b, unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    void u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    }
    // The size field has 16 bits and is not checked here. The longest body built below is a LABEL
    // of 255 two-byte characters, 8 + 1 + 510 = 519 bytes.
    void record(unsigned type, const std::vector<std::uint8_t>& body) {
        u16(out, type);
        u16(out, static_cast<unsigned>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }
};

// UTF-8 to UTF-16 code units (an invalid byte reads as U+FFFD).
std::u16string utf16(const std::string& s, std::size_t maxChars) {
    std::u16string r;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size() && chars < maxChars; ++chars) {
        const Utf8Char u = utf8_next(s, i);
        i += u.len;
        char32_t cp = u.valid ? u.cp : replacement_char;
        if (cp >= 0x10000) {
            if (chars + 2 > maxChars)
                break;
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            ++chars;
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
    }
    return r;
}

// The characters of an XLUnicodeString after its length: the option byte
// (0 one byte a character, 1 two bytes) and the characters.
void unicode_chars(Biff& b, std::vector<std::uint8_t>& body, const std::u16string& s) {
    const bool wide = std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
    b.u8(body, wide ? 1 : 0);
    for (char16_t c : s) {
        if (wide)
            b.u16(body, c);
        else
            b.u8(body, c);
    }
}

void bof(Biff& b, unsigned dt) {
    std::vector<std::uint8_t> body;
    b.u16(body, 0x0600); // BIFF8
    b.u16(body, dt);     // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(body, 0x0DBB); // build
    b.u16(body, 0x07CC); // year
    b.u32(body, 0);
    b.u32(body, 0x00000006);
    b.record(0x0809, body);
}

// These are positions in the XF list that xls_workbook_stream writes: fifteen style entries take 0
// to 14, so the two cell formats are 15 and 16. A change in the number or order of the xf() calls
// must be matched here.
constexpr unsigned xf_general = 15; // default cell format
constexpr unsigned xf_number = 16;  // "0.00"

} // namespace

std::vector<std::uint8_t> xls_workbook_stream(const XlsSheet& sheet) {
    Biff b;
    std::vector<std::uint8_t> body;
    bof(b, 0x0005);
    body.clear();
    b.u16(body, 0x04B0);
    b.record(0x0042, body); // CODEPAGE: UTF-16
    body.clear();           // WINDOW1
    for (unsigned v : {0u, 0u, 0x3000u, 0x1E00u, 0x38u, 0u, 0u, 1u, 0x258u})
        b.u16(body, v);
    b.record(0x003D, body);
    for (int f = 0; f < 5; ++f) { // FONT (index 4 is never used by the format)
        body.clear();
        for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u})
            b.u16(body, v);
        for (unsigned v : {0u, 0u, 0u, 0u})
            b.u8(body, v);
        const std::u16string arial = u"Arial";
        b.u8(body, static_cast<unsigned>(arial.size()));
        unicode_chars(b, body, arial);
        b.record(0x0031, body);
    }
    auto xf = [&](unsigned fmt, bool style) {
        body.clear();
        b.u16(body, 0);                       // font
        b.u16(body, fmt);                     // number format
        b.u16(body, style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
        b.u8(body, 0x20);                     // bottom aligned
        b.u8(body, 0);
        b.u8(body, 0);
        b.u8(body, style ? 0xF4 : (fmt ? 0x04 : 0x00));
        b.u32(body, 0);
        b.u32(body, 0);
        b.u16(body, 0x20C0);
        b.record(0x00E0, body);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, true);
    xf(0, false); // 15
    xf(2, false); // 16: built-in format 2, "0.00"
    body.clear();
    b.u16(body, 0x8000);
    b.u8(body, 0);
    b.u8(body, 0xFF);
    b.record(0x0293, body); // STYLE Normal
    // BOUNDSHEET, its stream position patched below.
    const std::size_t boundsheet = b.out.size();
    body.clear();
    b.u32(body, 0);
    b.u16(body, 0);
    const std::u16string name = utf16(sheet.name.empty() ? "Sheet1" : sheet.name, 31);
    b.u8(body, static_cast<unsigned>(name.size()));
    unicode_chars(b, body, name);
    b.record(0x0085, body);
    b.record(0x000A, {}); // EOF of the globals

    const std::uint32_t sheetPos = static_cast<std::uint32_t>(b.out.size());
    for (int k = 0; k < 4; ++k)
        b.out[boundsheet + 4 + k] = static_cast<std::uint8_t>((sheetPos >> (8 * k)) & 0xFF);

    bof(b, 0x0010);
    std::size_t ncols = 0;
    for (const auto& r : sheet.rows)
        ncols = std::max(ncols, r.size());
    body.clear(); // DIMENSIONS
    b.u32(body, 0);
    b.u32(body, static_cast<std::uint32_t>(sheet.rows.size()));
    b.u16(body, 0);
    b.u16(body, static_cast<unsigned>(ncols));
    b.u16(body, 0);
    b.record(0x0200, body);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const XlsCell& cell = sheet.rows[r][c];
            body.clear();
            b.u16(body, static_cast<unsigned>(r));
            b.u16(body, static_cast<unsigned>(c));
            if (cell.isText) {
                b.u16(body, xf_general);
                const std::u16string s = utf16(cell.text, 255);
                b.u16(body, static_cast<unsigned>(s.size()));
                unicode_chars(b, body, s);
                b.record(0x0204, body); // LABEL
            } else {
                b.u16(body, xf_number);
                std::uint64_t bits;
                std::memcpy(&bits, &cell.value, 8);
                b.u32(body, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
                b.u32(body, static_cast<std::uint32_t>(bits >> 32));
                b.record(0x0203, body); // NUMBER
            }
        }
    }
    body.clear(); // WINDOW2
    for (unsigned v : {0x06B6u, 0u, 0u, 0x40u, 0u, 0u, 0u, 0u, 0u})
        b.u16(body, v);
    b.record(0x023E, body);
    b.record(0x000A, {});
    // A workbook stream under 4096 bytes would go to the compound file's
    // small-block stream, which some readers of the format do not accept.
    if (b.out.size() < 4096)
        b.out.resize(4096, 0);
    return std::move(b.out);
}

namespace {

void init_gsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace

void write_xls(const std::filesystem::path& file, const XlsSheet& sheet) {
    if (sheet.rows.size() > static_cast<std::size_t>(xls_max_rows))
        throw DbfError(file, "has more rows than a worksheet holds (65536)");
    for (const auto& r : sheet.rows)
        if (r.size() > static_cast<std::size_t>(xls_max_cols))
            throw DbfError(file, "has more columns than a worksheet holds (256)");
    const std::vector<std::uint8_t> stream = xls_workbook_stream(sheet);
    init_gsf();
    // The compound document is laid out in memory and then written as a
    // report file is (beside its name, every write checked, synced, renamed
    // over it), so a full disk or any other failed write is told with its
    // reason and leaves an old file of the name as it was, and a link or a
    // folder under the name is refused as a text report's is.
    GsfOutput* sink = gsf_output_memory_new();
    if (!sink)
        throw DbfError(file, "cannot be written: out of memory");
    bool ok = false;
    if (GsfOutfile* ole = gsf_outfile_msole_new(sink)) {
        GsfOutput* wb = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = wb && gsf_output_write(wb, stream.size(), stream.data());
        if (wb) {
            ok = gsf_output_close(wb) && ok;
            g_object_unref(wb);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    std::string bytes;
    if (ok) {
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        const auto size = static_cast<std::size_t>(gsf_output_size(sink));
        if (data && size > 0)
            bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    g_object_unref(sink);
    if (bytes.empty())
        throw DbfError(file, "cannot be written: the workbook could not be laid out");
    save_output_file(file, bytes);
}

} // namespace tavo
