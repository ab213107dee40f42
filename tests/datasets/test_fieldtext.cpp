// What a field takes as typed: dates as mm/dd/yy, numbers within an N field.
#include "datasets/fieldtext.h"

#include "fixture/tempdir.h"

#include <gtest/gtest.h>

using namespace tavo;

// Checks the rules between what a user types and what a table field can hold: dates as mm/dd/yy,
// numbers within the width and decimals of an N field, and text within the table's code page. The
// cases are tables of input and expected result. For numbers there are three layers that must
// agree on the limits: number_prefix_fits judges text while it is being typed, check_number judges
// the finished text, and number_message turns a refusal into words. For dates, an empty result
// means refused, while blank input is accepted as the empty date.
TEST(ParseMdy, Table) {
    struct Case { const char* text; int y, m, d; bool ok; };
    // Two-digit years turn over at 50: 49 is 2049 and 50 is 1950. The century is settled before
    // the day is checked, so 02/29/00 is good because 2000 is a leap year. A year of three digits
    // is refused, and so is a date with a part missing or one too many.
    const Case cases[] = {
        {"03/01/24", 2024, 3, 1, true}, {"3/1/24", 2024, 3, 1, true},
        {"12/31/99", 1999, 12, 31, true}, {"01/15/49", 2049, 1, 15, true},
        {"01/15/50", 1950, 1, 15, true}, {"02/29/24", 2024, 2, 29, true},
        {"02/29/2023", 0, 0, 0, false}, {"02/29/00", 2000, 2, 29, true},
        {"06/05/2031", 2031, 6, 5, true}, {"", 0, 0, 0, true},
        {"  /  /  ", 0, 0, 0, true}, {"13/01/24", 0, 0, 0, false},
        {"00/10/24", 0, 0, 0, false}, {"04/31/24", 0, 0, 0, false},
        {"4/1", 0, 0, 0, false}, {"ab/01/24", 0, 0, 0, false},
        {"1/1/1/1", 0, 0, 0, false}, {"01/01/245", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto d = parse_mdy(c.text);
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        // Refused cases also pass the assertion above, with no date to look at.
        if (d) {
            EXPECT_EQ(*d, (Date{c.y, c.m, c.d})) << c.text;
        }
    }
}

// Shown dates can be typed back: 12/31/99 is also a case of ParseMdy and gives 1999 again. The
// empty date shows as nothing, which parse_mdy takes as the empty date.
TEST(ShowMdy, BlankForTheEmptyDate) {
    EXPECT_EQ(show_mdy(Date{2025, 4, 1}), "04/01/25");
    EXPECT_EQ(show_mdy(Date{1999, 12, 31}), "12/31/99");
    EXPECT_EQ(show_mdy(Date{}), "");
}

namespace {
// Width, then decimals. The width counts every character, the point and a minus sign included.
const FieldDef speed{"speed", 'N', 6, 1};
const FieldDef eff{"eff", 'N', 3, 0};
const FieldDef ut{"ut", 'N', 1, 0};
} // namespace

TEST(FieldNumbers, LargestAndSmallestByWidthAndDecimals) {
    // Six characters with one decimal: four digits, the point, one decimal;
    // a minus sign takes one of the four digits.
    EXPECT_EQ(largest_number(speed), "9999.9");
    EXPECT_EQ(smallest_number(speed), "-999.9");
    EXPECT_EQ(largest_number(eff), "999");
    EXPECT_EQ(smallest_number(eff), "-99");
    EXPECT_EQ(largest_number(ut), "9");
    // A field one character wide has no room for a minus sign and a digit, so its smallest number
    // is zero.
    EXPECT_EQ(smallest_number(ut), "0");
}

// The value counts, not the length as typed: 9999.90 is seven characters but fits a field of six,
// because its last zero adds nothing. 999999 is six characters and still too large, since one
// decimal and the point leave four digits. 9999.95 is refused for its decimals rather than rounded
// up to 10000.0, which would not fit. Blanks around a number are ignored, blanks inside it are
// not.
TEST(FieldNumbers, CheckOfTypedText) {
    struct Case {
        const FieldDef* f;
        const char* text;
        TypedNumber want;
    };
    const Case cases[] = {
        {&speed, "", TypedNumber::Fits},          {&speed, " 12.5 ", TypedNumber::Fits},
        {&speed, "9999.9", TypedNumber::Fits},    {&speed, "9999.90", TypedNumber::Fits},
        {&speed, "+5", TypedNumber::Fits},        {&speed, "-999.9", TypedNumber::Fits},
        {&speed, "999999", TypedNumber::TooLarge}, {&speed, "10000", TypedNumber::TooLarge},
        {&speed, "9999.95", TypedNumber::TooManyDecimals}, {&speed, "-1000", TypedNumber::TooSmall},
        {&speed, "x", TypedNumber::NotANumber},   {&speed, "1e5", TypedNumber::NotANumber},
        {&speed, ".", TypedNumber::NotANumber},   {&speed, "-", TypedNumber::NotANumber},
        {&speed, "1.2.3", TypedNumber::NotANumber}, {&speed, "12 3", TypedNumber::NotANumber},
        {&eff, "999", TypedNumber::Fits},         {&eff, "2.0", TypedNumber::Fits},
        {&eff, "1000", TypedNumber::TooLarge},    {&eff, "2.5", TypedNumber::TooManyDecimals},
        {&ut, "9", TypedNumber::Fits},            {&ut, "10", TypedNumber::TooLarge},
        {&ut, "-1", TypedNumber::TooSmall},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_number(*c.f, c.text), c.want) << c.f->name << " \"" << c.text << '"';
}

// Judges unfinished text, so a lone minus or point passes here although check_number refuses it as
// a finished number. It is also stricter in places: eff takes no point at all while typing, yet
// 2.0 as finished text fits.
TEST(FieldNumbers, KeystrokesThatCanStillFit) {
    struct Case {
        const FieldDef* f;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {&speed, "", true},      {&speed, "9999", true},   {&speed, "99999", false},
        {&speed, "999.9", true}, {&speed, "9.99", false},  {&speed, "-999", true},
        {&speed, "-9999", false}, {&speed, "1.2.", false}, {&speed, "a", false},
        {&speed, "-", true},     {&speed, ".", true},      {&speed, "12x", false},
        {&ut, "-", false},       {&ut, ".", false},        {&ut, "5", true},
        {&ut, "55", false},      {&eff, "2.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_prefix_fits(*c.f, c.text), c.fits) << c.f->name << " \"" << c.text << '"';
}

// The limits named in the messages are the ones largest_number and smallest_number give for the
// same field. A field without decimals gets its own wording instead of "at most 0 decimals", and a
// number that fits gives an empty message.
TEST(FieldNumbers, MessagesSayWhatTheFieldTakes) {
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooLarge), "Speed takes at most 9999.9");
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooSmall), "Speed takes at least -999.9");
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooManyDecimals), "Speed takes at most 1 decimal");
    EXPECT_EQ(number_message("Efficiency", eff, TypedNumber::TooManyDecimals),
              "Efficiency takes whole numbers only");
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::NotANumber), "Speed takes numbers only");
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::Fits), "");
}

