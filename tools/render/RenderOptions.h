#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Font.h"

// What the headless renderer is asked to do.
struct RenderOptions {
    // Where --stop-after ends the last Draw: after the lettering, after
    // the composition pass, or (with stopAfterRow) once that row of the
    // composition or the shadow pass is done.
    enum class Stage { Complete, Lettering, Composition, Shadow };
    enum class Format { Png, Ppm, Webp };

    // Bounds checked before anything is drawn. X makes no window larger
    // than 16384 pixels across or down; 10000 Draws take well under a day
    // even under emulation.
    static constexpr int kMaxClientSide = 16384;
    static constexpr int kMaxDraws = 10000;

    // A file, an existing device, FIFO or socket, or "-" for standard output.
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
    std::optional<int> stopAfterRow;
    // The pixel whose way through the last Draw is told, column and row.
    std::optional<std::pair<int, int>> explain;
    // OUTPUT becomes an animation of the last Draw (WebP).
    bool animate = false;
    bool show = false;
    bool timings = false;
    bool quiet = false;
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
