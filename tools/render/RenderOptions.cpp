/*
 * Turns the command line into a RenderOptions, or into one error message. A single static table of
 * rules drives both parsing and the help text, so an option added there is accepted and listed at
 * once. ParseRenderOptions first looks for --help and --version, then applies the rules in the
 * order of the arguments, stopping at the first refusal, and settles the picture format last,
 * since that depends on OUTPUT and on options that may follow it. ApplyFontOptions is a separate
 * step that lays the font options over a font the caller supplies.
 */
#include "RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <sstream>

#include "ControlPanel.h"
#include "OutputWalk.h"
#include "QuotedName.h"

namespace {

// Ignores case in `text` only, so `suffix` must be lower case. The text must be longer than the
// suffix: "a.PNG" ends with ".png", but a file named just ".png" does not.
bool EndsWith(std::string text, const std::string& suffix)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.size() > suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Takes the whole text or nothing. from_chars skips no blanks and accepts no plus sign, so " 5",
// "+5" and "5x" are refused, as are an empty text and a number too large for int. Both bounds are
// inclusive.
std::optional<int> ParseInt(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<RenderOptions::Format> ParseFormat(const std::string& text)
{
    if (text == "png")
        return RenderOptions::Format::Png;
    if (text == "ppm")
        return RenderOptions::Format::Ppm;
    if (text == "webp")
        return RenderOptions::Format::Webp;
    return std::nullopt;
}

// Exactly six hex digits, in either case, with no "#" or "0x". The check comes first because stoul
// would throw on text without digits and would quietly stop at the first bad character.
std::optional<TColor> ParseColour(const std::string& text)
{
    if (text.size() != 6
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    const unsigned long rgb = std::stoul(text, nullptr, 16);
    // Each cast keeps the low eight bits: for 1A2B3C the shifts give 1A, 1A2B and 1A2B3C, which
    // become red 1A, green 2B and blue 3C.
    return RGBColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

// Names are matched in lower case and without blanks, and a repeated one changes nothing. An
// unknown name refuses the whole list.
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

// The parse under way: the options so far, and the format if one was named.
struct Parse {
    // Refers to the options inside the ParsedOptions being built, so what a rule stores is in the
    // result at once.
    RenderOptions& options;
    // Kept apart from the options until all arguments are read: empty means that OUTPUT and
    // --animate decide.
    std::optional<RenderOptions::Format> format;
};

// One option: its name, the name of its value (empty when it takes none),
// its lines of help, and how it is applied. `apply` returns why the value
// is refused, or "".
struct OptionRule {
    const char* name;
    // Never null: its first character is tested to see whether the option consumes the next
    // argument.
    const char* value;
    std::vector<std::string> help;
    std::function<std::string(Parse&, const std::string& value)> apply;
};

// The picture's width and height with `by` between, as the messages give it.
std::string PictureSize(const std::string& by)
{
    return std::to_string(kPictureWidth) + by + std::to_string(kPictureHeight);
}

// Builds messages such as "--format takes png, ppm or webp, not 'gif'"; the quoting keeps control
// characters in the value from breaking the line.
std::string Refused(const std::string& what, const std::string& value)
{
    return what + ", not " + QuotedName(value);
}

// Splits at the first lower-case x, so "10x20x30" fails on its second half. The options are set
// only once both sides have passed every check.
std::string ParseClient(RenderOptions& options, const std::string& size)
{
    constexpr int kMax = RenderOptions::kMaxClientSide;
    const auto x = size.find('x');
    // The range here is wider than the one allowed, so that "0x5" or "20000x100" gets the message
    // about its limit below, while "-5x10" and numbers beyond int get the one about the form.
    const auto width = x == std::string::npos ? std::nullopt : ParseInt(size.substr(0, x), 0, INT32_MAX);
    const auto height = x == std::string::npos ? std::nullopt : ParseInt(size.substr(x + 1), 0, INT32_MAX);
    if (!width || !height)
        return Refused("--client takes WIDTHxHEIGHT in pixels, such as " + PictureSize("x"), size);
    if (*width < 1 || *height < 1)
        return Refused("--client is at least 1x1", size);
    if (*width > kMax || *height > kMax)
        return Refused("--client is at most " + std::to_string(kMax) + "x" + std::to_string(kMax)
                + ", the largest window X makes",
            size);
    options.clientWidth = width;
    options.clientHeight = height;
    return "";
}

// Built on the first call and kept for the rest of the run, so pointers into it stay valid. The
// rules capture nothing and work only on the Parse they are handed.
const std::vector<OptionRule>& Rules()
{
    using Stage = RenderOptions::Stage;
    // The order here is the order in the help. The entries for --help and --version do nothing
    // when applied: ParseRenderOptions acts on both before it applies any rule.
    static const std::vector<OptionRule> rules = {
        {"--draws", "N", {"press Draw N times, each on top of the last", "(default 1, at most 10000)"},
            [](Parse& p, const std::string& v) {
                // A refused value leaves 0, which the allowed range excludes, so the next line can
                // take 0 for failure.
                p.options.draws = ParseInt(v, 1, RenderOptions::kMaxDraws).value_or(0);
                return p.options.draws ? ""
                                       : Refused("--draws takes a whole number from 1 to "
                                               + std::to_string(RenderOptions::kMaxDraws),
                                           v);
            }},
        {"--client", "WxH",
            {"client size of the drawing window during the Draws",
                "(default " + PictureSize("x") + ", 1x1 to 16384x16384, the largest",
                "window X makes; the image stays " + PictureSize(" x ") + ")"},
            [](Parse& p, const std::string& v) { return ParseClient(p.options, v); }},
        {"--font-name", "NAME",
            {"lettering face (default Lucida Sans; DejaVu Sans where", "the face is not installed)"},
            [](Parse& p, const std::string& v) {
                p.options.fontName = v;
                return v.empty() ? std::string("--font-name takes a face name") : "";
            }},
        {"--font-height", "N",
            {"positive: cell height, negative: character height,", "in pixels (default 93)"},
            [](Parse& p, const std::string& v) {
                p.options.fontHeight = ParseInt(v, -10000, 10000);
                // Zero lies inside the parsed range, so value_or(0) lets one test refuse both a
                // zero and a text that is no number.
                return p.options.fontHeight.value_or(0) != 0
                    ? ""
                    : Refused("--font-height takes a non-zero whole number of pixels", v);
            }},
        {"--font-colour", "RRGGBB", {"lettering colour (default 000000)"},
            [](Parse& p, const std::string& v) {
                p.options.fontColour = ParseColour(v);
                return p.options.fontColour ? "" : Refused("--font-colour takes six hex digits RRGGBB", v);
            }},
        {"--font-style", "LIST", {"comma-separated: bold, italic, underline, strikeout"},
            [](Parse& p, const std::string& v) {
                p.options.fontStyle = ParseStyle(v);
                // Tests whether there is a value, not whether it is non-zero: an empty list is
                // accepted as no styles.
                return p.options.fontStyle
                    ? ""
                    : Refused("--font-style takes a list of bold, italic, underline, strikeout", v);
            }},
        {"--stop-after", "STAGE",
            {"end the last Draw after lettering or composition, or",
                "once row ROW of a pass is done: composition:ROW or",
                "shadow:ROW, ROW from 0 to " + std::to_string(kPictureHeight - 1)},
            [](Parse& p, const std::string& v) {
                const std::size_t colon = v.find(':');
                // Without a colon the position is npos, and substr then takes the whole text as
                // the stage.
                const std::string stage = v.substr(0, colon);
                const bool row = colon != std::string::npos;
                // Lettering takes no row, composition may have one, and shadow must have one.
                if (stage == "lettering" && !row)
                    p.options.stopAfter = Stage::Lettering;
                else if (stage == "composition")
                    p.options.stopAfter = Stage::Composition;
                else if (stage == "shadow" && row)
                    p.options.stopAfter = Stage::Shadow;
                else
                    return Refused(
                        "--stop-after takes lettering, composition, composition:ROW or shadow:ROW", v);
                if (row) {
                    // A colon with nothing after it, as in "composition:", reaches ParseInt as an
                    // empty text and is refused like a row out of range.
                    p.options.stopAfterRow = ParseInt(v.substr(colon + 1), 0, kPictureHeight - 1);
                    if (!p.options.stopAfterRow)
                        return Refused(
                            "--stop-after takes a ROW from 0 to " + std::to_string(kPictureHeight - 1), v);
                }
                return std::string();
            }},
        {"--format", "FORMAT",
            {"png, ppm or webp, whatever OUTPUT ends in (default:",
                "from OUTPUT's ending; png for -, devices and /dev/stdout,", "webp with --animate)"},
            [](Parse& p, const std::string& v) {
                p.format = ParseFormat(v);
                return p.format ? "" : Refused("--format takes png, ppm or webp", v);
            }},
        {"--animate", "",
            {"make OUTPUT an animation of the last Draw, lossless WebP:",
                "the lettering, the composition every ten rows, the", "shadow every five, about ten seconds"},
            [](Parse& p, const std::string&) {
                p.options.animate = true;
                return std::string();
            }},
        {"--explain", "X,Y",
            {"after the Draws, tell how pixel (X, Y) came out of the last",
                "one, step by step (on standard error when OUTPUT is -);", "given once"},
            [](Parse& p, const std::string& v) {
                // A second --explain is refused even if it names the same pixel; most other
                // options given twice simply take the later value.
                if (p.options.explain)
                    return Refused("--explain explains one pixel a run, so it is given once", v);
                const auto comma = v.find(',');
                // Without a comma both halves come back empty before substr is reached, which
                // matters for the second half, where npos + 1 would wrap round to 0.
                const auto whole = [&v, comma](std::size_t from, std::size_t length) {
                    return comma == std::string::npos ? std::nullopt
                                                      : ParseInt(v.substr(from, length), INT_MIN, INT_MAX);
                };
                // The full int range is allowed at first, so that "-1,5" is told about the
                // picture's bounds rather than about the form X,Y.
                const auto x = whole(0, comma);
                const auto y = whole(comma + 1, std::string::npos);
                if (!x || !y)
                    return Refused(
                        "--explain takes a pixel position X,Y in whole numbers, such as 300,200", v);
                if (*x < 0 || *x >= kPictureWidth || *y < 0 || *y >= kPictureHeight)
                    return Refused("--explain takes X,Y inside the " + PictureSize(" x ")
                            + " picture (0,0 to " + std::to_string(kPictureWidth - 1) + ","
                            + std::to_string(kPictureHeight - 1) + ")",
                        v);
                p.options.explain = std::make_pair(*x, *y);
                return std::string();
            }},
        {"--show", "", {"show the windows on the display while drawing"},
            [](Parse& p, const std::string&) {
                p.options.show = true;
                return std::string();
            }},
        {"--timings", "", {"print 'draw K: M ms' for every Draw on standard error"},
            [](Parse& p, const std::string&) {
                p.options.timings = true;
                return std::string();
            }},
        {"--quiet", "", {"no progress line"},
            [](Parse& p, const std::string&) {
                p.options.quiet = true;
                return std::string();
            }},
        {"--help", "", {"show this help"}, [](Parse&, const std::string&) { return std::string(); }},
        {"--version", "", {"show the version"}, [](Parse&, const std::string&) { return std::string(); }},
    };
    return rules;
}

// Matches the full name exactly: abbreviations and the form "--draws=5" find no rule. Returns null
// for an unknown name.
const OptionRule* RuleFor(const std::string& argument)
{
    for (const OptionRule& rule : Rules())
        if (argument == rule.name)
            return &rule;
    return nullptr;
}

} // namespace

std::string RenderUsage()
{
    std::string usage = "Usage: shaded-lettering-render [options] [--] OUTPUT\n"
                        "Presses Draw as the program does and writes the picture to OUTPUT: a file\n"
                        "ending in .png or .ppm (binary P6), written whole or not at all, and only\n"
                        "where the user may write it; an existing device, FIFO or socket, or an\n"
                        "open file named through /proc (/dev/stdout), written straight to; or - for\n"
                        "standard output that is not a terminal.\n"
                        "\n";
    // Prints one entry in two columns. `left` is a copy, padded to 24 characters for the first
    // line and then cleared, so further lines of help start with 24 blanks. A longer `left` would
    // be cut, so a new option's name and value must fit.
    const auto line = [&usage](std::string left, const std::vector<std::string>& help) {
        constexpr std::size_t kHelpColumn = 24;
        for (const std::string& text : help) {
            left.resize(kHelpColumn, ' ');
            usage += left + text + "\n";
            left.clear();
        }
    };
    for (const OptionRule& rule : Rules())
        line(std::string("  ") + rule.name + (*rule.value ? std::string(" ") + rule.value : ""), rule.help);
    // Added by hand because "--" is no rule: the parser handles it before looking one up.
    line("  --", {"what follows is OUTPUT, even if it starts with -"});
    return usage
        + "\n"
          "With more than one Draw and standard error on a terminal, a progress line\n"
          "shows the Draw under way and the time left.\n"
          "\n"
          "Exit status: 0 on success; 1 when a Draw raised an error or the display\n"
          "was lost (the picture as it stood is still written); 2 for bad arguments,\n"
          "an output or text that can't be written, or no usable display for --show.\n";
}

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    // Returns a copy of the result with the message set; the options applied before the error stay
    // in it.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    // --help and --version win over every error in the other arguments.
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        // This scan has to step over values just as the main loop does: in "--font-name --help"
        // the second word is a face name and must not bring up the help.
        const OptionRule* rule = RuleFor(arguments[i]);
        if (rule && *rule->value)
            ++i; // its value is not an option
        else if (arguments[i] == "--help")
            options.help = true;
        else if (arguments[i] == "--version")
            options.version = true;
    }
    // Leaves before OUTPUT is required and before any other option is applied, so "--help" alone
    // is enough.
    if (options.help || options.version)
        return parsed;

    Parse parse{options, std::nullopt};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is an OUTPUT, not an option. An empty argument comes here too, to be refused
        // by name below. After "--" everything is an OUTPUT, even a second "--".
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            if (!options.output.empty())
                return fail("only one OUTPUT can be written; " + QuotedName(argument) + " is one too many");
            // An empty `output` stands for "not given yet", so an empty name can't be stored: a
            // second OUTPUT would then pass unnoticed.
            if (argument.empty())
                return fail("OUTPUT can't be an empty name");
            options.output = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = RuleFor(argument);
        if (!rule)
            return fail("unknown option " + QuotedName(argument) + " (a file named so goes after --)");
        if (*rule->value && i + 1 == arguments.size())
            return fail(argument + " needs a value");
        // The next argument is the value whatever it starts with, so "--font-height -93" works and
        // "--draws --quiet" is refused as a bad number. The check above makes the step forward
        // stay in range.
        const std::string value = *rule->value ? arguments[++i] : "";
        if (std::string problem = rule->apply(parse, value); !problem.empty())
            return fail(problem);
    }

