/*
 * Puts up the small modal windows that follow a finished report and writes the report text to
 * disk. The first window records whether the output goes to printer, screen or file, the second
 * turns typed text into a checked file name, and the third is a notice that closes by itself. The
 * two that take an answer clear the previous one when they are shown, so the answer has to be read
 * after the window closes and before it is shown again. The writing function stands apart from
 * them: it takes a full path and reports failure through a message and its return value.
 */
#include "reports/ui/outputdialogs.h"

#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Works from the widget's current size, so the show events call it after the base handler. On an
// available area of 1920 by 1040 at the origin, center() is (959, 519), and a 400 by 200 window
// moves to (759, 419). With no screen at all the window stays where it is.
void centre_on_screen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect g = s->availableGeometry();
    w->move(g.center() - QPoint(w->width() / 2, w->height() / 2));
}

// A button that Enter presses while it has the focus.
QPushButton* plain_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(true);
    return b;
}

} // namespace

// --- output choice --------------------------------------------------------

OutputChoiceDialog::OutputChoiceDialog(OutputForm form, QWidget* parent) : QDialog(parent) {
    setObjectName(output_form_name(form));
    setWindowTitle(QStringLiteral("Print, Preview or File"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    // The layout holds the dialog at its size hint, so the user cannot resize it on platforms
    // where the Windows-only flag above has no effect.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* finished = new QLabel(QStringLiteral("Report is Finished."), this);
    finished->setObjectName("finished");
    top->addWidget(finished);

    struct Row {
        const char* caption;
        const char* name;
        const char* explanation;
        int loc;
    };
    // The last number of a row is what print_loc_ holds after its button is clicked. It must not
    // be 0, which choose() treats as Cancel.
    const Row rows[] = {{"Print", "print", "to send output to the printer.", 1},
                        {"Preview", "preview", "to view output on the screen.", 2},
                        {"File", "file", "to send output to a file.", 3}};
    auto* grid = new QGridLayout;
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QStringLiteral("Click"), this), r, 0);
        auto* b = plain_button(QString::fromUtf8(row.caption), row.name, this);
        // Copied because the lambda runs long after the constructor has returned, when the rows
        // array that `row` refers to is gone.
        const int loc = row.loc;
        connect(b, &QPushButton::clicked, this, [this, loc] { choose(loc); });
        grid->addWidget(b, r, 1);
        auto* caption = new QLabel(QString::fromUtf8(row.caption), this);
        caption->setObjectName(QStringLiteral("%1_caption").arg(row.name));
        grid->addWidget(caption, r, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(row.explanation), this), r, 3);
        ++r;
    }
    top->addLayout(grid);
    auto* cancel = plain_button(QStringLiteral("Cancel"), "cancel", this);
    connect(cancel, &QPushButton::clicked, this, [this] { choose(0); });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addStretch();
    top->addLayout(bottom);
    // Frame close and Escape reject the dialog: print_loc stays 0 (Cancel).
}

// Stores the choice before closing, so it is in place when exec() returns. Preview gives 2 and an
// accepted dialog; Cancel gives 0 and a rejected one.
void OutputChoiceDialog::choose(int loc) {
    print_loc_ = loc;
    if (loc == 0)
        reject();
    else
        accept();
}

void OutputChoiceDialog::showEvent(QShowEvent* e) {
    // Without this, a dialog shown a second time and closed by its frame would still hold the
    // choice of the first time.
    print_loc_ = 0;
    QDialog::showEvent(e);
    centre_on_screen(this);
}

// --- print to file ----------------------------------------------------------

