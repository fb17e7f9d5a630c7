// --explain X,Y: the way of one pixel through the last Draw, told with the
// numbers the Draw used, and ending on the bytes the written picture has.

#include <regex>

#include "RendererFixture.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The bytes of every "(R, G, B)" after `label` in the text, in order.
std::vector<Rgb> BytesAfter(const std::string& text, const std::string& label)
{
    std::vector<Rgb> found;
    const std::regex pattern(label + R"( \((\d+), (\d+), (\d+)\))");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
         match != std::sregex_iterator(); ++match)
        found.push_back({std::stoi((*match)[1]), std::stoi((*match)[2]), std::stoi((*match)[3])});
    return found;
}

class Explain : public Renderer {
protected:
    Rgb PictureAt(const std::string& name, int x, int y)
    {
        const std::string pixels = Pixels(name);
        const std::size_t at = 3 * (std::size_t(y) * 658 + std::size_t(x));
        return {std::uint8_t(pixels[at]), std::uint8_t(pixels[at + 1]), std::uint8_t(pixels[at + 2])};
    }
};

} // namespace

TEST_F(Explain, EveryKindOfPixelEndsAsThePictureHasIt)
{
    struct Case {
        int x, y;
        std::vector<std::string> steps; // in this order
    };
    const Case cases[] = {
        // The first pixel: the generator's first number; its shadow source
        // lies left of the picture.
        {0, 0,
            {"composition: the pixel is (255, 255, 255), all three bytes non-zero: background",
                "Level = (down + across) * 200 + 55 = 155\n", "random number r = 1 / 2^32 = ",
                "yellow (142, 142, 0)", "world point (x, y, 1) = (-2, 4.5, 1)",
                "it looks at pixel (-247, 74), outside the columns 1..657: left as it is"}},
        // Plain background: its source is background too.
        {300, 200, {"background", "it looks at pixel (153, 244), which is", "red non-zero: not lettering"}},
        // Background in the shadow of a letter.
        {496, 221, {"background", "red 0: lettering, so the pixel is in its shadow", "darkened: "}},
        // Lettering: cyan, and left alone by the shadow pass.
        {396, 265,
            {"composition: the pixel is (0, 0, 0), a byte is zero: lettering", "cyan (0, 115, 115)",
                "blue non-zero: not background, left as it is"}},
        // On the line y = 0 a pixel looks at itself.
        {300, 494, {"it looks at pixel (300, 494), which is"}},
        // The last pixel: its source lies right of the picture.
        {657, 528, {"it looks at pixel (674, 523), outside the columns"}},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        SCOPED_TRACE(where);
        const Outcome run = Render("--explain " + where + " picture.ppm");
        ASSERT_EQ(run.status, 0) << run.err;
        std::size_t at = 0;
        for (const std::string& step : c.steps) {
            at = run.out.find(step, at);
            ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << run.out;
        }
        const std::string pixel = "pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        const std::vector<Rgb> ends
            = BytesAfter(run.out, std::regex_replace(pixel, std::regex(R"([()])"), R"(\$&)") + " ends as");
        ASSERT_EQ(ends.size(), 1u) << run.out;
        EXPECT_EQ(ends.front(), PictureAt("picture.ppm", c.x, c.y));
        // The last line says so.
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1, pixel.size()), pixel);

        // A darkened pixel is seven tenths of its composed bytes.
        const std::vector<Rgb> composed = BytesAfter(run.out, "(?:yellow|cyan)");
        const std::vector<Rgb> darkened
            = BytesAfter(run.out, "darkened: each byte = trunc\\(0\\.7 \\* byte\\) =");
        ASSERT_EQ(composed.size(), 1u);
        if (!darkened.empty())
            EXPECT_EQ(darkened.front(),
                (Rgb{7 * composed[0].r / 10, 7 * composed[0].g / 10, 7 * composed[0].b / 10}));
        else
            EXPECT_EQ(composed.front(), ends.front());
    }
}

TEST_F(Explain, FollowsTheLastDrawAndGoesToStandardErrorForStandardOutput)
{
    const Outcome second = Render("--draws 2 --format ppm --explain 0,0 -");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.substr(0, 2), "P6");
    // Outside the new text cells, the second Draw sees the first one's
    // yellow (blue 0) as lettering.
    EXPECT_NE(second.err.find("composition: the pixel is (142, 142, 0), a byte is zero: lettering"),
        std::string::npos)
        << second.err;
    std::ofstream(folder / "second.ppm", std::ios::binary) << second.out;
    const std::vector<Rgb> ends = BytesAfter(second.err, R"(pixel \(0, 0\) ends as)");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front(), PictureAt("second.ppm", 0, 0));
}

TEST_F(Explain, StopsWhereTheDrawStopsAndRefusesPixelsOutsideBeforeAnyDraw)
{
    const Outcome stopped = Render("--stop-after composition --explain 0,0 picture.ppm");
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_NE(stopped.out.find("yellow (142, 142, 0)"), std::string::npos) << stopped.out;
    EXPECT_NE(
        stopped.out.find("shadow: not reached\npixel (0, 0) ends as (142, 142, 0)\n"), std::string::npos)
        << stopped.out;

    struct Refusal {
        const char* arguments;
        const char* says;
    };
    const Refusal refusals[] = {
        {"--explain 658,0", "--explain takes X,Y inside the 658 x 529 picture (0,0 to 657,528), not '658,0'"},
        {"--explain 0,529", "--explain takes X,Y inside the 658 x 529 picture (0,0 to 657,528), not '0,529'"},
        {"--explain -1,0", "--explain takes X,Y inside the 658 x 529 picture (0,0 to 657,528), not '-1,0'"},
        {"--explain 0", "--explain takes a pixel position X,Y in whole numbers, such as 300,200, not '0'"},
        {"--explain 1,2,3",
            "--explain takes a pixel position X,Y in whole numbers, such as 300,200, not '1,2,3'"},
        {"--explain a,b",
            "--explain takes a pixel position X,Y in whole numbers, such as 300,200, not 'a,b'"},
        {"--explain 1e3,0",
            "--explain takes a pixel position X,Y in whole numbers, such as 300,200, not '1e3,0'"},
        {"--explain 1,1 --explain 2,2", "--explain explains one pixel a run, so it is given once, not '2,2'"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments);
        const Outcome run = Render(std::string("--timings ") + refusal.arguments + " picture.ppm");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
            std::string("shaded-lettering-render: ") + refusal.says
                + "\nTry 'shaded-lettering-render --help'.\n");
    }
}
