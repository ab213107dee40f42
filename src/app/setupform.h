// The Options dialog `setupform`: the wallpaper and the alternate data drive
// letter, stored in the options row. Not modal; there is no Cancel, closing
// the window otherwise (its close box, Escape) stores nothing.
#pragma once

#include "app/common/commands.h"

#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLineEdit;

namespace tavo {

class SetupForm : public QWidget {
    Q_OBJECT
public:
    SetupForm(AppContext& ctx, QWidget* parent = nullptr);
    // Apply: stores what changed, sets the main window's background and
    // closes. A letter other than A to Z or blank is refused with a message.
    void apply();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    AppContext& ctx_;
    QComboBox* pic_ = nullptr;
    QLineEdit* letter_ = nullptr;
};

} // namespace tavo
