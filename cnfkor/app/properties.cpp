/*
 * The main window's form view of the current profile. On its first update it stores its document
 * in g_pDocument, fits the frame to the form and fills the profile list. The list is refilled on
 * ID_RELOAD_PROFILES. The bind button opens the bind dialog. Each step reads g_nCurrentProfile,
 * the slot index that the document's load picks, with -1 meaning that no slot holds a profile.
 */
#include "cnfkor/app/properties.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/profiles/profile_dialogs.h"
#include "res/cnfkor/resource.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CProperties)

CProperties::CProperties() : CFormView(IDD_PROPERTIES) {}

BEGIN_COMMAND_MAP(CProperties, CFormView)
ON_COMMAND(ID_RELOAD_PROFILES, OnReloadProfiles)
ON_BN_CLICKED(IDC_PROFILE_BIND, OnProfileBind)
END_COMMAND_MAP()

CKorDocument* CProperties::GetDocument() const
{
    return static_cast<CKorDocument*>(m_pDocument);
}

void CProperties::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // This is set before the list is filled; other code reaches the document through this global.
    g_pDocument = GetDocument();

    // A frame too small for the form first gets the whole screen, then exactly the form.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        RECT client;
        pFrame->GetClientRect(&client);
        SIZE form = GetTemplateSize();
        // Example: a 600x400 form in a 500x450 client area is too narrow, so the frame first takes
        // the whole screen and ResizeParentToFit then shrinks it to the form.
        if (client.right - client.left < form.cx || client.bottom - client.top < form.cy) {
            RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            pFrame->MoveWindow(screen);
        }
        pFrame->RecalcLayout();
        ResizeParentToFit(FALSE);
    }
    LoadProfileList();
}

void CProperties::LoadProfileList()
{
    // -1 means no slot is present, so the list is left untouched and the main window is asked to
    // close.
    if (g_nCurrentProfile == -1) {
        AfxMessageBox(IDS_NO_PROFILE, MB_OKCANCEL);
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->PostMessage(WM_CLOSE);
        return;
    }

    HWND hList = GetDlgItem(IDC_PROFILE_LIST);
    ::SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    CKorDocument* pDoc = GetDocument();
    for (int slot = 0; pDoc && slot < kProfileSlots; ++slot) {
        if (!pDoc->m_bPresent[slot])
            continue;
        wchar_t name[16];
        // Slot index 0 is shown as "KOR01" and slot 8 as "KOR09"; the names are numbered from 1.
        std::swprintf(name, 16, L"KOR%02i", slot + 1);
        LRESULT item = ::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The index that CB_ADDSTRING returns is used, so the selection lands on the right item
        // even if the combo sorts its items.
        if (slot == g_nCurrentProfile)
            ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
}

void CProperties::OnReloadProfiles()
{
    LoadProfileList();
}

void CProperties::OnProfileBind()
{
    if (g_nCurrentProfile < 0)
        return;
    CBindDlg dlg(GetParentFrame());
    // The dialog takes the 1-based profile number, so slot 0 is passed as 1.
    dlg.m_nProfile = g_nCurrentProfile + 1;
    dlg.DoModal();
}
