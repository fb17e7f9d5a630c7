#include <QImage>

#include <bit>
#include <functional>
#include <string>

#include "support/DrawHooks.h"
#include "support/ProgramFixture.h"
#include "support/ReferencePicture.h"

namespace {

constexpr int W = 658;
constexpr int H = 529;

const Rgb kLetter{0, 50, 50};
const Rgb kBackground{90, 90, 0};

class Picture : public ProgramFixture {
protected:
    RgbImage Snapshot()
    {
        RgbImage image{W, H, std::vector<std::uint8_t>(3 * W * H)};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb c = PixelAt(x, y);
                std::uint8_t* p = image.At(x, y);
                p[0] = std::uint8_t(c.R), p[1] = std::uint8_t(c.G), p[2] = std::uint8_t(c.B);
            }
        return image;
    }

    void SetPixel(int x, int y, Rgb c)
    {
        Draw2D->PutPixel({x, y}, std::uint8_t(c.R), std::uint8_t(c.G), std::uint8_t(c.B));
    }

    void FillWith(Rgb c)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                SetPixel(x, y, c);
    }

    // Draws, running `action` as the lettering is done or as the shadow
    // pass starts.
    void DrawWithActionAfterLettering(std::function<void()> action)
    {
        DrawHooks hooks;
        hooks.AfterLettering = std::move(action);
        Draw();
    }
    void DrawWithActionAfterComposition(std::function<void()> action)
    {
        DrawHooks hooks;
        hooks.AfterComposition = std::move(action);
        Draw();
    }

    void Draw() { Control_Panel->Button1.Click(); }

    // Expects the image to equal the reference, naming the first difference.
    void ExpectPicture(RgbImage& expected)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* p = expected.At(x, y);
                const Rgb want{p[0], p[1], p[2]};
                if (PixelAt(x, y) != want)
                    FAIL() << "pixel (" << x << ", " << y << ") is " << PixelAt(x, y) << ", expected "
                           << want;
            }
    }
};

} // namespace

TEST_F(Picture, FirstDrawStartsWithTheFirstNumbersOfTheGenerator)
{
    RgbImage composed;
    DrawWithActionAfterComposition([&] { composed = Snapshot(); });

    const Rgb firstFive[] = {{142, 142, 0}, {142, 142, 0}, {164, 164, 0}, {146, 146, 0}, {148, 148, 0}};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(PixelAt(x, 0), firstFive[x]) << "column " << x;

    // After composition every pixel is yellow background or cyan lettering,
    // with the bytes the shadow pass tells them apart by.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = composed.At(x, y);
            const bool background = p[2] == 0 && p[0] == p[1] && p[0] >= 42;
            const bool letter = p[0] == 0 && p[1] == p[2] && p[1] >= 44;
            ASSERT_TRUE(background || letter) << "pixel (" << x << ", " << y << ")";
        }

    // The top row's shadow source, row 74, lies above all three words.
    for (int x = 0; x < W; ++x) {
        const std::uint8_t* p = composed.At(x, 0);
        ASSERT_EQ(PixelAt(x, 0), (Rgb{p[0], p[1], p[2]})) << "column " << x;
    }
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(Picture, WordsSitWithTheirCellsTopLeftAtTheMappedPoints)
{
    Draw();
    RgbImage lettering;
    DrawWithActionAfterLettering([&] { lettering = Snapshot(); });
    struct Corner {
        int x, y;
    };
    for (const Corner c : {Corner{44, 110}, Corner{11, 219}, Corner{121, 329}}) {
        SCOPED_TRACE(testing::Message() << "cell at (" << c.x << ", " << c.y << ")");
        const auto white = [&](int x, int y) {
            const std::uint8_t* p = lettering.At(x, y);
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        };
        EXPECT_TRUE(white(c.x, c.y));
        EXPECT_FALSE(white(c.x - 1, c.y));
        EXPECT_FALSE(white(c.x, c.y - 1));
    }
}

TEST_F(Picture, LetterValuesFollowTheRampAtTheCorners)
{
    Draw2D->FillBackground(0, 0, 0); // every pixel outside the words is lettering
    Draw();
    EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 124, 124}));
    EXPECT_EQ(PixelAt(0, H - 1), (Rgb{0, 203, 203}));
    EXPECT_EQ(PixelAt(W - 1, 0), (Rgb{0, 44, 44}));
}

TEST_F(Picture, LetterBytesWrapWhenTheClientAreaIsSmall)
{
    Draw2D->SetClientWidth(420);
    Draw2D->SetClientHeight(300);
    Draw2D->FillBackground(0, 0, 0);
    Draw();
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(PixelAt(W - 1, 0), (Rgb{0, 255, 255})); // level -1.43: truncated -1
    EXPECT_EQ(PixelAt(0, H - 1), (Rgb{0, 8, 8})); // level 331: truncated 264
}

