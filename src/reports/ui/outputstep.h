// The output step of the report dialogs, with the real windows.
//
// After a build has loaded its report-line table into work area 25:
//
//   OutputState out;   // print_loc, printfilename; keep it between runs
//   run_output_step(this, ctx, OutputForm::repo_print, "table13", out);
//
// shows the output choice dialog of the family and prints (system printer
// dialog, then the printer), previews (QPrintPreviewDialog over the same
// renderer and printer settings) or writes the text file chosen in
// printtofile to the reports folder (ctx.state.file_path). Store errors are
// caught and shown; nothing is thrown to the caller.
#pragma once

#include "app/common/commands.h"
#include "reports/output.h"
#include "reports/reportlines.h"

#include <chrono>
#include <functional>
#include <memory>

class QDialog;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace tavo {

class QtOutputSinks : public OutputSinks {
public:
    QtOutputSinks(QWidget* parent, std::filesystem::path reportsFolder, std::function<void()> refresh = {});
    ~QtOutputSinks() override;

    int choose(OutputForm form) override;
    bool print(const std::vector<ReportLine>& lines, const ReportLayout& layout) override;
    void preview(const std::vector<ReportLine>& lines, const ReportLayout& layout) override;
    std::optional<std::string> fileName() override;
    bool writeFile(const std::filesystem::path& file, const std::string& text) override;

    // The printer that print and preview use.
    QPrinter& printer();

    // Test hooks. `exec` runs each modal dialog of the step (the output
    // choice, printtofile, the "Print Job Cancelled" window and the
    // preview); it defaults to QDialog::exec. `printerDialog` asks for a
    // printer; it defaults to QPrintDialog and returns false on cancel.
    std::function<int(QDialog&)> exec;
    std::function<bool(QPrinter&)> printerDialog;
    std::chrono::milliseconds cancelledTimeout{std::chrono::seconds(60)};

private:
    // Printing to a file (the printer's output file): whole or not at all.
    bool printToFile(QPrinter& p, const std::vector<ReportLine>& lines, const ReportLayout& layout);

    QWidget* parent_;
    std::filesystem::path folder_;
    std::function<void()> refresh_;
    std::unique_ptr<QPrinter> printer_;
};

// Sizes a preview to read without resizing: most of the screen of
// `parent` (preview_screen_share per cent of each side), centred on it, the
// pages shown at the width of the window.
inline constexpr int preview_screen_share = 90;
void fit_preview(QPrintPreviewDialog& dlg, QWidget* parent);

// The keyboard of a preview: its page view has the focus when it opens (and
// whenever the preview is given the focus), PageUp and PageDown turn to the
// previous and the next page, the arrows scroll, and Ctrl+plus and
// Ctrl+minus zoom in and out as the tool bar's buttons do.
void preview_keys(QPrintPreviewDialog& dlg);

// The output step over the report-line table open in work area 25 (or, when
// the area is empty, the layout's table opened there from the work folder).
OutputResult run_output_step(QWidget* parent, AppContext& ctx, OutputForm form, const std::string& layoutName,
                             OutputState& st);
// The same with given sinks (tests).
OutputResult run_output_step(AppContext& ctx, OutputSinks& sinks, OutputForm form,
                             const std::string& layoutName, OutputState& st);

} // namespace tavo
