// The help pages that come with the program: every topic a form asks for has
// a page and every page a topic, start-up writes them all into a fresh work
// folder, and a page the user already has is kept.
#include "app/common/help.h"
#include "app/common/help_pages.h"
#include "fixture/files.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

// The topics of the program's forms, menu and fields.
const int kFormTopics[] = {10,  20,  30,  42,  70,  80,  90,  110, 120, 160, 170, 190, 200,
                           290, 300, 320, 330, 340, 350, 400, 430, 450, 460, 470, 490, 510,
                           530, 540, 550, 600, 610, 620, 630, 670, 680, 700, 730, 740, 990};

} // namespace

// The help layer takes a registered topic, never a bare number, so every
// topic the forms ask for is one of the registry's.
static_assert(!std::is_convertible_v<int, tavo::HelpTopic>);
static_assert(!std::is_invocable_v<decltype(&tavo::install_help_key), QWidget*, const fs::path&, int>);
static_assert(!std::is_invocable_v<decltype(&tavo::show_help), QWidget*, const fs::path&, int>);

TEST(HelpPages, EveryTopicTheProgramUsesHasAPage) {
    for (const auto& e : tavo::help_topic::all)
        EXPECT_NE(tavo::help_page_html(e.topic), nullptr)
            << "no help page for topic " << e.name << " (" << e.topic << ")";
}

TEST(HelpPages, EveryPageBelongsToATopic) {
    std::set<int> registered;
    for (const auto& e : tavo::help_topic::all)
        registered.insert(e.topic);
    for (const tavo::HelpPage* p = tavo::help_pages_begin(); p != tavo::help_pages_end(); ++p)
        EXPECT_TRUE(registered.count(p->topic)) << "page " << p->topic << " has no topic";
    EXPECT_EQ(tavo::help_page_count(), tavo::help_topic::count);
}

TEST(HelpPages, TopicsAreTheFormsTopicNumbers) {
    // The numbers are the pages' file names in the work folder and what the
    // forms were given; naming them must not move one.
    std::set<int> registered;
    for (const auto& e : tavo::help_topic::all)
        registered.insert(e.topic);
    EXPECT_EQ(registered, std::set<int>(std::begin(kFormTopics), std::end(kFormTopics)));
    // A few names, checked against the forms' own topics.
    EXPECT_EQ(tavo::help_topic::about, 10);
    EXPECT_EQ(tavo::help_topic::fuel_multiplier, 42);
    EXPECT_EQ(tavo::help_topic::title_page, 120);
    EXPECT_EQ(tavo::help_topic::options, 470);
    EXPECT_EQ(tavo::help_topic::budget_reports, 530);
    EXPECT_EQ(tavo::help_topic::input_report_order, 740);
    EXPECT_EQ(tavo::help_topic::contents, 990);
    EXPECT_STREQ(tavo::help_topic::all[0].name, "about");
}

TEST(HelpPages, EveryFormTopicHasAWellFormedPage) {
    for (int t : kFormTopics) {
        const char* html = tavo::help_page_html(t);
        ASSERT_NE(html, nullptr) << "topic " << t;
        const std::string page(html);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << "topic " << t;
        EXPECT_NE(page.find("<h1>"), std::string::npos) << "topic " << t;
        EXPECT_NE(page.find("</html>"), std::string::npos) << "topic " << t;
        EXPECT_LT(page.size(), 4000u) << "topic " << t << " is not a small page";
    }
    EXPECT_EQ(tavo::help_page_html(123), nullptr);
    EXPECT_EQ(tavo::help_page_count(), std::size(kFormTopics));
    // The table is in topic order with no topic twice (the look-up relies on it).
    for (const tavo::HelpPage* p = tavo::help_pages_begin(); p + 1 < tavo::help_pages_end(); ++p)
        EXPECT_LT(p->topic, (p + 1)->topic);
}

TEST(HelpPages, FreshWorkFolderGetsEveryPage) {
    tavo::fixture::TempDir tmp;
    const fs::path work = tmp / "work_data";
    ASSERT_TRUE(tavo::install_help_pages(work));
    for (const tavo::HelpPage* p = tavo::help_pages_begin(); p != tavo::help_pages_end(); ++p) {
        const fs::path page = work / "help" / (std::to_string(p->topic) + ".html");
        ASSERT_TRUE(fs::exists(page)) << page;
        EXPECT_EQ(tavo::fixture::read_file(page), std::string(p->html)) << page;
    }
    // Nothing but the pages: no temporary files are left behind.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(work / "help")) {
        EXPECT_EQ(e.path().extension(), ".html") << e.path();
        ++files;
    }
    EXPECT_EQ(files, tavo::help_page_count());
}

TEST(HelpPages, ExistingPagesAreKeptAndMissingOnesAdded) {
    tavo::fixture::TempDir tmp;
    const fs::path work = tmp / "work_data";
    fs::create_directories(work / "help");
    std::ofstream(work / "help" / "470.html") << "<p>our own notes on the options</p>";
    std::ofstream(work / "help" / "990.html") << "<p>local start page</p>";
    ASSERT_TRUE(tavo::install_help_pages(work));
    EXPECT_EQ(tavo::fixture::read_file(work / "help" / "470.html"), "<p>our own notes on the options</p>");
    EXPECT_EQ(tavo::fixture::read_file(work / "help" / "990.html"), "<p>local start page</p>");
    EXPECT_EQ(tavo::fixture::read_file(work / "help" / "430.html"), std::string(tavo::help_page_html(430)));
    // A second start-up changes nothing.
    ASSERT_TRUE(tavo::install_help_pages(work));
    EXPECT_EQ(tavo::fixture::read_file(work / "help" / "470.html"), "<p>our own notes on the options</p>");
}

TEST(HelpPages, UnwritableHelpFolderIsReported) {
    tavo::fixture::TempDir tmp;
    // A file where the help folder should be: nothing can be written.
    const fs::path work = tmp / "work_data";
    fs::create_directories(work);
    std::ofstream(work / "help") << "not a folder";
    EXPECT_FALSE(tavo::install_help_pages(work));
}

TEST(HelpPages, PagesNameRealFolders) {
    // Drive C is the home folder here, so no page may send the user to "c:\".
    for (const tavo::HelpPage* p = tavo::help_pages_begin(); p != tavo::help_pages_end(); ++p) {
        const std::string page(p->html);
        for (const char* word : {"c:\\", "C:\\"})
            EXPECT_EQ(page.find(word), std::string::npos) << "topic " << p->topic << " mentions " << word;
    }
}
