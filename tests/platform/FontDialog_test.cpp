#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

#include "platform/FontChooser.h"
#include "support/ProgramFixture.h"

TEST(FontDialog, ConfirmedChoiceCarriesCharsetAndColourOnlyWhenAsked)
{
    const TFont before{.Name = "MS Sans Serif",
        .Height = -11,
        .Style = fsUnderline,
        .Color = RGBColor(1, 2, 3),
        .Charset = DEFAULT_CHARSET};
    const TFontChoice base{.Name = "MS Sans Serif",
        .Height = -16,
        .Weight = 700,
        .Italic = true,
        .Charset = EASTEUROPE_CHARSET,
        .Color = RGBColor(255, 0, 0)};
    struct Case {
        const char* name;
        std::string face;
        bool scriptPicked;
        bool colourPicked;
        TFontCharset charset;
        TColor colour;
    };
    const Case cases[] = {
        {"same face, nothing picked", "MS Sans Serif", false, false, DEFAULT_CHARSET, RGBColor(1, 2, 3)},
        {"same face in other case", "ms sans SERIF", false, false, DEFAULT_CHARSET, RGBColor(1, 2, 3)},
        {"other face", "DejaVu Serif", false, false, EASTEUROPE_CHARSET, RGBColor(1, 2, 3)},
        {"script picked", "MS Sans Serif", true, false, EASTEUROPE_CHARSET, RGBColor(1, 2, 3)},
        {"colour picked", "MS Sans Serif", false, true, DEFAULT_CHARSET, RGBColor(255, 0, 0)},
        {"everything", "Symbol", true, true, EASTEUROPE_CHARSET, RGBColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFont font = before;
        TFontChoice choice = base;
        choice.Name = c.face;
        choice.ScriptPicked = c.scriptPicked;
        choice.ColorPicked = c.colourPicked;
        ApplyFontChoice(font, choice, "MS Sans Serif");
        // Face, height and style always follow the choice; weight above
        // 400 is bold, and underline was not chosen this time.
        EXPECT_EQ(font.Name, c.face);
        EXPECT_EQ(font.Height, -16);
        EXPECT_EQ(font.Style, fsBold | fsItalic);
        EXPECT_EQ(font.Charset, c.charset);
        EXPECT_EQ(font.Color, c.colour);
    }
}

TEST(FontDialog, SizesArePointsAtNinetySixPixelsPerInch)
{
    struct Case {
        int points;
        int height;
    };
    for (const Case c : {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{20, -27}, Case{72, -96}}) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(HeightFromPoints(c.points), c.height);
        EXPECT_EQ(PointsFromHeight(c.height), c.points);
    }
}

namespace {

// Drives the chooser while its modal loop runs, then leaves it.
class FontChooserDriven : public ProgramFixture {
protected:
    template <class Widget> static Widget* Part(const char* name)
    {
        QWidget* dialog = QApplication::activeModalWidget();
        return dialog ? dialog->findChild<Widget*>(name) : nullptr;
    }

    // Closes the chooser if it is still open.
    static void CancelOpenChooser()
    {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    }

    // Presses Font; `drive` runs inside the chooser. However `drive` ends,
    // a failed assertion included, the chooser is closed afterwards, and a
    // chooser that never got to `drive` is closed after a deadline: a
    // failure ends this test, never the run.
    void PressFont(std::function<void()> drive)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            const auto closeLeftOpen = qScopeGuard(&CancelOpenChooser);
            ASSERT_NE(QApplication::activeModalWidget(), nullptr);
            drive();
            ran = true;
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            ADD_FAILURE() << "the chooser was still open after 30 s";
            CancelOpenChooser();
        });
        deadline.start(30'000);
        Control_Panel->Button3.Click();
        ASSERT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    static void Press(QDialogButtonBox::StandardButton which)
    {
        Part<QDialogButtonBox>("buttons")->button(which)->click();
    }

    static void Pick(const char* list, const QString& text)
    {
        auto* box = Part<QComboBox>(list);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index); // as a user's pick
    }

    const TFont& Canvas() { return Draw2D->Image1.Canvas().Font; }

    const TFont startFont{.Name = "Lucida Sans", .Height = 93, .Color = clBlack};
};

} // namespace

