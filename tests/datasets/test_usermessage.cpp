// The user's text of a store error: the first line names the file as the
// user knows it (a table, a data set, a report file) and says what is
// wrong, without a path; the full path is the last line.
#include "datasets/usermessage.h"

#include "datasets/dbf.h"
#include "datasets/setlock.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"
#include "fixture/writefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace tavo;
using tavo::fixture::TempDir;

namespace {

// An installation folder whose own path holds a blank, as a home folder may.
const fs::path root = "/srv/farm data/tavo60";
// Globals of one source file are initialised from top to bottom, so bud and in must stay below
// root, from which they are built, and above cases, which is built from them.
const fs::path bud = root / "bud_data";
const fs::path in = root / "input_data";

// Without a line break find gives npos, and substr then returns the whole text, so a one-line
// message is its own first line.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// A text of one line comes back whole. A text that ends in a line break gives an empty string, so
// a stray break at the end of a message would fail the comparisons with the path.
std::string last_line(const std::string& s) {
    const size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

struct Case {
    // Says what the case covers and also becomes the test's name. Names must differ within the
    // suite even after every character other than a letter or digit has turned into '_'.
    const char* what;
    fs::path file;
    // Worded as the store words it, without a full stop. The expected lines show two ways of
    // joining it: "cannot be removed" follows the file's name directly, while "cannot write" comes
    // after a colon, because the file is not the one that writes.
    std::string reason;
    std::string first; // the first line the user reads, written out by hand
};

// A reason the store words with a full path inside it.
std::string with(const std::string& head, const fs::path& p, const std::string& tail) {
    // Builds the path with the same string() call the checks use, so the reason holds a full path
    // that error_text has to cut down to its file name, as in "cannot be copied to abud.dbf".
    return head + p.string() + tail;
}

// clang-format off
const Case cases[] = {
    {"table file", bud / "sample" / "bbud.dbf",
     "the table is damaged: header length 1000 exceeds the file size (500 bytes)",
     "The table bbud of the budget data set \"sample\": the table is damaged: header length 1000 exceeds the "
     "file size (500 bytes)."},
    {"input table in capitals", in / "farm1" / "TRACTORS.DBF", "cannot open the table file: Permission denied",
     "The table tractors of the input data set \"farm1\": cannot open the table file: Permission denied."},
    {"kept copy of a rewrite", bud / "sample" / ".bbud.dbf.4242-77@host.old", "cannot be removed: Permission denied",
     "The table bbud of the budget data set \"sample\" cannot be removed: Permission denied."},
    {"kept copy of an earlier version", bud / "sample" / ".cbud.dbf.old", "cannot be put back: Input/output error",
     "The table cbud of the budget data set \"sample\" cannot be put back: Input/output error."},
    {"scratch file of a rewrite", in / "farm1" / "labor.dbf.tmp~", "cannot write: No space left on device",
     "The table labor of the input data set \"farm1\": cannot write: No space left on device."},
    {"staged copy of a table", bud / "sample" / ".ebud.dbf.4242.part", "cannot write its working copy: Disk quota exceeded",
     "The table ebud of the budget data set \"sample\": cannot write its working copy: Disk quota exceeded."},
    {"table of a set being built", bud / ".newset.1.4242.new" / "abud.dbf", "cannot be written",
     "The table abud of the budget data set \"newset\" cannot be written."},
    {"work copy of Combine", bud / "sample" / "new_dbud.dbf", "table file not found",
     "The table dbud of the budget data set \"sample\": table file not found."},
    {"temporary file named in the reason", bud / "sample" / "cbud.dbf",
     with("cannot create the temporary file ", bud / "sample" / "cbud.dbf.tmp~", ": Read-only file system"),
     "The table cbud of the budget data set \"sample\": cannot create the temporary file cbud.dbf.tmp~: Read-only "
     "file system."},
    {"copy target in another set", bud / "sample" / "abud.dbf",
     with("cannot be copied to ", bud / ".combined.4242.new" / "abud.dbf", ": No space left on device"),
     "The table abud of the budget data set \"sample\" cannot be copied to abud.dbf: No space left on device."},
    {"copy target on another drive", in / "farm1" / "param.dbf",
     "cannot be copied to /media/usb stick/tavo60/input_data/farm1/param.dbf: Read-only file system",
     "The table param of the input data set \"farm1\" cannot be copied to param.dbf: Read-only file system."},
    {"work table", root / "work_data" / "whichtab.dbf", "table file not found",
     "The table whichtab: table file not found."},
    {"blank template", root / "base_files" / "blank_dbud.dbf", "cannot be copied: the template is missing",
     "The blank template of the table dbud cannot be copied: the template is missing."},
    {"report file", root / "reports" / "farm.txt", "cannot write: No space left on device",
     "The report file farm.txt: cannot write: No space left on device."},
    {"spreadsheet report file", root / "reports" / "costs.xls", "has more rows than a worksheet holds (65536)",
     "The report file costs.xls has more rows than a worksheet holds (65536)."},
    {"report table", root / "reports" / "tempfile.dbf", "records too long", "The table tempfile: records too long."},
    {"budget set folder", bud / "sample", "is not a folder", "The budget data set \"sample\" is not a folder."},
    {"set folder named with a closing separator", in / "farm1" / "", "is not a data set folder",
     "The input data set \"farm1\" is not a data set folder."},
    {"set folder of the older tree", root / "Input_data" / "old5", "is not a folder",
     "The input data set \"old5\" is not a folder."},
    {"set folder being built", bud / ".newset.4242.new", "the folder cannot be made: No space left on device",
     "The budget data set \"newset\": the folder cannot be made: No space left on device."},
    {"file of a set that is no table", bud / "sample" / ".replace.journal", "cannot be written: Input/output error",
     "The file .replace.journal of the budget data set \"sample\" cannot be written: Input/output error."},
    {"installation folder", root, "cannot create folder: Permission denied",
     "The folder tavo60: cannot create folder: Permission denied."},
    {"data tree", bud, "exists but is not a folder", "The folder bud_data exists but is not a folder."},
    {"printed file elsewhere", "/home/u/out/farm.pdf", "it is a link or a folder, not a plain file",
     "The file farm.pdf: it is a link or a folder, not a plain file."},
    {"table named without a folder", "abud.dbf", "the budget table is not open",
     "The table abud: the budget table is not open."},
    {"a slash in the user's data is no path", bud / "sample" / "cbud.dbf",
     "field cdqty: \"3/4\" is not a number", "The table cbud of the budget data set \"sample\": field cdqty: "
                                              "\"3/4\" is not a number."},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The parameterised tests run under the prefix given below, as Files/ErrorText, so the plain
// TEST(ErrorText, ...) cases form a suite of their own and do not use this class.
class ErrorText : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorText, firstLineNamesTheFileWithoutAPathAndThePathComesLast) {
    const Case& c = GetParam();
    const std::string text = error_text(DbfError(c.file, c.reason));
    EXPECT_EQ(first_line(text), c.first) << text;
    // No '/' but those of words that are no path: the user's own "3/4",
    // the system's "Input/output error".
    std::string line = first_line(text);
    // Works on a copy of the line and removes one occurrence of each word. In the cdqty case "3/4"
    // goes and its quotes stay; a slash left after that can only come from a path.
    for (const char* word : {"3/4", "Input/output"})
        if (const size_t q = line.find(word); q != std::string::npos)
            line.erase(q, std::strlen(word));
    EXPECT_EQ(line.find('/'), std::string::npos) << text;
    // The path is expected exactly as it was given. The folder case with a closing separator
    // therefore ends in "farm1/)", although the first line names the set without the slash.
    EXPECT_EQ(last_line(text), "(" + c.file.string() + ")");
    // One line break means exactly two lines, so nothing may stand between the sentence and the
    // path.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

INSTANTIATE_TEST_SUITE_P(Files, ErrorText, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. "a slash in the user's data is no path" becomes
                             // "a_slash_in_the_user_s_data_is_no_path".
                             std::string n;
                             for (char ch : std::string(i.param.what))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             // The cast above is needed because isalnum is undefined for a
                             // negative char.
                             return n;
                         });

TEST(ErrorText, driveIsNamedAsTheOptionsGiveIt) {
    // A drive has no file name to shorten to, so its full text stands in the first line too,
    // backslash included.
    EXPECT_EQ(error_text(DbfError(fs::path("q:\\"), "names no drive")),
              "The drive q:\\ names no drive.\n(q:\\)");
}

TEST(ErrorText, errorWithoutAFileIsItsReasonAsASentence) {
    // With an empty path there is nothing to name and no path line follows. The reason alone gets
    // a capital letter and a full stop.
    EXPECT_EQ(error_text(DbfError(fs::path(), "no budget data set is open")), "No budget data set is open.");
}

TEST(ErrorText, messageMadeForTheUserStandsAsItIs) {
    const TableChangedError changed(bud / "sample" / "bbud.dbf");
    // An error that already carries its finished text must come back unchanged; wrapping it again
    // would name the table twice. The next two checks hold that text to the same rule as the
    // others: the table is named and the first line has no path.
    EXPECT_EQ(error_text(changed), changed.what());
    EXPECT_EQ(first_line(error_text(changed)).find('/'), std::string::npos);
    EXPECT_NE(first_line(error_text(changed)).find("bbud"), std::string::npos);

    const SetInUse inUse(bud / "sample", ProcessStamp::self());
    EXPECT_EQ(error_text(inUse), inUse.what());
    // The cast hides the real type from the compiler, as a handler for std::exception would, so
    // error_text has to recognise the error at run time to give the same text.
    EXPECT_EQ(error_text(static_cast<const std::exception&>(inUse)), inUse.what());
}

TEST(ErrorText, fileSystemErrorIsNamedByItsFiles) {
    // The sentence is built from the first path and the error code. The "cannot copy" given here
    // does not appear in it, and the code's message starts in lower case after the colon. Both
    // paths follow, each in its own parentheses, so this text has three lines instead of two.
    const fs::filesystem_error e("cannot copy", bud / "sample" / "bbud.dbf", bud / "copy" / "bbud.dbf",
                                 std::make_error_code(std::errc::permission_denied));
    const std::string text = error_text(static_cast<const std::exception&>(e));
    EXPECT_EQ(text, "The table bbud of the budget data set \"sample\": permission denied.\n(" +
                        (bud / "sample" / "bbud.dbf").string() + ")\n(" +
                        (bud / "copy" / "bbud.dbf").string() + ")");
}

TEST(ErrorText, otherErrorsKeepTheirOwnText) {
    // Unlike a DbfError without a file, a plain exception gets no full stop added.
    EXPECT_EQ(error_text(std::runtime_error("Not enough memory")), "Not enough memory");
    const DbfError e(in / "farm1" / "param.dbf", "table file not found");
    EXPECT_EQ(error_text(static_cast<const std::exception&>(e)), error_text(e));
}

// Errors the store really throws, from files in a real folder laid out as an
// installation's.
TEST(ErrorText, storeErrorsOfRealFilesNameTheirTable) {
    TempDir dir;
    // The folder names matter: the expected text takes "budget" from bud_data and the set's name
    // from sample, so a table placed straight in the temporary folder would not be described this
    // way.
    const fs::path set = dir / "tavo60" / "bud_data" / "sample";
    fs::create_directories(set);
    const fs::path bbud = set / "bbud.dbf";
    fixture::write_file(bbud, std::string(40, '\x03')); // a header that names no field list
    try {
        Table::open(bbud);
        // Only records the failure, so the part on cbud below still runs.
        ADD_FAILURE() << "a damaged table was opened";
    } catch (const DbfError& e) {
        const std::string text = error_text(e);
        // rfind with position 0 can match only at the start, so this tests a prefix. The exact
        // damage reported after it is left open.
        EXPECT_EQ(first_line(text).rfind(
                      "The table bbud of the budget data set \"sample\": the table is damaged", 0),
                  0u)
            << text;
        EXPECT_EQ(first_line(text).find('/'), std::string::npos) << text;
        EXPECT_EQ(last_line(text), "(" + bbud.string() + ")");
    }

    const fs::path cbud = set / "cbud.dbf";
    auto t = Table::create(cbud, {{"cbudid", 'C', 6, 0}, {"cqty", 'N', 8, 2}});
    // Gives the rewrite a record to carry over as well as the header.
    t->appendBlank();
    {
        // A rewrite on a full disk fails while it writes its temporary file.
        fixture::FailingWrites full(1);
        // The inner braces end the life of full as soon as the check is done, before t and the
        // temporary folder are destroyed.
        try {
            t->addFields({{"cnote", 'C', 10, 0}});
            ADD_FAILURE() << "the rewrite did not fail";
        } catch (const DbfError& e) {
            const std::string text = error_text(e);
            EXPECT_EQ(first_line(text).rfind("The table cbud of the budget data set \"sample\"", 0), 0u)
                << text;
            // The system's text for a full disk is asked for at run time, since its wording
            // depends on the platform.
            EXPECT_NE(first_line(text).find(std::strerror(ENOSPC)), std::string::npos) << text;
            EXPECT_EQ(first_line(text).find('/'), std::string::npos) << text;
            EXPECT_EQ(last_line(text).front(), '(');
            // Only the folder is required here, because the path reported may be that of the table
            // or of the temporary file beside it.
            EXPECT_NE(last_line(text).find(set.string()), std::string::npos) << text;
        }
    }
}

} // namespace
