#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Font.h"

// What the headless renderer is asked to do.
struct RenderOptions {
    enum class Stage { Complete, Lettering, Composition };
    enum class Format { Png, Ppm };

    std::string output;
    Format format = Format::Png;
    int draws = 1;
    std::optional<int> clientWidth;
    std::optional<int> clientHeight;
    std::optional<std::string> fontName;
    std::optional<int> fontHeight;
    std::optional<TColor> fontColour;
    std::optional<TFontStyles> fontStyle;
    Stage stopAfter = Stage::Complete;
    bool show = false;
    bool timings = false;
    bool help = false;
    bool version = false;
};

// Either the options, or the reason the arguments were refused.
struct ParsedOptions {
    RenderOptions options;
    std::string error;
};

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments);

std::string RenderUsage();

// The canvas font after the font options have been applied, as a confirmed
// font choice would set it.
TFont ApplyFontOptions(const RenderOptions& options, TFont font);
