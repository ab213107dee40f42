// Writes a few tables through the store into the folder given as argv[1], for
// tests/interop/check_dbfread.py to read back with another DBF reader.
#include "datasets/dbf.h"

#include <cstdio>
#include <exception>

using namespace tavo;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbf_interop_writer <folder>\n");
        return 2;
    }
    try {
        fs::path dir = argv[1];
        // items: every written type, cp1252 text, a deleted and a blank row.
        auto t = Table::create(dir / "items.dbf", {{"name", 'C', 20, 0},
                                                   {"price", 'N', 10, 2},
                                                   {"qty", 'N', 6, 0},
                                                   {"start", 'D', 8, 0},
                                                   {"owned", 'L', 1, 0},
                                                   {"unit", 'C', 6, 0}});
        int r = t->appendBlank();
        t->setStr(r, "name", "Café crème");
        t->setNum(r, "price", 1234.5);
        t->setNum(r, "qty", -42);
        t->setDate(r, "start", Date{2024, 3, 1});
        t->setLogical(r, "owned", true);
        t->setStr(r, "unit", "hour");
        r = t->appendBlank();
        t->setStr(r, "name", "Ñandú € „quoted“");
        t->setNum(r, "price", 0.005);
        t->setNum(r, "qty", 999999);
        t->setDate(r, "start", Date{1999, 12, 31});
        t->setLogical(r, "owned", false);
        t->setStr(r, "unit", "acre");
        r = t->appendBlank();
        t->setStr(r, "name", "gone");
        t->setNum(r, "price", 7);
        t->setDeleted(r, true);
        t->appendBlank(); // all blank
        r = t->appendBlank();
        t->setStr(r, "name", "  lead blanks");
        t->setNum(r, "price", -999999.99);
        t->setNum(r, "qty", 0);

        // grown: rows first, then columns added, a column widened and a pack.
        auto g = Table::create(dir / "grown.dbf", {{"name", 'C', 20, 0}, {"size", 'C', 8, 0}});
        const char* names[] = {"Tractor 4WD", "Disk", "Planter 12-row"};
        const char* sizes[] = {"160", "24", "12345678"};
        for (int i = 0; i < 3; ++i) {
            r = g->appendBlank();
            g->setStr(r, "name", names[i]);
            g->setStr(r, "size", sizes[i]);
        }
        g->setDeleted(2, true);
        g->addFields({{"usage", 'N', 14, 2}, {"bought", 'D', 8, 0}, {"leased", 'L', 1, 0}});
        g->widenField("size", 10);
        g->pack();
        g->setNum(2, "usage", 1234567.25);
        g->setStr(2, "size", "1234567890");
        g->setDate(1, "bought", Date{2010, 6, 15});

        // empty: a table with no rows after a zap.
        auto e = Table::create(dir / "empty.dbf", {{"budid", 'C', 4, 0}, {"bdopdate", 'D', 8, 0}});
        e->appendBlank();
        e->zap();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
