/*
 * Lets the user pick a font in a modal Qt dialog and reports the result as a TFontChoice.
 * FontChooser owns a FontChooserDialog and forwards to it. The dialog is built, filled from the
 * opening font and only then connected, so filling it triggers none of its handlers. The face and
 * size edits hold the values that count: a click in a list writes to its edit, whose change signal
 * realigns the list and redraws the sample. Choice reads the widgets afresh on each call.
 */
#include "FontChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "QtBridge.h"

// Converts at 72 points to the inch; the added 36, half the divisor, rounds to the nearest pixel.
// 8 points give (768 + 36) / 72 = 11, returned as -11. The rounding holds for points of zero or
// more.
int HeightFromPoints(int points)
{
    return -((points * 96 + 36) / 72);
}

// The sign is dropped, so a cell height is read as if it were a character height. -11 gives (792 +
// 48) / 96 = 8 points. Whole point sizes survive HeightFromPoints and back, because the pixel is
// the finer unit.
int PointsFromHeight(int height)
{
    return (std::abs(height) * 72 + 48) / 96;
}

namespace {

struct NamedColour {
    const char* name;
    TColor colour;
};

// The sixteen standard colours, in the order desktop colour lists give them.
constexpr NamedColour kStandardColours[] = {
    {"Black", RGBColor(0, 0, 0)},
    {"Maroon", RGBColor(128, 0, 0)},
    {"Green", RGBColor(0, 128, 0)},
    {"Olive", RGBColor(128, 128, 0)},
    {"Navy", RGBColor(0, 0, 128)},
    {"Purple", RGBColor(128, 0, 128)},
    {"Teal", RGBColor(0, 128, 128)},
    {"Gray", RGBColor(128, 128, 128)},
    {"Silver", RGBColor(192, 192, 192)},
    {"Red", RGBColor(255, 0, 0)},
    {"Lime", RGBColor(0, 255, 0)},
    {"Yellow", RGBColor(255, 255, 0)},
    {"Blue", RGBColor(0, 0, 255)},
    {"Fuchsia", RGBColor(255, 0, 255)},
    {"Aqua", RGBColor(0, 255, 255)},
    {"White", RGBColor(255, 255, 255)},
};

// A script is offered when the face covers `system`; `charset` is what the choice then reports.
// Four entries share Latin, so a Latin face offers all four.
struct Script {
    const char* name;
    TFontCharset charset;
    QFontDatabase::WritingSystem system;
};

// Scripts a face can be asked for, with the character set each stands for.
constexpr Script kScripts[] = {
    {"Western", 0, QFontDatabase::Latin},
    {"Central European", 238, QFontDatabase::Latin},
    {"Baltic", 186, QFontDatabase::Latin},
    {"Turkish", 162, QFontDatabase::Latin},
    {"Vietnamese", 163, QFontDatabase::Vietnamese},
    {"Greek", 161, QFontDatabase::Greek},
    {"Cyrillic", 204, QFontDatabase::Cyrillic},
    {"Hebrew", 177, QFontDatabase::Hebrew},
    {"Arabic", 178, QFontDatabase::Arabic},
    {"Thai", 222, QFontDatabase::Thai},
    {"Japanese", 128, QFontDatabase::Japanese},
    {"Korean", 129, QFontDatabase::Korean},
    {"Chinese Simplified", 134, QFontDatabase::SimplifiedChinese},
    {"Chinese Traditional", 136, QFontDatabase::TraditionalChinese},
    {"Symbol", 2, QFontDatabase::Symbol},
};

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The row number encodes the style: 2 for bold plus 1 for italic. Fill computes it and Choice
// decodes it, so the order cannot change without them.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};

QIcon Swatch(TColor colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(colour));
    // A one-pixel outline reaches one pixel past the given width and height, so 15 by 11 frames
    // the 16 by 12 pixmap. The temporary painter ends here, before the pixmap goes into the icon.
    QPainter(&pixmap).drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

class FontChooserDialog : public QDialog {
public:
    explicit FontChooserDialog(const TFont& opening)
    {
        setWindowTitle("Font");
        setModal(true);
        setWindowModality(Qt::ApplicationModal);
        // The toolkit's default window font.
        setFont(ToQFont(TFont{}));
        BuildLayout();
        Fill(opening);
        Connect();
        UpdateSample();
    }

