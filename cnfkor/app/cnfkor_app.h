// CCnfKorApp: the configuration tool's application object. Start-up (one copy only, window
// class, system check, sockets, registry names, the document template), and the registry
// store of the configuration, which it carries as its profile settings.
#pragma once

#include "cnfkor/app/command_line.h"
#include "cnfkor/config/kor_registry.h"
#include "framework/framework.h"

#include <string>

// Class of the main window, by which other programs find the tool.
constexpr char kMainWindowClass[] = "OVCnfKorClass";
// Named event whose existence marks a running copy of the tool.
constexpr char kInstanceEventName[] = "OVCnfKorInstEvent";

class CCnfKorApp : public CWinApp, public CKorRegistry
{
public:
    BOOL InitInstance() override;
    // Closes the single-copy event, then the framework's clean-up. After a windowless run the
    // exit code is that run's.
    int ExitInstance() override;

    // The single-copy event: false when another copy holds it already.
    bool TakeSingleCopy();
    // Windows Sockets (steps 4 of start-up). False when they cannot start.
    bool InitSockets();
    // The registry names of step 5 of start-up.
    void SetUpRegistryNames();

    // Windows Sockets start-up data: version in use and highest version (the about box).
    WSADATA m_wsaData = {};

private:
    // Another copy runs: brings its window to the front. Returns TRUE when one runs.
    BOOL ActivateRunningCopy();
    BOOL RegisterMainWindowClass();

    HANDLE m_hInstanceEvent = nullptr;
    bool m_bWindowless = false;
    int m_nWindowlessExitCode = kExitDone;
};

extern CCnfKorApp theApp;
