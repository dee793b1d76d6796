/*
 * Gives CObject its fixed runtime record and CCmdUI its menu updates, and looks commands up in
 * chained command maps. GetCommandMap returns the most derived class's map. DispatchCmdMsg then
 * walks that map and each base map until an entry runs.
 */
#include "framework/cmdtarget.h"

namespace
{
CObject* NoObject()
{
    return nullptr; // CObject itself is never made from its record
}
const CRuntimeClass kObjectClass = {"CObject", &NoObject, 0xFFFF};
} // namespace

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &kObjectClass;
}

void CObject::Serialize(CArchive&) {}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    if (m_hMenu)
        EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_hMenu)
        CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

const CCmdTarget::CommandMap* CCmdTarget::GetThisCommandMap()
{
    static const CommandEntry entries[] = {{0, 0, nullptr, nullptr}};
    static const CommandMap map = {nullptr, entries};
    return &map;
}

const CCmdTarget::CommandMap* CCmdTarget::GetCommandMap() const
{
    return GetThisCommandMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI)
{
    return DispatchCmdMsg(nID, nCode, pCmdUI);
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI)
{
    // A rule wins over a bare handler; the most derived class wins over its bases.
    bool hasHandler = false;
    for (const CommandMap* map = GetCommandMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const CommandEntry* e = map->pEntries; e->pfnCommand || e->pfnUpdate; ++e) {
            // Update entries match on the id alone. Command entries must also match nCode, so an
            // ON_CONTROL entry with a nonzero code never counts as a handler when the frame asks
            // with code 0.
            if (e->nID != nID || (e->pfnCommand && e->nCode != nCode))
                continue;
            if (pCmdUI && e->pfnUpdate) {
                (this->*e->pfnUpdate)(pCmdUI);
                return TRUE;
            }
            if (!pCmdUI && e->pfnCommand) {
                (this->*e->pfnCommand)();
                return TRUE;
            }
            // The handler is only noted here, so a rule further down the base chain still gets its
            // turn. For example, a derived ON_COMMAND and a base ON_UPDATE_COMMAND_UI for the same
            // id run the base rule.
            if (e->pfnCommand)
                hasHandler = true;
        }
    }
    if (pCmdUI && hasHandler) {
        pCmdUI->Enable(TRUE);
        return TRUE;
    }
    return FALSE;
}
