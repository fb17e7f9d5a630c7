#include "RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace {

bool EndsWith(std::string text, const std::string& suffix)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.size() > suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<int> ParseInt(const std::string& text, int lowest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty() || value < lowest)
        return std::nullopt;
    return value;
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
    return "Usage: shaded-lettering-render [options] OUTPUT\n"
           "Presses Draw as the program does and writes the picture to OUTPUT\n"
           "(.png, or .ppm for binary P6).\n"
           "\n"
           "  --draws N             press Draw N times, each on top of the last (default 1)\n"
           "  --client WxH          client size of the drawing window during the Draws\n"
           "                        (default 658x529; the image stays 658 x 529)\n"
           "  --font-name NAME      lettering face (default Lucida Sans)\n"
           "  --font-height N       positive: cell height, negative: character height,\n"
           "                        in pixels (default 93)\n"
           "  --font-colour RRGGBB  lettering colour (default 000000)\n"
           "  --font-style LIST     comma-separated: bold, italic, underline, strikeout\n"
           "  --stop-after STAGE    end the last Draw after lettering or composition\n"
           "  --show                show the windows on the display while drawing\n"
           "  --timings             print 'draw K: M ms' for every Draw on standard error\n"
           "  --help                show this help\n"
           "  --version             show the version\n"
           "\n"
           "Exit status: 0 on success, 1 when a Draw raised an error (the picture as it\n"
           "stood is still written), 2 for bad arguments or an output that can't be written.\n";
}

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        auto value = [&]() -> const std::string& { return arguments[++i]; };
        auto needsValue = [&](const char* name) { return fail(std::string(name) + " needs a value"); };

        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--show") {
            options.show = true;
        } else if (argument == "--timings") {
            options.timings = true;
        } else if (argument == "--draws") {
            if (!hasValue)
                return needsValue("--draws");
            const auto draws = ParseInt(value(), 1);
            if (!draws)
                return fail("--draws takes a whole number of at least 1, not '" + arguments[i] + "'");
            options.draws = *draws;
        } else if (argument == "--client") {
            if (!hasValue)
                return needsValue("--client");
            const std::string& size = value();
            const auto x = size.find('x');
            const auto width = x == std::string::npos ? std::nullopt : ParseInt(size.substr(0, x), 0);
            const auto height = x == std::string::npos ? std::nullopt : ParseInt(size.substr(x + 1), 0);
            if (!width || !height)
                return fail("--client takes WIDTHxHEIGHT in pixels, such as 658x529, not '" + size + "'");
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
            const auto height = ParseInt(value(), -10000);
            if (!height || *height == 0 || *height > 10000)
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
        } else if (argument.size() > 1 && argument[0] == '-') {
            return fail("unknown option '" + argument + "'");
        } else if (options.output.empty()) {
            options.output = argument;
        } else {
            return fail("only one OUTPUT can be written; '" + argument + "' is one too many");
        }
    }

    if (options.help || options.version)
        return parsed;
    if (options.output.empty())
        return fail("no OUTPUT given");
    if (EndsWith(options.output, ".png"))
        options.format = RenderOptions::Format::Png;
    else if (EndsWith(options.output, ".ppm"))
        options.format = RenderOptions::Format::Ppm;
    else
        return fail("OUTPUT must end in .png or .ppm, not '" + options.output + "'");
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
