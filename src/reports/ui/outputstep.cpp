#include "reports/ui/outputstep.h"

#include "app/common/msgbox.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"
#include "reports/ui/outputdialogs.h"
#include "reports/ui/renderer.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace tavo {

void fit_preview(QPrintPreviewDialog& dlg, QWidget* parent) {
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // availableGeometry leaves out task bars and docks. At 90 per cent a free area of 1920 x
        // 1080 gives a window of 1728 x 972, and moving the corner back from the centre by half of
        // that centres it.
        const QRect g = screen->availableGeometry();
        const QSize size(g.width() * preview_screen_share / 100, g.height() * preview_screen_share / 100);
        dlg.resize(size);
        dlg.move(g.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    // Through the dialog's own "Fit width" action, so that its tool bar
    // shows the zoom in use; the widget directly when there is none.
    for (QAction* a : dlg.findChildren<QAction*>()) {
        if (a->objectName() == QLatin1String("fitWidthAction")) {
            a->trigger();
            return;
        }
    }
    if (auto* w = dlg.findChild<QPrintPreviewWidget*>())
        w->fitToWidth();
}

namespace {

// The preview's action of the tool bar whose text is `text` (in the
// dialog's own words, as translated), nullptr when it has none.
QAction* preview_action(QPrintPreviewDialog& dlg, const char* text) {
    const QString want = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* a : dlg.findChildren<QAction*>())
        if (a->text() == want)
            return a;
    return nullptr;
}

// Presses the tool bar button of `action`: the zoom buttons act on their
// clicks, not on their actions.
bool press_tool_button(QPrintPreviewDialog& dlg, QAction* action) {
    if (!action)
        return false;
    for (QToolBar* bar : dlg.findChildren<QToolBar*>())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            b->click();
            return true;
        }
    return false;
}

class PreviewKeys : public QObject {
public:
    PreviewKeys(QPrintPreviewDialog& dlg, QPrintPreviewWidget* preview, QGraphicsView* view)
        : QObject(view), dlg_(dlg), preview_(preview), view_(view) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != view_ || e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods == Qt::NoModifier && (k->key() == Qt::Key_PageDown || k->key() == Qt::Key_PageUp)) {
            turn(k->key() == Qt::Key_PageDown ? 1 : -1);
            return true;
        }
        // Ctrl with "+" (or "=", its key unshifted) and "-", on either
        // keyboard, as the system's zoom keys.
        const bool ctrl = mods == Qt::ControlModifier;
        if (k->matches(QKeySequence::ZoomIn) ||
            (ctrl && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Equal))) {
            zoom(true);
            return true;
        }
        if (k->matches(QKeySequence::ZoomOut) || (ctrl && k->key() == Qt::Key_Minus)) {
            zoom(false);
            return true;
        }
        return false; // the arrows scroll the view
    }

private:
    void turn(int by) {
        // Through the dialog's own action, so that its page number follows.
        if (QAction* a = preview_action(dlg_, by > 0 ? "Next page" : "Previous page"); a && a->isEnabled())
            a->trigger();
        else if (!a)
            preview_->setCurrentPage(preview_->currentPage() + by);
    }
    void zoom(bool in) {
        if (!press_tool_button(dlg_, preview_action(dlg_, in ? "Zoom in" : "Zoom out"))) {
            if (in)
                preview_->zoomIn();
            else
                preview_->zoomOut();
        }
    }

    QPrintPreviewDialog& dlg_;
    QPrintPreviewWidget* preview_;
    QGraphicsView* view_;
};

