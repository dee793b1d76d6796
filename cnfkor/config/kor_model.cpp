// The document's loading steps that need only the store.
#include "cnfkor/config/kor_model.h"

#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_profile_io.h"

#include <thread>
#include <utility>

bool LoadTestOptionsOrDefaults(CKorConfigData& doc, CKorRegistry& registry)
{
    if (registry.LoadTestOptions(doc))
        return true;
    doc.SetDefaultTestOptions();
    return false;
}

namespace
{
void LoadSlots(CKorConfigData& doc, CKorRegistry& registry)
{
    // A slot counts as present only if its load returned true. Whatever a failed load had written
    // into the slot's fields stays there.
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        doc.m_bPresent[slot] = registry.LoadProfile(doc, slot) ? 1 : 0;
}

struct StartupLoad {
    std::thread worker;
    CKorConfigData data;
    int basePort = 0;

    // This runs at static destruction. A load that was begun but never taken is joined here,
    // because destroying a joinable std::thread would call std::terminate.
    ~StartupLoad()
    {
        if (worker.joinable())
            worker.join(); // never taken (the window was not made): nothing to hand over
    }
};

StartupLoad& TheStartupLoad()
{
    // This is a function-local static, built on first use and shared by Begin and Take.
    static StartupLoad load;
    return load;
}
} // namespace

void LoadAllProfiles(CKorConfigData& doc, CKorRegistry& registry)
{
    g_nBasePort = registry.ReadBasePort();
    LoadSlots(doc, registry);
    PickCurrentProfile(doc, g_nProfileCount, g_nCurrentProfile);
}

void BeginStartupLoad(CKorRegistry& registry)
{
    StartupLoad& load = TheStartupLoad();
    // While a begun load has not been taken, a second call does nothing.
    if (load.worker.joinable())
        return;
    // The worker holds load and registry by reference, so the registry must outlive the worker
    // until it is joined.
    load.worker = std::thread([&load, &registry] {
        LoadTestOptionsOrDefaults(load.data, registry);
        load.basePort = registry.ReadBasePort();
        LoadSlots(load.data, registry);
    });
}

bool TakeStartupLoad(CKorConfigData& doc)
{
    StartupLoad& load = TheStartupLoad();
    if (!load.worker.joinable())
        return false;
    load.worker.join();
    // After the join, worker is no longer joinable, so a second TakeStartupLoad returns false.
    doc = std::move(load.data);
    // The static is reset to a fresh default record after the move.
    load.data = CKorConfigData();
    g_nBasePort = load.basePort;
    // The globals are set only here, on the taking thread, never by the worker.
    PickCurrentProfile(doc, g_nProfileCount, g_nCurrentProfile);
    return true;
}
