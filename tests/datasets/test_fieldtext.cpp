// What a field takes as typed: dates as mm/dd/yy, numbers within an N field.
#include "datasets/fieldtext.h"

#include "fixture/tempdir.h"

#include <gtest/gtest.h>

using namespace tavo;

// Two-digit years split at 50: 49 gives 2049 and 50 gives 1950. Three digits are refused, four are
// taken as they stand. The day is checked against the month and leap year, so 02/29/24 passes and
// 02/29/2023 does not.
TEST(ParseMdy, Table) {
    struct Case {
        const char* text;
        int y, m, d;
        // False means no value at all. Blank text is different: it is accepted and gives the empty
        // date, so clearing a field is not an error.
        bool ok;
    };
    const Case cases[] = {
        {"03/01/24", 2024, 3, 1, true},   {"3/1/24", 2024, 3, 1, true},
        {"12/31/99", 1999, 12, 31, true}, {"01/15/49", 2049, 1, 15, true},
        {"01/15/50", 1950, 1, 15, true},  {"02/29/24", 2024, 2, 29, true},
        {"02/29/2023", 0, 0, 0, false},   {"02/29/00", 2000, 2, 29, true},
        {"06/05/2031", 2031, 6, 5, true}, {"", 0, 0, 0, true},
        {"  /  /  ", 0, 0, 0, true},      {"13/01/24", 0, 0, 0, false},
        {"00/10/24", 0, 0, 0, false},     {"04/31/24", 0, 0, 0, false},
        {"4/1", 0, 0, 0, false},          {"ab/01/24", 0, 0, 0, false},
        {"1/1/1/1", 0, 0, 0, false},      {"01/01/245", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto d = parse_mdy(c.text);
        // Fatal, so a wrong verdict ends the test here; past it, a present value is one the case
        // expects.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        // Refused cases have no date to compare, and their zeros in the table are placeholders.
        if (d) {
            EXPECT_EQ(*d, (Date{c.y, c.m, c.d})) << c.text;
        }
    }
}

// The century is dropped on display: 1999 shows as 99, which parse_mdy turns back into 1999. The
// empty date shows as an empty string and not as slashes or zeros.
TEST(ShowMdy, BlankForTheEmptyDate) {
    EXPECT_EQ(show_mdy(Date{2025, 4, 1}), "04/01/25");
    EXPECT_EQ(show_mdy(Date{1999, 12, 31}), "12/31/99");
    EXPECT_EQ(show_mdy(Date{}), "");
}

namespace {
// Name, type, width and decimals. The width counts every character, including the sign and the
// point.
const FieldDef speed{"speed", 'N', 6, 1};
const FieldDef eff{"eff", 'N', 3, 0};
// One character wide: there is no room for a minus sign with a digit, which makes this the edge
// case of the tests below.
const FieldDef ut{"ut", 'N', 1, 0};
} // namespace

// The limits come back as text in the field's own format, ready to be put into a message.
TEST(FieldNumbers, LargestAndSmallestByWidthAndDecimals) {
    // Six characters with one decimal: four digits, the point, one decimal;
    // a minus sign takes one of the four digits.
    EXPECT_EQ(largest_number(speed), "9999.9");
    EXPECT_EQ(smallest_number(speed), "-999.9");
    EXPECT_EQ(largest_number(eff), "999");
    // Three characters without decimals: the sign leaves two digits.
    EXPECT_EQ(smallest_number(eff), "-99");
    EXPECT_EQ(largest_number(ut), "9");
    // A sign would fill the whole field, so the smallest number is zero and not a negative one.
    EXPECT_EQ(smallest_number(ut), "0");
}

// Judges finished text by its value and not by its length. "9999.90" has seven characters but
// fits, as the last zero adds nothing; "999999" has six but is too large, since one decimal and
// the point keep their places. Surrounding blanks are ignored and empty text fits.
TEST(FieldNumbers, CheckOfTypedText) {
    struct Case {
        const FieldDef* f;
        const char* text;
        // Where several rules are broken, the order of the checks shows: 9999.95 is also above
        // 9999.9, yet the answer must be TooManyDecimals.
        TypedNumber want;
    };
    // clang-format off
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
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(check_number(*c.f, c.text), c.want) << c.f->name << " \"" << c.text << '"';
}

// Judges text that is still being typed, so beginnings such as "-" and "." pass here although
// check_number calls them NotANumber. Text is refused once no further typing could mend it:
// "99999" has too many digits for speed, and "-" can lead nowhere in the one-character field.
TEST(FieldNumbers, KeystrokesThatCanStillFit) {
    struct Case {
        const FieldDef* f;
        const char* text;
        // A zero decimal does no harm, so "2.0" stays possible in a whole-number field and "12.30"
        // in one with a single decimal, while "2.5" and "9.99" do not.
        bool fits;
    };
    // clang-format off
    const Case cases[] = {
        {&speed, "", true},      {&speed, "9999", true},   {&speed, "99999", false},
        {&speed, "999.9", true}, {&speed, "9.99", false},  {&speed, "-999", true},
        {&speed, "-9999", false}, {&speed, "1.2.", false}, {&speed, "a", false},
        {&speed, "-", true},     {&speed, ".", true},      {&speed, "12x", false},
        {&ut, "-", false},       {&ut, ".", true},         {&ut, "5", true},
        {&ut, "55", false},      {&eff, "2.", true},       {&eff, "2.0", true},
        {&eff, "2.5", false},    {&speed, "12.30", true},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(number_prefix_fits(*c.f, c.text), c.fits) << c.f->name << " \"" << c.text << '"';
}

// One sentence per field, whatever is wrong with the text: what the field
// takes as a whole, never one rule of it.
TEST(FieldNumbers, MessagesSayWhatTheFieldTakes) {
    // Three different mistakes must give this same sentence.
    const std::string speedTakes = "Speed takes a number up to 9999.9 with at most 1 decimal";
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooLarge), speedTakes);
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooManyDecimals), speedTakes);
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::NotANumber), speedTakes);
    // The lower limit is mentioned only when the number was too small; otherwise the sentence
    // would be longer without helping.
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::TooSmall),
              "Speed takes a number from -999.9 to 9999.9 with at most 1 decimal");
    for (TypedNumber why : {TypedNumber::TooManyDecimals, TypedNumber::TooLarge, TypedNumber::NotANumber})
        EXPECT_EQ(number_message("Efficiency", eff, why), "Efficiency takes a whole number up to 999");
    EXPECT_EQ(number_message("Efficiency", eff, TypedNumber::TooSmall),
              "Efficiency takes a whole number from -99 to 999");
    EXPECT_EQ(number_message("UT", ut, TypedNumber::TooLarge), "UT takes a whole number up to 9");
    // No complaint, no sentence: callers can treat an empty string as "fits".
    EXPECT_EQ(number_message("Speed", speed, TypedNumber::Fits), "");
    const FieldDef quan{"bdpdquan", 'C', 10, 0};
    const FieldDef ref{"bdpdnum", 'C', 4, 0};
    // A character field has no largest number to name, so its limit is given in characters.
    EXPECT_EQ(number_message("Quantity Sold", quan, TypedNumber::NotANumber),
              "Quantity Sold takes a number of at most 10 characters");
    // As a whole number the same kind of field does have a limit: four characters hold at most
    // 9999.
    EXPECT_EQ(number_message("Prod Num", ref, TypedNumber::NotANumber, FieldUse::WholeNumber),
              "Prod Num takes a whole number up to 9999");
    // Although the verdict is TooSmall, no range from -99 is offered, because a whole-number field
    // takes no minus sign.
    EXPECT_EQ(number_message("Number", FieldDef{"taborder", 'N', 3, 0}, TypedNumber::TooSmall,
                             FieldUse::WholeNumber),
              "Number takes a whole number up to 999");
}

