// The headless renderer as a command: its arguments, exit statuses and
// files, run as a separate process.

#include "RendererFixture.h"

TEST_F(Renderer, RefusesBadArgumentsWithStatusTwoAndNoFile)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"", "no OUTPUT given"},
        {"picture.jpg", "must end in .png or .ppm"},
        {"--draws 0 picture.png", "--draws"},
        {"--draws x picture.png", "--draws"},
        {"--client 658 picture.png", "--client"},
        {"--client -1x5 picture.png", "--client"},
        {"--font-height 0 picture.png", "--font-height"},
        {"--font-colour 12345 picture.png", "--font-colour"},
        {"--font-colour GG0000 picture.png", "--font-colour"},
        {"--font-style bold,wide picture.png", "--font-style"},
        {"--stop-after shadow picture.png", "--stop-after"},
        {"--frobnicate picture.png", "unknown option"},
        {"picture.png other.png", "one too many"},
        {"picture.png --draws", "needs a value"},
        {"--draws 10001 picture.png", "from 1 to 10000"},
        {"--client 16385x1 picture.png", "at most 16384x16384"},
        {"--client 1x16385 picture.png", "at most 16384x16384"},
        {"--client 99999999999x1 picture.png", "--client"},
        {"--format gif picture.png", "--format takes png or ppm"},
        {"picture", "or --format must say which"},
        {"-- --draws", "must end in .png or .ppm"},
        {"-.png", "unknown option '-.png' (a file named so goes after --)"},
        {"- picture.png", "one too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Render(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder / "picture.png"));
        EXPECT_FALSE(fs::exists(folder / "other.png"));
    }
}

TEST_F(Renderer, HelpAndVersion)
{
    const Outcome help = Render("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: shaded-lettering-render [options] [--] OUTPUT"), std::string::npos);
    const Outcome version = Render("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("shaded-lettering-render ", 0), 0u);
}

TEST_F(Renderer, UnwritableOutputIsStatusTwoWithNoPartialFile)
{
    const Outcome run = Render(Path("missing-folder/picture.png"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "missing-folder"));
    // Only the finished file is left in the folder, never a temporary one.
    EXPECT_EQ(Render(Path("picture.png")).status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3); // + out, err
}

TEST_F(Renderer, WritesPngAndPpmOfTheSamePicture)
{
    ASSERT_EQ(Render(Path("one.ppm") + " --timings").status, 0);
    ASSERT_EQ(Render(Path("one.png")).status, 0);
    EXPECT_EQ(Slurp(folder / "one.png").substr(1, 3), "PNG");
    const std::string pixels = Pixels("one.ppm");
    ASSERT_EQ(pixels.size(), 658u * 529u * 3u);
    // The first pixel of the first Draw: red and green 142, blue 0.
    EXPECT_EQ(pixels.substr(0, 3), std::string("\x8e\x8e\x00", 3));
}

TEST_F(Renderer, DrawsStagesAndTimings)
{
    const Outcome two = Render("--draws 2 --timings " + Path("two.ppm"));
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_NE(two.err.find("draw 1: "), std::string::npos);
    EXPECT_NE(two.err.find("draw 2: "), std::string::npos);
    EXPECT_NE(two.err.find(" ms"), std::string::npos);

    ASSERT_EQ(Render("--stop-after lettering " + Path("lettering.ppm")).status, 0);
    ASSERT_EQ(Render("--stop-after composition " + Path("composition.ppm")).status, 0);
    ASSERT_EQ(Render(Path("one.ppm")).status, 0);
    const std::string lettering = Pixels("lettering.ppm");
    const std::string composition = Pixels("composition.ppm");
    const std::string one = Pixels("one.ppm");
    // Lettering: black on white only at first; composition: no white left;
    // the full Draw adds the shadow.
    EXPECT_EQ(lettering.substr(0, 3), std::string("\xff\xff\xff", 3));
    EXPECT_EQ(composition.substr(0, 3), one.substr(0, 3));
    EXPECT_EQ(composition.find(std::string("\xff\xff\xff", 3)), std::string::npos);
    EXPECT_NE(composition, one);
    EXPECT_NE(Pixels("two.ppm"), one);
}

TEST_F(Renderer, FailedDrawIsStatusOneWithThePictureWritten)
{
    const Outcome run = Render("--client 658x0 " + Path("failed.ppm"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Invalid floating point operation"), std::string::npos) << run.err;
    const std::string pixels = Pixels("failed.ppm");
    // The words are in, the composition never began.
    EXPECT_EQ(pixels.substr(0, 3), std::string("\xff\xff\xff", 3));
    EXPECT_NE(pixels.find(std::string("\x00\x00\x00", 3)), std::string::npos);
}

TEST_F(Renderer, FontOptionsReachTheLettering)
{
    ASSERT_EQ(Render("--stop-after lettering " + Path("plain.ppm")).status, 0);
    ASSERT_EQ(Render("--stop-after lettering --font-colour FF0000 --font-style bold,italic "
                     "--font-height -40 --font-name 'DejaVu Serif' "
                  + Path("styled.ppm"))
                  .status,
        0);
    const std::string styled = Pixels("styled.ppm");
    EXPECT_NE(styled, Pixels("plain.ppm"));
    EXPECT_NE(styled.find(std::string("\xff\x00\x00", 3)), std::string::npos); // red glyph cores
    EXPECT_EQ(styled.find(std::string("\x00\x00\x00", 3)), std::string::npos);
}

// The pictures are defined to the bit, so every CPU must write the same
// files: these fingerprints are of the pictures made with the x87 hardware
// on x86-64 (Debian 12, fonts-dejavu-core standing in for the missing
// lettering face). The same table holds for the software arithmetic and
// for the arm64 build under emulation.
TEST_F(Renderer, PicturesAreTheSameOnEveryCpu)
{
    struct Case {
        const char* arguments;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {
        {"", 0x76ea20810ab5384eu},
        {"--draws 3", 0xa22acbc7f3382980u},
        {"--client 420x300", 0x12a43c00cd604df2u},
        {"--client 1000x700 --draws 2", 0xc00c6939058cfea4u},
        {"--font-colour FF0000 --font-height -60", 0x2bbf20502cae99e4u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(Render(std::string(c.arguments) + " " + Path("picture.ppm")).status, 0);
        EXPECT_EQ(Fingerprint(Slurp(folder / "picture.ppm")), c.fingerprint)
            << std::hex << "0x" << Fingerprint(Slurp(folder / "picture.ppm"));
    }
}
