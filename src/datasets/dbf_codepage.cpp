// A table's texts in its code page: decoded to UTF-8 as they are read,
// encoded as they are written (the code pages themselves: codepage.cpp).
#include "datasets/dbf.h"
#include "core/utf8.h"

#include "datasets/codepage.h"

namespace tavo {

// ---------------------------------------------------------------- code pages

std::string Table::decode(std::string_view bytes) const {
    std::string out;
    decodeInto(bytes, out);
    return out;
}

void Table::decodeInto(std::string_view bytes, std::string& out) const {
    // ASCII is the same in every code page.
    if (ascii_only(bytes)) {
        out.assign(bytes);
        return;
    }
    page_->decode(bytes, out);
}

std::string Table::encode(std::string_view utf8, const fs::path& forMessage) const {
    std::string out;
    if (const auto bad = page_->encode(utf8, out)) {
        if (bad->invalidUtf8)
            throw DbfError(forMessage, "text is not valid UTF-8");
        throw DbfError(forMessage, "the character \"" + bad->ch +
                                       "\" cannot be stored in the table's code page (" + page_->name() +
                                       ")");
    }
    return out;
}

size_t Table::fitted(std::string_view bytes, size_t width) const { return page_->fit(bytes, width); }

std::optional<std::string> Table::unstorableChar(std::string_view utf8) const {
    std::string out;
    if (const auto bad = page_->encode(utf8, out))
        return bad->ch;
    return std::nullopt;
}

bool Table::canHold(std::string_view text) const { return !unstorableChar(text); }

std::string Table::codePageName() const { return page_->name(); }

} // namespace tavo
