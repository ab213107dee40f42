// The help layer: one small window that shows the page of a help topic,
// work_data/help/<topic>.html. The Help pad opens topic 990; forms install
// F1 for their own topic.
#pragma once

#include "app/common/help_topics.h"

#include <filesystem>

class QWidget;
class QTextBrowser;
class QRect;
class QSize;

namespace tavo {

// Writes the pages that come with the program (help_pages.h) into
// <work>/help when they are absent; a page already there is kept.
// Returns false when the folder or a page cannot be written.
bool install_help_pages(const std::filesystem::path& work);

// The page file of a topic.
std::filesystem::path help_page(const std::filesystem::path& work, int topic);

// Shows a topic in the help window of `parent`'s top-level window (one
// window, reused). A missing page shows a line saying there is no help for
// that topic. Returns the browser, named "helpbrowser".
QTextBrowser* show_help(QWidget* parent, const std::filesystem::path& work, HelpTopic topic);

// Where the help window goes: beside `parentFrame` on the side with room,
// else centred on it; always on `screen` and below `menuBottom` (the bottom
// edge of the main window's menu bar, INT_MIN when there is none).
QRect help_window_place(const QRect& parentFrame, const QSize& size, const QRect& screen, int menuBottom);

// Makes F1 on `form` (and any of its children) open `topic`.
void install_help_key(QWidget* form, const std::filesystem::path& work, HelpTopic topic);

} // namespace tavo