TEST_F(FontChooserDriven, CancelChangesNothing)
{
    PressFont([] {
        EXPECT_EQ(Part<QLineEdit>("faceEdit")->text(), "MS Sans Serif");
        Press(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Canvas(), startFont);
    EXPECT_EQ(Control_Panel->FontDialog1.Font.Name, "MS Sans Serif");
}

TEST_F(FontChooserDriven, ConfirmingTheOpeningFontGivesTheCanvasTheChoosersSmallFace)
{
    PressFont([] {
        // It opens on its own font, not on the canvas font; the face is
        // shown by the name it was asked for even though it is not installed.
        EXPECT_EQ(Part<QLineEdit>("faceEdit")->text(), "MS Sans Serif");
        EXPECT_EQ(Part<QLineEdit>("sizeEdit")->text(), "8");
        EXPECT_EQ(Part<QListWidget>("styleList")->currentItem()->text(), "Regular");
        EXPECT_EQ(Part<QComboBox>("colourList")->currentData().toUInt(), WindowTextColor());
        Press(QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Canvas(), (TFont{.Name = "MS Sans Serif", .Height = -11, .Color = WindowTextColor()}));
}

TEST_F(FontChooserDriven, PickedFaceSizeStyleEffectsColourAndScriptReachTheCanvas)
{
    PressFont([] {
        auto* faces = Part<QListWidget>("faceList");
        const auto serif = faces->findItems("DejaVu Serif", Qt::MatchFixedString);
        ASSERT_FALSE(serif.isEmpty());
        faces->setCurrentItem(serif.first());
        EXPECT_EQ(Part<QLineEdit>("faceEdit")->text(), "DejaVu Serif");
        Part<QListWidget>("sizeList")
            ->setCurrentItem(Part<QListWidget>("sizeList")->findItems("20", Qt::MatchExactly).first());
        EXPECT_EQ(Part<QLineEdit>("sizeEdit")->text(), "20");
        Part<QListWidget>("styleList")->setCurrentRow(3); // bold italic
        Part<QCheckBox>("underline")->setChecked(true);
        Pick("colourList", "Red");
        Pick("scriptList", "Cyrillic");
        Press(QDialogButtonBox::Ok);
    });
    const TFont chosen{.Name = "DejaVu Serif",
        .Height = -27,
        .Style = fsBold | fsItalic | fsUnderline,
        .Color = RGBColor(255, 0, 0),
        .Charset = 204};
    EXPECT_EQ(Canvas(), chosen);

    // Next time it opens on the font confirmed last; Cancel keeps it all.
    PressFont([] {
        EXPECT_EQ(Part<QLineEdit>("faceEdit")->text(), "DejaVu Serif");
        EXPECT_EQ(Part<QLineEdit>("sizeEdit")->text(), "20");
        EXPECT_EQ(Part<QListWidget>("styleList")->currentItem()->text(), "Bold Italic");
        EXPECT_TRUE(Part<QCheckBox>("underline")->isChecked());
        EXPECT_FALSE(Part<QCheckBox>("strikeOut")->isChecked());
        EXPECT_EQ(Part<QComboBox>("colourList")->currentText(), "Red");
        EXPECT_EQ(Part<QComboBox>("scriptList")->currentText(), "Cyrillic");
        Press(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Canvas(), chosen);
}

TEST_F(FontChooserDriven, TypedSizeAndFaceAreTakenAsTyped)
{
    PressFont([] {
        Part<QLineEdit>("faceEdit")->setText("No Such Face");
        Part<QLineEdit>("sizeEdit")->setText("13");
        Part<QCheckBox>("strikeOut")->setChecked(true);
        Press(QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Canvas().Name, "No Such Face");
    EXPECT_EQ(Canvas().Height, HeightFromPoints(13));
    EXPECT_EQ(Canvas().Style, fsStrikeOut);
    // A changed face carries the script shown for it.
    EXPECT_EQ(Canvas().Charset, ANSI_CHARSET);
    EXPECT_EQ(Canvas().Color, WindowTextColor());
}

TEST_F(FontChooserDriven, EmptyFaceOrSizeCannotBeConfirmed)
{
    PressFont([] {
        auto* ok = Part<QDialogButtonBox>("buttons")->button(QDialogButtonBox::Ok);
        Part<QLineEdit>("sizeEdit")->setText("");
        EXPECT_FALSE(ok->isEnabled());
        Part<QLineEdit>("sizeEdit")->setText("9");
        EXPECT_TRUE(ok->isEnabled());
        Part<QLineEdit>("faceEdit")->setText(" ");
        EXPECT_FALSE(ok->isEnabled());
        Press(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Canvas(), startFont);
}

// The chooser offers installed faces only, and its sample is in the face
// the lettering is written in: for a listed face that face itself, and for
// a name typed that is not installed (an alias of fontconfig's among them)
// the fallback face, as the canvas writes it.
TEST_F(FontChooserDriven, TheSampleIsInTheFaceTheLetteringIsWrittenIn)
{
    PressFont([this] {
        auto* faces = Part<QListWidget>("faceList");
        ASSERT_GT(faces->count(), 0);
        for (int row = 0; row < faces->count(); ++row) {
            const std::string face = faces->item(row)->text().toStdString();
            EXPECT_EQ(InstalledFace(face), face) << "listed, but no installed face";
        }
        for (const char* name :
            {"Serif", "Sans Serif", "Monospace", "No Such Face", "DejaVu Serif", "dejavu sans mono"}) {
            SCOPED_TRACE(name);
            Part<QLineEdit>("faceEdit")->setText(name);
            TCanvas& canvas = Draw2D->Image1.Canvas();
            canvas.Font.Name = name;
            EXPECT_EQ(QFontInfo(Part<QLabel>("sample")->font()).family().toStdString(), canvas.FontFace());
        }
        Press(QDialogButtonBox::Cancel);
    });
}
