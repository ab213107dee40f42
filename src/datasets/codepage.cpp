#include "datasets/codepage.h"
#include "core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include <iconv.h>

namespace tavo {

namespace {

// Upper halves (0x80..0xFF) of the built-in code pages; the lower halves are
// ASCII. In cp1252 the five bytes that name no character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) read as the control characters of their own value, as Windows
// reads them, so they survive being read and written back.
// clang-format off
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
constexpr char16_t kCp1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
// clang-format on


// The code page each language-driver byte names, as dBase, FoxPro and
// Visual FoxPro write them. Left out are the bytes whose meaning depends on
// the system that wrote the table (0x57, "the current ANSI code page") and
// those of code pages the system's converter does not have (0x20 cp867,
// 0x68 cp895, 0x69 cp620, 0x8E cp868, 0x98 cp10006): a table with one of
// them is refused rather than read in a guessed code page.
constexpr std::pair<uint8_t, int> kDrivers[] = {
    {0x00, 1252},  {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},
    {0x0A, 850},   {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},
    {0x12, 850},   {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},  {0x18, 437},
    {0x19, 437},   {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},  {0x22, 852},
    {0x23, 852},   {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x4D, 936},  {0x4E, 949},
    {0x4F, 950},   {0x50, 874},  {0x56, 932},  {0x58, 1252}, {0x59, 1252},  {0x5E, 437},  {0x5F, 437},
    {0x60, 850},   {0x61, 1252}, {0x62, 1252}, {0x64, 852},  {0x65, 866},   {0x66, 865},  {0x67, 861},
    {0x6A, 737},   {0x6B, 857},  {0x78, 950},  {0x79, 949},  {0x7A, 936},   {0x7B, 932},  {0x7C, 874},
    {0x7D, 1255},  {0x7E, 1256}, {0x85, 862},  {0x86, 737},  {0x87, 852},   {0x88, 857},  {0x96, 10007},
    {0x97, 10029}, {0x9B, 1250}, {0x9C, 850},  {0xC8, 1250}, {0xC9, 1251},  {0xCA, 1254}, {0xCB, 1253},
    {0xCC, 1257},
};

// The system converter's name of a code page.
std::string iconvName(int number) {
    switch (number) {
    case 10000: return "MACINTOSH";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return "CP" + std::to_string(number);
    }
}

// One conversion direction of the system's converter, for building a table.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` whole; false when the converter refuses it, with
    // `incomplete` set when `in` is only the start of a character.
    bool run(std::string_view in, std::string& out, bool* incomplete = nullptr) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        char buf[32];
        char* ip = const_cast<char*>(in.data());
        size_t il = in.size();
        char* op = buf;
        size_t ol = sizeof buf;
        if (incomplete)
            *incomplete = false;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
            if (incomplete)
                *incomplete = errno == EINVAL;
            return false;
        }
        if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1) || il != 0)
            return false;
        out.assign(buf, sizeof buf - ol);
        return true;
    }

private:
    iconv_t cd_;
};

// The one character of a UTF-32LE text of exactly one character; 0 otherwise.
char32_t oneChar(const std::string& u32) {
    if (u32.size() != 4)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(u32.data());
    return char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24;
}

std::string utf32(char32_t c) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

int CodePage::numberOf(uint8_t driver) {
    for (const auto& [byte, number] : kDrivers)
        if (byte == driver)
            return number;
    return 0;
}

const CodePage* CodePage::of(int number) {
    static std::mutex m;
    static std::map<int, std::unique_ptr<CodePage>> pages; // nullptr: no converter
    std::lock_guard<std::mutex> lock(m);
    auto it = pages.find(number);
    if (it == pages.end())
        it = pages.emplace(number, std::unique_ptr<CodePage>(build(number))).first;
    return it->second.get();
}

