// The other process of the cross-process tests.
//   kor_test_peer wait-stop MS   creates its stop-request event and waits for it:
//                                exit 0 when it was set, 3 when MS passed first, 4 on failure
//   kor_test_peer monitor N MS [noevent]
//                                a window titled as the monitor of instance N, with (or
//                                without) its stop-request event; exit as wait-stop does
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "shared/drv_block_win.h"
#include "shared/drv_names.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "wait-stop") == 0) {
        HANDLE event = CreateStopRequestEvent(GetCurrentProcessId());
        if (!event)
            return 4;
        DWORD w = WaitForSingleObject(event, static_cast<DWORD>(std::atoi(argv[2])));
        CloseHandle(event);
        return w == WAIT_OBJECT_0 ? 0 : 3;
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "monitor") == 0) {
        bool withEvent = !(argc == 5 && std::strcmp(argv[4], "noevent") == 0);
        HANDLE event = withEvent ? CreateStopRequestEvent(GetCurrentProcessId()) : nullptr;
        if (withEvent && !event)
            return 4;
        char title[kDrvNameBufferSize];
        if (!FormatMonitorTitle(title, sizeof(title), std::atoi(argv[2])))
            return 4;
        HWND window = CreateWindowA("STATIC", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        if (!window)
            return 4;
        // Keeps answering messages while it waits, as a monitor's window does.
        DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]));
        for (;;) {
            DWORD now = GetTickCount();
            if (static_cast<LONG>(deadline - now) <= 0)
                return 3;
            DWORD w = MsgWaitForMultipleObjects(event ? 1 : 0, event ? &event : nullptr, FALSE,
                                                deadline - now, QS_ALLINPUT);
            if (event && w == WAIT_OBJECT_0)
                return 0;
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
    }
    return 2;
}
