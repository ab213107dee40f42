// The main window `mainform`: the menu bar from which every command starts,
// the two boxes that show the folders of the open data sets, and the
// wallpaper. It has no close box; a close request from the window manager
// is taken as Exit.
#pragma once

#include "app/common/commands.h"
#include "app/core/menurules.h"
#include "app/setupform.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;

namespace tavo {


// The central area: the wallpaper tiled, or a plain background.
class Wallpaper : public QWidget {
    Q_OBJECT
public:
    explicit Wallpaper(QWidget* parent = nullptr);
    void setPicture(const QString& file); // a missing file gives a plain background
    bool hasPicture() const { return !pix_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap pix_;
    QString file_;
};

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    MainForm(AppContext& ctx, const CommandRegistry& reg, QWidget* parent = nullptr);
    ~MainForm() override;

    // Redraws the two set boxes, the enable states of the menu and the
    // background from the application state.
    void refresh();
    // Recomputes the menu's enable states from the application state.
    void updateEnables();

    // Exit: closes every open editor through its own close path, then ends
    // the event loop (or runs the exit action a test sets).
    void exitProgram();
    void setExitAction(std::function<void()> f) { exitAction_ = std::move(f); }

    // The menu item of a given object name ("pad_files", "bar_open", ...).
    QAction* item(const QString& name) const;
    // The command names the menu's bars and pads run through the registry.
    const std::vector<std::string>& commandNames() const { return commands_; }
    Wallpaper* wallpaper() const { return wall_; }
    SetupForm* setupForm() const { return setup_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QMenu* addPad(const QString& text, const QString& name, const QString& status);
    QAction* addDirect(const QString& text, const QString& name, const QString& status,
                       std::function<void()> run);
    QAction* addBar(QMenu* menu, const QString& text, const QString& name, const QString& status,
                    std::function<void()> run);
    QAction* addCommandBar(QMenu* menu, const QString& text, const QString& name, const std::string& command,
                           bool changesSets = false);
    void buildMenu();
    // Runs one command: catches the store's errors and shows them, then
    // refreshes the window.
    void guarded(const std::function<void()>& f);
    void runRegistered(const std::string& command, const QString& caption, bool changesSets);
    void notAvailable(const QString& caption);
    // A pad's hot key pressed in another of the program's windows.
    bool padHotKey(QObject* o, QKeyEvent* k);

    void cmdNewSet(bool input);
    void cmdOpen();
    void cmdClose();
    void cmdSaveAs(bool input);
    void cmdOptions();
    void cmdAbout();
    void cmdHelp();

    AppContext& ctx_;
    const CommandRegistry& reg_;
    Wallpaper* wall_ = nullptr;
    QLineEdit* inputBox_ = nullptr;
    QLineEdit* budgetBox_ = nullptr;
    QPointer<SetupForm> setup_;
    std::map<QString, QAction*> items_;
    std::function<void()> exitAction_;
    bool exiting_ = false;
    std::vector<std::string> commands_;
};

} // namespace tavo
