// What an immediate repaint sends: what changed since the screen last
// showed the picture, and nothing more.

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/NativeRows.h"
#include "platform/QtBridge.h"

namespace {

// The region of every paint the image's widget gets.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;

    // Handles events until the first paint has come, for at most 20 s.
    bool WaitForFirstPaint()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (paints == 0 && std::chrono::steady_clock::now() < end) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return paints > 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

} // namespace

// The start's white picture, once an ordinary paint has shown it, is not
// sent again by the first immediate repaint: that sends the row written.
TEST(Image, AnImmediateRepaintSendsOnlyWhatNoPaintHasShown)
{
    TForm form;
    TImage image(&form);
    image.SetBounds(0, 0, 40, 30);
    image.Bitmap().SetSize(40, 30);
    image.Canvas().Brush.Color = clWhite;
    image.Canvas().Pen.Color = clWhite;
    image.Canvas().Rectangle(0, 0, 40, 30);
    form.Show();
    PaintRecorder recorder;
    WidgetOf(image)->installEventFilter(&recorder);
    ASSERT_TRUE(recorder.WaitForFirstPaint()) << "the image was never painted";
    ASSERT_EQ(recorder.painted, QRegion(0, 0, 40, 30));

    recorder.painted = QRegion();
    image.Bitmap().ScanLine(7)[0] = 0;
    image.Repaint();
    EXPECT_EQ(recorder.painted, QRegion(0, 7, 40, 1));

    // Canvas work no paint has shown yet is sent, once.
    recorder.painted = QRegion();
    image.Canvas().Rectangle(0, 10, 5, 15);
    image.Repaint();
    EXPECT_EQ(recorder.painted, QRegion(0, 10, 5, 5));
    recorder.painted = QRegion();
    image.Repaint();
    EXPECT_EQ(recorder.painted, QRegion());
}

// What the window holds after a paint and after an immediate repaint of a
// few rows: the bitmap's pixels where the image stands in the form (away
// from the form's corner, so that the widget's place in the window counts),
// the form's own pixels around it, untouched.
TEST(Image, PaintsPutTheBitmapWhereTheImageStandsInItsWindow)
{
    TForm form;
    form.SetBounds(0, 0, 80, 60);
    TImage image(&form);
    image.SetBounds(13, 7, 41, 23);
    TBitmap& bitmap = image.Bitmap();
    bitmap.SetSize(41, 23);
    std::mt19937 random(11);
    const auto scribble = [&bitmap, &random](int first, int end) {
        for (int y = first; y < end; ++y)
            for (int k = 0; k < 3 * bitmap.Width(); ++k)
                bitmap.ScanLine(y)[k] = std::uint8_t(random());
    };
    scribble(0, bitmap.Height());
    form.Show();
    QWidget* window = WidgetOf(form);
    // The window's own memory, as its backing store holds it.
    const auto windowPixels = [window] {
        QPaintDevice* device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
        return device && device->devType() == QInternal::Image
            ? static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32)
            : QImage();
    };
    const QRgb formColour = window->palette().color(QPalette::Window).rgb();
    const auto expectWindowHoldsPicture = [&](const char* after) {
        const QImage shown = windowPixels();
        ASSERT_TRUE(shown.rect().contains(QRect(13, 7, 41 + 1, 23 + 1)))
            << after << ": the window is too small";
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int column = x - 13, row = y - 7;
                const bool inImage = column >= 0 && column < 41 && row >= 0 && row < 23;
                const std::uint8_t* bgr = inImage ? bitmap.ScanLine(row) + 3 * column : nullptr;
                const QRgb expected = inImage ? qRgb(bgr[2], bgr[1], bgr[0]) : formColour;
                ASSERT_EQ(shown.pixel(x, y), expected) << after << ": window pixel " << x << "," << y;
            }
    };
    PaintRecorder recorder;
    WidgetOf(image)->installEventFilter(&recorder);
    ASSERT_TRUE(recorder.WaitForFirstPaint()) << "the image was never painted";
    expectWindowHoldsPicture("the first paint");
    scribble(5, 9);
    scribble(22, 23);
    image.Repaint();
    expectWindowHoldsPicture("an immediate repaint of rows 5-8 and 22");
}

// A row widened to Qt's format holds each pixel's bytes, opaque, for any
// width, by shuffles and byte by byte. The row ends where readable memory
// ends, so a read past its last pixel would crash the test; a sentinel
// after the last widened pixel shows any write past it.
TEST(Image, RowsWidenPixelForPixelWithoutReadingPastTheirEnd)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<std::uint8_t*>(mapped);
    ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
    std::mt19937 random(7);
    using native_rows_detail::TWidening;
    const TWidening chosen = native_rows_detail::widening;
    for (const TWidening way : {TWidening::Bytes, TWidening::Shuffles, TWidening::WideShuffles}) {
        if (way > chosen)
            continue;
        native_rows_detail::widening = way;
        const char* const wayName[] = {", byte by byte", ", by shuffles", ", by wide shuffles"};
        for (const int width : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 658}) {
            std::uint8_t* bgr = memory + page - 3 * std::size_t(width);
            for (int k = 0; k < 3 * width; ++k)
                bgr[k] = std::uint8_t(random());
            std::vector<std::uint32_t> xrgb(std::size_t(width) + 1, 0x12345678u);
            WidenRow(bgr, xrgb.data(), width);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(xrgb[std::size_t(x)],
                    0xFF000000u | std::uint32_t(bgr[3 * x + 2]) << 16 | std::uint32_t(bgr[3 * x + 1]) << 8
                        | bgr[3 * x])
                    << "pixel " << x << " of " << width << wayName[int(way)];
            EXPECT_EQ(xrgb[std::size_t(width)], 0x12345678u)
                << "written past " << width << " pixels" << wayName[int(way)];
        }
    }
    native_rows_detail::widening = chosen;
    munmap(mapped, 2 * page);
}
