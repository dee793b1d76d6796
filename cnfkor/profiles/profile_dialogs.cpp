#include "cnfkor/profiles/profile_dialogs.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_registry.h"
#include "cnfkor/control/driver_control.h"
#include "res/cnfkor/resource.h"

#include <cstring>

namespace
{
// Local address of a new profile: network 0, station 63.
const std::uint16_t kNewProfileVelt = 63 << 8;

void SetText(HWND hDlg, int id, const std::string& text)
{
    ::SetDlgItemTextA(hDlg, id, text.c_str());
}

int Selection(HWND hCombo)
{
    LRESULT sel = ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : static_cast<int>(sel);
}
} // namespace

// --- CCreateDeviceDialog ----------------------------------------------------------------

CCreateDeviceDialog::CCreateDeviceDialog(CWnd* pParentWnd)
    : CDialog(IDD_CREATE_DEVICE, pParentWnd), m_nSlot(-1), m_bHostFallback(false)
{
}

BOOL CCreateDeviceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nSlot = g_pDocument ? LowestFreeSlot(g_pDocument->m_bPresent) : -1;
    if (m_nSlot < 0) { // nine profiles already (the menu does not offer this)
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    m_strName = ProfileName(m_nSlot + 1);

    HWND hCombo = GetDlgItem(IDC_ADAPTER_LIST);
    m_pAdapters.reset(new CAdapterList());
    if (!m_pAdapters->Fill(hCombo)) {
        m_bHostFallback = true;
        if (!FillFromHostAddresses(hCombo)) {
            PostMessage(WM_CLOSE); // ends as cancelled
            return TRUE;
        }
    }
    ::SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    SetText(m_hWnd, IDC_DEVICE_NAME, m_strName);
    ::SetFocus(hCombo); // the adapter is what the user chooses here
    return FALSE;
}

