/*
 * Windows side of the shared block. CDriverBlock opens and maps an instance's named mapping for
 * the monitor, keeps its entry copies, and posts commands through the exchange event. The free
 * functions let the tool probe instances, read handles_opened from a short read-only view, and
 * signal the stop-request and acknowledgement events. Every name comes from the drv_names
 * formatters, and a formatting failure ends the call before any system object is opened.
 */
#include "shared/drv_block_win.h"

#include "shared/drv_names.h"

CDriverBlock::CDriverBlock()
    : m_hMapping(nullptr), m_pBlock(nullptr), m_pCopies(new DRV_ENTRY_COPIES()), m_dwLastError(0)
{
}

CDriverBlock::~CDriverBlock()
{
    Detach();
}

void CDriverBlock::Detach()
{
    // Both members are reset, so a second Detach, such as the destructor's, releases nothing
    // twice.
    if (m_pBlock)
        UnmapViewOfFile(m_pBlock);
    if (m_hMapping)
        CloseHandle(m_hMapping);
    m_pBlock = nullptr;
    m_hMapping = nullptr;
}

bool CDriverBlock::AttachSharedBlock(int instance)
{
    char name[kDrvNameBufferSize];
    // An object that is already attached is refused, which keeps its current view from being lost.
    if (m_pBlock || !FormatMappingName(name, sizeof(name), instance)) {
        m_dwLastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!mapping) {
        m_dwLastError = GetLastError();
        return false;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DRV_STATE_BLOCK));
    if (!view) {
        m_dwLastError = GetLastError();
        // The mapping is closed when the view fails, so nothing stays open.
        CloseHandle(mapping);
        return false;
    }
    m_hMapping = mapping;
    m_pBlock = static_cast<DRV_STATE_BLOCK*>(view);
    m_dwLastError = 0;
    // The first snapshot's result is not checked; a cut count still leaves the attach successful.
    SnapshotEntries();
    return true;
}

bool CDriverBlock::SnapshotEntries()
{
    if (!m_pBlock)
        return false;
    return ::SnapshotEntries(*m_pBlock, m_pCopies.get());
}

const DRV_CONN_ENTRY* CDriverBlock::FindEntryById(std::uint32_t id) const
{
    if (!m_pBlock)
        return nullptr;
    // The bound is read at each call, while the entries come from the last snapshot.
    return ::FindEntryById(*m_pCopies, LoadShared(m_pBlock->added_slot_bound), id);
}

bool CDriverBlock::PostDriverCommand(std::uint32_t code)
{
    if (!m_pBlock)
        return false;
    // The command and the pending marker are written before the event is set, so the service finds
    // both when it wakes.
    StoreShared(m_pBlock->command, code);
    StoreShared(m_pBlock->command_result, kDrvCommandPending);
    char name[kDrvNameBufferSize];
    if (!FormatExchangeEventName(name, sizeof(name), LoadShared(m_pBlock->instance)))
        return false;
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!event)
        event = CreateEventA(nullptr, FALSE, FALSE, name);
    if (!event)
        return false;
    SetEvent(event);
    CloseHandle(event);
    return true;
}

bool IsInstanceRunning(int index)
{
    char name[kDrvNameBufferSize];
    // The profile slot is turned into an instance number: slot 0 probes instance 1.
    if (!FormatMappingName(name, sizeof(name), index + 1))
        return false;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!mapping)
        return false;
    CloseHandle(mapping);
    return true;
}

bool IsWow64System()
{
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32");
    auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                           reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                     : nullptr;
    BOOL wow64 = FALSE;
    // A failed lookup or call gives false in either build.
    if (!fn || !fn(GetCurrentProcess(), &wow64))
        return false;
#ifdef _WIN64
    return true; // a 64-bit program runs on a 64-bit system, whatever the function says
#else
    return wow64 != FALSE;
#endif
}

int ReadInstanceHandlesOpened(int index, std::uint16_t* handlesOpened)
{
    char name[kDrvNameBufferSize];
    if (!FormatMappingName(name, sizeof(name), index + 1))
        return 0;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!mapping)
        return 0;
    bool system64 = IsWow64System();
    std::size_t size = DrvToolViewSize(system64);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    // -1 is kept when the view cannot be mapped; a missing name or mapping already returned 0
    // above.
    int result = -1;
    if (view) {
        result = ReadHandlesOpened(view, size, system64, handlesOpened) ? 1 : -1;
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return result;
}

HANDLE CreateStopRequestEvent(DWORD monitorProcessId)
{
    char name[kDrvNameBufferSize];
    if (!FormatStopRequestEventName(name, sizeof(name), monitorProcessId))
        return nullptr;
    return CreateEventA(nullptr, FALSE, FALSE, name);
}

namespace
{
// Sets the existing event of that name; false when it does not exist or cannot be set.
bool SignalNamedEvent(const char* name)
{
    // The event is only opened, never created, so a missing event stays a failure the caller can
    // act on.
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!event)
        return false;
    BOOL ok = SetEvent(event);
    CloseHandle(event);
    return ok != FALSE;
}
} // namespace

bool SignalStopRequest(DWORD monitorProcessId)
{
    char name[kDrvNameBufferSize];
    return FormatStopRequestEventName(name, sizeof(name), monitorProcessId) &&
           SignalNamedEvent(name);
}

bool SignalStopAck(int instance)
{
    char name[kDrvNameBufferSize];
    return FormatStopAckEventName(name, sizeof(name), instance) && SignalNamedEvent(name);
}