    if (options.output.empty())
        return fail("no OUTPUT given");
    // The order of the tests matters. A named format wins over everything; a .webp ending wins
    // over the PNG default for an OUTPUT written straight to; and that default comes before the
    // .ppm test. So "-" gives PNG, or WebP with --animate.
    const bool straight = options.output == "-" || IsWrittenStraight(options.output);
    if (parse.format)
        options.format = *parse.format;
    else if (EndsWith(options.output, ".webp") || (options.animate && straight))
        options.format = RenderOptions::Format::Webp;
    else if (EndsWith(options.output, ".png") || straight)
        options.format = RenderOptions::Format::Png;
    else if (EndsWith(options.output, ".ppm"))
        options.format = RenderOptions::Format::Ppm;
    else
        return fail("OUTPUT must end in .png, .ppm or .webp, or --format must say which, not "
            + QuotedName(options.output));
    // Checked on the settled format, not on the name: "--animate --format webp a.png" passes,
    // while "--animate a.png" is refused.
    if (options.animate && options.format != RenderOptions::Format::Webp)
        return fail(
            "--animate makes an animated WebP: OUTPUT must end in .webp, or --format must be webp, not "
            + QuotedName(options.output));
    return parsed;
}

// Works on its own copy of `font` and changes only what was given, so the rest keeps the caller's
// values. An empty --font-style list counts as given and clears the styles the font came with.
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
