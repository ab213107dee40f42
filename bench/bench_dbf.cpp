// Times the table store on tables of 10,000 and 100,000 rows: open (read and
// check the file), building a name order and a budget-key/date order, and a
// full scan reading two fields of every row. The figures should grow about
// tenfold from the small table to the large one.
#include "datasets/dbf.h"
#include "fixture/tempdir.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace tavo;

namespace {

// Writes a tractors-like table of n rows straight as bytes (the store's own
// writer goes record by record and would dominate the setup).
void writeTable(const fs::path& file, int n) {
    struct F {
        const char* name;
        char type;
        int width, dec;
    };
    const F fields[] = {{"NAME", 'C', 20, 0},     {"SIZE", 'C', 10, 0},    {"BUDID", 'C', 4, 0},
                        {"PURPRICE", 'C', 11, 0}, {"BDOPDATE", 'D', 8, 0}, {"USAGE", 'N', 14, 2},
                        {"COMMENT", 'C', 40, 0}};
    const int nf = sizeof fields / sizeof fields[0];
    int recLen = 1;
    for (const auto& f : fields)
        recLen += f.width;
    std::string h(32 + 32 * nf + 1, '\0');
    h[0] = 0x03;
    h[1] = 124;
    h[2] = 1;
    h[3] = 1;
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(4, uint32_t(n), 4);
    put(8, uint32_t(h.size()), 2);
    put(10, uint32_t(recLen), 2);
    h[29] = 0x03;
    int off = 1;
    for (int i = 0; i < nf; ++i) {
        size_t at = 32 + 32 * size_t(i);
        std::memcpy(&h[at], fields[i].name, std::strlen(fields[i].name));
        h[at + 11] = fields[i].type;
        put(at + 12, uint32_t(off), 4);
        h[at + 16] = char(fields[i].width);
        h[at + 17] = char(fields[i].dec);
        off += fields[i].width;
    }
    h[32 + 32 * nf] = 0x0D;
    std::mt19937 rng(7);
    std::string recs;
    recs.reserve(size_t(n) * recLen + 1);
    char buf[128];
    for (int r = 0; r < n; ++r) {
        std::string rec = " ";
        std::string name;
        for (int k = 0; k < 12; ++k)
            name += char('a' + rng() % 26);
        std::snprintf(buf, sizeof buf, "%-20s%-10u%4u%-11u%04u%02u%02u%14.2f%-40s", name.c_str(),
                      unsigned(rng() % 400), unsigned(1 + rng() % 9999), unsigned(rng() % 500000),
                      unsigned(2000 + rng() % 25), unsigned(1 + rng() % 12), unsigned(1 + rng() % 28),
                      double(rng() % 10000000) / 100.0, "comment");
        rec += buf;
        if (r % 10 == 0)
            rec.replace(1 + 20 + 10 + 4 + 11, 8, 8, ' '); // some empty dates
        recs += rec;
    }
    recs += '\x1A';
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << h << recs;
}

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

int main() {
    tavo::fixture::TempDir dir;
    std::printf("%8s %10s %12s %14s %10s %10s\n", "rows", "open ms", "name order", "budid+date", "scan ms",
                "total ms");
    for (int n : {10000, 100000}) {
        fs::path file = dir / ("bench" + std::to_string(n) + ".dbf");
        writeTable(file, n);
        using clock = std::chrono::steady_clock;
        auto t0 = clock::now();
        auto t = Table::open(file);
        auto t1 = clock::now();
        Order byName(t, keys::upper({"name", "size"}));
        size_t check = byName.recs().size();
        auto t2 = clock::now();
        Order byDate(t, keys::budidDate("bdopdate"));
        check += byDate.recs().size();
        auto t3 = clock::now();
        double total = 0;
        for (int r : t->scan()) {
            total += t->num(r, "usage");
            check += t->str(r, "name").size();
        }
        auto t4 = clock::now();
        std::printf("%8d %10.1f %12.1f %14.1f %10.1f %10.1f\n", n, ms(t0, t1), ms(t1, t2), ms(t2, t3),
                    ms(t3, t4), ms(t0, t4));
        if (check == 0 || total < 0)
            std::printf("unexpected\n");
    }
    return 0;
}