    TFontChoice Choice() const
    {
        TFontChoice choice;
        choice.Name = FromQString(faceEdit_->text().trimmed());
        // An empty size edit converts to 0 and so to height 0; UpdateSample keeps OK disabled in
        // that state.
        choice.Height = HeightFromPoints(sizeEdit_->text().toInt());
        const int style = std::max(0, styleList_->currentRow());
        choice.Weight = style >= 2 ? 700 : 400;
        choice.Italic = style == 1 || style == 3;
        choice.Underline = underline_->isChecked();
        choice.StrikeOut = strikeOut_->isChecked();
        choice.Charset = TFontCharset(scriptBox_->currentData().toInt());
        choice.Color = TColor(colourBox_->currentData().toUInt());
        choice.ScriptPicked = scriptPicked_;
        choice.ColorPicked = colourPicked_;
        return choice;
    }

private:
    void BuildLayout()
    {
        faceEdit_ = Named(new QLineEdit, "faceEdit");
        faceList_ = Named(new QListWidget, "faceList");
        styleList_ = Named(new QListWidget, "styleList");
        sizeEdit_ = Named(new QLineEdit, "sizeEdit");
        sizeList_ = Named(new QListWidget, "sizeList");
        strikeOut_ = Named(new QCheckBox("Stri&keout"), "strikeOut");
        underline_ = Named(new QCheckBox("&Underline"), "underline");
        colourBox_ = Named(new QComboBox, "colourList");
        scriptBox_ = Named(new QComboBox, "scriptList");
        sample_ = Named(new QLabel("AaBbYyZz"), "sample");
        buttons_ = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttons");

        // The validator limits typing, not setText: an opening height of 0 shows as 0, which is
        // out of range, so OK stays disabled until a size is entered.
        sizeEdit_->setValidator(new QIntValidator(1, 9999, sizeEdit_));
        sample_->setAlignment(Qt::AlignCenter);
        // The sample keeps its place whatever the size shown in it; a large
        // font is clipped, as in any chooser.
        sample_->setMinimumSize(200, 70);
        sample_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        faceList_->setMinimumWidth(180);
        styleList_->setMaximumWidth(120);
        sizeList_->setMaximumWidth(70);

        auto* lists = new QGridLayout;
        auto label = [](const char* text, QWidget* buddy) {
            auto* l = new QLabel(text);
            l->setBuddy(buddy);
            return l;
        };
        lists->addWidget(label("&Font:", faceEdit_), 0, 0);
        lists->addWidget(label("Font st&yle:", styleList_), 0, 1);
        lists->addWidget(label("&Size:", sizeEdit_), 0, 2);
        lists->addWidget(faceEdit_, 1, 0);
        lists->addWidget(sizeEdit_, 1, 2);
        lists->addWidget(faceList_, 2, 0);
        lists->addWidget(styleList_, 1, 1, 2, 1);
        lists->addWidget(sizeList_, 2, 2);

        auto* effects = new QGroupBox("Effects");
        auto* effectsLayout = new QVBoxLayout(effects);
        effectsLayout->addWidget(strikeOut_);
        effectsLayout->addWidget(underline_);
        effectsLayout->addWidget(label("&Color:", colourBox_));
        effectsLayout->addWidget(colourBox_);

        auto* sampleBox = new QGroupBox("Sample");
        auto* sampleLayout = new QVBoxLayout(sampleBox);
        sampleLayout->addWidget(sample_);
        sampleLayout->addWidget(label("Sc&ript:", scriptBox_));
        sampleLayout->addWidget(scriptBox_);

        auto* lower = new QGridLayout;
        lower->addWidget(effects, 0, 0);
        lower->addWidget(sampleBox, 0, 1);

        // Setting this layout makes the dialog the parent of the laid-out widgets, directly or
        // through a group box, so Qt deletes them and the raw pointers need no delete.
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(lists);
        layout->addLayout(lower);
        layout->addWidget(buttons_);
    }

