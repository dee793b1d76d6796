// The about box's lines and the bitmap animation's arithmetic.
#include "cnfkor/about/about_texts.h"

#include <gtest/gtest.h>

using namespace cnfkor;

namespace
{
// Fixture texts for the about box. The version format takes the prerelease and debug prefix as one
// string, then the major, minor, IE and build numbers.
const AboutTexts kTexts = {
    "Prerelease ",
    "Debug",
    "%sVersion %u.%u (IE%02u - Build %u)",
    "WINDOWS Sockets V%u.%u (V%u.%u installed)",
    "WINDOWS %s V%u.%u (Build %u)",
    "Extended Info : %s",
    "None",
};

TEST(CnfKorAbout, VersionLineFromTheFixedVersion)
{
    // Each case is a fixed version (ms, ls, flags) and the line it should give. From the
    // expectations: ms 0x00030002 gives version 3.2, the high half of ls gives the IE number and
    // its low half the build (0x00070005 gives IE07, Build 5). Flag value 2 adds "Prerelease " and
    // value 1 adds "Debug", in that order. 0xFFFFFFFC has neither low bit set, so that line has no
    // prefix.
    const struct {
        std::uint32_t ms, ls, flags;
        const char* line;
    } cases[] = {
        {0x00020000, 0x000A000A, 0, "Version 2.0 (IE10 - Build 10)"},
        {0x00010000, 0x00010001, 0, "Version 1.0 (IE01 - Build 1)"},
        {0, 0, 0, "Version 0.0 (IE00 - Build 0)"}, // no version resource
        {0x00030002, 0x00070005, 2, "Prerelease Version 3.2 (IE07 - Build 5)"},
        {0x00030002, 0x00070005, 1, "DebugVersion 3.2 (IE07 - Build 5)"},
        {0x00030002, 0x00070005, 3, "Prerelease DebugVersion 3.2 (IE07 - Build 5)"},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC, "Version 65535.65535 (IE65535 - Build 65535)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, AboutVersionLine(kTexts, FileVersionFromFixed(c.ms, c.ls, c.flags)))
            << std::hex << c.ms << " " << c.ls << " " << c.flags;
    }
}

TEST(CnfKorAbout, WindowsLineNamesThePlatform)
{
    EXPECT_EQ("WINDOWS NT V6.1 (Build 7601)", AboutWindowsLine(kTexts, kPlatformNt, 6, 1, 7601));
    // The whole build number on NT, the low 16 bits elsewhere.
    EXPECT_EQ("WINDOWS NT V10.0 (Build 131072)",
              AboutWindowsLine(kTexts, kPlatformNt, 10, 0, 0x20000));
    EXPECT_EQ("WINDOWS 95 V4.10 (Build 2222)",
              AboutWindowsLine(kTexts, kPlatform9x, 4, 10, 0x040A08AE));
    EXPECT_EQ("WINDOWS ?? V3.1 (Build 5)", AboutWindowsLine(kTexts, 0, 3, 1, 0x80000005));
}

TEST(CnfKorAbout, ExtendedLineSaysNoneForAnEmptyServicePack)
{
    // An empty service-pack text is replaced by the "None" text.
    EXPECT_EQ("Extended Info : None", AboutExtendedLine(kTexts, ""));
    EXPECT_EQ("Extended Info : Service Pack 1", AboutExtendedLine(kTexts, "Service Pack 1"));
}

TEST(CnfKorAbout, SocketsMajorIsTheLowByte)
{
    // The low byte of each word is the major number and the high byte the minor, so 0x0002 reads
    // as 2.0 and 0x0101 as 1.1.
    EXPECT_EQ("WINDOWS Sockets V2.2 (V2.2 installed)", AboutSocketsLine(kTexts, 0x0202, 0x0202));
    EXPECT_EQ("WINDOWS Sockets V2.0 (V1.1 installed)", AboutSocketsLine(kTexts, 0x0002, 0x0101));
    EXPECT_EQ("WINDOWS Sockets V1.1 (V2.2 installed)", AboutSocketsLine(kTexts, 0x0101, 0x0202));
}

TEST(CnfKorAbout, BrokenTranslationsStayBounded)
{
    AboutTexts broken = kTexts;
    // A format asking for more output than the line can hold still gives a line under 256
    // characters. A null format gives an empty line rather than a crash.
    broken.versionFormat = "%s%s%s%s%s%s %999u";
    broken.windowsFormat = nullptr;
    std::string line = AboutVersionLine(broken, FileVersionFromFixed(0x00010002, 0, 3));
    EXPECT_LT(line.size(), 256u);
    EXPECT_EQ(0u, line.find("Prerelease Debug1200"));
    EXPECT_EQ("", AboutWindowsLine(broken, kPlatformNt, 1, 2, 3));
}

TEST(CnfKorAnimation, BitmapIsCentredInTheControl)
{
    // Traced from the cases: 41 - 32 = 9 places the bitmap 5 from the left, so an odd remainder
    // rounds up. A bitmap wider than its 20-pixel control gets a negative offset of -5.
    const struct {
        int l, t, r, b, w, h, x, y;
    } cases[] = {
        {0, 0, 32, 32, 32, 32, 0, 0},   {0, 0, 40, 30, 32, 24, 4, 3},
        {0, 0, 41, 31, 32, 24, 5, 4},   {10, 20, 50, 60, 20, 20, 20, 30},
        {0, 0, 20, 20, 32, 32, -5, -5}, // larger than the control: centred, cut on each side
    };
    for (const auto& c : cases) {
        Point p = CenterInRect(c.l, c.t, c.r, c.b, c.w, c.h);
        EXPECT_EQ(c.x, p.x) << c.l << "," << c.t << "," << c.r << "," << c.b;
        EXPECT_EQ(c.y, p.y) << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
}

TEST(CnfKorAnimation, FiveFramesComeBackToTheFirst)
{
    // Ten ticks over five frames visit each frame twice and end back at frame 0. The last two
    // checks show that a frame count of 0 or 1 always gives frame 0.
    int frame = 0;
    int seen[5] = {};
    for (int tick = 0; tick < 10; ++tick) {
        frame = NextAnimationFrame(frame, 5);
        ++seen[frame];
    }
    EXPECT_EQ(0, frame); // after 10 ticks of 100 ms: twice round, back at frame 0
    for (int count : seen)
        EXPECT_EQ(2, count);
    EXPECT_EQ(0, NextAnimationFrame(3, 0));
    EXPECT_EQ(0, NextAnimationFrame(0, 1));
}
} // namespace
