// What the exerciser's two rounds share: the seeded draw, the list of actions, the checks
// and the random work on any dialog.
#pragma once

#include "tests/e2e/driver/e2e_driver.h"
#include "tests/e2e/e2e_options.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e
{
extern Options g_options; // set from the command line
}

namespace exerciser
{
struct Settings {
    std::string program;
    int actions = 300;
    std::uint32_t seed = 1;
    std::wstring work; // folder for the files the run writes
};

// A small, fully determined generator: the same seed draws the same actions.
class Rng
{
public:
    explicit Rng(std::uint32_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 16);
    }
    // 0 .. n-1
    int Below(int n)
    {
        return n > 0 ? static_cast<int>(Next() % static_cast<std::uint32_t>(n)) : 0;
    }

private:
    std::uint64_t m_state;
};

// One run: the draw, the actions done, the failures seen.
class Run
{
public:
    Run(const char* program, std::uint32_t seed);
    Rng& Rng() { return m_rng; }
    // Records an action (numbered) / something seen on the way (not numbered).
    void Act(const std::string& what);
    void Note(const std::string& what);
    // Prints the failure, the seed and the actions.
    void Fail(const std::string& what);
    // A progress line every hundred actions.
    void Progress();
    int Done() const { return m_done; }
    int Failures() const { return m_failures; }

private:
    const char* m_program;
    std::uint32_t m_seed;
    exerciser::Rng m_rng;
    std::vector<std::string> m_actions;
    int m_done = 0;
    int m_failures = 0;
};

std::string Narrow(const std::wstring& text);
std::wstring RandomText(Rng& rng);
std::vector<HWND> Descendants(HWND parent);
// Visible and enabled.
bool Usable(HWND h);
// Usable children of this class (push buttons and check boxes when className is null).
std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className);
// "id \"text\"" of a control, for the action list.
std::string Describe(HWND h);
std::vector<HWND> VisibleDialogs(DWORD pid);
bool IsMessageBox(HWND h);
bool IsFileDialog(HWND h);
// Empty when every top-level window of pid answers a message within 5 s.
std::string CheckResponsive(DWORD pid);
// Clicks into the edit and types random text (mostly replacing what is there).
void TypeInto(Run& run, HWND edit, HWND front);
void PressRandomKeys(Run& run, HWND front);
bool AnswerBox(Run& run, HWND box);
void WorkDialog(Run& run, HWND dialog);
void Settle(DWORD pid, DWORD ms);
std::string DescribeExit(DWORD code);

void ExerciseCnfKor(Run& run, const Settings& s);
void ExerciseKorDrv(Run& run, const Settings& s);
} // namespace exerciser
