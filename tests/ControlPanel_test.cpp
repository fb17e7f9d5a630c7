/*
 * Checks the two windows as they stand once the fixture has the program running: the control
 * panel's geometry, captions, fonts and tab order, then the drawing window with its white bitmap
 * and canvas settings. The tests reach the controls through the globals Control_Panel and Draw2D,
 * so both must point at live windows; the last test destroys the windows and expects both globals
 * to be null. Positions, sizes and fonts are compared as exact values.
 */
#include <QFontInfo>
#include <QWidget>

#include "platform/QtBridge.h"
#include "support/ProgramFixture.h"

namespace {

using ControlPanel = ProgramFixture;

struct Layout {
    const char* name;
    TControl* control;
    int left, top, width, height;
    std::string caption;
};

// Tries each captioned type in turn, since the layout table holds plain TControl pointers. A
// control of another type, or a null pointer, fails every cast and gives the empty string.
std::string CaptionOf(TControl* control)
{
    if (auto* button = dynamic_cast<TButton*>(control))
        return button->Caption();
    if (auto* text = dynamic_cast<TStaticText*>(control))
        return text->Caption();
    if (auto* form = dynamic_cast<TForm*>(control))
        return form->Caption();
    return "";
}

} // namespace

TEST_F(ControlPanel, LaysOutItsWindowAsDesigned)
{
    // The table is built inside the test because it stores addresses taken through Control_Panel,
    // which must already point at the window.
    const Layout layouts[] = {
        {"Control_Panel", Control_Panel, 24, 43, 172, 144, "Control Panel"},
        {"Button1", &Control_Panel->Button1, 7, 7, 72, 33, "Draw"},
        {"Button2", &Control_Panel->Button2, 91, 7, 59, 33, "Exit"},
        {"StaticText9", &Control_Panel->StaticText9, 7, 91, 11, 15, "©"},
        {"StaticText10", &Control_Panel->StaticText10, 20, 91, 74, 15, "Shading demo"},
        {"Button3", &Control_Panel->Button3, 8, 48, 73, 33, "Font"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        EXPECT_EQ(layout.control->Left(), layout.left);
        EXPECT_EQ(layout.control->Top(), layout.top);
        EXPECT_EQ(layout.control->Width(), layout.width);
        EXPECT_EQ(layout.control->Height(), layout.height);
        EXPECT_EQ(CaptionOf(layout.control), layout.caption);
        EXPECT_TRUE(layout.control->Visible());
    }

    const TFont windowFont{.Name = "MS Sans Serif", .Height = -10};
    EXPECT_EQ(Control_Panel->Font(), windowFont);
    EXPECT_EQ(Control_Panel->Button1.Font(), windowFont);
    EXPECT_EQ(Control_Panel->StaticText9.Font(),
        (TFont{.Name = "Symbol", .Height = -9, .Charset = SYMBOL_CHARSET}));
    EXPECT_EQ(Control_Panel->StaticText10.Font(),
        (TFont{.Name = "Small Fonts", .Height = -9, .Charset = EASTEUROPE_CHARSET}));
    EXPECT_EQ(Control_Panel->FontDialog1.Font,
        (TFont{.Name = "MS Sans Serif", .Height = -11, .Color = WindowTextColor()}));
}

TEST_F(ControlPanel, TabMovesDrawExitFont)
{
    std::vector<QWidget*> chain;
    QWidget* widget = WidgetOf(Control_Panel->Button1);
    // Qt's focus chain is a ring, so the walk ends when it is back at Button1. The test comes
    // after the step because the walk also starts there. Widgets that Tab does not stop at are in
    // the ring too and are skipped.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != WidgetOf(Control_Panel->Button1));
    const std::vector<QWidget*> expected = {
        WidgetOf(Control_Panel->Button1), WidgetOf(Control_Panel->Button2), WidgetOf(Control_Panel->Button3)};
    EXPECT_EQ(chain, expected);
}

TEST_F(ControlPanel, CreationPreparesAndShowsTheDrawingWindow)
{
    // An assertion, as everything below dereferences Draw2D.
    ASSERT_NE(Draw2D, nullptr);
    EXPECT_EQ(Application->MainForm(), Draw2D);
    EXPECT_TRUE(Draw2D->Visible());
    EXPECT_EQ(Draw2D->Caption(), "Shade Casted on Background");
    EXPECT_EQ(Draw2D->Left(), 220);
    EXPECT_EQ(Draw2D->Top(), 40);
    EXPECT_EQ(Draw2D->ClientWidth(), 658);
    EXPECT_EQ(Draw2D->ClientHeight(), 529);
    for (TControl* control :
        {static_cast<TControl*>(&Draw2D->Panel1), static_cast<TControl*>(&Draw2D->Image1)}) {
        EXPECT_EQ(control->Left(), 0);
        EXPECT_EQ(control->Top(), 0);
        EXPECT_EQ(control->Width(), 658);
        EXPECT_EQ(control->Height(), 529);
    }
    EXPECT_EQ(Draw2D->Image1.Bitmap().Width(), 658);
    EXPECT_EQ(Draw2D->Image1.Bitmap().Height(), 529);
    // ASSERT_EQ ends the test at the first wrong pixel; EXPECT_EQ could report up to 658 * 529 =
    // 348082 of them.
    for (int y = 0; y < 529; ++y)
        for (int x = 0; x < 658; ++x)
            ASSERT_EQ(PixelAt(x, y), (Rgb{255, 255, 255})) << "at (" << x << ", " << y << ")";

    const TCanvas& canvas = Draw2D->Image1.Canvas();
    EXPECT_EQ(canvas.Brush.Color, clWhite);
    EXPECT_EQ(canvas.Font.Name, "Lucida Sans");
    EXPECT_EQ(canvas.Font.Height, 93);
    EXPECT_EQ(canvas.Font.Color, clBlack);
    EXPECT_EQ(canvas.Font.Style, 0);
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ControlPanel, PositiveHeightIsTheWholeCharacterCell)
{
    const QFont font = ToQFont(Draw2D->Image1.Canvas().Font);
    // The numbers below hold for the metrics of DejaVu Sans only: there an 80 pixel font size
    // gives a cell 93 pixels high. With another face the test is skipped.
    if (QFontInfo(font).family() != "DejaVu Sans")
        GTEST_SKIP() << "the lettering face resolves to " << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pixelSize(), 80);
    EXPECT_EQ(Draw2D->Image1.Canvas().TextHeight("Ukázka"), 93);
}

TEST_F(ControlPanel, DestroyedWindowsLeaveNoGlobalBehind)
{
    Application->DestroyForms();
    EXPECT_EQ(Control_Panel, nullptr);
    EXPECT_EQ(Draw2D, nullptr);
}
