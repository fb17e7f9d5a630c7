// What a Draw's immediate repaints cost through the image control, against
// a bare Qt widget that keeps its picture in Qt's native format and repaints
// the same rows at the same moments: the toolkit layer's share of showing a
// Draw as it goes.

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "NativePicture.h"
#include "platform/Application.h"
#include "runtime/RandomGenerator.h"
#include "support/DrawHooks.h"

namespace {

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The rows each immediate repaint of a first Draw shows, in order; a
// repaint with nothing new has none. Found by comparing the picture at
// each repaint with the picture at the one before.
struct TRepaintPattern {
    std::vector<std::vector<int>> steps;
    // The finished picture's rows, as the image control holds them (24-bit)
    // and in Qt's native 32-bit format.
    std::vector<std::vector<std::uint8_t>> rows24;
    std::vector<std::vector<std::uint32_t>> rows32;
};

TRepaintPattern RecordPattern()
{
    TBitmap& bitmap = Draw2D->Image1.Bitmap();
    const int W = bitmap.Width();
    const int H = bitmap.Height();
    Draw2D->FillBackground(255, 255, 255);
    Draw2D->Image1.Repaint();
    RandomGenerator.State = 0;
    TRepaintPattern pattern;
    std::vector<std::uint8_t> before = bitmap.Memory();
    const auto changedRows = [&] {
        std::vector<int> rows;
        const std::vector<std::uint8_t>& now = bitmap.Memory();
        const std::size_t stride = std::size_t(bitmap.Stride());
        for (int row = 0; row < H; ++row)
            if (std::memcmp(now.data() + row * stride, before.data() + row * stride, 3 * std::size_t(W)) != 0)
                rows.push_back(row);
        before = now;
        return rows;
    };
    {
        DrawHooks hooks;
        hooks.AtRepaint = [&](int) { pattern.steps.push_back(changedRows()); };
        Control_Panel->Button1.Click();
    }
    Application->ProcessMessages();
    for (int row = 0; row < H; ++row) {
        const std::uint8_t* bgr = std::as_const(bitmap).ScanLine(row);
        pattern.rows24.emplace_back(bgr, bgr + 3 * W);
        std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(W));
        for (int x = 0; x < W; ++x)
            xrgb[std::size_t(x)] = 0xFF000000u | std::uint32_t(bgr[3 * x + 2]) << 16
                | std::uint32_t(bgr[3 * x + 1]) << 8 | bgr[3 * x];
        pattern.rows32.push_back(std::move(xrgb));
    }
    return pattern;
}

// Both replay the recorded pattern, alternately, in CPU time of this thread:
// each step writes its rows and repaints them at once. Counters:
// repaints_ms (the image control), bare_ms (the yardstick) and their ratio.
void BM_RepaintsOverBareWidget(benchmark::State& state)
{
    const TRepaintPattern pattern = RecordPattern();
    TImage& image = Draw2D->Image1;
    TBitmap& bitmap = image.Bitmap();
    const int W = bitmap.Width();
    // The yardstick.
    NativePictureWidget bare(QSize(W, bitmap.Height()));
    bare.move(Draw2D->Left() + 40, Draw2D->Top() + 40);
    bare.show();
    Application->ProcessMessages();

    double ours = 0, theirs = 0;
    for (auto _ : state) {
        Draw2D->FillBackground(255, 255, 255);
        image.Repaint();
        bare.picture.fill(Qt::white);
        bare.repaint();
        Application->ProcessMessages();

        double start = ThreadCpuSeconds();
        for (const std::vector<int>& rows : pattern.steps) {
            for (const int row : rows)
                std::memcpy(
                    bitmap.ScanLine(row), pattern.rows24[std::size_t(row)].data(), 3 * std::size_t(W));
            image.Repaint();
        }
        ours += ThreadCpuSeconds() - start;

        start = ThreadCpuSeconds();
        for (const std::vector<int>& rows : pattern.steps) {
            if (rows.empty())
                continue;
            QRegion region;
            for (std::size_t k = 0; k < rows.size();) {
                std::size_t end = k + 1;
                while (end < rows.size() && rows[end] == rows[end - 1] + 1)
                    ++end;
                region += QRect(0, rows[k], W, int(end - k));
                for (; k < end; ++k)
                    std::memcpy(bare.picture.scanLine(rows[k]), pattern.rows32[std::size_t(rows[k])].data(),
                        4 * std::size_t(W));
            }
            bare.repaint(region);
        }
        theirs += ThreadCpuSeconds() - start;
        Application->ProcessMessages();
    }
    std::size_t painted = 0;
    for (const std::vector<int>& rows : pattern.steps)
        painted += rows.empty() ? 0 : 1;
    state.counters["repaints"] = double(pattern.steps.size());
    state.counters["painting"] = double(painted);
    state.counters["repaints_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["bare_ms"] = 1e3 * theirs / double(state.iterations());
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_RepaintsOverBareWidget)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
