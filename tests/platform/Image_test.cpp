// What an immediate repaint sends: what changed since the screen last
// showed the picture, and nothing more.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/QtBridge.h"

namespace {

// The region of every paint the image's widget gets.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;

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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder.paints == 0 && std::chrono::steady_clock::now() < end) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(recorder.paints, 0) << "the image was never painted";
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
