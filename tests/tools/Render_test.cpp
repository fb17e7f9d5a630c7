// The headless renderer as a command: its arguments, exit statuses and
// files, run as a separate process.

#include <QImage>

#include "RendererFixture.h"

TEST_F(Renderer, RefusesBadArgumentsWithStatusTwoAndNoFile)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"", "no OUTPUT given"},
        {"picture.jpg", "must end in .png, .ppm or .webp"},
        {"--draws 0 picture.png", "--draws"},
        {"--draws x picture.png", "--draws"},
        {"--client 658 picture.png", "--client"},
        {"--client -1x5 picture.png", "--client"},
        {"--font-height 0 picture.png", "--font-height"},
        {"--font-colour 12345 picture.png", "--font-colour"},
        {"--font-colour GG0000 picture.png", "--font-colour"},
        {"--font-style bold,wide picture.png", "--font-style"},
        {"--stop-after shadow picture.png", "--stop-after"},
        {"--stop-after shadow:529 picture.png", "a ROW from 0 to 528, not 'shadow:529'"},
        {"--stop-after composition:-1 picture.png", "--stop-after"},
        {"--stop-after lettering:0 picture.png", "--stop-after"},
        {"--stop-after shadow:x picture.png", "--stop-after"},
        {"--frobnicate picture.png", "unknown option"},
        {"picture.png other.png", "one too many"},
        {"picture.png --draws", "needs a value"},
        {"--draws 10001 picture.png", "from 1 to 10000"},
        {"--client 16385x1 picture.png", "at most 16384x16384"},
        {"--client 1x16385 picture.png", "at most 16384x16384"},
        {"--client 99999999999x1 picture.png", "--client"},
        {"--client 0x0 picture.png", "--client is at least 1x1, not '0x0'"},
        {"--client 0x529 picture.png", "at least 1x1"},
        {"--client 658x0 picture.png", "at least 1x1"},
        {"--format gif picture.png", "--format takes png, ppm or webp"},
        {"picture", "or --format must say which"},
        {"-- --draws", "must end in .png, .ppm or .webp"},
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

