#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/EndingSignals.h"
#include "platform/Image.h"
#include "platform/QtBridge.h"
#include "support/ErrorRecorder.h"

namespace {

class FailingForm : public TForm {
public:
    FailingForm()
    {
        OnCreate = [](TObject*) { throw ERunTimeError("Scan line index out of range"); };
    }
};

class PlainForm : public TForm {
public:
    TButton Button{this};
};

class ImageForm : public TForm {
public:
    TImage Image{this};
};

class ApplicationTest : public testing::Test {
protected:
    void TearDown() override { Application->DestroyForms(); }
    ErrorRecorder errors;
};

} // namespace

TEST_F(ApplicationTest, ErrorInCreationIsShownAndCreationGoesOn)
{
    FailingForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(errors.messages, std::vector<std::string>{"Scan line index out of range"});
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(ApplicationTest, ErrorsLeavingAClickHandlerEndAtTheEdge)
{
    PlainForm* form = nullptr;
    Application->CreateForm(form);
    int runs = 0;
    form->Button.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &form->Button);
        ++runs;
        if (runs == 1)
            throw ERunTimeError("Floating point division by zero");
        if (runs == 2)
            throw 42;
    };
    form->Button.Click();
    // A click through the widget runs the same way.
    QMetaObject::invokeMethod(WidgetOf(form->Button), "click");
    form->Button.Click();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(
        errors.messages, (std::vector<std::string>{"Floating point division by zero", "Unknown error"}));
}

// A mouse button pressed on an image reaches its handler with the button
// and the pixel, through the widget as from the program, and an error
// leaving the handler ends at the edge.
TEST_F(ApplicationTest, MouseButtonsOnAnImageReachItsHandler)
{
    ImageForm* form = nullptr;
    Application->CreateForm(form);
    form->Image.SetBounds(0, 0, 40, 30);
    std::vector<std::tuple<TMouseButton, int, int>> pressed;
    form->Image.OnMouseDown = [&](TObject* sender, TMouseButton button, int x, int y) {
        EXPECT_EQ(sender, &form->Image);
        pressed.emplace_back(button, x, y);
        if (x == 39)
            throw ERunTimeError("Range check error");
    };
    const auto press = [&](Qt::MouseButton button, QPoint at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, WidgetOf(form->Image)->mapToGlobal(QPointF(at)),
            button, button, Qt::NoModifier);
        QApplication::sendEvent(WidgetOf(form->Image), &event);
    };
    press(Qt::LeftButton, {3, 5});
    press(Qt::RightButton, {0, 29});
    press(Qt::BackButton, {1, 1});
    form->Image.MouseDown(TMouseButton::mbMiddle, 39, 0);
    EXPECT_EQ(pressed,
        (std::vector<std::tuple<TMouseButton, int, int>>{
            {TMouseButton::mbLeft, 3, 5}, {TMouseButton::mbRight, 0, 29}, {TMouseButton::mbMiddle, 39, 0}}));
    EXPECT_EQ(errors.messages, std::vector<std::string>{"Range check error"});
}

TEST_F(ApplicationTest, AbortEndsAHandlerQuietly)
{
    PlainForm* form = nullptr;
    Application->CreateForm(form);
    bool after = false;
    form->Button.OnClick = [&](TObject*) {
        Abort();
        after = true;
    };
    form->Button.Click();
    EXPECT_FALSE(after);
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ApplicationTest, ClosingTheMainWindowEndsOtherWindowsOnlyHide)
{
    PlainForm* main = nullptr;
    PlainForm* other = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), main);

    WidgetOf(*other)->close();
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(Application->Terminated());

    WidgetOf(*main)->close();
    EXPECT_TRUE(Application->Terminated());
}

// The windows' icon is the program's own copy, in every size the menu entry
// has, whether or not the program is installed (here it is not): no icon
// theme is searched for it.
TEST_F(ApplicationTest, WindowIconIsTheProgramsOwnCopy)
{
    Application->SetDesktopId("org.shadedlettering.ShadedLettering");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

namespace {

void Marker(int)
{
}

} // namespace

// A second ending signal, before the loop has ended on the first, ends the
// process at once, by that signal.
TEST(EndingSignals, ASecondSignalEndsTheProcessAtOnce)
{
    // Forked, not started again: a cross-built test runs under an emulator
    // that cannot start it again.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const TEndingSignals ending([] {});
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// What listened before gets its signals back, as it had set them.
TEST(EndingSignals, ThePreviousActionsAreGivenBack)
{
    struct sigaction marker { };
    marker.sa_handler = Marker;
    sigemptyset(&marker.sa_mask);
    struct sigaction before { };
    ASSERT_EQ(sigaction(SIGHUP, &marker, &before), 0);
    {
        const TEndingSignals ending([] {});
        struct sigaction during { };
        sigaction(SIGHUP, nullptr, &during);
        EXPECT_NE(during.sa_handler, Marker);
    }
    struct sigaction after { };
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, Marker);
    sigaction(SIGHUP, &before, nullptr);
}
