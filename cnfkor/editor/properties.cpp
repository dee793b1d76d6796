/*
 * Form view that edits the remote-host table and the local VELT address of the profile named by
 * g_nCurrentProfile, inside the CKorDocument. The controls are read as texts into EditorFormTexts
 * and checked by ReadEditorForm into m_fields, and a refused field raises its prompt through
 * CDataExchange. m_bExchanging keeps a running prompt from starting another exchange, and
 * m_bFilling keeps text written by the code from counting as typing. Switching profiles, binding
 * and saving ask about unsaved edits first. m_stored holds the last loaded or saved state, used
 * when dropping edits and the registry cannot reload the profile.
 */
#include "cnfkor/editor/properties.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_registry.h"
#include "cnfkor/control/driver_control.h"
#include "cnfkor/profiles/profile_dialogs.h"
#include "res/cnfkor/resource.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CProperties)

namespace
{
// The controls of the entry fields, by field.
int ControlOf(EditorField field)
{
    // ShowFieldPrompt uses this mapping to put the focus on the control of the field an
    // EditorCheck names.
    switch (field) {
    case EditorField::HostName:
        return IDC_HOST_NAME;
    case EditorField::HostNet:
        return IDC_HOST_NET;
    case EditorField::HostSep:
        return IDC_HOST_SEP;
    case EditorField::IpSep1:
        return IDC_IP_SEP1;
    case EditorField::IpSep2:
        return IDC_IP_SEP2;
    case EditorField::IpSep3:
        return IDC_IP_SEP3;
    case EditorField::Dns:
        return IDC_HOST_DNS;
    case EditorField::LocalSep:
        return IDC_LOCAL_SEP;
    case EditorField::LocalNet:
        return IDC_LOCAL_NET;
    case EditorField::LocalStation:
        return IDC_LOCAL_STA;
    case EditorField::AutoDetect:
        return IDC_HOST_AUTO;
    case EditorField::Ip1:
        return IDC_HOST_IP1;
    case EditorField::Ip2:
        return IDC_HOST_IP2;
    case EditorField::Ip3:
        return IDC_HOST_IP3;
    case EditorField::Ip4:
        return IDC_HOST_IP4;
    case EditorField::StationText:
        return IDC_HOST_STA;
    }
    return 0;
}

// The order matches m_fields.ip[0..3], first octet first.
const int kOctetIds[4] = {IDC_HOST_IP1, IDC_HOST_IP2, IDC_HOST_IP3, IDC_HOST_IP4};
// These one-character edits only show the dot between address parts: they are disabled on the
// first showing and limited to one character.
const int kSeparatorIds[5] = {IDC_HOST_SEP, IDC_IP_SEP1, IDC_IP_SEP2, IDC_IP_SEP3, IDC_LOCAL_SEP};
// The controls shown in the fixed-pitch font.
const int kFixedFontIds[] = {IDC_HOST_LIST, IDC_HOST_NAME, IDC_HOST_NET, IDC_HOST_STA,
                             IDC_LOCAL_NET, IDC_LOCAL_STA, IDC_HOST_IP1, IDC_HOST_IP2,
                             IDC_HOST_IP3,  IDC_HOST_IP4,  IDC_HOST_SEP, IDC_IP_SEP1,
                             IDC_IP_SEP2,   IDC_IP_SEP3,   IDC_LOCAL_SEP};

// The dotted addresses of the form: their edits in order.
struct AddressGroupIds {
    AddressGroup group;
    int count;
    int ids[kMaxAddressParts];
};
// OnInitialUpdate subclasses these edits in this order, 2 + 4 + 2 = 8 in all, into m_addressEdits.
// Each count must equal what AddressGroupFields returns for its group, because OnAddressPaste
// writes that many parts.
const AddressGroupIds kAddressGroups[] = {
    {AddressGroup::HostVelt, 2, {IDC_HOST_NET, IDC_HOST_STA}},
    {AddressGroup::HostIp, 4, {IDC_HOST_IP1, IDC_HOST_IP2, IDC_HOST_IP3, IDC_HOST_IP4}},
    {AddressGroup::LocalVelt, 2, {IDC_LOCAL_NET, IDC_LOCAL_STA}},
};

// The address that edit nID belongs to, and its place in it; null when none.
const AddressGroupIds* AddressGroupOf(int nID, int& index)
{
    // index is overwritten while searching, so it is meaningful only when the result is non-null.
    for (const AddressGroupIds& g : kAddressGroups) {
        for (index = 0; index < g.count; ++index) {
            if (g.ids[index] == nID)
                return &g;
        }
    }
    return nullptr;
}

// Host names and list lines are kept in the system's ANSI code page, as the registry holds them.
std::string ToAnsi(const std::wstring& text)
{
    return AfxNarrow(text, CP_ACP);
}

std::wstring FromAnsi(const std::string& text)
{
    return AfxWiden(text, CP_ACP);
}
} // namespace

CProperties::CProperties() : CFormView(IDD_PROPERTIES) {}

