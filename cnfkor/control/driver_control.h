// Driver instance control: which process runs which instance, start through the launcher
// service, stop through the monitor and the service process, the in-use guard, and the
// elevated run of the companion program. Runs on the user-interface thread (the sleeps of the
// commands block it), except the queued runs of the companion program.
//
// `index` is always the profile slot 0..8 (instance index + 1). IsInstanceRunning(index), the
// test of an instance's shared block, is the tool-side one of shared/drv_block_win.h.
#pragma once

#include <winsock2.h> // before <windows.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdint>
#include <cstdio>

#include "cnfkor/control/instance_ports.h"
#include "shared/drv_block_win.h"

// Process id of the process listening on each instance's port (instance 1..9), 0 when none.
// Rebuilt by every RefreshInstanceProcesses.
extern DWORD InstanceProcessTable[kDrvInstanceCount];

// The system's listener-table call (GetExtendedTcpTable), replaceable for tests.
typedef DWORD(WINAPI* GetExtendedTcpTableFn)(PVOID, PDWORD, BOOL, ULONG, TCP_TABLE_CLASS, ULONG);

// Reads the base port anew (the driver family's FirstPort, the tool's own registry view) and
// rebuilds InstanceProcessTable from the IPv4 listener table. The table is read again while
// it grew between the size query and the read (a few times at most). When it cannot be read,
// or the system has no such call, it writes "\tCall to GetTcpTable failed.\n" (and
// "\tError: %s" with the system's text) to standard output and leaves every record 0.
void RefreshInstanceProcesses();
// The same with a given base port, table call and output (tests).
void RefreshInstanceProcessesWith(int basePort, GetExtendedTcpTableFn getTable, FILE* out);

// Sends control code 131 + index to the service "ZA_Zazuvor". Silent when the service manager
// or the service cannot be opened; a refused control shows "cannot start KOR0%x error %lx"
// captioned "CNFKOR".
void StartInstance(int index);

// Stops the instance (nothing for an index outside 0..8): the stop request to its monitor (found by
// its window title), else the monitor's termination, then the termination of the "KorDrvSys.exe"
// process that InstanceProcessTable holds for the instance and of no other. No monitor window:
// nothing is terminated.
void StopInstance(int index);

// What StopUnlessInUse answers.
constexpr int kStopDone = 0;  // stopped, or nothing to stop
constexpr int kStopInUse = 2; // applications use the driver: message 57676 shown, nothing stopped

// Reads `handles_opened` from the instance's block; non-zero shows message 57676 (owned by
// hOwner, by default the window the user works in) and answers kStopInUse, otherwise
// StopInstance and kStopDone. A missing or unmappable block answers kStopDone without stopping.
int StopUnlessInUse(int index, HWND hOwner = nullptr);

// Runs "cv_config.exe" (the shell's search) with verb "runas", these arguments and a hidden
// window, without waiting. True when the shell started it.
bool RunCvConfig(const char* arguments);

// RunCvConfig on a worker thread, so that the caller does not wait for the shell: the calls
// are made in the order queued. The calls queued before ResumeCvConfig wait for it, so that
// the start-up's runs do not compete with the first showing of the window. FlushCvConfig
// makes every queued call and waits for them (at exit). The first call that fails in the run
// of the tool is kept, and command ID_CV_CONFIG_FAILED is posted to the main window, which
// then calls ShowCvConfigFailure.
void QueueCvConfig(const char* arguments);
// Says, once, which queued call failed and why (the platform's text), in a box owned by
// hOwner (the main window).
void ShowCvConfigFailure(HWND hOwner);
void ResumeCvConfig();
void FlushCvConfig();
