// The menu's commands. Each area of the user interface registers the commands
// it provides under the menu bar's own text; the main window's menu runs them
// through this registry, so the shell needs no knowledge of the editors and
// dialogs behind its bars. A bar whose command is not registered says that it
// is not available yet.
#pragma once

#include "core/appstate.h"
#include "datasets/workareas.h"

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace tavo {

// Editors that stay open (modeless) register a closer here so that
// AppContext::closeEditors can close them through their own close path.
class EditorTracker {
public:
    using Closer = std::function<void()>;
    int add(Closer c) {
        closers_[++next_] = std::move(c);
        return next_;
    }
    void remove(int id) { closers_.erase(id); }
    void closeAll() {
        auto copy = closers_;
        for (auto& [id, c] : copy)
            c();
        closers_.clear();
    }
    bool empty() const { return closers_.empty(); }

private:
    std::map<int, Closer> closers_;
    int next_ = 0;
};

// What every command works with: the application state, the work areas, and
// the main window as parent for the forms it opens. `refresh` redraws the
// main window (its set paths and menu enable states).
struct AppContext {
    AppState state;
    WorkAreas areas;
    QWidget* mainWindow = nullptr;
    std::function<void()> refresh = [] {};
    // Open modeless editors. closeAll() closes each through its own close
    // path (writing the field being typed in first); the shell runs it before
    // commands that change the open sets and before Exit.
    EditorTracker editors;
    // The output choice and file name of the last report (print_loc,
    // printfilename), kept for the whole run.
    OutputState output;
};

using Command = std::function<void(AppContext&)>;

class CommandRegistry {
public:
    void add(const std::string& name, Command cmd) { cmds_[name] = std::move(cmd); }
    bool has(const std::string& name) const { return cmds_.count(name) != 0; }
    // Runs a command; returns false when none of that name is registered.
    bool run(const std::string& name, AppContext& ctx) const {
        auto it = cmds_.find(name);
        if (it == cmds_.end())
            return false;
        it->second(ctx);
        return true;
    }

private:
    std::map<std::string, Command> cmds_;
};

// Registration functions, one per area; main.cpp calls each of them. Command
// names are the menu bars' texts: "Universal Parameters", "Labor", ...,
// "Budgets", "Whole Farm", "Budget Reports", "Budget Report Order", ...,
// and "Browse:<bar>" for the Browse/Undelete sub-menu.
void register_input_commands(CommandRegistry& reg);
void register_budget_commands(CommandRegistry& reg);
void register_report_commands(CommandRegistry& reg);
// Combine, Delete and Import v5.x of the Files menu ("Combine:Budget Data
// Sets", "Delete:Input Data Sets", "Import:Input Data Set", ...).
void register_dataset_commands(CommandRegistry& reg);

} // namespace tavo
