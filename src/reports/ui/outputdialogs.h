// The dialogs of the output step.
//
// OutputChoiceDialog  "Print, Preview or File": the five output choice
//                     dialogs repo_print, wfrepo_print, inprepo_print,
//                     opsrepo_print and appxrepo_print (objectName = form);
//                     printLoc() is 1 print, 2 preview, 3 file, 0 cancel
//                     (also when closed by its frame or Escape).
// PrintToFileDialog   printtofile, "Print To File ": asks for a name of up
//                     to ten characters in the reports folder; fileName()
//                     is name + ".txt" after OK, nullopt after Cancel
//                     (PrintFileFace gives the twin of another extension).
// PrintCancelledWindow "Print Job Cancelled": closes on a key, a click or
//                     when its timer runs out (60 seconds unless told).
#pragma once

#include "reports/output.h"

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QTimer;

namespace tavo {

class OutputChoiceDialog : public QDialog {
    Q_OBJECT
public:
    OutputChoiceDialog(OutputForm form, QWidget* parent = nullptr);
    int printLoc() const { return print_loc_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void choose(int loc);
    int print_loc_ = 0;
};

// The face of a print-to-file dialog: printtofile, or a twin with another
// title and extension (the spreadsheet summary's "Print To File" / ".xls").
struct PrintFileFace {
    const char* form = "printtofile";
    const char* title = "Print To File ";
    const char* extension = ".txt";
};

class PrintToFileDialog : public QDialog {
    Q_OBJECT
public:
    // `refresh` redraws the main window when a name has been taken.
    PrintToFileDialog(std::filesystem::path reportsFolder, std::function<void()> refresh = {},
                      QWidget* parent = nullptr, PrintFileFace face = {});
    // The chosen name with the face's extension; nullopt after Cancel.
    std::optional<std::string> fileName() const { return name_; }
    QLineEdit* nameField() const { return field_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ok();
    std::filesystem::path folder_;
    std::function<void()> refresh_;
    PrintFileFace face_;
    QLineEdit* field_ = nullptr;
    std::optional<std::string> name_;
};

class PrintCancelledWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintCancelledWindow(QWidget* parent = nullptr,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(60));
    QTimer* timer() const { return timer_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QTimer* timer_ = nullptr;
};

// Writes `text` to `file` all or nothing (save_output_file). On failure
// shows a message naming the file and the reason and returns false.
bool write_report_file(QWidget* parent, const std::filesystem::path& file, const std::string& text);

} // namespace tavo