CodePage* CodePage::build(int number) {
    if (number <= 0)
        return nullptr;
    std::unique_ptr<CodePage> cp(new CodePage);
    cp->number_ = number;
    const char16_t* builtIn = number == 437    ? kCp437
                              : number == 850  ? kCp850
                              : number == 1252 ? kCp1252
                                               : nullptr;
    if (builtIn) {
        for (int i = 0; i < 128; ++i) {
            cp->single_[i] = builtIn[i];
            cp->rev_.emplace_back(builtIn[i], static_cast<uint16_t>(0x80 + i));
        }
        cp->index();
        return cp.release();
    }

    Converter in("UTF-32LE", iconvName(number)), out(iconvName(number), "UTF-32LE");
    if (!in.ok() || !out.ok())
        return nullptr;
    std::string u, back;
    // Every text is read with ASCII passed through unchanged: a code page
    // whose lower half is not ASCII is not one a table can be read in.
    for (int b = 0; b < 0x80; ++b) {
        const std::string byte(1, static_cast<char>(b));
        if (!in.run(byte, u) || oneChar(u) != static_cast<char32_t>(b))
            return nullptr;
    }
    // A character goes into the table of what can be stored only when the
    // converter writes it back as the same bytes: of two byte sequences that
    // read as one character (as in cp932), the one the converter writes.
    auto storable = [&](char32_t c, std::string_view bytes) {
        return out.run(utf32(c), back) && back == bytes;
    };
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        bool incomplete = false;
        char32_t c = 0;
        if (in.run(byte, u, &incomplete))
            c = oneChar(u);
        if (incomplete) {
            cp->lead_[b - 0x80] = true;
            continue;
        }
        // A byte of 0x80..0x9F that the code page gives no character reads
        // as the control character of its own value, as in cp1252.
        if (!c && b < 0xA0) {
            cp->single_[b - 0x80] = static_cast<char32_t>(b);
            cp->rev_.emplace_back(static_cast<char32_t>(b), static_cast<uint16_t>(b));
            continue;
        }
        cp->single_[b - 0x80] = c;
        if (c && storable(c, byte))
            cp->rev_.emplace_back(c, static_cast<uint16_t>(b));
    }
    if (std::find(std::begin(cp->lead_), std::end(cp->lead_), true) != std::end(cp->lead_)) {
        // Trail bytes start at 0x40 in every two-byte page, so a blank or a
        // NUL never ends a character and trimming the padding is safe.
        cp->pairs_.assign(128 * 256, 0);
        std::string two(2, '\0');
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            if (!cp->lead_[lead - 0x80])
                continue;
            for (int trail = 0x40; trail <= 0xFF; ++trail) {
                two[0] = static_cast<char>(lead);
                two[1] = static_cast<char>(trail);
                if (!in.run(two, u))
                    continue;
                const char32_t c = oneChar(u);
                if (!c)
                    continue;
                cp->pairs_[static_cast<size_t>(lead - 0x80) * 256 + static_cast<size_t>(trail)] = c;
                if (storable(c, two))
                    cp->rev_.emplace_back(c, static_cast<uint16_t>(lead << 8 | trail));
            }
        }
    }
    cp->index();
    return cp.release();
}

void CodePage::index() {
    std::stable_sort(rev_.begin(), rev_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    rev_.erase(std::unique(rev_.begin(), rev_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               rev_.end());
}

void CodePage::decode(std::string_view bytes, std::string& out) const {
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 2);
    if (pairs_.empty()) {
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x80) {
                out += ch;
            } else {
                const char32_t c = single_[b - 0x80];
                utf8_append(out, c ? c : replacement_char);
            }
        }
        return;
    }
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (!lead_[b - 0x80]) {
            const char32_t c = single_[b - 0x80];
            utf8_append(out, c ? c : replacement_char);
            ++i;
        } else if (i + 1 == n) {
            utf8_append(out, replacement_char); // a first byte cut off from its second
            ++i;
        } else {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            const char32_t c = pairs_[static_cast<size_t>(b - 0x80) * 256 + t];
            utf8_append(out, c ? c : replacement_char);
            // A pair that names nothing takes an ASCII second byte along only
            // when it could be a second byte at all.
            i += c || t >= 0x80 ? 2 : 1;
        }
    }
}

std::optional<CodePage::Unstorable> CodePage::encode(std::string_view utf8, std::string& out) const {
    out.clear();
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // A run of ASCII is the same bytes in every code page.
        size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        out.append(utf8.substr(i, ascii - i));
        i = ascii;
        if (i == utf8.size())
            break;
        const Utf8Char u = utf8_next(utf8, i);
        if (!u.valid)
            return Unstorable{std::string(utf8.substr(i, 1)), true};
        const auto it = std::lower_bound(rev_.begin(), rev_.end(), u.cp,
                                         [](const auto& e, char32_t c) { return e.first < c; });
        if (it == rev_.end() || it->first != u.cp)
            return Unstorable{std::string(utf8.substr(i, static_cast<size_t>(u.len))), false};
        if (it->second < 0x100) {
            out += static_cast<char>(it->second);
        } else {
            out += static_cast<char>(it->second >> 8);
            out += static_cast<char>(it->second & 0xFF);
        }
        i += static_cast<size_t>(u.len);
    }
    return std::nullopt;
}

size_t CodePage::fit(std::string_view bytes, size_t width) const {
    if (bytes.size() <= width)
        return bytes.size();
    if (pairs_.empty())
        return width;
    size_t i = 0;
    while (i < width) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const size_t len = b >= 0x80 && lead_[b - 0x80] && i + 1 < bytes.size() ? 2 : 1;
        if (i + len > width)
            break;
        i += len;
    }
    return i;
}

} // namespace tavo
