#include "app/common/help.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <fstream>
#include <system_error>

namespace tavo {

namespace {

const char* const kPage990 = R"(<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>TAVO v6.0</title></head>
<body>
<h1>Corvale Budget Generator v6.0</h1>
<p>TAVO builds farm enterprise budgets. It keeps two kinds of data set, each a
folder of tables:</p>
<ul>
<li>an <b>input data set</b> holds the priced resources of a farm: the universal
parameters (fuel prices, interest rates, report title and footnote), labor types,
tractors and harvesters, self-propelled machines, implements, single durable
inputs, operation names, operating input categories and inputs, residual
(allocated) cost items and products with their prices;</li>
<li>a <b>budget data set</b> holds budgets: enterprise budgets and durable input
budgets with their dated field operations, products sold, single durable inputs
and links to durable input budgets.</li>
</ul>
<p>From an open input set and an open budget set the program calculates, per
budget unit, the hours, labor, fuel, repair, lease, ownership, operating input,
durable and residual costs of each budget with its income, monthly flows and
interest on operating capital; it does the same for a whole-farm plan, and
prints the results as report tables, input reports and lists to a printer, a
preview or a file.</p>
<h2>Getting started</h2>
<ol>
<li><b>Files &gt; Create New...</b> makes an empty input or budget data set, or
<b>Files &gt; Open</b> chooses the sets to work with. The main window shows the
folders of the open sets.</li>
<li><b>Inputs</b> edits the tables of the input data set.</li>
<li><b>Budgets</b> specifies budgets; <b>Whole Farm</b> enters the number of units
of each budget in the plan.</li>
<li><b>Reports</b> calculates and prints; <b>Utilities</b> sets the report order,
copies and renumbers budgets and undeletes input records.</li>
<li><b>Files &gt; Save as...</b> copies the open set under another name;
<b>Files &gt; Close</b> closes both sets; <b>Exit</b> ends the program.</li>
</ol>
<p><b>Options</b> chooses the wallpaper and an alternate data drive letter. The
data sets live under <code>tavo60/input_data</code> and
<code>tavo60/bud_data</code> in the home folder (drive C), or under
<code>/mnt/&lt;letter&gt;/tavo60</code> for an alternate drive.</p>
<p>Press F1 on a form for help on that form, where a page is available.</p>
</body>
</html>
)";

} // namespace

std::filesystem::path help_page(const std::filesystem::path& work, int topic) {
    return work / "help" / (std::to_string(topic) + ".html");
}

bool install_help_pages(const std::filesystem::path& work) {
    std::error_code ec;
    std::filesystem::create_directories(work / "help", ec);
    if (ec)
        return false;
    auto page = help_page(work, 990);
    if (std::filesystem::exists(page, ec))
        return true;
    auto tmp = page;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << kPage990;
        if (!out)
            return false;
    }
    std::filesystem::rename(tmp, page, ec);
    return !ec;
}

QTextBrowser* show_help(QWidget* parent, const std::filesystem::path& work, int topic) {
    QWidget* top = parent ? parent->window() : nullptr;
    QWidget* win = top ? top->findChild<QWidget*>("helpwindow", Qt::FindDirectChildrenOnly) : nullptr;
    QTextBrowser* browser = nullptr;
    if (win) {
        browser = win->findChild<QTextBrowser*>("helpbrowser");
    } else {
        win = new QWidget(top, Qt::Window);
        win->setObjectName("helpwindow");
        win->setAttribute(Qt::WA_DeleteOnClose);
        win->resize(640, 520);
        auto* lay = new QVBoxLayout(win);
        lay->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(win);
        browser->setObjectName("helpbrowser");
        browser->setOpenExternalLinks(false);
        lay->addWidget(browser);
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), win);
        QObject::connect(esc, &QShortcut::activated, win, &QWidget::close);
    }
    win->setWindowTitle(QStringLiteral("TAVO v6.0 Help"));

    auto page = help_page(work, topic);
    QFile f(QString::fromStdString(page.string()));
    if (f.open(QIODevice::ReadOnly)) {
        browser->setSearchPaths({QString::fromStdString(page.parent_path().string())});
        browser->setHtml(QString::fromUtf8(f.readAll()));
    } else {
        browser->setPlainText(QStringLiteral("There is no help for topic %1.").arg(topic));
    }
    browser->setProperty("helptopic", topic);
    win->show();
    win->raise();
    win->activateWindow();
    return browser;
}

void install_help_key(QWidget* form, const std::filesystem::path& work, int topic) {
    form->setProperty("helptopic", topic);
    auto* sc = new QShortcut(QKeySequence(Qt::Key_F1), form);
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, form, [form, work, topic] { show_help(form, work, topic); });
}

} // namespace tavo
