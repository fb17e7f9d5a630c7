#include "RenderOptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>

namespace {

bool EndsWith(std::string text, const std::string& suffix)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.size() > suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<int> ParseInt(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// A device, FIFO or socket: written straight to, and named without an ending.
bool IsExistingNonFile(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

std::optional<RenderOptions::Format> ParseFormat(const std::string& text)
{
    if (text == "png")
        return RenderOptions::Format::Png;
    if (text == "ppm")
        return RenderOptions::Format::Ppm;
    return std::nullopt;
}

std::optional<TColor> ParseColour(const std::string& text)
{
    if (text.size() != 6
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    const unsigned long rgb = std::stoul(text, nullptr, 16);
    return RGBColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

std::optional<TFontStyles> ParseStyle(const std::string& text)
{
    TFontStyles styles = 0;
    std::istringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (item == "bold")
            styles |= fsBold;
        else if (item == "italic")
            styles |= fsItalic;
        else if (item == "underline")
            styles |= fsUnderline;
        else if (item == "strikeout")
            styles |= fsStrikeOut;
        else if (!item.empty())
            return std::nullopt;
    }
    return styles;
}

} // namespace

std::string RenderUsage()
{
    return "Usage: shaded-lettering-render [options] [--] OUTPUT\n"
           "Presses Draw as the program does and writes the picture to OUTPUT: a file\n"
           "ending in .png or .ppm (binary P6), written whole or not at all, and only\n"
           "where the user may write it; an existing device, FIFO or socket, written\n"
           "straight to; or - for standard output that is not a terminal.\n"
           "\n"
           "  --draws N             press Draw N times, each on top of the last\n"
           "                        (default 1, at most 10000)\n"
           "  --client WxH          client size of the drawing window during the Draws\n"
           "                        (default 658x529, 1x1 to 16384x16384, the largest\n"
           "                        window X makes; the image stays 658 x 529)\n"
           "  --font-name NAME      lettering face (default Lucida Sans; DejaVu Sans where\n"
           "                        the face is not installed)\n"
           "  --font-height N       positive: cell height, negative: character height,\n"
           "                        in pixels (default 93)\n"
           "  --font-colour RRGGBB  lettering colour (default 000000)\n"
           "  --font-style LIST     comma-separated: bold, italic, underline, strikeout\n"
           "  --stop-after STAGE    end the last Draw after lettering or composition\n"
           "  --format FORMAT       png or ppm, whatever OUTPUT ends in (default: from\n"
           "                        OUTPUT's ending; png for - and devices)\n"
           "  --show                show the windows on the display while drawing\n"
           "  --timings             print 'draw K: M ms' for every Draw on standard error\n"
           "  --quiet               no progress line\n"
           "  --help                show this help\n"
           "  --version             show the version\n"
           "  --                    what follows is OUTPUT, even if it starts with -\n"
           "\n"
           "With more than one Draw and standard error on a terminal, a progress line\n"
           "shows the Draw under way and the time left.\n"
           "\n"
           "Exit status: 0 on success; 1 when a Draw raised an error or the display\n"
           "was lost (the picture as it stood is still written); 2 for bad arguments,\n"
           "an output that can't be written, or no usable display for --show.\n";
}

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    // --help and --version win over every error in the other arguments.
    const std::vector<std::string> taking = {"--draws", "--client", "--font-name", "--font-height",
        "--font-colour", "--font-style", "--stop-after", "--format"};
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (std::find(taking.begin(), taking.end(), arguments[i]) != taking.end())
            ++i; // its value is not an option
        else if (arguments[i] == "--help")
            options.help = true;
        else if (arguments[i] == "--version")
            options.version = true;
    }
    if (options.help || options.version)
        return parsed;

    bool optionsEnded = false;
    std::optional<RenderOptions::Format> format;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        auto value = [&]() -> const std::string& { return arguments[++i]; };
        auto needsValue = [&](const char* name) { return fail(std::string(name) + " needs a value"); };

        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            if (!options.output.empty())
                return fail("only one OUTPUT can be written; '" + argument + "' is one too many");
            if (argument.empty())
                return fail("OUTPUT can't be an empty name");
            options.output = argument;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--show") {
            options.show = true;
        } else if (argument == "--timings") {
            options.timings = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--format") {
            if (!hasValue)
                return needsValue("--format");
            format = ParseFormat(value());
            if (!format)
                return fail("--format takes png or ppm, not '" + arguments[i] + "'");
        } else if (argument == "--draws") {
            if (!hasValue)
                return needsValue("--draws");
            const auto draws = ParseInt(value(), 1, RenderOptions::kMaxDraws);
            if (!draws)
                return fail("--draws takes a whole number from 1 to "
                    + std::to_string(RenderOptions::kMaxDraws) + ", not '" + arguments[i] + "'");
            options.draws = *draws;
        } else if (argument == "--client") {
            if (!hasValue)
                return needsValue("--client");
            const std::string& size = value();
            const auto x = size.find('x');
            constexpr int kMax = RenderOptions::kMaxClientSide;
            const auto width
                = x == std::string::npos ? std::nullopt : ParseInt(size.substr(0, x), 0, INT32_MAX);
            const auto height
                = x == std::string::npos ? std::nullopt : ParseInt(size.substr(x + 1), 0, INT32_MAX);
            if (!width || !height)
                return fail("--client takes WIDTHxHEIGHT in pixels, such as 658x529, not '" + size + "'");
            if (*width < 1 || *height < 1)
                return fail("--client is at least 1x1, not '" + size + "'");
            if (*width > kMax || *height > kMax)
                return fail("--client is at most " + std::to_string(kMax) + "x" + std::to_string(kMax)
                    + ", the largest window X makes, not '" + size + "'");
            options.clientWidth = width;
            options.clientHeight = height;
        } else if (argument == "--font-name") {
            if (!hasValue)
                return needsValue("--font-name");
            options.fontName = value();
            if (options.fontName->empty())
                return fail("--font-name takes a face name");
        } else if (argument == "--font-height") {
            if (!hasValue)
                return needsValue("--font-height");
            const auto height = ParseInt(value(), -10000, 10000);
            if (!height || *height == 0)
                return fail(
                    "--font-height takes a non-zero whole number of pixels, not '" + arguments[i] + "'");
            options.fontHeight = height;
        } else if (argument == "--font-colour") {
            if (!hasValue)
                return needsValue("--font-colour");
            options.fontColour = ParseColour(value());
            if (!options.fontColour)
                return fail("--font-colour takes six hex digits RRGGBB, not '" + arguments[i] + "'");
        } else if (argument == "--font-style") {
            if (!hasValue)
                return needsValue("--font-style");
            options.fontStyle = ParseStyle(value());
            if (!options.fontStyle)
                return fail("--font-style takes a list of bold, italic, underline, strikeout, not '"
                    + arguments[i] + "'");
        } else if (argument == "--stop-after") {
            if (!hasValue)
                return needsValue("--stop-after");
            const std::string& stage = value();
            if (stage == "lettering")
                options.stopAfter = RenderOptions::Stage::Lettering;
            else if (stage == "composition")
                options.stopAfter = RenderOptions::Stage::Composition;
            else
                return fail("--stop-after takes lettering or composition, not '" + stage + "'");
        } else {
            return fail("unknown option '" + argument + "' (a file named so goes after --)");
        }
    }

    if (options.help || options.version)
        return parsed;
    if (options.output.empty())
        return fail("no OUTPUT given");
    if (format)
        options.format = *format;
    else if (EndsWith(options.output, ".png") || options.output == "-" || IsExistingNonFile(options.output))
        options.format = RenderOptions::Format::Png;
    else if (EndsWith(options.output, ".ppm"))
        options.format = RenderOptions::Format::Ppm;
    else
        return fail(
            "OUTPUT must end in .png or .ppm, or --format must say which, not '" + options.output + "'");
    return parsed;
}

TFont ApplyFontOptions(const RenderOptions& options, TFont font)
{
    if (options.fontName)
        font.Name = *options.fontName;
    if (options.fontHeight)
        font.Height = *options.fontHeight;
    if (options.fontColour)
        font.Color = *options.fontColour;
    if (options.fontStyle)
        font.Style = *options.fontStyle;
    return font;
}
