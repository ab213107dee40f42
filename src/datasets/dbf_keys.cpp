// The keys the program's orders sort by.
#include "datasets/dbf.h"

namespace tavo {

// ---------------------------------------------------------------- keys

namespace {

// Upper case of ASCII and of the Latin-1 letters (as UTF-8), so names with
// accents order as their capitals do.
std::string upperText(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        char& c = s[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < s.size()) {
            auto n = static_cast<unsigned char>(s[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7)
                s[i + 1] = static_cast<char>(n - 0x20);
            ++i;
        }
    }
    return s;
}

} // namespace

namespace keys {

Order::KeyFn upper(std::vector<std::string> fields) {
    return [fields = std::move(fields)](const Table& t, int recno) {
        std::string k;
        for (const auto& f : fields)
            k += upperText(t.raw(recno, f));
        return k;
    };
}

Order::KeyFn budid() {
    return [](const Table& t, int recno) { return t.raw(recno, "budid"); };
}

Order::KeyFn budidDate(std::string dateField) {
    return [dateField = std::move(dateField)](const Table& t, int recno) {
        Date d = t.date(recno, dateField);
        // An empty date is eight blanks, which sort before every digit.
        return t.raw(recno, "budid") + (d.empty() ? std::string(8, ' ') : d.yyyymmdd());
    };
}

} // namespace keys

} // namespace tavo