TEST_F(Picture, ShadowSourcesOfSingleBackgroundPixels)
{
    // Lettering everywhere but a few background pixels.
    DrawWithActionAfterComposition([&] {
        FillWith(kLetter);
        for (const TPixelPos p : {TPixelPos{0, 0}, {W - 1, H - 1}, {300, 200}, {300, 493}, {300, 494}})
            SetPixel(p.X, p.Y, kBackground);
    });
    EXPECT_EQ(PixelAt(300, 200), (Rgb{63, 63, 0})); // looks up a letter
    // Outside the columns: never darkened.
    EXPECT_EQ(PixelAt(0, 0), kBackground);
    EXPECT_EQ(PixelAt(W - 1, H - 1), kBackground);
    // On and next to world y = 0 a pixel looks up itself, and a background
    // pixel never shades itself.
    EXPECT_EQ(PixelAt(300, 493), kBackground);
    EXPECT_EQ(PixelAt(300, 494), kBackground);
}

TEST_F(Picture, ShadowSourceOfPixel300x200Is153x244)
{
    DrawWithActionAfterComposition([&] {
        FillWith(kBackground);
        SetPixel(153, 244, kLetter);
    });
    EXPECT_EQ(PixelAt(300, 200), (Rgb{63, 63, 0}));
    EXPECT_EQ(PixelAt(153, 244), kLetter);
    int darkened = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            darkened += PixelAt(x, y) != kBackground && PixelAt(x, y) != kLetter;
    EXPECT_GE(darkened, 1);
    EXPECT_LE(darkened, 4); // one source pixel shades at most a 2 x 2 patch
}

TEST_F(Picture, ShadowDarkensEveryByteToSevenTenths)
{
    // Row 200 looks up row 244; put every byte value on it.
    DrawWithActionAfterComposition([&] {
        FillWith(kLetter);
        for (int c = 0; c < 256; ++c)
            SetPixel(200 + c, 200, {c, c, 0});
    });
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const int dark = 7 * c / 10;
        ASSERT_EQ(PixelAt(200 + c, 200), (Rgb{dark, dark, 0}));
    }
    EXPECT_EQ(PixelAt(290, 200), (Rgb{63, 63, 0}));
    EXPECT_EQ(PixelAt(370, 200), (Rgb{119, 119, 0}));
    EXPECT_EQ(PixelAt(380, 200), (Rgb{126, 126, 0}));
}

TEST_F(Picture, SecondDrawTreatsThePreviousPictureAsLettering)
{
    Draw();
    Draw();
    EXPECT_TRUE(errors.messages.empty());
    // Outside the new text cells everything is cyan now.
    EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 124, 124}));
    EXPECT_EQ(PixelAt(W - 1, 0), (Rgb{0, 44, 44}));
    EXPECT_EQ(PixelAt(0, H - 1), (Rgb{0, 203, 203}));
    // Inside a cell the white became yellow with noise.
    EXPECT_EQ(PixelAt(45, 111).B, 0);
    EXPECT_GT(PixelAt(45, 111).R, 0);
}

TEST_F(Picture, ZeroClientHeightEndsTheDrawAfterTheWords)
{
    Draw2D->SetClientHeight(0);
    ASSERT_EQ(Draw2D->ClientHeight(), 0);
    DrawHooks hooks;
    Draw();
    EXPECT_EQ(errors.messages, std::vector<std::string>{"Invalid floating point operation"});
    EXPECT_EQ(hooks.repaints, 1); // row 0's repaint showed the words
    EXPECT_EQ(PixelAt(0, 0), (Rgb{255, 255, 255}));
    int black = 0;
    for (int y = 110; y < 203; ++y)
        for (int x = 44; x < 300; ++x)
            black += PixelAt(x, y) == Rgb{0, 0, 0};
    EXPECT_GT(black, 500);

    // The program goes on: the next Draw, with a client area, works.
    Draw2D->SetClientHeight(529);
    errors.messages.clear();
    Draw();
    EXPECT_TRUE(errors.messages.empty());
}

// A whole Draw compared with the reference passes, pixel by pixel.
struct DrawCase {
    const char* name;
    int clientWidth = W;
    int clientHeight = H;
    TColor fontColour = clBlack;
    int draws = 1;
};

class PictureMatchesReference : public Picture, public testing::WithParamInterface<DrawCase> { };

TEST_P(PictureMatchesReference, PixelForPixel)
{
    const DrawCase& c = GetParam();
    Draw2D->Image1.Canvas().Font.Color = c.fontColour;
    Draw2D->SetClientWidth(c.clientWidth);
    Draw2D->SetClientHeight(c.clientHeight);
    for (int draw = 1; draw < c.draws; ++draw)
        Draw();

    TRandomGenerator random = RandomGenerator;
    RgbImage expected;
    DrawWithActionAfterLettering([&] { expected = Snapshot(); });
    ASSERT_TRUE(errors.messages.empty()) << errors.messages.front();
    ReferenceComposition(expected, c.clientWidth, c.clientHeight, random);
    ReferenceShadow(expected, -0.5, 0.85);
    ExpectPicture(expected);
    EXPECT_EQ(random.State, RandomGenerator.State);
}