PrintToFileDialog::PrintToFileDialog(std::filesystem::path reportsFolder, std::function<void()> refresh,
                                     QWidget* parent, PrintFileFace face)
    : QDialog(parent), folder_(std::move(reportsFolder)), refresh_(std::move(refresh)), face_(face) {
    setObjectName(face_.form);
    setWindowTitle(QString::fromUtf8(face_.title));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Print File Name"), this);
    field_ = new QLineEdit(this);
    field_->setObjectName("printfilename");
    field_->setMaxLength(print_file_name_width);
    nameLabel->setBuddy(field_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(field_);
    auto* ext = new QLabel(QString::fromUtf8(face_.extension), this);
    ext->setObjectName("extension");
    nameRow->addWidget(ext);
    top->addLayout(nameRow);

    auto* locRow = new QHBoxLayout;
    locRow->addWidget(new QLabel(QStringLiteral("File Location:"), this));
    // The real reports folder, where the file goes, with its separator.
    QString shown = QDir::toNativeSeparators(QString::fromStdString(folder_.string()));
    // The separator is added only where it is missing: a drive or file system root already ends
    // with one.
    if (!shown.endsWith(QDir::separator()))
        shown += QDir::separator();
    auto* where = new QLabel(shown, this);
    where->setObjectName("file_path");
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    locRow->addWidget(where);
    locRow->addWidget(new QLabel(QStringLiteral("(without extension)"), this));
    locRow->addStretch();
    top->addLayout(locRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName("ok");
    // Enter in the name field presses OK; Cancel takes Enter only while it has the focus.
    okButton->setDefault(true);
    auto* cancelButton = plain_button(QStringLiteral("Cancel"), "cancel", this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    top->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    // Escape and the frame close bypass this handler, yet they leave no name either: showEvent()
    // empties name_ and ok() fills it only just before accepting.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        name_.reset();
        reject();
    });
}

void PrintToFileDialog::showEvent(QShowEvent* e) {
    // Every opening starts with an empty name.
    field_->clear();
    name_.reset();
    QDialog::showEvent(e);
    centre_on_screen(this);
    field_->setFocus();
}

// Checks in turn the form of the name, what already stands under it, and whether an existing file
// may be replaced. A refusal at any step empties the field and keeps the dialog open, so name_ is
// set only when all three have passed.
void PrintToFileDialog::ok() {
    const std::string typed = field_->text().toStdString();
    const auto name = print_file_name(typed, folder_, face_.extension);
    if (!name) {
        inform(this, "Invalid File Name", "ERROR", MsgIcon::Stop);
        field_->clear();
        field_->setFocus();
        return;
    }
    // A link planted under the name would send the report to its target,
    // which may lie outside the reports folder: such a name is refused.
    if (unusable_output_name(folder_ / *name)) {
        inform(this,
               "\"" + *name + "\" in the reports folder is a link or a folder, not a file: type another name",
               "ERROR", MsgIcon::Stop);
        field_->clear();
        field_->setFocus();
        return;
    }
    // With an error code exists() does not throw; a status that cannot be read counts as no file,
    // and the question is not asked.
    std::error_code ec;
    if (std::filesystem::exists(folder_ / *name, ec)) {
        if (!askYesNo(this, "File Already Exists: Replace it ?", "CAUTION", MsgAnswer::No,
                      MsgIcon::Question)) {
            field_->clear();
            field_->setFocus();
            return;
        }
    }
    name_ = *name;
    // Runs with name_ already set and the dialog still open. The test is needed because calling an
    // empty std::function throws.
    if (refresh_)
        refresh_();
    accept();
}

// --- print job cancelled ------------------------------------------------------

PrintCancelledWindow::PrintCancelledWindow(QWidget* parent, std::chrono::milliseconds timeout)
    : QDialog(parent) {
    setObjectName("printcancelled");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The window has no child that takes keys, so it must be able to hold the focus itself for
    // keyPressEvent() to be reached.
    setFocusPolicy(Qt::StrongFocus);
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setSizeConstraint(QLayout::SetFixedSize);
    auto* text = new QLabel(QStringLiteral("Print Job Cancelled"), this);
    text->setObjectName("message");
    text->setFrameStyle(QFrame::Box | QFrame::Plain);
    text->setMargin(8);
    l->addWidget(text);
    timer_ = new QTimer(this);
    // Fires once per showing; showEvent() starts it, so the time counts from when the notice
    // appears, not from its construction.
    timer_->setSingleShot(true);
    timer_->setInterval(static_cast<int>(timeout.count()));
    connect(timer_, &QTimer::timeout, this, &QDialog::accept);
}

void PrintCancelledWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centre_on_screen(this);
    activateWindow();
    setFocus();
    timer_->start();
}

// Any key closes the notice, Escape included: the base handler is not called, so Escape accepts
// here instead of rejecting. The timer is stopped first so that it cannot fire after the window
// has closed.
void PrintCancelledWindow::keyPressEvent(QKeyEvent*) {
    timer_->stop();
    accept();
}

void PrintCancelledWindow::mousePressEvent(QMouseEvent*) {
    timer_->stop();
    accept();
}

// --- the output file ------------------------------------------------------------

bool write_report_file(QWidget* parent, const std::filesystem::path& file, const std::string& text) {
    // Every write is checked before the file replaces its name: a write that
    // fails (a full disk) leaves an old report as it was.
    std::error_code ec;
    // Looked up before the write, so the message can tell whether an older report was there.
    // symlink_status() does not follow links, so a link does not count as a file, nor does a path
    // whose status cannot be read.
    const bool had = std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec));
    try {
        save_output_file(file, text);
        return true;
    } catch (const DbfError& e) {
        // Wraps the reason in a new error for the same file: a reason "disk full" becomes "cannot
        // be written: disk full", followed by the note on the kept file if there was one.
        // Exceptions of other types pass through to the caller.
        inform(parent,
               error_text(DbfError(file, "cannot be written: " + e.reason() +
                                             (had ? " (the file there before is kept)" : ""))),
               "ERROR", MsgIcon::Stop);
    }
    return false;
}

} // namespace tavo