// True when the file ends with the end mark of a PDF document, which the
// writer puts last: a file cut short by a full disk lacks it.
bool whole_document(const std::filesystem::path& file) {
    // Opened at its end, so that tellg() gives the size. An unreadable or empty file gives a size
    // of -1 or 0 and counts as not whole.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0)
        return false;
    // Only the last 64 bytes are searched, or the whole file when it is shorter, so the cost does
    // not grow with the report.
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string end(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    if (!in.read(end.data(), tail))
        return false;
    return end.find("%%EOF") != std::string::npos;
}

// Forces the file's data to disk and tells whether that worked. A full or failing disk may show
// itself only at fsync or close, so both results count, and the descriptor is closed even when
// fsync fails.
bool synced(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

void preview_keys(QPrintPreviewDialog& dlg) {
    auto* preview = dlg.findChild<QPrintPreviewWidget*>();
    auto* view = preview ? preview->findChild<QGraphicsView*>() : nullptr;
    if (!view)
        return;
    new PreviewKeys(dlg, preview, view);
    // The preview takes the focus for its page view, which scrolls.
    view->setFocusPolicy(Qt::StrongFocus);
    preview->setFocusProxy(view);
    view->setFocus(Qt::OtherFocusReason);
}

QtOutputSinks::QtOutputSinks(QWidget* parent, std::filesystem::path reportsFolder,
                             std::function<void()> refresh)
    : parent_(parent), folder_(std::move(reportsFolder)), refresh_(std::move(refresh)) {
    // Both hooks are plain members that a caller may replace after construction, so the rest of
    // the class opens its modal windows through them and not directly.
    exec = [](QDialog& d) { return d.exec(); };
    printerDialog = [this](QPrinter& p) {
        QPrintDialog dlg(&p, parent_);
        dlg.setObjectName("printdialog");
        return dlg.exec() == QDialog::Accepted;
    };
}

QtOutputSinks::~QtOutputSinks() = default;

// Made on first use and kept as long as the sinks, so print and preview work on the same object.
// Both call configure_printer() before using it, because the page layout depends on the width of
// the report at hand.
QPrinter& QtOutputSinks::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

int QtOutputSinks::choose(OutputForm form) {
    OutputChoiceDialog dlg(form, parent_);
    exec(dlg);
    return dlg.printLoc();
}

bool QtOutputSinks::print(const std::vector<ReportLine>& lines, const ReportLayout& layout) {
    QPrinter& p = printer();
    // The layout is set before the printer dialog opens, so the dialog starts from it.
    // render_report() reads the layout back from the printer and so follows what was changed
    // there.
    configure_printer(p, lines);
    if (!printerDialog(p)) {
        PrintCancelledWindow w(parent_, cancelledTimeout);
        exec(w);
        return false;
    }
    // An output file name on the printer means that the user chose to print to a file; without one
    // the pages go straight to the device.
    if (p.outputFileName().isEmpty()) {
        if (render_report(p, lines, layout) == 0) {
            // The chosen printer could not be drawn on: nothing was printed,
            // so the step must not count as done.
            inform(parent_, "The report cannot be printed on " + p.printerName().toStdString(), "ERROR",
                   MsgIcon::Stop);
            return false;
        }
        return true;
    }
    return printToFile(p, lines, layout);
}

bool QtOutputSinks::printToFile(QPrinter& p, const std::vector<ReportLine>& lines,
                                const ReportLayout& layout) {
    // Printing to a file goes through a hidden temporary file beside it, and
    // the file takes its name only when the whole document is on disk: the
    // PDF writer reports no failed write (a full disk leaves a cut file and
    // a printer that says all went well).
    const QString chosen = p.outputFileName();
    const std::filesystem::path file = chosen.toStdString();
    auto fail = [&](const std::string& why) {
        inform(parent_, error_text(DbfError(file, "cannot be written: " + why)), "ERROR", MsgIcon::Stop);
        return false;
    };
    if (unusable_output_name(file))
        return fail("it is a link or a folder, not a plain file");
    const std::filesystem::path tmp = file.parent_path() / ("." + file.filename().string() + ".part");
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    p.setOutputFileName(QString::fromStdString(tmp.string()));
    const int pages = render_report(p, lines, layout);
    p.setOutputFileName(chosen);
    if (pages == 0) {
        std::filesystem::remove(tmp, ec);
        inform(parent_, "The report cannot be printed on " + chosen.toStdString(), "ERROR", MsgIcon::Stop);
        return false;
    }
    if (!whole_document(tmp) || !synced(tmp)) {
        std::filesystem::remove(tmp, ec);
        return fail("the document could not be written whole (is the disk full?)");
    }
    if (unusable_output_name(file)) {
        std::filesystem::remove(tmp, ec);
        return fail("it is a link or a folder, not a plain file");
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return fail(ec.message());
    }
    return true;
}

void QtOutputSinks::preview(const std::vector<ReportLine>& lines, const ReportLayout& layout) {
    QPrinter& p = printer();
    configure_printer(p, lines);
    QPrintPreviewDialog dlg(&p, parent_);
    dlg.setObjectName("preview");
    fit_preview(dlg, parent_);
    preview_keys(dlg);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&lines, &layout](QPrinter* target) { render_report(*target, lines, layout); });
    exec(dlg);
}

std::optional<std::string> QtOutputSinks::fileName() {
    PrintToFileDialog dlg(folder_, refresh_, parent_);
    exec(dlg);
    return dlg.fileName();
}

bool QtOutputSinks::writeFile(const std::filesystem::path& file, const std::string& text) {
    return write_report_file(parent_, file, text);
}

OutputResult run_output_step(AppContext& ctx, OutputSinks& sinks, OutputForm form,
                             const std::string& layoutName, OutputState& st) {
    try {
        const ReportLayout layout = layout_named(layoutName);
        auto rpt = ctx.areas.at(area::reportlines);
        if (!rpt)
            rpt = ctx.areas.open(area::reportlines, work_table(ctx.state, layout.table));
        const auto lines = read_report_lines(*rpt);
        return output_step(sinks, form, lines, layout, st, ctx.state.file_path);
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
    } catch (const std::invalid_argument& e) {
        inform(ctx.mainWindow, e.what(), "ERROR", MsgIcon::Stop);
    }
    return OutputResult::Cancelled;
}

OutputResult run_output_step(QWidget* parent, AppContext& ctx, OutputForm form, const std::string& layoutName,
                             OutputState& st) {
    QtOutputSinks sinks(parent, ctx.state.file_path, ctx.refresh);
    return run_output_step(ctx, sinks, form, layoutName, st);
}

} // namespace tavo
