// What the benchmark programs share: a millisecond clock, the command line's texts in wide
// form, the median of a run's figures.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kor_bench
{
// Milliseconds of the performance counter.
inline double NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline std::wstring Widen(const char* text)
{
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

// The median of the figures (sorted in place); 0 when there are none.
inline double Median(std::vector<double>& figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    size_t n = figures.size();
    return n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
}
} // namespace kor_bench
