// The document's loading steps that need only the store: CKorDocument::OnNewDocument and
// CKorDocument::LoadAllProfiles call these (inside those members, call them as
// ::LoadAllProfiles so the member does not hide the free function).
#pragma once

#include "cnfkor/config/kor_config_data.h"
#include "cnfkor/config/kor_registry.h"

// Reads the six test options; when that fails, all six take their defaults (the options
// take effect all or nothing). Returns whether they were read.
bool LoadTestOptionsOrDefaults(CKorConfigData& doc, CKorRegistry& registry);

// Reloads the base port (g_nBasePort) and the nine slots: a slot is present when its
// profile loads (what a failed load left in the slot stays). Then g_nProfileCount is the
// number of present slots and g_nCurrentProfile the lowest present slot, -1 when none.
void LoadAllProfiles(CKorConfigData& doc, CKorRegistry& registry);

// The start-up's load (the test options, the base port and the nine slots) made on a worker
// thread while the window is being made: begun as soon as the store's names are set, taken
// by the document's first load. The store is read exactly as the document's own load reads
// it; only the globals wait for the taking.
void BeginStartupLoad(CKorRegistry& registry);
// Waits for the begun load and hands it over: the test options and the slots into doc, then
// g_nBasePort, g_nProfileCount and g_nCurrentProfile as LoadAllProfiles sets them. False
// when no load was begun or it was taken already (the caller loads itself).
bool TakeStartupLoad(CKorConfigData& doc);
