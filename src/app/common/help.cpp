/*
 * Writes the built-in help pages to the work folder and shows them in a browser window.
 * install_help_pages puts the pages where help_page says they belong, and show_help reads them
 * from the same path when needed, so edits to a page appear the next time it is shown.
 * install_help_key ties F1 on a form to show_help. A help window belongs to the window that asked
 * for it and is reused while it stays open.
 */
#include "app/common/help.h"
#include "app/common/help_pages.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <fstream>
#include <system_error>

namespace tavo {

namespace {

// Writes one page through a temporary file, so a page is never left half
// written under its own name.
bool write_page(const std::filesystem::path& page, const char* html) {
    std::error_code ec;
    auto tmp = page;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << html;
        // Closing before the test matters: buffered text may fail to reach the disk only now, and
        // the stream state then shows it.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // The temporary file sits in the same folder, so the rename only swaps names and does not copy
    // data.
    std::filesystem::rename(tmp, page, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The bottom edge, in screen coordinates, of the main window's menu bar;
// INT_MIN when the main window is not shown.
int menu_bar_bottom() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* mw = qobject_cast<QMainWindow*>(w);
        if (mw && mw->isVisible() && mw->menuWidget() && mw->menuWidget()->isVisible()) {
            QWidget* bar = mw->menuWidget();
            return bar->mapToGlobal(QPoint(0, bar->height())).y();
        }
    }
    return INT_MIN;
}

} // namespace

// On a screen 1920 wide, a parent spanning x 100 to 899 leaves room for a help window of 640 on
// its right, at x 900. A parent spanning 1000 to 1799 does not, so the window goes to the left, at
// x 360.
QRect help_window_place(const QRect& parentFrame, const QSize& size, const QRect& screen, int menuBottom) {
    QRect r(QPoint(0, 0), size);
    const int top = std::max(screen.top(), menuBottom == INT_MIN ? screen.top() : menuBottom + 1);
    // Beside the parent, on the side with room; otherwise centred on it.
    if (parentFrame.right() + size.width() < screen.right())
        r.moveTopLeft(QPoint(parentFrame.right() + 1, parentFrame.top()));
    else if (parentFrame.left() - size.width() > screen.left())
        r.moveTopLeft(QPoint(parentFrame.left() - size.width(), parentFrame.top()));
    else
        r.moveCenter(parentFrame.center());
    // On the screen and below the main menu bar, so that bar stays in reach.
    if (r.height() > screen.bottom() - top + 1)
        r.setHeight(std::max(120, screen.bottom() - top + 1));
    // The order decides what wins when the window does not fit: top is corrected after bottom and
    // left after right, so the title and left edge stay visible. Only the height was reduced
    // above, and not below 120.
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.top() < top)
        r.moveTop(top);
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    return r;
}

std::filesystem::path help_page(const std::filesystem::path& work, int topic) {
    return work / "help" / (std::to_string(topic) + ".html");
}

bool install_help_pages(const std::filesystem::path& work) {
    std::error_code ec;
    std::filesystem::create_directories(work / "help", ec);
    if (ec)
        return false;
    // A page already there is kept: the user may have edited it. A page that
    // cannot be written does not stop the others.
    bool ok = true;
    for (const HelpPage* p = help_pages_begin(); p != help_pages_end(); ++p) {
        const auto page = help_page(work, p->topic);
        // A page that is simply absent leaves ec clear; ec is set only when the lookup itself
        // failed, and that counts as a failure for this page.
        if (std::filesystem::exists(page, ec))
            continue;
        if (ec || !write_page(page, p->html))
            ok = false;
    }
    return ok;
}

QTextBrowser* show_help(QWidget* parent, const std::filesystem::path& work, HelpTopic topic) {
    QWidget* top = parent ? parent->window() : nullptr;
    // Each top-level window has at most one help window, found by name among its direct children.
    // Without a parent there is nothing to search, so a new window is made for each call.
    QWidget* win = top ? top->findChild<QWidget*>("helpwindow", Qt::FindDirectChildrenOnly) : nullptr;
    QTextBrowser* browser = nullptr;
    const bool fresh = !win;
    if (win) {
        browser = win->findChild<QTextBrowser*>("helpbrowser");
    } else {
        // As a child of the asking window, it stays usable while that window is a modal dialog. It
        // deletes itself on closing, so the returned browser pointer must not be kept beyond that.
        win = new QWidget(top, Qt::Window);
        win->setObjectName("helpwindow");
        win->setAttribute(Qt::WA_DeleteOnClose);
        win->resize(640, 520);
        auto* lay = new QVBoxLayout(win);
        lay->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(win);
        browser->setObjectName("helpbrowser");
        browser->setOpenExternalLinks(false);
        browser->setAccessibleName(QStringLiteral("Help"));
        lay->addWidget(browser);
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), win);
        QObject::connect(esc, &QShortcut::activated, win, &QWidget::close);
    }
    win->setWindowTitle(QStringLiteral("TAVO v6.0 Help"));

    auto page = help_page(work, topic);
    QFile f(QString::fromStdString(page.string()));
    if (f.open(QIODevice::ReadOnly)) {
        // Relative links and images in the page are looked up in the help folder.
        browser->setSearchPaths({QString::fromStdString(page.parent_path().string())});
        browser->setHtml(QString::fromUtf8(f.readAll()));
    } else {
        browser->setPlainText(QStringLiteral("There is no help for topic %1.").arg(int(topic)));
    }
    browser->setProperty("helptopic", int(topic));
    browser->setAccessibleDescription(win->windowTitle());
    // Only a new window is placed, so one the user has moved stays where it is when the topic
    // changes.
    if (fresh && top) {
        QScreen* scr = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
        const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
        const QRect place = help_window_place(top->frameGeometry(), win->size(), avail, menu_bar_bottom());
        win->resize(place.size());
        win->move(place.topLeft());
    }
    win->show();
    win->raise();
    win->activateWindow();
    return browser;
}

void install_help_key(QWidget* form, const std::filesystem::path& work, HelpTopic topic) {
    form->setProperty("helptopic", int(topic));
    auto* sc = new QShortcut(QKeySequence(Qt::Key_F1), form);
    // The shortcut works only while the focus is in this form, so forms with their own F1 do not
    // compete. The lambda holds its own copy of the path, and its connection ends with the form.
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, form, [form, work, topic] { show_help(form, work, topic); });
}

} // namespace tavo
