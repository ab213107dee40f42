// Builds DBF files byte by byte, so tests can hold tables in the layouts of
// other programs (FoxPro 2.x, Visual FoxPro) and damaged ones.
#pragma once

#include "fixture/files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavo::dbftest {

struct RawField {
    std::string name;
    char type;
    int width;
    int decimals = 0;
};

struct RawTable {
    uint8_t version = 0x03;
    uint8_t codepage = 0x03;
    std::vector<RawField> fields;
    std::vector<std::string> records; // each with its flag byte first
    std::string backlink;             // bytes after the field terminator
    int64_t countOverride = -1;       // record count written in the header
    int64_t headerLenOverride = -1;
    int64_t recLenOverride = -1;
    bool eof = true;
    bool terminator = true;
};

inline void put16(std::string& s, size_t at, unsigned v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline unsigned get16(const std::string& s, size_t at) {
    return unsigned((unsigned char)s[at]) | (unsigned((unsigned char)s[at + 1]) << 8);
}
inline uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char)s[at + i];
    return v;
}

inline std::string bytes(const RawTable& t) {
    int recLen = 1;
    for (const auto& f : t.fields)
        recLen += f.width;
    size_t headerLen = 32 + 32 * t.fields.size() + (t.terminator ? 1 : 0) + t.backlink.size();
    std::string h(headerLen, '\0');
    h[0] = char(t.version);
    h[1] = char(124);
    h[2] = 3;
    h[3] = 1;
    put32(h, 4, uint32_t(t.countOverride >= 0 ? t.countOverride : int64_t(t.records.size())));
    put16(h, 8, unsigned(t.headerLenOverride >= 0 ? t.headerLenOverride : int64_t(headerLen)));
    put16(h, 10, unsigned(t.recLenOverride >= 0 ? t.recLenOverride : recLen));
    h[29] = char(t.codepage);
    int off = 1;
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const auto& f = t.fields[i];
        size_t at = 32 + 32 * i;
        for (size_t k = 0; k < f.name.size() && k < 10; ++k)
            h[at + k] = f.name[k];
        h[at + 11] = f.type;
        put32(h, at + 12, uint32_t(off));
        h[at + 16] = char(f.width);
        h[at + 17] = char(f.decimals);
        off += f.width;
    }
    size_t p = 32 + 32 * t.fields.size();
    if (t.terminator)
        h[p++] = 0x0D;
    h.replace(p, t.backlink.size(), t.backlink);
    for (const auto& r : t.records)
        h += r;
    if (t.eof)
        h += '\x1A';
    return h;
}

} // namespace tavo::dbftest