    template <class Widget> Widget* Named(Widget* widget, const char* name)
    {
        widget->setObjectName(name);
        return widget;
    }

    void Fill(const TFont& opening)
    {
        for (const std::string& face : InstalledFaces())
            faceList_->addItem(ToQString(face));
        // A face that is not installed is shown by the name it was asked for.
        faceEdit_->setText(ToQString(opening.Name));
        SelectFaceInList();

        for (const char* style : kStyles)
            styleList_->addItem(style);
        const bool bold = opening.Style & fsBold;
        const bool italic = opening.Style & fsItalic;
        styleList_->setCurrentRow((bold ? 2 : 0) + (italic ? 1 : 0));

        for (int size : kSizes)
            sizeList_->addItem(QString::number(size));
        sizeEdit_->setText(QString::number(PointsFromHeight(opening.Height)));
        SelectSizeInList();

        strikeOut_->setChecked(opening.Style & fsStrikeOut);
        underline_->setChecked(opening.Style & fsUnderline);

        for (const NamedColour& entry : kStandardColours)
            colourBox_->addItem(Swatch(entry.colour), entry.name, QVariant::fromValue(uint(entry.colour)));
        int colour = colourBox_->findData(QVariant::fromValue(uint(opening.Color)));
        if (colour < 0) {
            // A colour outside the standard ones: the desktop's own window-text
            // colour, or one set by the program.
            const char* name = opening.Color == WindowTextColor() ? "Window Text" : "Custom";
            // The extra entry lets the box show the opening colour unaltered, so Choice returns it
            // when nothing is picked.
            colourBox_->addItem(Swatch(opening.Color), name, QVariant::fromValue(uint(opening.Color)));
            colour = colourBox_->count() - 1;
        }
        colourBox_->setCurrentIndex(colour);

        FillScripts(opening.Charset);
    }

    // The scripts the face covers; the one with `charset` stays chosen
    // when the face has it.
    void FillScripts(TFontCharset charset)
    {
        // Coverage is asked of the family Qt actually uses for the name, which may be a
        // substitute.
        const QString family = QFontInfo(ToQFont({.Name = FromQString(faceEdit_->text())})).family();
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        scriptBox_->clear();
        for (const Script& script : kScripts)
            if (systems.contains(script.system))
                scriptBox_->addItem(script.name, int(script.charset));
        // Keeps the box from being empty, so currentData holds a charset for Choice and the next
        // refill.
        if (scriptBox_->count() == 0)
            scriptBox_->addItem("Western", int(ANSI_CHARSET));
        // findData gives -1 for a charset the box lacks, which becomes the first entry.
        // DEFAULT_CHARSET, 1, is in no row of kScripts, so a font opened with it shows the first
        // script; ApplyFontChoice still keeps the 1 unless the face changes or a script is picked.
        scriptBox_->setCurrentIndex(std::max(0, scriptBox_->findData(int(charset))));
    }

    void SelectFaceInList()
    {
        // MatchFixedString ignores case, so a name typed in lower case is found. Without a match
        // the list keeps its former row.
        const auto found = faceList_->findItems(faceEdit_->text(), Qt::MatchFixedString);
        if (!found.isEmpty()) {
            // Unblocked, currentTextChanged would write the list's spelling back into the edit
            // while the user is typing.
            QSignalBlocker block(faceList_);
            faceList_->setCurrentItem(found.first());
            faceList_->scrollToItem(found.first());
        }
    }