// A name or value is quoted in a message as coreutils quote it (see
// QuotedName): whatever it holds, the message stays one line of its own.
// The shell makes the values with printf.
TEST_F(Renderer, NamesAndValuesInMessagesCannotForgeALine)
{
    std::ofstream(folder / "empty.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const struct {
        std::string arguments;
        std::string environment;
        int status;
        std::string err;
    } cases[] = {
        {"\"$(printf 'a\\nshaded-lettering-render: cannot write: fake')\"", "", 2,
            "shaded-lettering-render: OUTPUT must end in .png, .ppm or .webp, or --format must say which, not "
            "'a'$'\\n''shaded-lettering-render: cannot write: fake'\nTry 'shaded-lettering-render "
            "--help'.\n"},
        {"--draws \"$(printf '3\\nfake')\" picture.png", "", 2,
            "shaded-lettering-render: --draws takes a whole number from 1 to 10000, not '3'$'\\n''fake'\n"
            "Try 'shaded-lettering-render --help'.\n"},
        {"\"$(printf -- '--frob\\nx')\" picture.png", "", 2,
            "shaded-lettering-render: unknown option '--frob'$'\\n''x' (a file named so goes after --)\n"
            "Try 'shaded-lettering-render --help'.\n"},
        {"\"$(printf '\\377/x.png')\"", "", 2,
            "shaded-lettering-render: cannot write ''$'\\377''/x.png': No such file or directory\n"},
        {"--font-name \"$(printf 'x\\nfake')\" picture.ppm", "FONTCONFIG_FILE=" + Path("empty.conf"), 0,
            "shaded-lettering-render: warning: neither the font 'x'$'\\n''fake' nor DejaVu Sans is "
            "installed; "
            "the words are drawn as empty boxes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Render(c.arguments, c.environment);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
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
    // The PNG decodes to the same bytes, in the same order, on every CPU.
    const QImage png = QImage(QString::fromStdString(Path("one.png"))).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(png.width(), 658);
    ASSERT_EQ(png.height(), 529);
    for (int y = 0; y < png.height(); ++y)
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(png.constScanLine(y)), 3 * 658),
            pixels.substr(std::size_t(y) * 3 * 658, 3 * 658))
            << "row " << y;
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

// A pass stopped once a row is done holds that pass's rows up to it and
// the stage before's below: after one Draw and after two, with the first
// row, rows inside and the last row of each pass.
TEST_F(Renderer, StopAfterARowHoldsThePassUpToThatRow)
{
    constexpr std::size_t kRow = 658 * 3;
    for (const std::string draws : {"1", "2"}) {
        const auto picture = [&](const std::string& stop) {
            const std::string name = "draws" + draws + "-" + (stop.empty() ? "all" : stop) + ".ppm";
            const Outcome run = Render(
                "--draws " + draws + (stop.empty() ? "" : " --stop-after " + stop) + " " + Path(name));
            EXPECT_EQ(run.status, 0) << run.err;
            return Pixels(name);
        };
        const std::string lettering = picture("lettering");
        const std::string composition = picture("composition");
        const std::string all = picture("");
        ASSERT_EQ(all.size(), 529 * kRow);
        const struct {
            const char* pass;
            const std::string& done;
            const std::string& before;
        } passes[] = {{"composition", composition, lettering}, {"shadow", all, composition}};
        for (const auto& pass : passes) {
            for (const int row : {0, 9, 10, 300, 493, 494, 528}) {
                const std::string stop = std::string(pass.pass) + ":" + std::to_string(row);
                SCOPED_TRACE("--draws " + draws + " --stop-after " + stop);
                const std::string stopped = picture(stop);
                const std::size_t split = std::size_t(row + 1) * kRow;
                EXPECT_TRUE(stopped.compare(0, split, pass.done, 0, split) == 0) << "the rows up to it";
                EXPECT_TRUE(stopped.compare(split, std::string::npos, pass.before, split) == 0)
                    << "the rows after it";
            }
        }
    }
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

// The pictures are defined to the bit, so every machine must write the same
// files: these fingerprints are of the pictures made with the x87 hardware
// on x86-64 under Debian 12, with DejaVu Sans standing in for the missing
// lettering face. The same table holds for the software arithmetic, for the
// arm64 build under emulation, and under Debian 13, whose FreeType draws
// glyph bitmaps differently: the glyphs are filled from their outlines at
// every size, so the rows of small heights catch a change of rasterizer.
TEST_F(Renderer, PicturesAreTheSameOnEveryMachine)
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
        {"--font-colour FF0000 --font-height -60", 0xf82504449e137c2cu},
        {"--font-height -8", 0xfd269b70f1a1f754u},
        {"--font-height -24", 0xaf283b0ecb0e9014u},
        {"--font-height 40", 0xcb6754dedf6f11f8u},
        {"--font-height 150", 0xf6665d2b0078026au},
        {"--font-style bold --font-height -30", 0x8a4fc16c84f24690u},
        {"--font-style italic", 0x2e987f50828d5776u},
        {"--font-style bold,italic --font-height -50", 0x457d343376696cccu},
        {"--font-style underline,strikeout --font-height -20", 0x35d878531be49e5cu},
        {"--font-name 'DejaVu Serif' --font-height -40", 0x90b7ad3066ee978eu},
        {"--font-name 'No Such Face' --font-style bold", 0x405a8628ada36850u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(Render(std::string(c.arguments) + " " + Path("picture.ppm")).status, 0);
        EXPECT_EQ(Fingerprint(Slurp(folder / "picture.ppm")), c.fingerprint)
            << std::hex << "0x" << Fingerprint(Slurp(folder / "picture.ppm"));
    }
}

// A face that is not installed is drawn in DejaVu Sans, whatever fontconfig
// would substitute for it; a face that is installed is drawn as named.
TEST_F(Renderer, MissingFaceIsDejaVuSansNotTheSystemsSubstitute)
{
    // Fontconfig asked for the missing lettering face would answer with a
    // serif face here.
    std::ofstream(folder / "fonts.conf") << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="strong"><family>Lucida Sans</family><prefer><family>DejaVu Serif</family></prefer></alias>
</fontconfig>
)";
    const std::string substituting = "FONTCONFIG_FILE=" + Path("fonts.conf");
    ASSERT_EQ(Render("--stop-after lettering " + Path("default.ppm"), substituting).status, 0);
    ASSERT_EQ(
        Render("--stop-after lettering --font-name 'DejaVu Sans' " + Path("sans.ppm"), substituting).status,
        0);
    ASSERT_EQ(
        Render("--stop-after lettering --font-name 'dejavu serif' " + Path("serif.ppm"), substituting).status,
        0);
    EXPECT_EQ(Pixels("default.ppm"), Pixels("sans.ppm"));
    EXPECT_NE(Pixels("serif.ppm"), Pixels("sans.ppm"));
}

// Without any usable font the words are empty boxes: said in one line, and
// the picture is still written.
TEST_F(Renderer, WarnsWhenNoFontIsInstalled)
{
    std::ofstream(folder / "empty.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const Outcome run = Render(Path("boxes.ppm"), "FONTCONFIG_FILE=" + Path("empty.conf"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
        "shaded-lettering-render: warning: neither the font 'Lucida Sans' nor DejaVu Sans is installed; "
        "the words are drawn as empty boxes\n");
    EXPECT_EQ(Pixels("boxes.ppm").size(), 658u * 529u * 3u);
    EXPECT_EQ(Render(Path("letters.ppm")).err, "");
}