bool CCreateDeviceDialog::FillFromHostAddresses(HWND hCombo)
{
    char host[256] = "";
    hostent* pHost = nullptr;
    if (::gethostname(host, sizeof(host) - 1) == 0)
        pHost = ::gethostbyname(host);
    if (!pHost || pHost->h_addrtype != AF_INET || pHost->h_length != 4) {
        AfxMessageBox(IDS_TCPIP_NOT_INSTALLED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Every address of the host is offered.
    for (unsigned j = 0;
         pHost->h_addr_list && pHost->h_addr_list[j] && m_HostNumbers.GetSize() < kMaxAdapterLines;
         ++j) {
        std::uint8_t octets[4];
        std::memcpy(octets, pHost->h_addr_list[j], 4);
        std::string line = FormatHostAddressLine(j + 1, octets);
        ::SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        m_HostNumbers.Add(static_cast<unsigned short>(j + 1));
    }
    if (m_HostNumbers.GetSize() == 0) {
        AfxMessageBox(IDS_NO_TCPIP_STACK);
        return false;
    }
    return true;
}

void CCreateDeviceDialog::OnOK()
{
    int line = Selection(GetDlgItem(IDC_ADAPTER_LIST));
    CKorRegistry* pRegistry = CKorDocument::Registry();
    if (line < 0 || m_nSlot < 0 || !g_pDocument || !pRegistry)
        return;
    CKorDocument& doc = *g_pDocument;
    const int i = m_nSlot;
    ++g_nProfileCount;
    doc.m_bPresent[i] = 1;
    doc.m_wAdapter[i] = static_cast<std::uint16_t>(line);
    doc.m_wLocalVelt[i] = kNewProfileVelt;
    doc.m_dwIpFixed[i] = 0;
    CopyBounded(doc.m_szAdapterName[i], sizeof(doc.m_szAdapterName[i]),
                m_bHostFallback ? "" : m_pAdapters->Name(line));
    // A new profile has no remote hosts, whatever a failed load left in the slot.
    doc.m_Connections[i].RemoveAll();
    doc.m_LoadCut[i] = ProfileLoadCut();
    if (!pRegistry->SaveProfile(doc, i)) {
        // Not written: the profile does not exist; the user may try again or cancel.
        doc.m_bPresent[i] = 0;
        --g_nProfileCount;
        AfxMessageBoxOwned(m_hWnd, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    g_nCurrentProfile = i;
    m_strProfileName = m_strName;
    QueueCvConfig(("+" + m_strName).c_str());
    EndDialog(IDOK);
}

// --- CRemoveDeviceDialog ----------------------------------------------------------------

CRemoveDeviceDialog::CRemoveDeviceDialog(CWnd* pParentWnd) : CDialog(IDD_REMOVE_DEVICE, pParentWnd)
{
}

BOOL CRemoveDeviceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND hCombo = GetDlgItem(IDC_REMOVE_PROFILE_LIST);
    for (int slot = 0; g_pDocument && slot < kDrvInstanceCount; ++slot) {
        if (!g_pDocument->m_bPresent[slot])
            continue;
        std::string name = ProfileName(slot + 1);
        ::SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        m_Slots.Add(static_cast<unsigned short>(slot));
    }
    ::SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void CRemoveDeviceDialog::OnOK()
{
    int line = Selection(GetDlgItem(IDC_REMOVE_PROFILE_LIST));
    if (line < 0 || line >= m_Slots.GetSize() || !g_pDocument)
        return;
    const int slot = m_Slots[line];
    if (!ConfirmRemoval(slot))
        return; // No: the dialog stays, nothing removed
    // Which process runs the instance now: it may have been started since the last look.
    RefreshInstanceProcesses();
    if (StopUnlessInUse(slot, m_hWnd) == kStopInUse) {
        m_strRemovedName.clear(); // in use: the profile stays (57676 was shown)
        EndDialog(IDOK);
        return;
    }
    if (!DeleteKeys(slot)) {
        m_strRemovedName.clear(); // the profile stays, in the store and in the document
        EndDialog(IDOK);
        return;
    }
    CKorDocument& doc = *g_pDocument;
    doc.m_bPresent[slot] = 0;
    doc.m_Connections[slot].RemoveAll();
    if (g_nProfileCount > 0)
        --g_nProfileCount;
    g_nCurrentProfile =
        g_nProfileCount == 0 ? -1 : CurrentAfterRemoval(doc.m_bPresent, g_nCurrentProfile, slot);
    m_strRemovedName = ProfileName(slot + 1);
    EndDialog(IDOK);
}

bool CRemoveDeviceDialog::DeleteKeys(int slot)
{
    CKorRegistry* pRegistry = CKorDocument::Registry();
    if (pRegistry && pRegistry->DeleteProfileKeys(slot))
        return true;
    // Kept in the store, the profile would load again at the next start: it is not removed.
    std::wstring text = AfxFillText(AfxLoadString(IDS_REMOVE_FAILED), L"%s",
                                    AfxWiden(ProfileName(slot + 1), CP_ACP));
    AfxMessageBoxOwned(m_hWnd, text.c_str(), MB_OK | MB_ICONERROR);
    return false;
}

bool CRemoveDeviceDialog::ConfirmRemoval(int slot)
{
    std::wstring text =
        AfxFormatString(IDS_CONFIRM_REMOVE, AfxWiden(ProfileName(slot + 1), CP_ACP),
                        std::to_wstring(g_pDocument->m_Connections[slot].GetSize()));
    // Owned by this dialog, which stays disabled while the question is up; No is the default.
    return AfxMessageBoxOwned(m_hWnd, text.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
           IDYES;
}

// --- CBindDlg ---------------------------------------------------------------------------

BEGIN_COMMAND_MAP(CBindDlg, CDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_ADAPTER_LIST, OnSelChangeAdapter)
END_COMMAND_MAP()

CBindDlg::CBindDlg(CWnd* pParentWnd) : CDialog(IDD_BIND, pParentWnd), m_nProfile(0) {}

BOOL CBindDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strName = ProfileName(m_nProfile);
    SetText(m_hWnd, IDC_DEVICE_NAME, m_strName);
    HWND hCombo = GetDlgItem(IDC_ADAPTER_LIST);
    m_pAdapters.reset(new CAdapterList());
    if (g_pDocument && !m_strName.empty()) {
        const char* stored = g_pDocument->m_szAdapterName[m_nProfile - 1];
        m_pAdapters->Fill(hCombo); // no fallback: the list stays empty when it fails
        int line = stored[0] == '\0' ? 0 : m_pAdapters->Find(stored);
        if (line >= 0 && line < m_pAdapters->Count())
            ::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
    }
    EnableOk();
    ::SetFocus(hCombo);
    return FALSE;
}

void CBindDlg::EnableOk()
{
    ::EnableWindow(GetDlgItem(IDOK), Selection(GetDlgItem(IDC_ADAPTER_LIST)) >= 0);
}

void CBindDlg::OnSelChangeAdapter()
{
    EnableOk();
}

void CBindDlg::OnOK()
{
    int line = Selection(GetDlgItem(IDC_ADAPTER_LIST));
    CKorRegistry* pRegistry = CKorDocument::Registry();
    if (line < 0 || m_strName.empty() || !g_pDocument || !pRegistry)
        return; // no adapter chosen: nothing to store
    const int slot = m_nProfile - 1;
    char* name = g_pDocument->m_szAdapterName[slot];
    char previous[kAdapterNameSize];
    CopyBounded(previous, sizeof(previous), name);
    CopyBounded(name, kAdapterNameSize, m_pAdapters->Name(line));
    if (!pRegistry->SaveProfile(*g_pDocument, slot)) {
        CopyBounded(name, kAdapterNameSize, previous);
        AfxMessageBoxOwned(m_hWnd, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}
