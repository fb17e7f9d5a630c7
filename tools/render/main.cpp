// shaded-lettering-render: builds the program's two windows with the
// program's own code, presses Draw as a user would, and writes the picture.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "DrawAnimation.h"
#include "DrawProgress.h"
#include "Graph2d_2005.h"
#include "PictureWriter.h"
#include "QtMessages.h"
#include "QuotedName.h"
#include "RenderOptions.h"
#include "app/Program.h"
#include "platform/Application.h"
#include "platform/StartUp.h"
#include "story/PixelExplainer.h"

#ifndef SHADED_LETTERING_VERSION
#define SHADED_LETTERING_VERSION "unknown"
#endif

namespace {

// Says why OUTPUT can't be written; the exit status for it.
int CannotWrite(const std::string& output, const std::string& reason)
{
    std::fprintf(
        stderr, "shaded-lettering-render: cannot write %s: %s\n", QuotedName(output).c_str(), reason.c_str());
    return 2;
}

// Text for the user on standard output, written whole (flushed, so that a
// full disk or a reader gone shows now), else one line on why; the exit
// status for it: 0, or 2.
int Print(const std::string& text, bool outputClosed)
{
    if (outputClosed) {
        std::fputs("shaded-lettering-render: write error: standard output is closed\n", stderr);
        return 2;
    }
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "shaded-lettering-render: write error: %s\n", std::strerror(errno));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const unsigned closedAtStart = OpenClosedStandardDescriptors();
    const bool outputClosed = closedAtStart & (1u << STDOUT_FILENO);
    // A file-size limit makes a write fail with "File too large" instead of
    // ending the process with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Likewise a reader, or a display, that went away is a failed write
    // with its reason, not a signal that ends the process unexplained.
    std::signal(SIGPIPE, SIG_IGN);
    const ParsedOptions parsed = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "shaded-lettering-render: %s\nTry 'shaded-lettering-render --help'.\n",
            parsed.error.c_str());
        return 2;
    }
    const RenderOptions& options = parsed.options;
    if (options.help)
        return Print(RenderUsage(), outputClosed);
    if (options.version)
        return Print(std::string("shaded-lettering-render ") + SHADED_LETTERING_VERSION + "\n", outputClosed);

    // Everything that can be checked is checked before the first Draw.
    // The explanation goes to standard output, unless the picture does.
    const bool explainOnOutput = options.explain && options.output != "-";
    if (explainOnOutput && outputClosed)
        return Print("", outputClosed);
    if (options.output == "-" && isatty(STDOUT_FILENO)) {
        std::fputs("shaded-lettering-render: will not write a picture to a terminal; give OUTPUT a file "
                   "name, or pipe standard output into a program (shaded-lettering-render - | display)\n",
            stderr);
        return 2;
    }
    PictureOutput output(options.output);
    // "-", /dev/stdout and the like, where the process started without it,
    // would be the stand-in for it.
    if (const int standard = output.StandardDescriptor();
        standard >= 0 && (closedAtStart & (1u << standard)) != 0) {
        const char* const names[] = {"standard input", "standard output", "standard error"};
        return CannotWrite(options.output, std::string(names[standard]) + " is closed");
    }
    if (!output.Problem().empty())
        return CannotWrite(options.output, output.Problem());
    Application->Initialize(
        argc, argv, 2, options.show ? "--show" : "", options.show ? TWindowsFor::User : TWindowsFor::Nobody);
    Application->Title = kProgramTitle;
    Application->SetDesktopId(kDesktopId);

    QtMessages qtMessages;
    std::string drawError;
    Application->SetErrorDialog([&](const std::string& message) { drawError = message; });
    Application->CreateForm(Control_Panel);
    if (!drawError.empty()) {
        std::fprintf(stderr, "shaded-lettering-render: %s\n", drawError.c_str());
        return 1;
    }

    TCanvas& canvas = Draw2D->Image1.Canvas();
    canvas.Font.Assign(ApplyFontOptions(options, canvas.Font));
    if (canvas.FontFace().empty()) {
        const std::string substitute = canvas.SubstituteFace();
        std::fprintf(stderr,
            "shaded-lettering-render: warning: neither the font %s nor %s is installed; %s\n",
            QuotedName(canvas.Font.Name).c_str(), kFallbackFace,
            substitute.empty() ? "the words are drawn as empty boxes"
                               : ("the words are drawn in " + substitute).c_str());
    }
    if (options.clientWidth) {
        Draw2D->SetClientWidth(*options.clientWidth);
        Draw2D->SetClientHeight(*options.clientHeight);
    }
    Application->ProcessMessages();
    // A full disk is found now, not after all the Draws.
    if (const std::string& problem
        = output.Reserve(Draw2D->Image1.Width(), Draw2D->Image1.Height(), options.format);
        !problem.empty())
        return CannotWrite(options.output, problem);

    if (options.show)
        qtMessages.GuardPicture(Draw2D->Image1.Bitmap(), output, options.output, options.format);
    // Who watches the Draws: the progress line and the timings, and on the
    // last Draw the stop and the explanation.
    const bool progressShown = options.draws > 1 && !options.quiet && isatty(STDERR_FILENO);
    DrawProgress progress(options.draws, progressShown, options.timings);
    // Nothing watches the Draws that nobody asked about.
    if (progressShown || options.timings)
        DrawWatchers.Attach(progress);
    std::optional<DrawStop> stop;
    const std::optional<int> row = options.stopAfterRow;
    if (options.stopAfter == RenderOptions::Stage::Lettering)
        stop.emplace(TDrawPass::Composition, std::nullopt);
    else if (options.stopAfter == RenderOptions::Stage::Composition)
        stop.emplace(row ? TDrawPass::Composition : TDrawPass::Shadow, row);
    else if (options.stopAfter == RenderOptions::Stage::Shadow)
        stop.emplace(TDrawPass::Shadow, row);
    std::optional<PixelExplainer> explainer;
    if (options.explain)
        explainer.emplace(TPixelPos{options.explain->first, options.explain->second});
    std::optional<DrawAnimation> animation;
    if (options.animate)
        animation.emplace();
    for (int draw = 1; draw <= options.draws && drawError.empty(); ++draw) {
        if (draw == options.draws && stop)
            DrawWatchers.Attach(*stop);
        if (draw == options.draws && explainer)
            DrawWatchers.Attach(*explainer);
        if (draw == options.draws && animation)
            DrawWatchers.Attach(*animation);
        Control_Panel->Button1.Click();
        if (options.show)
            Application->ProcessMessages();
    }
    DrawWatchers.Detach(progress);
    if (stop)
        DrawWatchers.Detach(*stop);
    if (explainer)
        DrawWatchers.Detach(*explainer);
    if (animation)
        DrawWatchers.Detach(*animation);
    progress.Clear();
    if (const std::string& file = canvas.InklessFaceFile(); !file.empty())
        std::fprintf(stderr,
            "shaded-lettering-render: warning: the words have no ink: the face file %s gave no outlines "
            "for them (it may be damaged)\n",
            QuotedName(file).c_str());
    int textStatus = 0;
    if (explainer) {
        if (explainOnOutput)
            textStatus = Print(explainer->Text(), outputClosed);
        else
            std::fputs(explainer->Text().c_str(), stderr);
    }

    // A run that fails leaves no picture: the text it could not write is its
    // failure.
    if (textStatus != 0)
        return textStatus;
    std::string writeError;
    if (animation) {
        const QByteArray data = animation->Finish();
        writeError = data.isEmpty() ? animation->Problem() : output.WriteData(data);
    } else {
        writeError = output.Write(Draw2D->Image1.Bitmap(), options.format);
    }
    if (!writeError.empty())
        return CannotWrite(options.output, writeError);
    if (!drawError.empty()) {
        std::fprintf(stderr, "shaded-lettering-render: %s\n", drawError.c_str());
        return 1;
    }
    return 0;
}