// The character a table cannot store is found without a write, so a window
// can name it before it tries.
TEST(UnstorableChar, FirstCharacterTheCodePageLacks) {
    fixture::TempDir dir;
    auto t = Table::create(dir / "t.dbf", {{"name", 'C', 20, 0}});
    EXPECT_EQ(t->codePageName(), "cp1252");
    struct Case {
        const char* text;
        const char* bad; // nullptr: storable
    };
    // The last case holds two characters that cp1252 lacks, and the first of them is the one
    // reported. It comes back as a whole UTF-8 character, three bytes here, not as a single byte.
    const Case cases[] = {
        {"Kubota", nullptr},         {"", nullptr},
        {"Caf\u00e9 \u20ac5", nullptr}, // é and € are in cp1252
        {"\u0424ord", "\u0424"},      {"ab \u65e5\u0424", "\u65e5"},
    };
    for (const Case& c : cases) {
        auto got = t->unstorableChar(c.text);
        EXPECT_EQ(got.has_value(), c.bad != nullptr) << c.text;
        // The check above does not stop the test, so this guards against reading a missing result.
        if (got && c.bad) {
            EXPECT_EQ(*got, c.bad) << c.text;
            // The same text is refused by a write, and storable text is not.
            int r = t->recCount() ? 1 : t->appendBlank();
            // A write needs a record, and the new table has none; one is added on the first
            // refused case and reused for the next.
            EXPECT_THROW(t->setStr(r, "name", c.text), DbfError);
        }
    }
}