CProperties::~CProperties()
{
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BEGIN_COMMAND_MAP(CProperties, CFormView)
ON_COMMAND(ID_RELOAD_PROFILES, OnReloadProfiles)
ON_CONTROL(CBN_SELCHANGE, IDC_PROFILE_LIST, OnProfileSelChange)
ON_CONTROL(CBN_DROPDOWN, IDC_PROFILE_LIST, OnProfileDropDown)
ON_CONTROL(CBN_SELENDOK, IDC_PROFILE_LIST, OnProfileSelEndOk)
ON_CONTROL(CBN_SELENDCANCEL, IDC_PROFILE_LIST, OnProfileSelEndCancel)
ON_CONTROL(CBN_CLOSEUP, IDC_PROFILE_LIST, OnProfileCloseUp)
ON_BN_CLICKED(IDC_PROFILE_BIND, OnBind)
ON_BN_CLICKED(IDC_HOST_DNS, OnDnsClicked)
ON_BN_CLICKED(IDC_HOST_AUTO, OnAutoDetectClicked)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_NET, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_STA, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_IP1, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_IP2, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_IP3, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_HOST_IP4, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_LOCAL_NET, OnAddressKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_LOCAL_STA, OnAddressKillFocus)
ON_CONTROL(EN_CHANGE, IDC_LOCAL_NET, OnLocalAddressChange)
ON_CONTROL(EN_CHANGE, IDC_LOCAL_STA, OnLocalAddressChange)
ON_CONTROL(LBN_SELCHANGE, IDC_HOST_LIST, OnHostSelChange)
ON_BN_CLICKED(IDC_HOST_ADD, OnAdd)
ON_BN_CLICKED(IDC_HOST_UPDATE, OnUpdate)
ON_BN_CLICKED(IDC_HOST_DELETE, OnDelete)
ON_BN_CLICKED(IDC_HOST_DELETE_ALL, OnDeleteAll)
ON_BN_CLICKED(IDC_PROFILE_SAVE, OnSave)
END_COMMAND_MAP()

CKorDocument* CProperties::GetDocument() const
{
    return static_cast<CKorDocument*>(m_pDocument);
}

bool CProperties::HasCurrentProfile() const
{
    // The range test guards every array indexed by g_nCurrentProfile, and -1 means no profile
    // exists.
    return GetDocument() && g_nCurrentProfile >= 0 && g_nCurrentProfile < kDrvInstanceCount;
}

CAddressAssocArray* CProperties::CurrentTable() const
{
    return HasCurrentProfile() ? &GetDocument()->m_Connections[g_nCurrentProfile] : nullptr;
}

// --- first showing and the profile list --------------------------------------------------

void CProperties::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // The document is published to the global g_pDocument before the profile list is loaded.
    g_pDocument = GetDocument();

    // A frame too small for the form first gets the whole screen, then exactly the form.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        RECT client;
        pFrame->GetClientRect(&client);
        SIZE form = GetTemplateSize();
        // One dimension that is too small is enough to trigger this: a client 800 wide and 300
        // high with a 600×400 form still moves the frame.
        if (client.right - client.left < form.cx || client.bottom - client.top < form.cy) {
            RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            pFrame->MoveWindow(screen);
        }
        pFrame->RecalcLayout();
        ResizeParentToFit(FALSE);
    }

    // 8-point Fixedsys for the list and the address fields, so that the columns line up.
    HDC hdc = ::GetDC(m_hWnd);
    // A negative height asks for the character height in logical units. At 96 dots per inch,
    // -MulDiv(8, 96, 72) = -11.
    int height = -::MulDiv(8, ::GetDeviceCaps(hdc, LOGPIXELSY), 72);
    ::ReleaseDC(m_hWnd, hdc);
    m_hFont = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            FIXED_PITCH | FF_MODERN, L"Fixedsys");
    // If the font cannot be made, the controls keep their font, and the destructor deletes
    // nothing.
    if (m_hFont) {
        for (int id : kFixedFontIds)
            ::SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    }
    for (int id : kSeparatorIds)
        ::EnableWindow(GetDlgItem(id), FALSE);
    // From here on, a "." or a dotted paste in any of these edits calls OnAddressDot or
    // OnAddressPaste on this view.
    int edit = 0;
    for (const AddressGroupIds& g : kAddressGroups) {
        for (int i = 0; i < g.count; ++i)
            m_addressEdits[edit++].SubclassField(this, g.ids[i], this);
    }

    LoadProfileList();
}

void CProperties::OnReloadProfiles()
{
    LoadProfileList();
}

void CProperties::LoadProfileList()
{
    CKorDocument* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Cancelling, or a creation dialog that ends without a current profile, empties the list and
    // posts WM_CLOSE. The close then runs after this handler returns.
    if (g_nCurrentProfile == -1) {
        if (AfxMessageBox(IDS_NO_PROFILE, MB_OKCANCEL) != IDOK || !CreateFirstProfile()) {
            // Nothing to edit without a profile: the tool closes.
            ::SendMessageW(GetDlgItem(IDC_PROFILE_LIST), CB_RESETCONTENT, 0, 0);
            ShowCurrentProfile();
            if (CWnd* pMain = AfxGetMainWnd())
                pMain->PostMessage(WM_CLOSE);
            return;
        }
    }

    HWND hList = GetDlgItem(IDC_PROFILE_LIST);
    ::SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    // Only present slots are listed, so an entry's position is not its slot.
    // SelectCurrentProfileEntry therefore finds the current profile by its name.
    for (int slot = 0; slot < kDrvInstanceCount; ++slot) {
        if (!pDoc->m_bPresent[slot])
            continue;
        std::string name = FormatProfileName(slot + 1);
        ::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromAnsi(name).c_str()));
        DeclareProfile(name);
    }
    ::SendMessageW(hList, CB_SETCURSEL, 0, 0);
    ShowCurrentProfile();
}