INSTANTIATE_TEST_SUITE_P(Draws, PictureMatchesReference,
    testing::Values(DrawCase{.name = "FirstDraw"}, DrawCase{.name = "ThirdDraw", .draws = 3},
        DrawCase{.name = "Client420x300", .clientWidth = 420, .clientHeight = 300},
        DrawCase{.name = "Client1000x700", .clientWidth = 1000, .clientHeight = 700},
        DrawCase{.name = "RedLettering", .fontColour = RGBColor(255, 0, 0)},
        DrawCase{.name = "GreyLetteringVanishes", .fontColour = RGBColor(128, 128, 128)}),
    [](const testing::TestParamInfo<DrawCase>& drawCase) { return drawCase.param.name; });

TEST_F(Picture, FontColourDecidesWhetherLettersAreRecognised)
{
    struct Case {
        const char* name;
        TColor colour;
        bool recognised;
    };
    for (const Case c :
        {Case{"red", RGBColor(255, 0, 0), true}, Case{"grey", RGBColor(128, 128, 128), false}}) {
        SCOPED_TRACE(c.name);
        Draw2D->FillBackground(255, 255, 255);
        Draw2D->Image1.Canvas().Font.Color = c.colour;
        Draw();
        int cyan = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                cyan += PixelAt(x, y).R == 0 && PixelAt(x, y).B != 0;
        if (c.recognised)
            EXPECT_GT(cyan, 5000);
        else
            EXPECT_EQ(cyan, 0);
    }
}

// The README shows the first Draw with the default font; every machine that
// passes the suite makes exactly that picture.
TEST_F(Picture, FirstDrawIsThePictureTheReadmeShows)
{
    const QImage shown = QImage(SHADED_LETTERING_README_PICTURE).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), QSize(W, H)) << SHADED_LETTERING_README_PICTURE;
    RgbImage expected{W, H, std::vector<std::uint8_t>(3 * W * H)};
    for (int y = 0; y < H; ++y)
        std::copy_n(shown.constScanLine(y), 3 * W, expected.At(0, y));
    Draw();
    ExpectPicture(expected);
}

// The shadow pass works each pixel's world point and product out from
// values it holds per column and per row; at every pixel it carries
// through the matrix, on pictures of several sizes and over several Draws,
// they are bit for bit WorldX, WorldY, MultiplyVector, ScreenX and ScreenY.
TEST_F(Picture, ShadowPassMapsEveryPixelAsTheOperationsDo)
{
    struct Watcher : TDrawWatcher {
        TMatrix3 M;
        int mapped = 0;
        std::string mismatch;
        void MatrixBuilt(const TMatrix3& built) override { M = built; }
        void PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool) override
        {
            TVector3 product;
            Draw2D->MultiplyVector(Draw2D->WorkPoint, M, product);
            const auto bits = [](const TVector3& v) {
                return std::to_string(std::bit_cast<std::uint64_t>(v.x)) + " "
                    + std::to_string(std::bit_cast<std::uint64_t>(v.y)) + " "
                    + std::to_string(std::bit_cast<std::uint64_t>(v.w));
            };
            const TVector3 point{Draw2D->WorldX(P.X), Draw2D->WorldY(P.Y), 1};
            const TPixelPos looked{Draw2D->ScreenX(product.x), Draw2D->ScreenY(product.y)};
            ++mapped;
            if (mismatch.empty()
                && (bits(Draw2D->WorkPoint) != bits(point) || bits(Draw2D->MappedPoint) != bits(product)
                    || Q.X != looked.X || Q.Y != looked.Y
                    || inside != (0 < Q.X && Q.X < Draw2D->Image1.Width())))
                mismatch = testing::PrintToString(P) + ": world point "
                    + testing::PrintToString(Draw2D->WorkPoint) + ", product "
                    + testing::PrintToString(Draw2D->MappedPoint) + ", Q " + testing::PrintToString(Q)
                    + "; the operations give " + testing::PrintToString(point) + ", "
                    + testing::PrintToString(product) + ", " + testing::PrintToString(looked);
        }
    };
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{658, 529}, Size{101, 77}, Size{37, 400}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        Draw2D->SetImageSize(size.width, size.height);
        Draw2D->FillBackground(255, 255, 255);
        for (int draw = 1; draw <= 3; ++draw) {
            SCOPED_TRACE(testing::Message() << "Draw " << draw);
            Watcher watcher;
            const TWatching watching(watcher);
            Draw();
            EXPECT_GT(watcher.mapped, 0);
            EXPECT_EQ(watcher.mismatch, "");
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
}
