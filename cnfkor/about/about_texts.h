// The about box's lines and the bitmap animation's arithmetic, built from values the caller
// reads from the system. Formats come from the string table (UTF-8 here) and are formatted by
// the bounded formatter of the core, so a translation with wrong conversions cannot overrun.
// Portable: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace cnfkor
{

// The tool's file version as the about box shows it.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t third = 0;
    std::uint16_t fourth = 0;
    bool debug = false;      // bit 0 of the file flags
    bool prerelease = false; // bit 1 of the file flags
};

// From the fixed part of a version resource: the most and least significant halves of the
// file version and the file flags.
FileVersion FileVersionFromFixed(std::uint32_t versionMs, std::uint32_t versionLs,
                                 std::uint32_t fileFlags);

// String-table texts of the about box, as loaded by the caller (UTF-8).
struct AboutTexts {
    const char* prerelease;     // 57679 "Prerelease "
    const char* debug;          // 57681 "Debug"
    const char* versionFormat;  // 57682 "%sVersion %u.%u (IE%02u - Build %u)"
    const char* socketsFormat;  // 57683 "WINDOWS Sockets V%u.%u (V%u.%u installed)"
    const char* windowsFormat;  // 57684 "WINDOWS %s V%u.%u (Build %u)"
    const char* extendedFormat; // 57685 "Extended Info : %s"
    const char* none;           // 57686 "None"
};

// Platform ids of the system's version record.
constexpr std::uint32_t kPlatform9x = 1;
constexpr std::uint32_t kPlatformNt = 2;

// "Prerelease " and/or "Debug" as the flags say, then the version.
std::string AboutVersionLine(const AboutTexts& texts, const FileVersion& version);
// "95" with the low 16 bits of the build on the 9x platform, "NT" with the whole build on NT,
// "??" with the low 16 bits on any other platform (its high bits are no build number).
std::string AboutWindowsLine(const AboutTexts& texts, std::uint32_t platformId, std::uint32_t major,
                             std::uint32_t minor, std::uint32_t build);
// The service-pack text, or the word for none when it is empty.
std::string AboutExtendedLine(const AboutTexts& texts, const std::string& servicePack);
// The sockets version in use and the highest available, each a version word whose low byte
// is the major number and high byte the minor number.
std::string AboutSocketsLine(const AboutTexts& texts, std::uint16_t version,
                             std::uint16_t highVersion);

// Top-left corner of a w x h bitmap centred in the rectangle (left, top, right, bottom).
struct Point {
    int x;
    int y;
};
Point CenterInRect(int left, int top, int right, int bottom, int width, int height);

// The frame shown after `frame` in a sequence of `count` frames (0 for an empty sequence).
int NextAnimationFrame(int frame, int count);

} // namespace cnfkor