bool CProperties::CreateFirstProfile()
{
    CCreateDeviceDialog dlg(GetParentFrame());
    return dlg.DoModal() == IDOK && HasCurrentProfile();
}

void CProperties::DeclareProfile(const std::string& name)
{
    QueueCvConfig(("+" + name).c_str());
}

void CProperties::SelectCurrentProfileEntry()
{
    HWND hList = GetDlgItem(IDC_PROFILE_LIST);
    // No current profile leaves the list with no selection.
    if (!HasCurrentProfile()) {
        ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    std::wstring name = FromAnsi(FormatProfileName(g_nCurrentProfile + 1));
    LRESULT item = ::SendMessageW(hList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(hList, CB_SETCURSEL,
                   item == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(item), 0);
}

// The order matters here. The local address fields are set from the document and also recorded as
// committed, so CommitLocalAddress sees no change until the user edits them. The form is marked
// clean before the controls are written, and the stored copy is taken from what was just shown.
void CProperties::ShowCurrentProfile()
{
    SelectCurrentProfileEntry();
    HWND hHosts = GetDlgItem(IDC_HOST_LIST);
    // The list is filled without drawing each line, then drawn once.
    ::SendMessageW(hHosts, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(hHosts, LB_RESETCONTENT, 0, 0);
    if (CAddressAssocArray* pTable = CurrentTable()) {
        for (int i = 0; i < pTable->GetSize(); ++i)
            InsertHostLine((*pTable)[i]);
        // The network is the low byte and the station the high byte: 0x0503 gives network 3,
        // station 5.
        std::uint16_t local = GetDocument()->m_wLocalVelt[g_nCurrentProfile];
        m_fields.localNet = static_cast<std::int16_t>(local & 0xFF);
        m_fields.localStation = static_cast<std::int16_t>((local >> 8) & 0xFF);
    } else {
        m_fields.localNet = 0;
        m_fields.localStation = 0;
    }
    ::SendMessageW(hHosts, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hHosts, nullptr, TRUE);
    m_nCommittedNet = m_fields.localNet;
    m_nCommittedStation = m_fields.localStation;
    MarkClean();
    // All fields are written, including the host entry fields, which keep whatever m_fields last
    // held.
    WriteFieldsToControls();
    KeepStoredCopy();
    ReportLoadCut();
}

void CProperties::KeepStoredCopy()
{
    // m_stored.slot is set only when a profile is current, so DropEdits restores the copy only
    // when it belongs to the same slot.
    m_stored = StoredCopy();
    if (!HasCurrentProfile())
        return;
    const CKorDocument& doc = *GetDocument();
    const int slot = g_nCurrentProfile;
    m_stored.slot = slot;
    m_stored.localVelt = doc.m_wLocalVelt[slot];
    m_stored.adapter = doc.m_wAdapter[slot];
    m_stored.ipFixed = doc.m_dwIpFixed[slot];
    m_stored.adapterName.assign(doc.m_szAdapterName[slot],
                                strnlen(doc.m_szAdapterName[slot], kAdapterNameSize));
    m_stored.hosts = doc.m_Connections[slot];
}

// The profile is read again from the registry. When that fails, the copy of the last load or save
// is put back instead. When no copy for the slot exists either, the document keeps its edits.
void CProperties::DropEdits()
{
    if (!HasCurrentProfile())
        return;
    CKorDocument& doc = *GetDocument();
    const int slot = g_nCurrentProfile;
    // The user was told of a cut when the profile was shown; reading it again says nothing.
    const ProfileLoadCut told = doc.m_LoadCut[slot];
    CKorRegistry* pRegistry = CKorDocument::Registry();
    if (!pRegistry || !pRegistry->LoadProfile(doc, slot)) {
        if (m_stored.slot == slot) {
            doc.m_wLocalVelt[slot] = m_stored.localVelt;
            doc.m_wAdapter[slot] = m_stored.adapter;
            doc.m_dwIpFixed[slot] = m_stored.ipFixed;
            CopyBounded(doc.m_szAdapterName[slot], kAdapterNameSize, m_stored.adapterName.c_str());
            doc.m_Connections[slot] = m_stored.hosts;
        }
    }
    // The cut captured before the reload is put back. It was cleared once reported, so
    // ShowCurrentProfile below does not report the same cut again.
    doc.m_LoadCut[slot] = told;
    ShowCurrentProfile();
}

void CProperties::ReportLoadCut()
{
    if (!HasCurrentProfile())
        return;
    ProfileLoadCut& cut = GetDocument()->m_LoadCut[g_nCurrentProfile];
    if (!cut.Any())
        return;
    // The message names the profile, for example "KOR03". It adds a line for each non-zero count
    // and ends with the save hint.
    std::wstring text = AfxFillText(AfxLoadString(IDS_PROFILE_CUT), L"%s",
                                    FromAnsi(FormatProfileName(g_nCurrentProfile + 1)));
    if (cut.storedHosts)
        text += L"\n" + AfxFillText(AfxLoadString(IDS_PROFILE_CUT_HOSTS), L"%u",
                                    std::to_wstring(cut.storedHosts));
    if (cut.cutNames)
        text += L"\n" + AfxFillText(AfxLoadString(IDS_PROFILE_CUT_NAMES), L"%u",
                                    std::to_wstring(cut.cutNames));
    text += L"\n\n" + AfxLoadString(IDS_PROFILE_CUT_SAVE);
    cut = ProfileLoadCut(); // told once
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
}

// --- data exchange -------------------------------------------------------------------------

bool CProperties::ExchangeFromControls()
{
    // This returns false without a prompt of its own: the caller acts as if the form failed its
    // check.
    if (m_bExchanging)
        return false; // a prompt of the running exchange is up
    EditorFormTexts texts;
    // The texts are converted to the ANSI code page, the form in which ReadEditorForm and the
    // stored records hold them.
    auto text = [&](int id) { return ToAnsi(ControlText(GetDlgItem(id))); };
    texts.hostName = text(IDC_HOST_NAME);
    texts.hostNet = text(IDC_HOST_NET);
    texts.hostSep = text(IDC_HOST_SEP);
    texts.ipSep[0] = text(IDC_IP_SEP1);
    texts.ipSep[1] = text(IDC_IP_SEP2);
    texts.ipSep[2] = text(IDC_IP_SEP3);
    texts.dns = ::IsDlgButtonChecked(m_hWnd, IDC_HOST_DNS) == BST_CHECKED;
    texts.localSep = text(IDC_LOCAL_SEP);
    texts.localNet = text(IDC_LOCAL_NET);
    texts.localStation = text(IDC_LOCAL_STA);
    texts.autoDetect = ::IsDlgButtonChecked(m_hWnd, IDC_HOST_AUTO) == BST_CHECKED;
    for (int i = 0; i < 4; ++i)
        texts.ip[i] = text(kOctetIds[i]);
    texts.stationText = text(IDC_HOST_STA);

    // ReadEditorForm updates m_fields up to the failing field, so a refused form still changes the
    // fields before that field.
    EditorCheck check = ReadEditorForm(texts, m_fields);
    if (check.ok())
        return true;
    ShowFieldPrompt(check);
    return false;
}

void CProperties::ShowFieldPrompt(const EditorCheck& check, int nIDFocus)
{
    // One prompt at a time: the focus moves the prompt causes start no exchange of their own.
    m_bExchanging = true;
    CDataExchange dx(this, TRUE);
    // nIDFocus overrides the field's own control. A refused paste uses it to return the focus to
    // the edit it was pasted into.
    dx.PrepareCtrl(nIDFocus ? nIDFocus : ControlOf(check.field));
    switch (check.fault) {
    case EditorFault::NotInteger:
        dx.Fail(AFX_IDP_PARSE_INT);
        break;
    case EditorFault::OutOfRange:
        dx.Fail(AFX_IDP_PARSE_INT_RANGE, std::to_wstring(check.low), std::to_wstring(check.high));
        break;
    case EditorFault::TooLong:
        dx.Fail(AFX_IDP_PARSE_STRING_SIZE, std::to_wstring(check.low));
        break;
    case EditorFault::BadStation:
        dx.Fail(IDS_BAD_STATION);
        break;
    case EditorFault::None:
        break;
    }
    m_bExchanging = false;
}

void CProperties::WriteFieldsToControls(bool bHostFieldsOnly)
{
    EditorFormTexts texts = WriteEditorForm(m_fields);
    // This flag makes OnLocalAddressChange and OnAddressKillFocus ignore the EN_CHANGE and focus
    // notices caused by the SetWindowTextW calls below.
    m_bFilling = true;
    auto set = [&](int id, const std::string& value) {
        ::SetWindowTextW(GetDlgItem(id), FromAnsi(value).c_str());
    };
    set(IDC_HOST_NAME, texts.hostName);
    set(IDC_HOST_NET, texts.hostNet);
    set(IDC_HOST_STA, texts.stationText);
    for (int i = 0; i < 4; ++i)
        set(kOctetIds[i], texts.ip[i]);
    ::CheckDlgButton(m_hWnd, IDC_HOST_DNS, texts.dns ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_HOST_AUTO, texts.autoDetect ? BST_CHECKED : BST_UNCHECKED);
    // With bHostFieldsOnly set, selecting a host leaves the local address and the separators
    // showing what they held.
    if (!bHostFieldsOnly) {
        set(IDC_HOST_SEP, texts.hostSep);
        set(IDC_IP_SEP1, texts.ipSep[0]);
        set(IDC_IP_SEP2, texts.ipSep[1]);
        set(IDC_IP_SEP3, texts.ipSep[2]);
        set(IDC_LOCAL_SEP, texts.localSep);
        set(IDC_LOCAL_NET, texts.localNet);
        set(IDC_LOCAL_STA, texts.localStation);
    }
    if (!m_bLimitsSet) {
        // From the first writing on, the edits accept no more than their fields hold.
        ::SendMessageW(GetDlgItem(IDC_HOST_NAME), EM_LIMITTEXT, kHostNameMaxChars, 0);
        ::SendMessageW(GetDlgItem(IDC_HOST_STA), EM_LIMITTEXT, kStationTextMaxChars, 0);
        for (int id : kSeparatorIds)
            ::SendMessageW(GetDlgItem(id), EM_LIMITTEXT, kSeparatorMaxChars, 0);
        m_bLimitsSet = true;
    }
    m_bFilling = false;
    // The octet edits follow m_fields.dns only after the text is written, so they are enabled or
    // disabled to match the check box just set.
    EnableOctets();
}

void CProperties::EnableOctets()
{
    for (int id : kOctetIds)
        ::EnableWindow(GetDlgItem(id), m_fields.dns ? FALSE : TRUE);
    // The separator edits between the octets are repainted, so WindowProc gives them the grey or
    // the normal colours of the new DNS state.
    for (int id : {IDC_IP_SEP1, IDC_IP_SEP2, IDC_IP_SEP3})
        ::InvalidateRect(GetDlgItem(id), nullptr, TRUE);
}

// --- modified state ------------------------------------------------------------------------

void CProperties::MarkModified()
{
    // Only the first change after a clean state enables Save and sets the document's modified
    // flag. Later changes return here at once.
    if (!HasCurrentProfile() || !m_bClean)
        return;
    ::EnableWindow(GetDlgItem(IDC_PROFILE_SAVE), TRUE);
    m_bClean = false;
    GetDocument()->SetModifiedFlag(TRUE);
}

void CProperties::MarkClean()
{
    ::EnableWindow(GetDlgItem(IDC_PROFILE_SAVE), FALSE);
    m_bClean = true;
    if (CKorDocument* pDoc = GetDocument())
        pDoc->SetModifiedFlag(FALSE);
}

void CProperties::OnLocalAddressChange()
{
    if (m_bFilling || !HasCurrentProfile())
        return;
    // Typing only marks the profile modified: the address is checked and committed when the
    // field is left or a save is asked for (CommitTypedLocalAddress), never half-typed.
    MarkModified();
}

// With no current profile, there is nothing to commit, and the caller goes on.
bool CProperties::CommitTypedLocalAddress()
{
    if (!HasCurrentProfile())
        return true;
    EditorCheck check =
        ReadLocalAddressFields(ToAnsi(ControlText(GetDlgItem(IDC_LOCAL_NET))),
                               ToAnsi(ControlText(GetDlgItem(IDC_LOCAL_STA))), m_fields);
    if (!check.ok()) {
        ShowFieldPrompt(check);
        return false;
    }
    CommitLocalAddress();
    return true;
}

// This is TRUE only when no prompt is up and the typed local address passes its check and has been
// committed.
BOOL CProperties::CommitEdits()
{
    // While a field's prompt is up nothing is taken, saved or left.
    return !m_bExchanging && CommitTypedLocalAddress() ? TRUE : FALSE;
}

bool CProperties::CommitLocalAddress()
{
    if (!HasCurrentProfile())
        return false;
    // This returns true only when something changed. The packing mirrors ShowCurrentProfile:
    // network 3, station 5 gives 0x0503.
    if (m_fields.localNet == m_nCommittedNet && m_fields.localStation == m_nCommittedStation)
        return false;
    GetDocument()->m_wLocalVelt[g_nCurrentProfile] = static_cast<std::uint16_t>(
        (m_fields.localNet & 0xFF) | ((m_fields.localStation & 0xFF) << 8));
    m_nCommittedNet = m_fields.localNet;
    m_nCommittedStation = m_fields.localStation;
    MarkModified();
    return true;
}

void CProperties::OnAddressKillFocus()
{
    if (m_bExchanging || m_bFilling)
        return;
    // The focus already is on the control that takes it. Delete and Delete all read no field:
    // a field's check must not swallow their click.
    HWND hTo = ::GetFocus();
    if (hTo && (hTo == GetDlgItem(IDC_HOST_DELETE) || hTo == GetDlgItem(IDC_HOST_DELETE_ALL)))
        return;
    // The whole form must pass before the local address is committed. A refused host field
    // therefore also holds back a typed local address.
    if (ExchangeFromControls())
        CommitLocalAddress();
}

// --- profile switch and binding ------------------------------------------------------------

bool CProperties::SaveCurrentProfile()
{
    CKorRegistry* pRegistry = CKorDocument::Registry();
    bool saved = HasCurrentProfile() && pRegistry &&
                 pRegistry->SaveProfile(*GetDocument(), g_nCurrentProfile);
    // ShowSaveOutcome runs for both outcomes. On success the stored copy is refreshed, so a later
    // DropEdits whose reload fails falls back to the saved state.
    CKorDocument::ShowSaveOutcome(saved);
    if (saved)
        KeepStoredCopy();
    return saved;
}

int CProperties::SelectedProfileNumber() const
{
    HWND hList = GetDlgItem(IDC_PROFILE_LIST);
    LRESULT item = ::SendMessageW(hList, CB_GETCURSEL, 0, 0);
    wchar_t entry[32] = {};
    // An entry of 31 or more characters is refused without reading it, which keeps its text and
    // terminator within the 32-character buffer. 0 means no profile is selected.
    if (item == CB_ERR ||
        ::SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0) >= 31)
        return 0;
    ::SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(entry));
    int number = 0;
    return ParseProfileName(ToAnsi(entry), number) ? number : 0;
}

// While the list is open this does nothing, and OnProfileCloseUp calls it again once the list has
// closed.
void CProperties::OnProfileSelChange()
{
    // While the open list is browsed nothing switches: the choice is made when it closes.
    if (::SendMessageW(GetDlgItem(IDC_PROFILE_LIST), CB_GETDROPPEDSTATE, 0, 0))
        return;
    CKorDocument* pDoc = GetDocument();
    int number = SelectedProfileNumber();
    // Choosing the profile that is already current neither asks about edits nor reloads.
    if (!pDoc || number == 0 || number - 1 == g_nCurrentProfile)
        return;
    if (!SaveEditsBeforeLeaving()) {
        // Cancel, or not saved: the current profile stays, still modified, and the list names
        // it again, so Bind... acts on it.
        SelectCurrentProfileEntry();
        return;
    }

    // The newly chosen profile is read from the registry, or reset to the default profile when it
    // cannot be loaded, before it is shown.
    g_nCurrentProfile = number - 1;
    ReloadCurrentProfile();
    // The frame shows the driver state of the profile now current.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(WM_COMMAND, ID_UPDATE_STATE_ICON, 0);
}

void CProperties::OnProfileDropDown()
{
    // These three handlers set the flag that OnProfileCloseUp reads to tell a cancelled list from
    // a made choice. Opening the list or confirming a choice clears it.
    m_bProfileListCancelled = false;
}

void CProperties::OnProfileSelEndOk()
{
    m_bProfileListCancelled = false;
}

void CProperties::OnProfileSelEndCancel()
{
    m_bProfileListCancelled = true;
}

void CProperties::OnProfileCloseUp()
{
    if (m_bProfileListCancelled)
        SelectCurrentProfileEntry(); // closed without a choice: the current profile stays
    else
        OnProfileSelChange();
    m_bProfileListCancelled = false;
}

// The bound profile is the one the list names, which after a refused switch is the current profile
// again.
void CProperties::OnBind()
{
    int number = SelectedProfileNumber();
    if (number == 0 || !KeepOrDropEditsBeforeBinding())
        return;
    CBindDlg dlg(GetParentFrame());
    dlg.m_nProfile = number;
    // The bind saved the whole profile as the document holds it: nothing is left unsaved.
    if (dlg.DoModal() == IDOK && number - 1 == g_nCurrentProfile)
        MarkClean();
}

bool CProperties::KeepOrDropEditsBeforeBinding()
{
    // A result of 0, meaning nothing was unsaved, falls to the default case like Yes.
    switch (AskAboutUnsavedEdits()) {
    case IDCANCEL:
        return false;
    case IDNO:
        DropEdits();
        return true;
    default:
        return true; // nothing unsaved, or Yes: the bind's save writes the edits
    }
}

void CProperties::ReloadCurrentProfile()
{
    CKorDocument* pDoc = GetDocument();
    CKorRegistry* pRegistry = CKorDocument::Registry();
    if (!pDoc || !HasCurrentProfile())
        return;
    // A profile the registry cannot load is replaced by the default profile from
    // ResetUnloadableProfile, so the form always has a table to show.
    if (!pRegistry || !pRegistry->LoadProfile(*pDoc, g_nCurrentProfile))
        ResetUnloadableProfile(*pDoc, g_nCurrentProfile);
    ShowCurrentProfile();
}

// This returns 0 when there is nothing to ask about. It returns IDCANCEL when the typed local
// address is refused, with its prompt already shown. Otherwise it returns the answer to the save
// question.
int CProperties::AskAboutUnsavedEdits()
{
    CKorDocument* pDoc = GetDocument();
    if (!pDoc || !pDoc->IsModified() || !HasCurrentProfile())
        return 0;
    // What the local address fields show is what a Yes saves; an invalid one stops here.
    if (!CommitTypedLocalAddress())
        return IDCANCEL;
    return AfxMessageBox(AFX_IDP_ASK_TO_SAVE, MB_YESNOCANCEL, AFX_IDP_SAVE_HELP_ID);
}

bool CProperties::SaveEditsBeforeLeaving()
{
    switch (AskAboutUnsavedEdits()) {
    case 0:
        return true; // nothing unsaved
    case IDCANCEL:
        return false;
    case IDYES:
        // A failed save counts as Cancel: the switch is stopped and the edits stay marked.
        if (!SaveCurrentProfile())
            return false;
        MarkClean();
        return true;
    default:
        // No: the declined edits leave the document, so they never come back unasked.
        DropEdits();
        return true;
    }
}

// --- entry fields and the host list --------------------------------------------------------

void CProperties::OnDnsClicked()
{
    // The octet edits change state only when the whole form passes. A refused field leaves them as
    // they were, even though the check box has toggled.
    if (ExchangeFromControls())
        EnableOctets();
}

void CProperties::OnAutoDetectClicked()
{
    ExchangeFromControls();
}

int CProperties::SelectedHost() const
{
    LRESULT sel = ::SendMessageW(GetDlgItem(IDC_HOST_LIST), LB_GETCURSEL, 0, 0);
    return sel == LB_ERR ? -1 : static_cast<int>(sel);
}

void CProperties::ScrollHostIntoView(int nIndex)
{
    HWND hHosts = GetDlgItem(IDC_HOST_LIST);
    // Example: with an item height of 16 and a client area 160 high, 10 lines are visible. With
    // top 0, index 12 sets top to 3, and an index already in view returns without scrolling.
    int itemHeight = static_cast<int>(::SendMessageW(hHosts, LB_GETITEMHEIGHT, 0, 0));
    RECT client;
    ::GetClientRect(hHosts, &client);
    if (nIndex < 0 || itemHeight <= 0)
        return;
    int visible = (client.bottom - client.top) / itemHeight;
    int top = static_cast<int>(::SendMessageW(hHosts, LB_GETTOPINDEX, 0, 0));
    if (nIndex < top)
        top = nIndex;
    else if (visible > 0 && nIndex >= top + visible)
        top = nIndex - visible + 1;
    else
        return;
    ::SendMessageW(hHosts, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

void CProperties::InsertHostLine(const _ADDRESSASSOC& host, int nIndex)
{
    std::wstring line = FromAnsi(FormatHostLine(host));
    ::SendMessageW(GetDlgItem(IDC_HOST_LIST), LB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                   reinterpret_cast<LPARAM>(line.c_str()));
}

void CProperties::SelectHost(int nIndex)
{
    CAddressAssocArray* pTable = CurrentTable();
    // The bounds test also covers -1 from SelectionAfterDelete, so an emptied list selects nothing
    // and leaves the fields as they were.
    if (!pTable || nIndex < 0 || nIndex >= pTable->GetSize())
        return;
    ::SendMessageW(GetDlgItem(IDC_HOST_LIST), LB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    LoadHostIntoFields((*pTable)[nIndex], m_fields);
    // Only the host fields are rewritten, so a local address still being typed is kept.
    WriteFieldsToControls(true);
}

void CProperties::OnHostSelChange()
{
    SelectHost(SelectedHost());
}

bool CProperties::HostNameFitsCodePage()
{
    HWND hName = GetDlgItem(IDC_HOST_NAME);
    std::string ansi;
    // Only whether the conversion is exact matters here: the converted text itself is dropped,
    // because ExchangeFromControls has already read the name.
    if (AfxNarrowExact(ControlText(hName), CP_ACP, ansi))
        return true;
    // Stored as it is, the name would turn into "?" or look-alike letters.
    AfxMessageBox(IDS_HOST_NAME_CODE_PAGE);
    ::SetFocus(hName);
    ::SendMessageW(hName, EM_SETSEL, 0, -1);
    return false;
}

CAddressAssocArray* CProperties::ReadHostEntry()
{
    CAddressAssocArray* pTable = CurrentTable();
    // The checks run in this order: profile, form check, code page, then broadcast. Each refusal
    // shows its own message, and the caller gets null.
    if (!pTable || !ExchangeFromControls() || !HostNameFitsCodePage())
        return nullptr;
    if (IsBroadcastEntry(m_fields)) {
        AfxMessageBox(IDS_BROADCAST_IP);
        return nullptr;
    }
    return pTable;
}

_ADDRESSASSOC CProperties::HostFromEntry(const CAddressAssocArray& table, int nSkip)
{
    bool clash = false;
    _ADDRESSASSOC host = PrepareHostRecord(m_fields, table, nSkip, &clash);
    if (clash)
        AfxMessageBox(IDS_DUPLICATE_HOST); // a warning: the host is taken all the same
    return host;
}

void CProperties::OnAdd()
{
    CAddressAssocArray* pTable = ReadHostEntry();
    if (!pTable)
        return;
    HWND hHosts = GetDlgItem(IDC_HOST_LIST);
    // The list and the table are both tested, so a limit reached in either refuses the add.
    if (::SendMessageW(hHosts, LB_GETCOUNT, 0, 0) >= kMaxRemoteHosts ||
        pTable->GetSize() >= kMaxRemoteHosts) {
        AfxMessageBox(IDS_HOSTS_FULL);
        return;
    }
    _ADDRESSASSOC host = HostFromEntry(*pTable, -1);
    // Line i of the list always shows table entry i. Every change below updates both at the same
    // index.
    pTable->Add(host);
    InsertHostLine(host);
    ScrollHostIntoView(pTable->GetSize() - 1);
    MarkModified();
}

void CProperties::OnUpdate()
{
    CAddressAssocArray* pTable = ReadHostEntry();
    if (!pTable)
        return;
    int sel = SelectedHost();
    if (sel < 0 || sel >= pTable->GetSize()) {
        AfxMessageBox(IDS_SELECT_TO_UPDATE);
        return;
    }
    // nSkip is the selected entry, so a record does not clash with the entry it replaces.
    _ADDRESSASSOC host = HostFromEntry(*pTable, sel);
    (*pTable)[sel] = host;
    HWND hHosts = GetDlgItem(IDC_HOST_LIST);
    ::SendMessageW(hHosts, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
    InsertHostLine(host, sel);
    ::SendMessageW(hHosts, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ScrollHostIntoView(sel);
    MarkModified();
}

void CProperties::OnDelete()
{
    // No exchange: Delete uses none of the entry fields, so none of them can block it.
    CAddressAssocArray* pTable = CurrentTable();
    if (!pTable)
        return;
    int sel = SelectedHost();
    if (sel < 0 || sel >= pTable->GetSize()) {
        AfxMessageBox(IDS_SELECT_TO_DELETE);
        return;
    }
    pTable->RemoveAt(sel);
    ::SendMessageW(GetDlgItem(IDC_HOST_LIST), LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
    SelectHost(SelectionAfterDelete(sel, pTable->GetSize()));
    MarkModified();
}

void CProperties::OnDeleteAll()
{
    CAddressAssocArray* pTable = CurrentTable();
    if (!pTable)
        return;
    // The entry fields keep their values. Only the table and its list are emptied.
    pTable->RemoveAll();
    ::SendMessageW(GetDlgItem(IDC_HOST_LIST), LB_RESETCONTENT, 0, 0);
    MarkModified();
}

void CProperties::OnSave()
{
    if (!HasCurrentProfile() || !ExchangeFromControls())
        return;
    // What the local address fields show is what gets saved, even before they lose the focus.
    CommitLocalAddress();
    // A failed save keeps the edits marked, so that closing still asks for them.
    if (SaveCurrentProfile())
        MarkClean();
}

// --- dotted addresses ---------------------------------------------------------------------

void CProperties::OnAddressDot(int nID)
{
    // On return, index holds the edit's position within its group.
    int index = 0;
    const AddressGroupIds* pGroup = AddressGroupOf(nID, index);
    // As in an address control: on to the next field once this one holds something; "." in
    // the last field, or in an empty one, is ignored.
    if (!pGroup || index + 1 >= pGroup->count || ControlText(GetDlgItem(nID)).empty())
        return;
    HWND hNext = GetDlgItem(pGroup->ids[index + 1]);
    // A disabled next edit, such as an octet edit while DNS is set, keeps the focus where it is.
    if (::IsWindowEnabled(hNext))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hNext), TRUE); // text selected
}

bool CProperties::OnAddressPaste(int nID, const std::wstring& text)
{
    int index = 0;
    const AddressGroupIds* pGroup = AddressGroupOf(nID, index);
    // While a prompt is up, the paste is handed back to the edit and goes in as plain text.
    if (!pGroup || m_bExchanging)
        return false;
    std::string parts[kMaxAddressParts];
    EditorCheck check = SplitDottedAddress(ToAnsi(text), pGroup->group, parts);
    if (!check.ok()) {
        // Refused whole: no field takes a part of an address that does not fit.
        ShowFieldPrompt(check, nID);
        return true;
    }
    // Every edit of the group gets its part, including the ones before the edit the text was
    // pasted into.
    for (int i = 0; i < pGroup->count; ++i)
        ::SetWindowTextW(GetDlgItem(pGroup->ids[i]), FromAnsi(parts[i]).c_str());
    ::SendMessageW(GetDlgItem(nID), EM_SETSEL, 0, -1);
    return true;
}

// --- colours -------------------------------------------------------------------------------

LRESULT CProperties::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        HWND hCtrl = reinterpret_cast<HWND>(lParam);
        int id = ::GetDlgCtrlID(hCtrl);
        // The host and local separators always draw in the normal edit colours, although they are
        // disabled.
        if (id == IDC_HOST_SEP || id == IDC_LOCAL_SEP) {
            // Read as part of the address edits around them.
            ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
            ::SetBkColor(hdc, ::GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
        }
        if (id == IDC_IP_SEP1 || id == IDC_IP_SEP2 || id == IDC_IP_SEP3) {
            ::EnableWindow(hCtrl, FALSE);
            // The IP separators follow the DNS check box. They draw grey on the button face while
            // DNS is set, matching the disabled octet edits.
            bool dns = ::IsDlgButtonChecked(m_hWnd, IDC_HOST_DNS) == BST_CHECKED;
            ::SetTextColor(hdc, ::GetSysColor(dns ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
            ::SetBkColor(hdc, ::GetSysColor(dns ? COLOR_BTNFACE : COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(
                ::GetSysColorBrush(dns ? COLOR_BTNFACE : COLOR_WINDOW));
        }
    }
    return CFormView::WindowProc(message, wParam, lParam);
}
