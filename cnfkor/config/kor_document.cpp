#include "cnfkor/config/kor_document.h"

#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_model.h"
#include "cnfkor/config/kor_registry.h"
#include "res/cnfkor/resource.h"

IMPLEMENT_DYNCREATE(CKorDocument)

CKorRegistry* CKorDocument::Registry()
{
    return dynamic_cast<CKorRegistry*>(AfxGetApp());
}

BOOL CKorDocument::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    CKorRegistry* pRegistry = Registry();
    if (!pRegistry)
        return FALSE;
    // The load begun at start-up when there is one, else the store is read now.
    if (!TakeStartupLoad(*this)) {
        LoadTestOptionsOrDefaults(*this, *pRegistry);
        LoadAllProfiles();
    }
    return TRUE;
}

void CKorDocument::LoadAllProfiles()
{
    if (CKorRegistry* pRegistry = Registry())
        ::LoadAllProfiles(*this, *pRegistry);
}

void CKorDocument::ShowSaveOutcome(bool saved)
{
    if (saved)
        AfxMessageBox(IDS_SAVE_DONE, MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
}

BOOL CKorDocument::SaveModified()
{
    CKorRegistry* pRegistry = Registry();
    if (pRegistry)
        pRegistry->SaveTestOptions(*this); // on every close; a failure is not reported
    if (!IsModified())
        return TRUE;
    // What the view shows typed is what a Yes saves; a value that breaks its rule keeps the
    // window open (the view has said so).
    CView* pView = GetFirstView();
    if (pView && !pView->CommitEdits())
        return FALSE;
    switch (AfxMessageBox(AFX_IDP_ASK_TO_SAVE, MB_YESNOCANCEL, AFX_IDP_SAVE_HELP_ID)) {
    case IDCANCEL:
        return FALSE;
    case IDYES: {
        bool saved =
            pRegistry && g_nCurrentProfile >= 0 && pRegistry->SaveProfile(*this, g_nCurrentProfile);
        ShowSaveOutcome(saved);
        // Not saved: the window stays open with the edits, as after a failed Save.
        return saved ? TRUE : FALSE;
    }
    default:
        return TRUE;
    }
}
