// The three modal dialogs that change the set of profiles and their binding. Each works on
// the document through g_pDocument, writes the registry in its OK handler and keeps
// g_nCurrentProfile and g_nProfileCount consistent; Cancel changes nothing.
//
// Use: construct with the parent window, (CBindDlg: set m_nProfile), DoModal() returns IDOK
// or IDCANCEL.
#pragma once

#include "cnfkor/profiles/adapter_list.h"
#include "framework/carray.h"
#include "framework/framework.h"

#include <memory>
#include <string>

// Dialog 4068: creates the profile of the lowest free slot, bound to the chosen adapter, and
// declares it to the companion program ("+KOR0n"). Ends cancelled when the machine has no
// TCP/IP to offer (messages 57688, 57687).
class CCreateDeviceDialog : public CDialog
{
public:
    explicit CCreateDeviceDialog(CWnd* pParentWnd = nullptr);

    // After IDOK: the name of the created profile ("KOR03").
    std::string m_strProfileName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_nSlot;                                          // slot of the new profile
    std::string m_strName;                                // its name
    CArray<unsigned short, unsigned short> m_HostNumbers; // numbers of the fallback lines
    std::unique_ptr<CAdapterList> m_pAdapters;
    bool m_bHostFallback; // lines are host addresses: no adapter names

    // The host's own addresses when the adapter table cannot be read; false when the dialog
    // has to close (the message is shown).
    bool FillFromHostAddresses(HWND hCombo);
};

// Dialog 4069: removes the chosen profile, after stopping its driver instance unless
// applications use it (then message 57676 and nothing is removed). When its keys cannot be
// deleted it says so and the profile stays. Its boxes are owned by the dialog.
class CRemoveDeviceDialog : public CDialog
{
public:
    explicit CRemoveDeviceDialog(CWnd* pParentWnd = nullptr);

    // After IDOK: the name of the removed profile; empty when nothing was removed (the driver
    // was in use, or the keys could not be deleted).
    std::string m_strRemovedName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Removal cannot be undone: asks IDS_CONFIRM_REMOVE, naming the profile of slot and its
    // number of remote hosts, with No as the default button. True on Yes.
    bool ConfirmRemoval(int slot);

    CArray<unsigned short, unsigned short> m_Slots; // slot of each line
    // Deletes the slot's keys; a failure is said (owned by the dialog) and gives false.
    bool DeleteKeys(int slot);
};

// Dialog 4070: binds profile m_nProfile to another adapter (only the adapter name changes).
// OK is enabled only while a line is selected.
class CBindDlg : public CDialog
{
public:
    explicit CBindDlg(CWnd* pParentWnd = nullptr);

    // The profile number n (1..9), set by the caller before DoModal.
    int m_nProfile;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChangeAdapter();

    DECLARE_COMMAND_MAP()

private:
    std::string m_strName;
    std::unique_ptr<CAdapterList> m_pAdapters;
    void EnableOk();
};
