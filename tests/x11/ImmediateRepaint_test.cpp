// Immediate repaints on a real X server: whenever a Draw is stopped part-way
// and the image repainted, the window shows exactly the bitmap's memory.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>

#include "platform/QtBridge.h"
#include "support/DrawHooks.h"
#include "support/ProgramFixture.h"

namespace {

// Ends a Draw as an error would, at the handler edge.
struct StopDraw { };

class ImmediateRepaint : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Let the drawing window be mapped, exposed and painted once before
        // anything is compared; a busy X server can take its time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QWindow* window = WidgetOf(*Draw2D)->windowHandle();
        while (!(window && window->isExposed()) && std::chrono::steady_clock::now() < end) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            window = WidgetOf(*Draw2D)->windowHandle();
        }
        ASSERT_TRUE(window && window->isExposed()) << "the drawing window was never exposed";
        for (int i = 0; i < 20; ++i)
            Application->ProcessMessages();
    }

    // Pixels of the drawing window's client area that differ from memory.
    int PixelsDifferingFromMemory()
    {
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(WidgetOf(*Draw2D)->winId(), 0, 0, 658, 529)
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screen.width() != 658 || screen.height() != 529)
            return -1;
        int differing = 0;
        for (int y = 0; y < 529; ++y)
            for (int x = 0; x < 658; ++x) {
                const QRgb shown = screen.pixel(x, y);
                const Rgb memory = PixelAt(x, y);
                differing += qRed(shown) != memory.R || qGreen(shown) != memory.G || qBlue(shown) != memory.B;
            }
        return differing;
    }
};

} // namespace

TEST_F(ImmediateRepaint, ScreenShowsTheBitmapWheneverADrawStopsAndRepaints)
{
    // The first repaint of each pass, the one after the shadow pass's first
    // row, and others.
    constexpr int kShadow = 54;
    for (const int stopAt : {1, 2, 27, kShadow, kShadow + 1, 200, 583}) {
        SCOPED_TRACE(testing::Message() << "stopped at repaint " << stopAt);
        Draw2D->FillBackground(255, 255, 255);
        Draw2D->Image1.Repaint();
        ASSERT_EQ(PixelsDifferingFromMemory(), 0);

        DrawHooks hooks;
        hooks.AtRepaint = [&](int repaint) {
            if (repaint == stopAt)
                throw StopDraw{};
        };
        Control_Panel->Button1.Click();
        ASSERT_EQ(hooks.repaints, stopAt);

        Draw2D->Image1.Repaint();
        EXPECT_EQ(PixelsDifferingFromMemory(), 0);
    }
    // The stops ended each Draw at the handler edge.
    EXPECT_EQ(errors.messages.size(), 7u);
}

TEST_F(ImmediateRepaint, CompleteDrawEndsWithTheScreenShowingTheBitmap)
{
    Control_Panel->Button1.Click();
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(PixelsDifferingFromMemory(), 0);
}
