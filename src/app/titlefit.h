// Room for window titles. Every title bar shows a window's caption followed
// by the application's outer title, which Qt adds after it; a small dialog
// or message box would otherwise leave its caption cut short ("DELE...r
// v6.0"). The fitter widens each window, when it is first shown, to hold
// its whole title bar text.
#pragma once

#include <QObject>

class QWidget;

namespace tavo {

// The width that a window needs for its whole title bar text: the caption,
// the outer title after it and the title-bar buttons.
int title_width(const QWidget* w);

// Gives a window that is about to be shown at least title_width(). A window
// whose maximum width is smaller (a fixed size) is left as it is.
void fit_title(QWidget* w);

// Installed on the application: fits every dialog and window as it is shown.
class TitleFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace tavo
