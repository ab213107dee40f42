/*
 * Shows the names of the open input and budget sets over a tiled picture and runs the program's
 * commands from a menu bar. Menu actions and F1 run through guarded, which reports an exception
 * and then refreshes the window from the shared state in ctx_. Registered commands pass through
 * runRegistered, which first closes editors, tables or a set where the command needs it. Enabled
 * and disabled items are derived from that state again on focus changes, on use of the menu bar
 * and after commands. An application-wide event filter lets the other windows reach the pads by
 * their hot keys.
 */
#include "app/mainform.h"

#include "app/about.h"
#include "app/common/comboaccess.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/setops.h"
#include "app/open_sets.h"
#include "app/setdialogs.h"
#include "app/setupform.h"
#include "datasets/inputtables.h"
#include "datasets/usermessage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>

#include <exception>

namespace tavo {

// ---------------------------------------------------------------------------
// Wallpaper

Wallpaper::Wallpaper(QWidget* parent) : QWidget(parent) {
    setObjectName("wallpaper");
    // The plain background is painted before paintEvent runs, so the widget is filled even when
    // there is no picture.
    setAutoFillBackground(true);
}

void Wallpaper::setPicture(const QString& file) {
    // refresh passes the name after every command, so an unchanged one must not load the picture
    // again. Only the name is compared, not the file's contents.
    if (file == file_)
        return;
    file_ = file;
    // The old picture goes first: an empty name or a file that cannot be loaded then leaves a null
    // pixmap, which paintEvent takes as nothing to draw.
    pix_ = QPixmap();
    if (!file.isEmpty())
        pix_.load(file);
    update();
}

void Wallpaper::paintEvent(QPaintEvent*) {
    if (pix_.isNull())
        return;
    QPainter p(this);
    p.drawTiledPixmap(rect(), pix_);
}

// ---------------------------------------------------------------------------
// Main window

MainForm::MainForm(AppContext& ctx, const CommandRegistry& reg, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      ctx_(ctx), reg_(reg) {
    setObjectName("mainform");
    setWindowTitle(QStringLiteral("TAVO v6.0"));
    // The drop-down lists of every window keep their captions as their names.
    install_combo_accessibility();

    // The wallpaper is the central widget and the parent of the labels and boxes, so they lie on
    // top of the picture.
    wall_ = new Wallpaper(this);
    setCentralWidget(wall_);
    auto* lay = new QGridLayout(wall_);
    auto* inLabel = new QLabel(QStringLiteral(" Input Data Set Open:"), wall_);
    inputBox_ = new QLineEdit(wall_);
    inputBox_->setObjectName("input_set_name");
    inputBox_->setReadOnly(true);
    inputBox_->setFocusPolicy(Qt::NoFocus);
    inLabel->setBuddy(inputBox_);
    auto* budLabel = new QLabel(QStringLiteral(" Budget Data Set Open:"), wall_);
    budgetBox_ = new QLineEdit(wall_);
    budgetBox_->setObjectName("budget_set_name");
    budgetBox_->setReadOnly(true);
    budgetBox_->setFocusPolicy(Qt::NoFocus);
    budLabel->setBuddy(budgetBox_);
    const int boxWidth = inputBox_->fontMetrics().horizontalAdvance(QString(48, QLatin1Char('M')));
    inputBox_->setMinimumWidth(boxWidth);
    budgetBox_->setMinimumWidth(boxWidth);
    for (QLabel* l : {inLabel, budLabel}) {
        // Each label fills its own background, otherwise the picture would show through behind its
        // text.
        l->setAutoFillBackground(true);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    lay->addWidget(inLabel, 0, 0);
    lay->addWidget(inputBox_, 0, 1);
    lay->addWidget(budLabel, 1, 0);
    lay->addWidget(budgetBox_, 1, 1);
    // The empty third column and third row take all the spare space, which keeps the labels and
    // boxes in the top left corner.
    lay->setColumnStretch(2, 1);
    lay->setRowStretch(2, 1);

    statusBar()->setObjectName("statusbar");
    // The menu must exist before the refresh at the end of the constructor, which looks its
    // actions up in items_.
    buildMenu();

    // exitProgram calls this as its last step and does without it when it is empty.
    exitAction_ = [] { QApplication::quit(); };
    // From here on commands can use this window as a dialog parent and ask for a refresh through
    // the context. The context is only referenced and can outlive the window, so the destructor
    // takes both entries back.
    ctx_.mainWindow = this;
    ctx_.refresh = [this] { refresh(); };

    // The budget editor and other windows change the state behind the menu's
    // back; recompute the enable rules whenever the focus moves between
    // windows and whenever the menu bar is used.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateEnables(); });
    menuBar()->installEventFilter(this);
    // The menu bar serves every window of the program: the pads' hot keys
    // pressed in an editor or the help window reach it too.
    qApp->installEventFilter(this);
    // F1 on the main window opens its topic, as the Help pad does.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName("help_key");
    // The window itself takes no focus (its boxes are read-only), so the key
    // belongs to the window, not to a widget in it.
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { guarded([this] { cmdHelp(); }); });
    setProperty("helptopic", help_topic::contents);
    refresh();
}

MainForm::~MainForm() {
    // Children go after this body, and focus moves while they go: stop
    // listening first.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    menuBar()->removeEventFilter(this);
    // An empty function instead of none, because callers such as DelSetForm::ok call refresh
    // without testing it.
    ctx_.refresh = [] {};
    // Cleared only while it still points to this window, so another window's entry is left alone.
    if (ctx_.mainWindow == this)
        ctx_.mainWindow = nullptr;
}

// The plain name goes to the pad's action and the menu gets a suffix: "pad_files" is the action,
// "pad_files_menu" the menu. items_ holds the action because disabling it disables the whole pad.
QMenu* MainForm::addPad(const QString& text, const QString& name, const QString& status) {
    QMenu* m = menuBar()->addMenu(text);
    m->setObjectName(name + "_menu");
    m->menuAction()->setObjectName(name);
    m->menuAction()->setStatusTip(status);
    items_[name] = m->menuAction();
    connect(m, &QMenu::aboutToShow, this, &MainForm::updateEnables);
    return m;
}

// Makes a pad without a menu. padHotKey tells the two sorts apart by a->menu() and triggers this
// one where it would open the other.
QAction* MainForm::addDirect(const QString& text, const QString& name, const QString& status,
                             std::function<void()> run) {
    QAction* a = menuBar()->addAction(text);
    a->setObjectName(name);
    a->setStatusTip(status);
    items_[name] = a;
    connect(a, &QAction::triggered, this, [this, run] { guarded(run); });
    return a;
}

// Names must be unique across all menus: a repeated one would replace the earlier action in
// items_, and updateEnables could then reach only the later one.
QAction* MainForm::addBar(QMenu* menu, const QString& text, const QString& name, const QString& status,
                          std::function<void()> run) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setStatusTip(status);
    items_[name] = a;
    connect(a, &QAction::triggered, this, [this, run] { guarded(run); });
    return a;
}

// The command is the key looked up in the registry and must match its registration exactly; a
// mismatch shows up only on use, as the "not available yet" message. The caption for that message
// loses the access-key mark, so "&Budget Data Sets" becomes "Budget Data Sets".
QAction* MainForm::addCommandBar(QMenu* menu, const QString& text, const QString& name,
                                 const std::string& command, bool changesSets) {
    QString caption = text;
    caption.remove(QLatin1Char('&'));
    commands_.push_back(command);
    return addBar(menu, text, name, QString(),
                  [this, command, caption, changesSets] { runRegistered(command, caption, changesSets); });
}

// Pads and bars appear in the order of the calls below. The names given to items that
// updateEnables controls must be the ones it uses, since it silently skips a name it cannot find.
void MainForm::buildMenu() {
    // Files
    QMenu* files = addPad(QStringLiteral("&Files"), "pad_files",
                          QStringLiteral("Creates, opens, copies, imports files or quits TAVO"));
    QMenu* create = files->addMenu(QStringLiteral("&Create New..."));
    create->menuAction()->setObjectName("bar_createnew");
    create->menuAction()->setStatusTip(QStringLiteral("Create new ,empty input or budget data sets"));
    items_["bar_createnew"] = create->menuAction();
    addBar(create, QStringLiteral("&Input  Data Set"), "bar_newinpdata", QString(),
           [this] { cmdNewSet(true); });
    addBar(create, QStringLiteral("&Budget Data Set"), "bar_newbuddata", QString(),
           [this] { cmdNewSet(false); });
    addBar(files, QStringLiteral("&Open"), "bar_open",
           QStringLiteral("Open existing  input and budget data sets"), [this] { cmdOpen(); });
    addBar(files, QStringLiteral("C&lose"), "bar_close", QString(), [this] { cmdClose(); });
    files->addSeparator();
    QMenu* saveas = files->addMenu(QStringLiteral("&Save as..."));
    saveas->setObjectName("saveas_menu");
    saveas->menuAction()->setObjectName("bar_saveas");
    saveas->menuAction()->setStatusTip(QStringLiteral("Copy data from one data set to another"));
    items_["bar_saveas"] = saveas->menuAction();
    // The two bars inside have enable rules of their own, so these are worked out again when this
    // submenu opens, not just when Files does.
    connect(saveas, &QMenu::aboutToShow, this, &MainForm::updateEnables);
    addBar(saveas, QStringLiteral("&Input Data Set"), "bar_exporti_set", QString(),
           [this] { cmdSaveAs(true); });
    addBar(saveas, QStringLiteral("&Budget Data Set"), "bar_exportb_set", QString(),
           [this] { cmdSaveAs(false); });
    files->addSeparator();
    QMenu* combine = files->addMenu(QStringLiteral("Co&mbine..."));
    combine->menuAction()->setObjectName("bar_combine");
    items_["bar_combine"] = combine->menuAction();
    addCommandBar(combine, QStringLiteral("&Budget Data Sets"), "bar_combform", "Combine:Budget Data Sets",
                  true);
    files->addSeparator();
    QMenu* imp = files->addMenu(QStringLiteral("&Import v5.x Files..."));
    imp->menuAction()->setObjectName("bar_import");
    items_["bar_import"] = imp->menuAction();
    // The text before the colon has an effect: runRegistered also closes the tables for commands
    // that begin with "Import:" or "Delete:", but not for "Combine:".
    addCommandBar(imp, QStringLiteral("&Input Data Set"), "bar_ximp_input_form", "Import:Input Data Set",
                  true);
    addCommandBar(imp, QStringLiteral("&Budget Data Set"), "bar_ximp_bud_form", "Import:Budget Data Set",
                  true);
    files->addSeparator();
    QMenu* del = files->addMenu(QStringLiteral("&Delete..."));
    del->menuAction()->setObjectName("bar_delete");
    items_["bar_delete"] = del->menuAction();
    // runRegistered compares both Delete commands in full to decide which set to close, so their
    // text has to change in both places together.
    addCommandBar(del, QStringLiteral("&Input Data Sets"), "bar_del_input_form", "Delete:Input Data Sets",
                  true);
    addCommandBar(del, QStringLiteral("&Budget Data Sets"), "bar_del_bud_form", "Delete:Budget Data Sets",
                  true);
    files->addSeparator();
    addBar(files, QStringLiteral("E&xit"), "bar_exit", QStringLiteral("Quits TAVO and ends the program"),
           [this] { exitProgram(); });

    // Inputs
    QMenu* inputs = addPad(QStringLiteral("&Inputs"), "pad_inputs", QString());
    // A new entry in input_tables gets its bar here without further code, but its title must also
    // be registered as a command for the bar to work.
    for (const auto& t : input_tables)
        addCommandBar(inputs, QString::fromUtf8(t.menuText), QStringLiteral("bar_") + t.form, t.title);

    // addDirect does not record commands as addCommandBar does, so these two are entered by hand.
    commands_.push_back("Budgets");
    commands_.push_back("Whole Farm");
    addDirect(QStringLiteral("&Budgets"), "pad_budgets", QStringLiteral("Develop budget  specifications"),
              [this] { runRegistered("Budgets", QStringLiteral("Budgets"), false); });
    addDirect(QStringLiteral("&Whole Farm"), "pad_wholefarm", QStringLiteral("Specify whole farm plan."),
              [this] { runRegistered("Whole Farm", QStringLiteral("Whole Farm"), false); });

    // Reports
    QMenu* reports = addPad(QStringLiteral("&Reports"), "pad_reports",
                            QStringLiteral("Specify and prinnt reports"));
    // Each bar of the Reports and Utilities menus has an access key of its
    // own within its menu; the command keeps the bar's text without it.
    struct Bar {
        // Matched character for character, so the two blanks in "Input  Reports" count.
        const char* command;
        const char* menuText;
        // Gives the object name after "bar_", as in "bar_budselect".
        const char* form;
    };
    const Bar reportBars[] = {{"Budget Reports", "&Budget Reports", "budselect"},
                              {"Whole Farm Reports", "&Whole Farm Reports", "fwfselect"},
                              {"Input  Reports", "&Input  Reports", "appxselect"},
                              {"Input Lists", "Input &Lists", "inputselect"},
                              {"Budget Lists", "Bu&dget Lists", "list_ops"}};
    for (const Bar& b : reportBars)
        addCommandBar(reports, QString::fromUtf8(b.menuText), QStringLiteral("bar_") + b.form, b.command);

    // Utilities
    QMenu* utils = addPad(QStringLiteral("&Utilities"), "pad_utilities",
                          QStringLiteral("Perform some utility functions"));
    const Bar utilBars[] = {{"Budget Report Order", "&Budget Report Order", "whichtabord"},
                            {"Whole Farm Report Order", "&Whole Farm Report Order", "whichfmord"},
                            {"Input Report Order", "&Input Report Order", "whichapxord"},
                            {"Copy Budgets", "&Copy Budgets", "copy_bud"},
                            {"Renumber Budgets", "&Renumber Budgets", "renum_buds"},
                            {"Increase Dates One Year", "Increase &Dates One Year", "add_year"}};
    for (const Bar& b : utilBars)
        addCommandBar(utils, QString::fromUtf8(b.menuText), QStringLiteral("bar_") + b.form, b.command);
    QMenu* browse = utils->addMenu(QStringLiteral("Browse/&Undelete Input Files..."));
    browse->menuAction()->setObjectName("bar_browse");
    items_["bar_browse"] = browse->menuAction();
    // A table whose browseBar is null gets no bar in this submenu. For the others the command is
    // "Browse:" followed by browseBar.
    for (const auto& t : input_tables)
        if (t.browseBar)
            addCommandBar(browse, QString::fromUtf8(t.browseMenuText),
                          QStringLiteral("bar_browse_") + t.table, std::string("Browse:") + t.browseBar);

    addDirect(QStringLiteral("&Options"), "pad_options", QString(), [this] { cmdOptions(); });
    addDirect(QStringLiteral("&About"), "pad_about", QString(), [this] { cmdAbout(); });
    addDirect(QStringLiteral("&Help"), "pad_help", QString(), [this] { cmdHelp(); });
    addDirect(QStringLiteral("&Exit"), "pad_exit", QString(), [this] { exitProgram(); });
}

// Returns null for an unknown name, which updateEnables relies on to skip it.
QAction* MainForm::item(const QString& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

// Takes every rule from menu_enables and keeps nothing between calls, so it can run as often as
// events ask for it. Bars not named here, such as bar_open and bar_exit, are never disabled on
// their own, only through their pad.
void MainForm::updateEnables() {
    const MenuEnables e = menu_enables(ctx_.state);
    auto set = [this](const char* name, bool on) {
        if (QAction* a = item(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    set("pad_files", e.files);
    set("pad_inputs", e.inputs);
    set("pad_budgets", e.budgets);
    set("pad_wholefarm", e.wholefarm);
    set("pad_reports", e.reports);
    set("pad_utilities", e.utilities);
    set("pad_options", e.options);
    set("pad_about", e.about);
    set("pad_help", e.help);
    set("pad_exit", e.exit);
    set("bar_close", e.close);
    set("bar_saveas", e.saveas);
    set("bar_exporti_set", e.saveas_input);
    set("bar_exportb_set", e.saveas_budget);
}

// Safe to call at any time after construction: it only copies the state into the widgets and
// changes nothing in the state itself.
void MainForm::refresh() {
    const QString in = QString::fromStdString(ctx_.state.input_set_name).trimmed();
    const QString bud = QString::fromStdString(ctx_.state.budget_set_name).trimmed();
    // A kind that is closed shows nothing, whatever path is left over.
    inputBox_->setText(ctx_.state.inputOpen() ? in : QString());
    budgetBox_->setText(ctx_.state.budgetOpen() ? bud : QString());
    // An empty name has to stay empty. Joined to work_path it would name the directory, and the
    // wallpaper would try to load that as a picture.
    const std::string pic = ctx_.state.pic_name;
    wall_->setPicture(pic.empty() ? QString()
                                  : QString::fromStdString((ctx_.state.work_path / pic).string()));
    updateEnables();
    update();
}

// Installed on the application, this sees the events of every window, so it must let through
// whatever it does not handle. Only a key used by padHotKey is swallowed; the menu bar's own
// events go on to the bar after the enable rules are brought up to date.
bool MainForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && padHotKey(o, static_cast<QKeyEvent*>(e)))
        return true;
    if (o == menuBar() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress ||
                           e->type() == QEvent::Shortcut || e->type() == QEvent::Enter))
        updateEnables();
    return QMainWindow::eventFilter(o, e);
}

// Opens or triggers the pad for Alt and a letter pressed in another window of the program. True
// means the key is used up and must not reach the widget it was pressed in.
bool MainForm::padHotKey(QObject* o, QKeyEvent* k) {
    // A key press reaches this filter only when no shortcut of the window it
    // was pressed in took it, so a window's own hot keys keep priority.
    if (k->modifiers() != Qt::AltModifier || k->key() < Qt::Key_A || k->key() > Qt::Key_Z)
        return false;
    auto* w = qobject_cast<QWidget*>(o);
    // Key presses also arrive for objects that are not widgets, such as the native window, and
    // those are passed over. Keys pressed in the main window itself are left to the menu bar's
    // normal handling.
    if (!w || w->window() == this || !isVisible())
        return false;
    // While a modal dialog or a drop-down list is up, the menu stays out of reach.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // The key codes run from A to Z without gaps: for Alt+R the difference is 17, and 'a' + 17 is
    // 'r', which finds "&Reports".
    const QChar letter = QLatin1Char(static_cast<char>('a' + (k->key() - Qt::Key_A)));
    for (QAction* a : menuBar()->actions()) {
        const QString text = a->text();
        // The letter after the first ampersand is the access key; a pad without one, or with the
        // ampersand at the end, cannot match. The pads all have different letters, so the first
        // match is the only one.
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size() || text.at(amp + 1).toLower() != letter)
            continue;
        // The window in use may have changed the state since the last check, so the test below
        // needs fresh rules.
        updateEnables();
        // A disabled pad does nothing; either way the letter is not typed
        // into the field that has the focus.
        if (!a->isEnabled())
            return true;
        // The menu opens over the main window without raising it, so the
        // window in use stays in sight and gets the keys back afterwards.
        if (a->menu())
            menuBar()->setActiveAction(a);
        else
            a->trigger();
        return true;
    }
    return false;
}

void MainForm::closeEvent(QCloseEvent* e) {
    // No close box: a close request from the window manager is Exit.
    if (!exiting_)
        exitProgram();
    // Accepted in both cases. A close request that arrives once Exit has begun must not start it a
    // second time.
    e->accept();
}

void MainForm::exitProgram() {
    if (exiting_)
        return;
    // Set before anything is closed, because closing windows can bring another close request back
    // here.
    exiting_ = true;
    // Editors go before tables, as in the menu commands, so that no editor is left working on a
    // table already closed.
    ctx_.editors.closeAll();
    ctx_.areas.closeAll();
    if (exitAction_)
        exitAction_();
}

void MainForm::guarded(const std::function<void()>& f) {
    // Qt does not support exceptions that leave a slot, so errors from commands have to end here.
    // Only types derived from std::exception are caught.
    try {
        f();
    } catch (const std::exception& e) {
        // A store error too: error_text tells it by its table.
        inform(this, error_text(e), "ERROR");
    }
    // Needed after a failure as well: a Delete command, for example, has already closed its set by
    // the time its dialog could throw.
    refresh();
    // Give the keys back to the main window once a modal dialog has gone
    // (a display without a window manager would leave them nowhere).
    if (isVisible() && !QApplication::activeModalWidget() && !QApplication::activeWindow())
        activateWindow();
}

void MainForm::notAvailable(const QString& caption) {
    inform(this, "\"" + caption.toStdString() + "\" is not available yet.", "TAVO v6.0",
           MsgIcon::Information);
}

void MainForm::runRegistered(const std::string& command, const QString& caption, bool changesSets) {
    // Tested before anything is closed, so choosing a command that is not registered leaves the
    // open editors and tables as they were.
    if (!reg_.has(command)) {
        notAvailable(caption);
        return;
    }
    // How much is closed depends on the command. "Combine:Budget Data Sets" closes the editors
    // only, "Import:Input Data Set" the tables too, and "Delete:Input Data Sets" also the input
    // set. Other commands come with false and find everything still open.
    if (changesSets) {
        ctx_.editors.closeAll();
        // The menu's preparation of the data-set dialogs: Import and Delete
        // start with every table closed, and a Delete bar closes the set of
        // its kind first, so the window no longer shows it.
        if (command.rfind("Import:", 0) == 0 || command.rfind("Delete:", 0) == 0)
            ctx_.areas.closeAll();
        if (command == "Delete:Input Data Sets")
            close_set(ctx_.state, SetKind::Input);
        else if (command == "Delete:Budget Data Sets")
            close_set(ctx_.state, SetKind::Budget);
        // The refresh in guarded comes only after the command returns, which for a modal dialog is
        // after it has gone. Without this one the closed set's name would stay in view behind the
        // dialog.
        refresh();
    }
    reg_.run(command, ctx_);
}

// Closes the editors but leaves the tables open, unlike Open, Close and Save As.
void MainForm::cmdNewSet(bool input) {
    ctx_.editors.closeAll();
    NewSetDialog dlg(ctx_, input ? SetKind::Input : SetKind::Budget, this);
    dlg.exec();
}

// Editors and tables are closed before the dialog appears, and nothing here opens them again if
// the user cancels.
void MainForm::cmdOpen() {
    ctx_.editors.closeAll();
    ctx_.areas.closeAll();
    OpenSetsDialog dlg(ctx_, this);
    dlg.exec();
}

// Closes both kinds of set at once, where a Delete bar closes just one. The boxes are emptied by
// the refresh in guarded.
void MainForm::cmdClose() {
    ctx_.editors.closeAll();
    ctx_.areas.closeAll();
    close_sets(ctx_.state);
}

void MainForm::cmdSaveAs(bool input) {
    ctx_.editors.closeAll();
    ctx_.areas.closeAll();
    SaveAsDialog dlg(ctx_, input ? SetKind::Input : SetKind::Budget, this);
    dlg.exec();
}

void MainForm::cmdOptions() {
    // While setup_ is set, choosing Options again brings the existing window to the front and
    // gives it the keys instead of making a second one.
    if (setup_) {
        setup_->show();
        setup_->raise();
        setup_->activateWindow();
        return;
    }
    setup_ = new SetupForm(ctx_, this);
    // The size must be settled before the move, which centres the form by its own middle. With the
    // main window centred on (960, 540) and a form of 400 by 300, rect().center() is (199, 149)
    // and the form goes to (761, 391).
    setup_->adjustSize();
    setup_->move(geometry().center() - setup_->rect().center());
    // show returns at once, so the refresh in guarded runs before the user has changed an option.
    // Later changes reach this window only through another refresh.
    setup_->show();
}

void MainForm::cmdAbout() {
    AboutDialog dlg(ctx_.state.work_path, this);
    dlg.exec();
}

// Shared by the Help pad and the F1 shortcut, so both open the same topic.
void MainForm::cmdHelp() { show_help(this, ctx_.state.work_path, help_topic::contents); }

} // namespace tavo
