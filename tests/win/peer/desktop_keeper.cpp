// Keeps Wine's desktop process alive for a whole test run: one hidden window, never shown,
// until the Wine environment ends. Without it the desktop process exits with the last GUI
// program of a test group and the next group's first window waits for a new one to start.
#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"KorTestDesktopKeeper";
    if (!::RegisterClassW(&wc))
        return 1;
    if (!::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           hInstance, nullptr))
        return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
