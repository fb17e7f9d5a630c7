// The renderer's manual page and its --help name the same options, so that
// the two can't drift apart.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

std::string HelpText()
{
    const std::string command
        = std::string(SHADED_LETTERING_EMULATOR) + " '" + SHADED_LETTERING_RENDERER + "' --help";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// Options are listed one to a line: indented in --help, after a bold font
// request (.B or .BI) in the page, where a dash is written \-.
std::set<std::string> Options(const std::string& text, const std::regex& line)
{
    std::set<std::string> options;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), line); match != std::sregex_iterator();
         ++match)
        options.insert(std::regex_replace((*match)[1].str(), std::regex(R"(\\-)"), "-"));
    return options;
}

} // namespace

TEST(ManPage, NamesEveryOptionOfTheHelpAndNoOther)
{
    std::ifstream file(SHADED_LETTERING_RENDER_MAN_PAGE);
    const std::string page{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(page.empty());
    const std::string help = HelpText();
    ASSERT_NE(help.find("Usage:"), std::string::npos);

    const std::set<std::string> inHelp = Options(help, std::regex(R"(\n  (--[a-z-]*))"));
    const std::set<std::string> inPage
        = Options(page, std::regex(R"(\n\.TP\n\.BI? ((?:\\-){2}(?:[a-z]|\\-)*))"));
    EXPECT_GE(inHelp.size(), 14u); // every option, "--" included
    EXPECT_EQ(inPage, inHelp);
}
