// Pictures of printed numbers.
//
// A picture is a string of "#" digit positions with at most one "." (the
// decimal point) and optional "," thousands separators, e.g. "#####.##",
// "###,###,###", "###.#". picture() prints a number through it:
//
//   - rounded to as many decimals as there are "#" after the "." (none when
//     there is no "."), half away from zero on the decimal value
//     (rounding.h: 2.675 prints 2.68, not 2.67, and a computed half such as
//     0.75 x 0.74 prints 0.56);
//   - right-aligned in exactly as many characters as the picture has;
//   - a negative number shows "-" just before its first digit; a value that
//     rounds to zero never shows a sign ("-0.00" is never printed);
//   - a "," prints only between two printed digits, else a blank;
//   - zero prints as a zero with the picture's decimals ("    0.00");
//   - a value too wide for its picture first drops its separators (printed
//     with its decimals across the whole width), then its decimals as well
//     (rounded to a whole number); when even that does not fit, the width is
//     filled with "*", so no wrong digits are ever printed. NaN and
//     infinities print as "*".
//
// Formatting never depends on the user's locale.
//
//   picture(1234.5, "#####.##")     == " 1234.50"
//   picture(5280, "###,###,###")    == "      5,280"
//   picture(1234567.5, "###,###.##") == "1234567.50"
//   picture(123456, "####.##")      == " 123456"
//   picture(12345678, "####.##")    == "*******"
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// A picture with its parts found once, for a printer that prints many
// figures through it: `constexpr Picture usd{"#####.##"};` scans the text
// when the program is compiled, not at every figure. It refers to its text,
// which must outlive it.
class Picture {
public:
    constexpr explicit Picture(std::string_view text) : text_(text) {
        for (char c : text)
            if (c < ' ' || c > '~')
                plain_ = false;
        std::size_t i = 0;
        for (; i < text.size() && text[i] != '.'; ++i)
            if (text[i] == '#')
                wholeDigits_ = true;
        if (i < text.size()) {
            dot_ = i;
            for (++i; i < text.size(); ++i)
                if (text[i] == '#')
                    ++decimals_;
        }
    }
    constexpr std::string_view text() const { return text_; }
    constexpr std::size_t size() const { return text_.size(); }
    // Place of the (first) ".", npos when there is none.
    constexpr std::size_t dot() const { return dot_; }
    // The "#" after the ".": the decimals printed.
    constexpr int decimals() const { return decimals_; }
    // A "#" before the "." (or anywhere in a picture without one).
    constexpr bool wholeDigits() const { return wholeDigits_; }
    // Printable ASCII throughout, so every figure through it is too.
    constexpr bool plain() const { return plain_; }

private:
    std::string_view text_;
    std::size_t dot_ = std::string_view::npos;
    int decimals_ = 0;
    bool wholeDigits_ = false;
    bool plain_ = true;
};

std::string picture(double v, std::string_view pic);
// picture() into `out`, replacing its text and reusing its storage, so a
// printer that prints many figures allocates none of its own.
void picture_into(std::string& out, double v, std::string_view pic);
void picture_into(std::string& out, double v, const Picture& pic);
// picture() written over out[0, pic.size()), for a printer that lays out
// its own text (the device file writes a figure straight into its row).
void picture_to(char* out, double v, const Picture& pic);

// True when `v` does not print as zero through `pic` (0.004 through "#.##"
// prints "0.00" and so counts as zero). "Prints only when not zero" tests
// this.
bool nonzero_printed(double v, std::string_view pic);
bool nonzero_printed(double v, const Picture& pic);

// picture() when the value is not zero as printed, else as many blanks as the
// picture is wide.
std::string picture_nz(double v, std::string_view pic);

// Half-away-from-zero rounding to `decimals` places on the decimal value
// (round_half(2.675, 2) == 2.68): round_half_away of rounding.h, the rule
// the pictures use; printers and line routines use it for cents.
double round_half(double v, int decimals);

} // namespace tavo