// A character field read as a number takes a number whose text fits the
// field, whatever its decimals; a whole-number field only digits.
TEST(FieldNumbers, CheckOfTextFieldsReadAsNumbers) {
    // The fields differ in width so that length decides some cases: "1234567890" just fills the
    // ten characters, and "0.123456789" with its eleven is refused although its value is small.
    // Blanks around the text do not count, so " 9999 " fits in four.
    const FieldDef quan{"bdpdquan", 'C', 10, 0};
    const FieldDef one{"calnum", 'C', 1, 0};
    const FieldDef ref{"bdpdnum", 'C', 4, 0};
    const FieldDef order{"taborder", 'N', 3, 0};
    struct Case {
        const FieldDef* f;
        // WholeNumber is stricter than the field type: it refuses "+1", "-1" and "1.5", and it
        // does so for the numeric field "taborder" too.
        FieldUse use;
        const char* text;
        // Just whether the text fits; which reason is given for a refusal is left open here.
        bool fits;
    };
    // clang-format off
    const Case cases[] = {
        {&quan, FieldUse::Number, "", true},          {&quan, FieldUse::Number, "  12 ", true},
        {&quan, FieldUse::Number, "0.000012", true},  {&quan, FieldUse::Number, "-3.5", true},
        {&quan, FieldUse::Number, "1234567890", true}, {&quan, FieldUse::Number, "12345678901", false},
        {&quan, FieldUse::Number, "0.123456789", false}, {&quan, FieldUse::Number, "x12", false},
        {&quan, FieldUse::Number, "12x", false},      {&quan, FieldUse::Number, "1,200", false},
        {&quan, FieldUse::Number, ".", false},        {&quan, FieldUse::Number, "1e5", false},
        {&one, FieldUse::Number, "7", true},          {&one, FieldUse::Number, "12", false},
        {&ref, FieldUse::WholeNumber, "12", true},    {&ref, FieldUse::WholeNumber, " 9999 ", true},
        {&ref, FieldUse::WholeNumber, "10000", false}, {&ref, FieldUse::WholeNumber, "1.5", false},
        {&ref, FieldUse::WholeNumber, "-1", false},   {&ref, FieldUse::WholeNumber, "+1", false},
        {&order, FieldUse::WholeNumber, "999", true}, {&order, FieldUse::WholeNumber, "1000", false},
        {&order, FieldUse::WholeNumber, "12.5", false}, {&order, FieldUse::WholeNumber, "-5", false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(check_number(*c.f, c.text, c.use) == TypedNumber::Fits, c.fits)
            << c.f->name << " \"" << c.text << '"';
    // While typing: the tip comes as soon as the text cannot fit any more.
    EXPECT_TRUE(number_prefix_fits(quan, "-"));
    // A letter can never become part of a number, so it is refused at once, as is a second
    // character in the one-character field.
    EXPECT_FALSE(number_prefix_fits(quan, "x"));
    EXPECT_FALSE(number_prefix_fits(one, "12"));
    // The point alone is enough for a refusal here, where a numeric field without decimals would
    // still let "2." pass.
    EXPECT_FALSE(number_prefix_fits(ref, "1.", FieldUse::WholeNumber));
    // The width of three sets the limit, so 100 is still possible and 1000 is not.
    EXPECT_FALSE(number_prefix_fits(order, "1000", FieldUse::WholeNumber));
    EXPECT_TRUE(number_prefix_fits(order, "100", FieldUse::WholeNumber));
}

// The character a table cannot store is found without a write, so a window
// can name it before it tries.
TEST(UnstorableChar, FirstCharacterTheCodePageLacks) {
    // The table is created without naming a code page, which gives cp1252; the expected characters
    // below depend on that.
    fixture::TempDir dir;
    auto t = Table::create(dir / "t.dbf", {{"name", 'C', 20, 0}});
    EXPECT_EQ(t->codePageName(), "cp1252");
    struct Case {
        const char* text;
        // The whole UTF-8 character, not its first byte. With two bad ones, as in the last case,
        // the first in the text is named.
        const char* bad; // nullptr: storable
    };
    // clang-format off
    const Case cases[] = {
        {"Kubota", nullptr},         {"", nullptr},
        {"Caf\u00e9 \u20ac5", nullptr}, // é and € are in cp1252
        {"\u0424ord", "\u0424"},      {"ab \u65e5\u0424", "\u65e5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto got = t->unstorableChar(c.text);
        EXPECT_EQ(got.has_value(), c.bad != nullptr) << c.text;
        // Both are tested because a mismatch above does not end the test, and comparing through an
        // empty optional or a null pointer would be undefined.
        if (got && c.bad) {
            EXPECT_EQ(*got, c.bad) << c.text;
            // The same text is refused by a write, and storable text is not.
            int r = t->recCount() ? 1 : t->appendBlank();
            // The check made beforehand and the write must agree, or a window would let text
            // through that the table then refuses.
            EXPECT_THROW(t->setStr(r, "name", c.text), DbfError);
        }
    }
}

// The message for a typed text a field cannot take names the caption and
// what the field takes, then the table, the field and its kind.
TEST(TypedTextProblem, MessagesNameTheCaptionThenTheTableAndField) {
    // Each helper returns an empty string for acceptable text, empty input included, and otherwise
    // two lines: a sentence for the user, then the place in the data.
    fixture::TempDir dir;
    auto t = Table::create(dir / "plots.dbf",
                           {{"name", 'C', 10, 0}, {"speed", 'N', 6, 1}, {"planted", 'D', 8, 0}});
    // The definitions are taken from the table itself, so the kind shown in the second line, such
    // as "numeric 6,1", is what the table holds.
    const FieldDef& name = t->field("name");
    const FieldDef& speed = t->field("speed");
    const FieldDef& planted = t->field("planted");
    struct Case {
        std::string got;
        std::string want;
    };
    // The second line gives the file name without its directory and the field name in capitals.
    // What follows depends on the helper: type and width for a number, nothing for a date, the
    // code page for a character that cannot be stored. FieldUse::Number makes the character field
    // "name" be judged as a number, so "x12" is refused there.
    const Case cases[] = {
        {number_problem(*t, speed, "Speed", "12.5"), ""},
        {number_problem(*t, speed, "Speed", ""), ""},
        {number_problem(*t, speed, "Speed", "1.25"),
         "Speed takes a number up to 9999.9 with at most 1 decimal.\n(plots.dbf, field SPEED, numeric 6,1)"},
        {number_problem(*t, speed, "Speed", "x"),
         "Speed takes a number up to 9999.9 with at most 1 decimal.\n(plots.dbf, field SPEED, numeric 6,1)"},
        {number_problem(*t, name, "Name", "12", FieldUse::Number), ""},
        {number_problem(*t, name, "Name", "x12", FieldUse::Number),
         "Name takes a number of at most 10 characters.\n(plots.dbf, field NAME, character 10)"},
        {date_problem(*t, planted, "Planted", "3/1/24"), ""},
        {date_problem(*t, planted, "Planted", ""), ""},
        {date_problem(*t, planted, "Planted", "2/30/24"),
         "Planted takes a date typed as mm/dd/yy.\n(plots.dbf, field PLANTED)"},
        {text_problem(*t, name, "Name", "Caf\u00e9"), ""},
        {text_problem(*t, name, "Name", "\u0424ord"),
         "Name: The character \"\u0424\" cannot be stored in this data set.\n(plots.dbf, field NAME, code page cp1252)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}