// A face that lacks some of the words' letters: the words it cannot write
// whole are written in DejaVu Sans, never with letters from whatever other
// face the font set has; the same picture whatever fontconfig prefers.
TEST_F(Renderer, LettersTheFaceLacksNeverComeFromOtherInstalledFaces)
{
    fs::create_directories(folder / "faces");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" SHADED_LETTERING_TEST_SOURCES "/tools/make-test-face.py' "
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '"
                  + Path("faces/ShadedTestSans.ttf") + "'")
                              .c_str()),
        0);
    const std::string fontSet = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>)"
        + Path("faces") + R"(</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>)"
        + Path("font-cache") + R"(</cachedir>
)";
    std::ofstream(folder / "plain.conf") << fontSet << "</fontconfig>\n";
    std::ofstream(folder / "serif.conf")
        << fontSet
        << "  <alias binding=\"strong\"><family>Shaded Test Sans</family>"
           "<prefer><family>DejaVu Serif</family></prefer></alias>\n</fontconfig>\n";
    for (const char* set : {"plain", "serif"}) {
        SCOPED_TRACE(set);
        const std::string environment = "FONTCONFIG_FILE=" + Path(std::string(set) + ".conf");
        const Outcome run
            = Render("--font-name 'Shaded Test Sans' " + Path(std::string(set) + ".ppm"), environment);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    ASSERT_EQ(Render(Path("dejavu.ppm"), "FONTCONFIG_FILE=" + Path("plain.conf")).status, 0);
    EXPECT_EQ(Pixels("plain.ppm"), Pixels("serif.ppm"));
    EXPECT_EQ(Pixels("plain.ppm"), Pixels("dejavu.ppm"));
}

// A damaged face file (its glyph outlines overwritten) writes no ink: said
// in one line naming the file, instead of Qt's line for every glyph.
TEST_F(Renderer, AFaceFileWithoutOutlinesIsNamedInOneLine)
{
    std::string face = Slurp("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GT(face.size(), 12u);
    const auto number = [&face](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | std::uint8_t(face[at + std::size_t(i)]);
        return value;
    };
    bool damaged = false;
    for (std::uint32_t table = 0; table < number(4, 2); ++table) {
        const std::size_t entry = 12 + 16 * std::size_t(table);
        if (face.compare(entry, 4, "glyf") == 0) {
            face.replace(number(entry + 8, 4), number(entry + 12, 4), number(entry + 12, 4), '\xff');
            damaged = true;
        }
    }
    ASSERT_TRUE(damaged) << "DejaVu Sans has no glyf table";
    fs::create_directories(folder / "faces");
    std::ofstream(folder / "faces/DejaVuSans.ttf", std::ios::binary) << face;
    std::ofstream(folder / "damaged.conf") << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>)" + Path("faces")
            + R"(</dir>
  <cachedir>)"
            + Path("font-cache") + R"(</cachedir>
</fontconfig>
)";
    const Outcome run = Render(Path("inkless.ppm"), "FONTCONFIG_FILE=" + Path("damaged.conf"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
        "shaded-lettering-render: warning: the words have no ink: the face file '"
            + Path("faces/DejaVuSans.ttf") + "' gave no outlines for them (it may be damaged)\n");
}

// With other fonts but neither face, the warning names the face the words
// are drawn in: here DejaVu's other faces are all there is.
TEST_F(Renderer, WarningNamesTheFaceDrawnInsteadOfMissingOnes)
{
    std::ofstream(folder / "no-sans.conf") << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>)"
            + Path("font-cache") + R"(</cachedir>
  <selectfont><rejectfont><pattern><patelt name="family"><string>DejaVu Sans</string></patelt></pattern></rejectfont></selectfont>
</fontconfig>
)";
    const std::string noSans = "FONTCONFIG_FILE=" + Path("no-sans.conf");
    const Outcome run = Render(Path("instead.ppm"), noSans);
    ASSERT_EQ(run.status, 0);
    const std::string said
        = "shaded-lettering-render: warning: neither the font 'Lucida Sans' nor DejaVu Sans is "
          "installed; the words are drawn in ";
    ASSERT_EQ(run.err.substr(0, said.size()), said) << run.err;
    const std::string face = run.err.substr(said.size(), run.err.size() - said.size() - 1);
    EXPECT_EQ(face.find("DejaVu Sans"), std::string::npos) << face;
    ASSERT_EQ(Render("--font-name '" + face + "' " + Path("named.ppm"), noSans).status, 0);
    EXPECT_EQ(Pixels("instead.ppm"), Pixels("named.ppm"));
}
