/*
 * Turns version numbers the caller reads from the system into the about box's lines, each through
 * kortext::FormatString bounded by kLineSize, and holds the arithmetic CAnimatedBmp uses to place
 * and step its frames. No function keeps state or calls the system.
 */
#include "cnfkor/about/about_texts.h"

#include "shared/text_format.h"

namespace cnfkor
{

using kortext::ArgS;
using kortext::ArgU;
using kortext::FormatArg;

namespace
{
constexpr std::size_t kLineSize = 256;

template <std::size_t N> std::string Format(const char* format, const FormatArg (&args)[N])
{
    return kortext::FormatString<kLineSize>(format, args);
}
} // namespace

FileVersion FileVersionFromFixed(std::uint32_t versionMs, std::uint32_t versionLs,
                                 std::uint32_t fileFlags)
{
    FileVersion v;
    // Each 32-bit half holds two 16-bit fields, high word first: versionMs 0x00020005 gives major
    // 2, minor 5.
    v.major = static_cast<std::uint16_t>(versionMs >> 16);
    v.minor = static_cast<std::uint16_t>(versionMs & 0xFFFFu);
    v.third = static_cast<std::uint16_t>(versionLs >> 16);
    v.fourth = static_cast<std::uint16_t>(versionLs & 0xFFFFu);
    v.debug = (fileFlags & 1u) != 0;
    v.prerelease = (fileFlags & 2u) != 0;
    return v;
}

std::string AboutVersionLine(const AboutTexts& texts, const FileVersion& version)
{
    // The prefix is built first so the format needs one %s; a null text adds nothing, and with
    // both flags set the prerelease text comes first.
    std::string prefix;
    if (version.prerelease && texts.prerelease)
        prefix += texts.prerelease;
    if (version.debug && texts.debug)
        prefix += texts.debug;
    const FormatArg args[] = {ArgS(prefix.c_str()), ArgU(version.major), ArgU(version.minor),
                              ArgU(version.third), ArgU(version.fourth)};
    return Format(texts.versionFormat, args);
}

std::string AboutWindowsLine(const AboutTexts& texts, std::uint32_t platformId, std::uint32_t major,
                             std::uint32_t minor, std::uint32_t build)
{
    const char* name = "??";
    // Only NT keeps all 32 bits of the build; 9x and unknown platforms show the low word, so
    // 0x0A0B0C0D shows 0x0C0D.
    std::uint32_t shown = build & 0xFFFFu;
    if (platformId == kPlatform9x) {
        name = "95";
    } else if (platformId == kPlatformNt) {
        name = "NT";
        shown = build;
    }
    const FormatArg args[] = {ArgS(name), ArgU(major), ArgU(minor), ArgU(shown)};
    return Format(texts.windowsFormat, args);
}

std::string AboutExtendedLine(const AboutTexts& texts, const std::string& servicePack)
{
    const FormatArg args[] = {ArgS(servicePack.empty() ? texts.none : servicePack.c_str())};
    return Format(texts.extendedFormat, args);
}

std::string AboutSocketsLine(const AboutTexts& texts, std::uint16_t version,
                             std::uint16_t highVersion)
{
    // In each pair the low byte is printed first: 0x0102 prints as 2 then 1.
    const FormatArg args[] = {ArgU(version & 0xFFu), ArgU(version >> 8), ArgU(highVersion & 0xFFu),
                              ArgU(highVersion >> 8)};
    return Format(texts.socketsFormat, args);
}

Point CenterInRect(int left, int top, int right, int bottom, int width, int height)
{
    // The +1 gives the extra pixel of an odd leftover to the left side: left 0, right 101, width
    // 50 gives x = 52 / 2 = 26.
    return Point{(left + right - width + 1) / 2, (top + bottom - height + 1) / 2};
}

int NextAnimationFrame(int frame, int count)
{
    if (count <= 0)
        return 0;
    int next = (frame + 1) % count;
    // A zero or negative count returns 0 early, before the modulo; % keeps a negative frame's sign
    // (frame -5, count 3 gives -1), so that result is clamped to 0.
    return next < 0 ? 0 : next;
}

} // namespace cnfkor
