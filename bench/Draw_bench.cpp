// Cost of a Draw: the real passes through the toolkit layer, and the same
// arithmetic as plain loops with no toolkit in between (the yardstick).
//
// Runs on whatever platform QT_QPA_PLATFORM names: offscreen for a headless
// Draw, xcb (with DISPLAY set) for a Draw shown on an X server with every
// immediate repaint.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "ControlPanel.h"
#include "DrawFloor.h"
#include "FastFloor.h"
#include "Graph2d_2005.h"
#include "platform/Application.h"
#include "runtime/RandomGenerator.h"
#include "story/DrawReplay.h"
#include "story/LastDraw.h"
#include "story/PixelStory.h"
#include "support/DrawHooks.h"
#include "support/ReferencePicture.h"

namespace {

constexpr int kPixels = 658 * 529;

using Clock = std::chrono::steady_clock;

// CPU time of this thread, where a Draw runs: what the arithmetic costs,
// whatever else the machine is doing.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Every iteration starts where the first Draw of the program starts.
void ResetPicture()
{
    Draw2D->FillBackground(255, 255, 255);
    Draw2D->Image1.Repaint();
    RandomGenerator.State = 0;
}

void ReportPerPixel(benchmark::State& state)
{
    state.counters["time/pixel"] = benchmark::Counter(
        kPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The moments of a Draw that a span of it is timed between.
enum class TMoment { Start, LetteringDone, CompositionDone, End };

// Times the span of a Draw between two of its moments; the Draw stops at
// the second. The counter cpu_ms is the span's CPU time.
void TimeDrawSpan(benchmark::State& state, TMoment from, TMoment to)
{
    double cpuSeconds = 0;
    for (auto _ : state) {
        ResetPicture();
        Clock::time_point start = Clock::now(), stop;
        double cpuStart = ThreadCpuSeconds(), cpuStop = 0;
        const auto at = [&](TMoment moment) {
            if (moment == from) {
                start = Clock::now();
                cpuStart = ThreadCpuSeconds();
            }
            if (moment == to) {
                stop = Clock::now();
                cpuStop = ThreadCpuSeconds();
                if (to != TMoment::End)
                    Abort();
            }
        };
        {
            // A whole Draw is timed with no watcher of the benchmark's own.
            std::optional<DrawHooks> hooks;
            if (from != TMoment::Start || to != TMoment::End) {
                hooks.emplace();
                hooks->AfterLettering = [&] { at(TMoment::LetteringDone); };
                hooks->AfterComposition = [&] { at(TMoment::CompositionDone); };
            }
            at(TMoment::Start);
            Control_Panel->Button1.Click();
            at(TMoment::End);
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        cpuSeconds += cpuStop - cpuStart;
        Application->ProcessMessages();
    }
    state.counters["cpu_ms"] = 1e3 * cpuSeconds / double(state.iterations());
    ReportPerPixel(state);
}

void BM_Lettering(benchmark::State& state)
{
    TimeDrawSpan(state, TMoment::Start, TMoment::LetteringDone);
}
BENCHMARK(BM_Lettering)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CompositionPass(benchmark::State& state)
{
    TimeDrawSpan(state, TMoment::LetteringDone, TMoment::CompositionDone);
}
BENCHMARK(BM_CompositionPass)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShadowPass(benchmark::State& state)
{
    TimeDrawSpan(state, TMoment::CompositionDone, TMoment::End);
}
BENCHMARK(BM_ShadowPass)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole Draw as the program makes it, watched by the pixel story, which
// keeps what each Draw starts from.
void BM_WholeDraw(benchmark::State& state)
{
    TimeDrawSpan(state, TMoment::Start, TMoment::End);
}
BENCHMARK(BM_WholeDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole Draw that nobody watches: against the same Draw built with its
// reports taken out (bench/run), what the watchers' seam costs a Draw.
void BM_WholeDrawUnwatched(benchmark::State& state)
{
    std::vector<TDrawWatcher*> watchers = DrawWatchers.Exchange({});
    TimeDrawSpan(state, TMoment::Start, TMoment::End);
    DrawWatchers.Exchange(std::move(watchers));
}
BENCHMARK(BM_WholeDrawUnwatched)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the pixel story's watching costs a Draw: watched by it, as the
// program draws, against unwatched, interleaved, in thread CPU time.
// Counter: kept_over_plain.
void BM_KeepingTheDrawsStart(benchmark::State& state)
{
    double kept = 0, plain = 0;
    std::vector<TDrawWatcher*> watchers = DrawWatchers.Exchange({});
    for (auto _ : state) {
        double iteration = 0;
        for (const bool keeping : {true, false}) {
            ResetPicture();
            if (keeping)
                DrawWatchers.Exchange(watchers);
            const double start = ThreadCpuSeconds();
            Control_Panel->Button1.Click();
            const double spent = ThreadCpuSeconds() - start;
            DrawWatchers.Exchange({});
            (keeping ? kept : plain) += spent;
            iteration += spent;
        }
        state.SetIterationTime(iteration);
    }
    DrawWatchers.Exchange(std::move(watchers));
    state.counters["kept_over_plain"] = kept / plain;
}
BENCHMARK(BM_KeepingTheDrawsStart)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// A pixel's story after a Draw, from the click to its text: the Draw run
// again off the screen with the explainer watching.
void BM_PixelStory(benchmark::State& state)
{
    ResetPicture();
    Control_Panel->Button1.Click();
    for (auto _ : state)
        benchmark::DoNotOptimize(LastDraw.Story({496, 221}));
}
BENCHMARK(BM_PixelStory)->Unit(benchmark::kMillisecond);

// Any moment of the last Draw shown in the replay window, 200 of them in
// a fixed random order: the Draw run again up to the moment, its picture
// copied into the window and repainted there at once. The yardstick shows
// a picture it already holds the same way: copied in and repainted.
// Counters: the median and the worst of each, in ms.
void BM_ReplayMoments(benchmark::State& state)
{
    ResetPicture();
    Control_Panel->Button1.Click();
    ShowDrawReplay();
    Application->ProcessMessages();
    std::vector<int> moments(200);
    std::uint32_t seed = 12345;
    for (int& moment : moments) {
        seed = seed * 1664525u + 1013904223u;
        moment = int(seed % std::uint32_t(LastDraw.Moments()));
    }
    const std::vector<std::uint8_t> prebuilt = LastDraw.Picture(LastDraw.Moments() - 1);
    const auto milliseconds = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    std::vector<double> shown, yardstick;
    for (auto _ : state) {
        for (const int moment : moments) {
            const Clock::time_point start = Clock::now();
            DrawReplay->ShowMoment(moment);
            shown.push_back(milliseconds(start));
            const Clock::time_point again = Clock::now();
            TBitmap& picture = DrawReplay->Picture.Bitmap();
            for (int y = 0; y < picture.Height(); ++y)
                std::memcpy(picture.ScanLine(y),
                    prebuilt.data() + std::size_t(y) * std::size_t(LastDraw.Stride()),
                    std::size_t(3) * std::size_t(picture.Width()));
            DrawReplay->Picture.Repaint();
            yardstick.push_back(milliseconds(again));
        }
        Application->ProcessMessages();
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["moment_median_ms"] = median(shown);
    state.counters["moment_worst_ms"] = *std::max_element(shown.begin(), shown.end());
    state.counters["prebuilt_median_ms"] = median(yardstick);
    state.counters["prebuilt_worst_ms"] = *std::max_element(yardstick.begin(), yardstick.end());
    DrawReplay->Hide();
}
BENCHMARK(BM_ReplayMoments)->Iterations(1)->Unit(benchmark::kMillisecond);

// The lettering stage of a first Draw, as an RGB array.
RgbImage LetteringStage()
{
    ResetPicture();
    RgbImage lettering;
    {
        DrawHooks hooks;
        hooks.AfterLettering = [&] {
            lettering = {658, 529, std::vector<std::uint8_t>(3 * kPixels)};
            for (int y = 0; y < 529; ++y)
                for (int x = 0; x < 658; ++x) {
                    const std::uint8_t* p = Draw2D->Image1.Bitmap().ScanLine(y) + 3 * x;
                    std::uint8_t* q = lettering.At(x, y);
                    q[0] = p[2], q[1] = p[1], q[2] = p[0];
                }
        };
        Control_Panel->Button1.Click();
    }
    return lettering;
}

// The yardstick: the passes as plain loops over an RGB array, with the
// same arithmetic per pixel and no toolkit in between. Argument 0: both
// passes; 1: composition; 2: shadow.
void BM_TightLoops(benchmark::State& state)
{
    const int passes = int(state.range(0));
    RgbImage lettering = LetteringStage();
    RgbImage composed = lettering;
    TRandomGenerator composedRandom;
    ReferenceComposition(composed, 658, 529, composedRandom);
    for (auto _ : state) {
        state.PauseTiming();
        RgbImage image = passes == 2 ? composed : lettering;
        TRandomGenerator random;
        state.ResumeTiming();
        if (passes != 2)
            ReferenceComposition(image, 658, 529, random);
        if (passes != 1)
            ReferenceShadow(image, -0.5, 0.85);
        benchmark::DoNotOptimize(image.rgb.data());
    }
    ReportPerPixel(state);
}
BENCHMARK(BM_TightLoops)->ArgName("passes")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A whole Draw and the yardstick, alternately, so that both see the same
// machine: the ratio is what the speed target is about.
void BM_DrawOverTightLoops(benchmark::State& state)
{
    const RgbImage lettering = LetteringStage();
    double drawSeconds = 0, tightSeconds = 0;
    for (auto _ : state) {
        ResetPicture();
        const auto drawStart = Clock::now();
        Control_Panel->Button1.Click();
        const auto drawStop = Clock::now();
        Application->ProcessMessages();

        RgbImage image = lettering;
        TRandomGenerator random;
        const auto tightStart = Clock::now();
        ReferenceComposition(image, 658, 529, random);
        ReferenceShadow(image, -0.5, 0.85);
        benchmark::DoNotOptimize(image.rgb.data());
        const auto tightStop = Clock::now();

        drawSeconds += std::chrono::duration<double>(drawStop - drawStart).count();
        tightSeconds += std::chrono::duration<double>(tightStop - tightStart).count();
        state.SetIterationTime(
            std::chrono::duration<double>(drawStop - drawStart + tightStop - tightStart).count());
    }
    state.counters["draw_ms"] = 1e3 * drawSeconds / double(state.iterations());
    state.counters["tight_ms"] = 1e3 * tightSeconds / double(state.iterations());
    state.counters["ratio"] = drawSeconds / tightSeconds;
}
BENCHMARK(BM_DrawOverTightLoops)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The picture as it is now, as an RGB array.
RgbImage Picture()
{
    RgbImage picture{658, 529, std::vector<std::uint8_t>(3 * kPixels)};
    for (int y = 0; y < 529; ++y)
        for (int x = 0; x < 658; ++x) {
            const std::uint8_t* p = Draw2D->Image1.Bitmap().ScanLine(y) + 3 * x;
            std::uint8_t* q = picture.At(x, y);
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return picture;
}

// A floor's two passes, over an RGB array.
struct TFloor {
    void (*composition)(RgbImage&, int clientWidth, int clientHeight, TRandomGenerator&);
    void (*shadow)(RgbImage&, double shear, double squash);
};

// Whether the floor makes the Draw's picture, byte for byte, over three
// Draws, each on the last one's picture, at three client sizes; if not,
// where not.
std::string FloorMissesTheDraw(const TFloor& floor)
{
    struct Client {
        int width, height;
    };
    std::string missed;
    for (const Client client : {Client{658, 529}, Client{300, 250}, Client{700, 640}}) {
        ResetPicture();
        Draw2D->SetClientWidth(client.width);
        Draw2D->SetClientHeight(client.height);
        for (int draw = 1; draw <= 3 && missed.empty(); ++draw) {
            RgbImage lettering;
            TRandomGenerator random;
            {
                DrawHooks hooks;
                hooks.AfterLettering = [&] {
                    lettering = Picture();
                    random.State = RandomGenerator.State;
                };
                Control_Panel->Button1.Click();
            }
            floor.composition(lettering, client.width, client.height, random);
            floor.shadow(lettering, -0.5, 0.85);
            if (lettering.rgb != Picture().rgb || random.State != RandomGenerator.State)
                missed = "Draw " + std::to_string(draw) + " at " + std::to_string(client.width) + " x "
                    + std::to_string(client.height);
        }
    }
    Draw2D->SetClientWidth(658);
    Draw2D->SetClientHeight(529);
    Application->ProcessMessages();
    return missed;
}

// A whole Draw against a floor, alternately, in CPU time of this thread;
// the floor must make the Draw's pictures byte for byte.
void DrawOverFloor(benchmark::State& state, const TFloor& floor)
{
    if (const std::string missed = FloorMissesTheDraw(floor); !missed.empty()) {
        state.SkipWithError(("the floor's picture is not the Draw's: " + missed).c_str());
        return;
    }
    const RgbImage lettering = LetteringStage();
    double drawSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        ResetPicture();
        const double drawStart = ThreadCpuSeconds();
        Control_Panel->Button1.Click();
        const double drawStop = ThreadCpuSeconds();
        Application->ProcessMessages();

        RgbImage image = lettering;
        TRandomGenerator random;
        const double floorStart = ThreadCpuSeconds();
        floor.composition(image, 658, 529, random);
        floor.shadow(image, -0.5, 0.85);
        benchmark::DoNotOptimize(image.rgb.data());
        const double floorStop = ThreadCpuSeconds();

        drawSeconds += drawStop - drawStart;
        floorSeconds += floorStop - floorStart;
        state.SetIterationTime(drawStop - drawStart + floorStop - floorStart);
    }
    state.counters["draw_ms"] = 1e3 * drawSeconds / double(state.iterations());
    state.counters["floor_ms"] = 1e3 * floorSeconds / double(state.iterations());
    state.counters["ratio"] = drawSeconds / floorSeconds;
}

// The floor in the program's own arithmetic (DrawFloor.h).
void BM_DrawOverFloor(benchmark::State& state)
{
    DrawOverFloor(state, {FloorComposition, FloorShadow});
}
BENCHMARK(BM_DrawOverFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The fastest floor, in double arithmetic with the exact arithmetic where
// a value lies near a boundary (FastFloor.h).
void BM_DrawOverFastFloor(benchmark::State& state)
{
    DrawOverFloor(state, {FastComposition, FastShadow});
}
BENCHMARK(BM_DrawOverFastFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Application->Initialize(argc, argv, 1, {}, TWindowsFor::Harness);
    // A Draw stopped on purpose ends at the handler edge, as an error would;
    // there is nothing to show.
    Application->SetErrorDialog([](const std::string&) {});
    Application->CreateForm(Control_Panel);
    TellPixelStories(*Draw2D, DrawWatchers);
    Application->ProcessMessages();
    benchmark::AddCustomContext(
        "platform", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
