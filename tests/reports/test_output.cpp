// The output step's dispatch and the print-to-file name rule.
#include "reports/output.h"

#include "reports/reportlines.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo;

// Stands in for the user's side of the output step. The fields set before a run are the answers it
// hands back. Each method first logs its call, so a test can check which sinks ran and in what
// order, with no dialog, printer or disk involved.
struct Recorder : OutputSinks {
    int choice = 0;
    bool printerChosen = true;
    // Left empty, this acts as a cancelled file dialog; a test that wants a file written must set
    // it.
    std::optional<std::string> name;
    bool writeOk = true;
    std::vector<std::string> calls;
    std::filesystem::path file;
    std::string text;
    OutputForm form{};
    int choose(OutputForm f) override {
        form = f;
        calls.push_back("choose");
        return choice;
    }
    bool print(const std::vector<ReportLine>&, const ReportLayout& l) override {
        calls.push_back("print " + l.name);
        return printerChosen;
    }
    void preview(const std::vector<ReportLine>&, const ReportLayout& l) override {
        calls.push_back("preview " + l.name);
    }
    std::optional<std::string> fileName() override {
        calls.push_back("fileName");
        return name;
    }
    // Keeps the full path and the joined text for later checks, even when writeOk makes it report
    // failure.
    bool writeFile(const std::filesystem::path& f, const std::string& t) override {
        calls.push_back("write");
        file = f;
        text = t;
        return writeOk;
    }
};

// The three blanks ending the first line must be gone from a written file, while the two inside it
// and the two that indent the second line must stay.
const std::vector<ReportLine> lines{{"Table 1.A  x   ", "1", true}, {"  y", "1", false}};

TEST(OutputStep, EachChoiceDoesItsOneThing) {
    const ReportLayout lay = layout_named("table13");
    struct C {
        int choice;
        OutputResult want;
        std::vector<std::string> calls;
        // Expected print_loc afterwards: the choice itself for 1 and 2, but 0 for 7 and -1, which
        // count as a cancel just like 0.
        int loc;
    };
    for (const C& c :
         {C{1, OutputResult::Printed, {"choose", "print table13"}, 1},
          C{2, OutputResult::Previewed, {"choose", "preview table13"}, 2},
          C{0, OutputResult::Cancelled, {"choose"}, 0}, C{7, OutputResult::Cancelled, {"choose"}, 0},
          C{-1, OutputResult::Cancelled, {"choose"}, 0}}) {
        // A new recorder for each case, since calls only grows and would carry entries over.
        Recorder r;
        r.choice = c.choice;
        // 5 is none of the expected locations, so a step that left print_loc alone would fail
        // every case, the cancelled ones included. The file name must survive because no case here
        // picks the file choice.
        OutputState st{5, "keep.txt"};
        EXPECT_EQ(output_step(r, OutputForm::appxrepo_print, lines, lay, st, "/r"), c.want);
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_EQ(st.print_loc, c.loc);
        EXPECT_EQ(st.printfilename, "keep.txt");
        EXPECT_EQ(r.form, OutputForm::appxrepo_print);
    }
}

TEST(OutputStep, CancelledPrinterDialogIsReported) {
    Recorder r;
    r.choice = 1;
    r.printerChosen = false;
    OutputState st;
    EXPECT_EQ(output_step(r, OutputForm::repo_print, lines, layout_named("table1"), st, "/r"),
              OutputResult::PrintCancelled);
}

TEST(OutputStep, FileWritesTheLinesUnderTheChosenName) {
    Recorder r;
    r.choice = 3;
    r.name = "corn.txt";
    OutputState st;
    EXPECT_EQ(output_step(r, OutputForm::repo_print, lines, layout_named("table2"), st,
                          "/home/u/tavo60/reports"),
              OutputResult::Written);
    EXPECT_EQ(st.print_loc, 3);
    EXPECT_EQ(st.printfilename, "corn.txt");
    EXPECT_EQ(r.file, std::filesystem::path("/home/u/tavo60/reports/corn.txt"));
    EXPECT_EQ(r.text, "Table 1.A  x\n  y\n");
}

TEST(OutputStep, FileCancelOrFailedWrite) {
    Recorder r;
    r.choice = 3;
    OutputState st{0, "old.txt"};
    EXPECT_EQ(output_step(r, OutputForm::repo_print, lines, layout_named("table2"), st, "/r"),
              OutputResult::FileCancelled);
    // With no name given the step ends before writeFile, and the earlier file name stays in the
    // state.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"choose", "fileName"}));
    EXPECT_EQ(st.printfilename, "old.txt");

    Recorder w;
    w.choice = 3;
    w.name = "x.txt";
    w.writeOk = false;
    EXPECT_EQ(output_step(w, OutputForm::repo_print, lines, layout_named("table2"), st, "/r"),
              OutputResult::WriteFailed);
}

TEST(PrintFileName, TypedNameIsOnePlainFileName) {
    const std::filesystem::path folder = "/home/u/tavo60/reports";
    struct C {
        const char* typed;
        std::optional<std::string> want;
    };
    // Surrounding blanks are trimmed and ".txt" is added even after an inner dot, so "a.b" gives
    // "a.b.txt". A name with a separator, a wildcard, a tab or two dots in a row is refused whole
    // rather than repaired: "a..b" gives nullopt, not "ab.txt".
    for (const C& c :
         {C{" x ", "x.txt"}, C{"corn 2024", "corn 2024.txt"}, C{"a.b", "a.b.txt"}, C{"../a", std::nullopt},
          C{"a/b", std::nullopt}, C{"", std::nullopt}, C{"          ", std::nullopt}, C{"a\\b", std::nullopt},
          C{"c:x", std::nullopt}, C{"..", std::nullopt}, C{"a..b", std::nullopt}, C{"a*", std::nullopt},
          C{"a?", std::nullopt}, C{"a\"b", std::nullopt}, C{"<a>", std::nullopt}, C{"a|b", std::nullopt},
          C{"a\tb", std::nullopt}, C{".", std::nullopt}}) {
        EXPECT_EQ(print_file_name(c.typed, folder), c.want) << "'" << c.typed << "'";
    }
    // A trailing slash on the folder must not change the result.
    EXPECT_EQ(print_file_name("x", "/home/u/tavo60/reports/"), "x.txt");
}

TEST(OutputForms, Names) {
    // STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(output_form_name(OutputForm::repo_print), "repo_print");
    EXPECT_STREQ(output_form_name(OutputForm::wfrepo_print), "wfrepo_print");
    EXPECT_STREQ(output_form_name(OutputForm::inprepo_print), "inprepo_print");
    EXPECT_STREQ(output_form_name(OutputForm::opsrepo_print), "opsrepo_print");
    EXPECT_STREQ(output_form_name(OutputForm::appxrepo_print), "appxrepo_print");
}

} // namespace
