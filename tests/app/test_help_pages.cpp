// The help pages that come with the program: every topic a form asks for has
// a page, start-up writes them all into a fresh work folder, and a page the
// user already has is kept.
#include "app/common/help.h"
#include "app/common/help_pages.h"
#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The help topic numbers that the program's sources hand to the help layer:
// install_help_key / show_help calls with a number, editor definitions
// (".help = N"), field topics (setFieldHelp), the "helpTopic" property, the
// budget editor's page table, named topic constants and the order grids.
std::set<int> topics_in_sources(const fs::path& src) {
    static const std::regex patterns[] = {
        std::regex(R"(install_help_key\([^;()]*(?:\([^;()]*\)[^;()]*)*,\s*(\d+)\s*\))"),
        std::regex(R"(show_help\([^;()]*(?:\([^;()]*\)[^;()]*)*,\s*(\d+)\s*\))"),
        std::regex(R"(\.help\s*=\s*(\d+)\s*;)"),
        std::regex(R"(setFieldHelp\(\s*"[^"]*"\s*,\s*(\d+)\s*\))"),
        std::regex(R"(set_help\([^;]*?,\s*(\d+)\s*\))"),
        std::regex(R"("helpTopic"\s*,\s*(\d+)\s*\))"),
        std::regex(R"(constexpr\s+int\s+\w*help\w*\s*=\s*(\d+)\s*;)"),
        std::regex(R"(\{\s*"which\w+ord"\s*,\s*"[^"]*"\s*,\s*"[^"]*"\s*,\s*(\d+)\s*,)"),
    };
    static const std::regex page_table(R"(help_topics\[\d*\]\s*=\s*\{([^}]*)\})");
    static const std::regex number(R"(\d+)");

    std::set<int> topics;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp")
            continue;
        if (e.path().filename() == "help_pages.cpp")
            continue;
        const std::string text = read_all(e.path());
        for (const auto& re : patterns)
            for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
                topics.insert(std::stoi((*it)[1].str()));
        for (std::sregex_iterator it(text.begin(), text.end(), page_table), end; it != end; ++it) {
            const std::string list = (*it)[1].str();
            for (std::sregex_iterator n(list.begin(), list.end(), number), nend; n != nend; ++n)
                topics.insert(std::stoi(n->str()));
        }
    }
    return topics;
}

// The topics of the program's forms, menu and fields.
const int kFormTopics[] = {10,  20,  30,  42,  70,  80,  90,  110, 120, 160, 170, 190, 200,
                           290, 300, 320, 330, 340, 350, 400, 430, 450, 460, 470, 490, 510,
                           530, 540, 550, 600, 610, 620, 630, 670, 680, 700, 730, 740, 990};

} // namespace

TEST(HelpPages, EveryTopicTheSourcesUseHasAPage) {
    // The source tree: from the environment when the test runner sets it,
    // otherwise from where this file lies (tests/app/ under the root).
    const char* root = std::getenv("TAVO_SOURCE_DIR");
    const fs::path src = root ? fs::path(root) / "src"
                              : fs::path(__FILE__).parent_path().parent_path().parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src / "app")) << src;
    const std::set<int> used = topics_in_sources(src);
    // The scan must see the forms' topics, or it proves nothing.
    for (int t : {10, 20, 42, 120, 30, 170, 290, 530, 680, 740, 990})
        EXPECT_TRUE(used.count(t)) << "the scan of the sources missed topic " << t;
    for (int t : used)
        EXPECT_NE(tavo::help_page_html(t), nullptr) << "no help page for topic " << t;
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
        EXPECT_EQ(read_all(page), std::string(p->html)) << page;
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
    EXPECT_EQ(read_all(work / "help" / "470.html"), "<p>our own notes on the options</p>");
    EXPECT_EQ(read_all(work / "help" / "990.html"), "<p>local start page</p>");
    EXPECT_EQ(read_all(work / "help" / "430.html"), std::string(tavo::help_page_html(430)));
    // A second start-up changes nothing.
    ASSERT_TRUE(tavo::install_help_pages(work));
    EXPECT_EQ(read_all(work / "help" / "470.html"), "<p>our own notes on the options</p>");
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
