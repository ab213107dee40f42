// The help pages that come with the program: one HTML page per help topic
// (help_topics.h). Start-up writes them into <work>/help (install_help_pages,
// help.h).
#pragma once

#include "app/common/help_topics.h"

#include <cstddef>

namespace tavo {

struct HelpPage {
    HelpTopic topic;
    const char* html;
};

// Every page, in topic order.
const HelpPage* help_pages_begin();
const HelpPage* help_pages_end();
std::size_t help_page_count();

// The page of a topic number, or nullptr when the program has none for it.
const char* help_page_html(int topic);

} // namespace tavo
