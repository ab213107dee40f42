// The output step: where a loaded report goes (printer, preview, text file).
//
// The report dialogs call, after loading their report-line table:
//
//   OutputState& out = ...;        // kept by the caller between runs
//   run_output_step(parent, ctx, OutputForm::repo_print, "table4", out);  // reports/ui/outputstep.h
//
// which shows the family's output choice dialog and then does what
// output_step() below decides with the Qt sinks. The core here has no Qt: it
// holds the output state, the choice dispatch, the file-name rule of the
// print-to-file dialog and the text of the output file.
#pragma once

#include "core/appstate.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct ReportLine;
struct ReportLayout;

// The five output choice dialogs, one per family; the same face.
enum class OutputForm { repo_print, wfrepo_print, inprepo_print, opsrepo_print, appxrepo_print };
const char* output_form_name(OutputForm f); // "repo_print", ...


// What the output step needs from the user interface. The Qt layer
// implements it with the real dialogs; tests with recorders.
class OutputSinks {
public:
    virtual ~OutputSinks() = default;
    // The output choice dialog: returns print_loc (0..3).
    virtual int choose(OutputForm form) = 0;
    // The printer dialog, then printing; false when the user cancelled it
    // (the sink then shows "Print Job Cancelled") or when the chosen printer
    // could not be printed on (the sink then shows why).
    virtual bool print(const std::vector<ReportLine>& lines, const ReportLayout& layout) = 0;
    virtual void preview(const std::vector<ReportLine>& lines, const ReportLayout& layout) = 0;
    // The print-to-file dialog: the chosen file name with ".txt", or nullopt
    // on Cancel.
    virtual std::optional<std::string> fileName() = 0;
    // Writes the text to the file; false (after telling the user) when the
    // write failed.
    virtual bool writeFile(const std::filesystem::path& file, const std::string& text) = 0;
};

// What an output step did.
enum class OutputResult {
    Cancelled,
    Printed,
    PrintCancelled,
    Previewed,
    Written,
    WriteFailed,
    FileCancelled
};

// Runs one output step over `lines` with `layout`: asks for print_loc, keeps
// it in `st` (a value outside 0..3 counts as 0) and acts on it. For the file
// choice `printfilename` is set from the dialog and the text (report_text)
// is written to `reportsFolder` / that name.
OutputResult output_step(OutputSinks& sinks, OutputForm form, const std::vector<ReportLine>& lines,
                         const ReportLayout& layout, OutputState& st,
                         const std::filesystem::path& reportsFolder);

// The print-to-file name rule. The typed text loses its outer blanks; it must
// then be one plain file name: not empty, none of "/", "\", ":", "*", "?",
// "\"", "<", ">", "|", no control character, no "..", no leading "." (a
// hidden file), and the resulting path
// reports folder / name + ".txt" must lie directly in the reports folder.
// Returns name + `ext`, or nullopt when refused ("Invalid File Name").
// (The spreadsheet summary's twin passes ".xls".)
std::optional<std::string> print_file_name(std::string_view typed, const std::filesystem::path& reportsFolder,
                                           std::string_view ext = ".txt");

inline constexpr int print_file_name_width = 10;

// True when `file` is there but is no plain file that a report may replace:
// a symbolic link (even one to a plain file, which may lie outside the
// reports folder), a folder or a device. A missing file is usable.
bool unusable_output_name(const std::filesystem::path& file);

// Writes `bytes` as `file`, whole or not at all: into a hidden temporary
// file beside it (opened without following links), every write checked,
// synced, then renamed over the name. A failure (a full disk, a link
// planted under the name) leaves an old file of the name as it was and
// throws DbfError naming the file, its reason the operating system's error text. The
// store's write-fault hook (Table::writeFaultHook) is asked before each
// write, so tests can fail one.
void save_output_file(const std::filesystem::path& file, std::string_view bytes);

} // namespace tavo