    // The whole text must match, so 8 does not select 18. A size outside the list, such as 13,
    // clears the highlight.
    void SelectSizeInList()
    {
        const auto found = sizeList_->findItems(sizeEdit_->text(), Qt::MatchExactly);
        QSignalBlocker block(sizeList_);
        if (found.isEmpty())
            sizeList_->clearSelection();
        else
            sizeList_->setCurrentItem(found.first());
    }

    // Each list writes only to its edit, and the edit's handler does the rest, so typing and
    // clicking take the same path.
    void Connect()
    {
        connect(faceList_, &QListWidget::currentTextChanged, this, [this](const QString& face) {
            // The list reports an empty text when it has no current item; passing that on would
            // erase the name.
            if (face.isEmpty())
                return;
            faceEdit_->setText(face);
        });
        connect(faceEdit_, &QLineEdit::textChanged, this, [this] {
            SelectFaceInList();
            // The argument is read before FillScripts clears the box, so the current script
            // carries over to the new face.
            FillScripts(TFontCharset(scriptBox_->currentData().toInt()));
            UpdateSample();
        });
        connect(sizeList_, &QListWidget::currentTextChanged, this, [this](const QString& size) {
            if (!size.isEmpty())
                sizeEdit_->setText(size);
        });
        connect(sizeEdit_, &QLineEdit::textChanged, this, [this] {
            SelectSizeInList();
            UpdateSample();
        });
        connect(styleList_, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
        connect(strikeOut_, &QCheckBox::toggled, this, [this] { UpdateSample(); });
        connect(underline_, &QCheckBox::toggled, this, [this] { UpdateSample(); });
        // activated comes from the user's action, not from setCurrentIndex, so filling the box
        // does not count as a pick.
        connect(colourBox_, &QComboBox::activated, this, [this] {
            colourPicked_ = true;
            UpdateSample();
        });
        connect(scriptBox_, &QComboBox::activated, this, [this] { scriptPicked_ = true; });
        connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    void UpdateSample()
    {
        const TFontChoice choice = Choice();
        buttons_->button(QDialogButtonBox::Ok)
            ->setEnabled(!choice.Name.empty() && sizeEdit_->hasAcceptableInput());
        TFont font;
        // Uses the function that also applies the confirmed choice, so the sample follows the same
        // size and style rules.
        ApplyFontChoice(font, choice, "");
        // ApplyFontChoice takes the colour only after a pick, but the sample has to show the
        // current one either way.
        font.Color = choice.Color;
        // Shown in the face the lettering would be written in, which for a
        // name that is not installed is the fallback face.
        if (const std::string face = WritingFace(font.Name); !face.empty())
            font.Name = face;
        sample_->setFont(ToQFont(font));
        QPalette palette = sample_->palette();
        palette.setColor(QPalette::WindowText, ToQColor(choice.Color));
        sample_->setPalette(palette);
    }

    QLineEdit* faceEdit_ = nullptr;
    QListWidget* faceList_ = nullptr;
    QListWidget* styleList_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QListWidget* sizeList_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* colourBox_ = nullptr;
    QComboBox* scriptBox_ = nullptr;
    QLabel* sample_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    // Both flags, once set, stay set, even when the user returns to the opening entry.
    bool colourPicked_ = false;
    bool scriptPicked_ = false;
};

FontChooser::FontChooser(const TFont& opening)
    : dialog_(std::make_unique<FontChooserDialog>(opening))
{
}

// Defined here because unique_ptr needs the complete FontChooserDialog to delete it, and the
// header only declares that class.
FontChooser::~FontChooser() = default;

// Blocks in a nested event loop until the dialog ends. Cancel, Escape and closing the window all
// give false.
bool FontChooser::Run()
{
    return dialog_->exec() == QDialog::Accepted;
}

// Reads the live widgets, which outlast Run, so it can be called after the dialog has closed.
TFontChoice FontChooser::Choice() const
{
    return dialog_->Choice();
}
