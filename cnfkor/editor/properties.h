// CProperties: the main window's form view (dialog 104), the remote-host editor of the
// current profile: the profile list, Bind..., the local VELT address and the table of remote
// hosts with its entry fields. Edits change the document only; Save (or Yes to the save
// prompt) writes the current profile to the registry.
//
// Modified state: clean (Save disabled, document not modified) or modified. Only the user's
// edits make it modified; filling the fields from code (showing a profile, a selection)
// never does. With no current profile nothing is edited, saved or marked.
#pragma once

#include "cnfkor/editor/address_edit.h"
#include "cnfkor/editor/editor_rules.h"
#include "framework/framework.h"

class CKorDocument;

class CProperties : public CFormView, private CAddressEditOwner
{
    DECLARE_DYNCREATE(CProperties)

public:
    CProperties();
    ~CProperties() override;

    CKorDocument* GetDocument() const;

    // First update: g_pDocument, the frame fitted to the form, the font, the profile list.
    void OnInitialUpdate() override;

    // Whether the view holds unsaved edits (Save enabled).
    bool IsViewModified() const { return !m_bClean; }
    // Before something replaces the shown profile: with unsaved edits, first the typed local
    // address is checked and committed (an invalid one: its prompt, false), then 57346 is
    // asked. Yes saves (2007 or 2006); No drops the edits (the profile as stored is shown
    // again); false after Cancel or a failed save, the edits then stay.
    bool SaveEditsBeforeLeaving();
    // Before the close prompt: the typed local address, checked and committed.
    BOOL CommitEdits() override;

protected:
    // Fills the profile list with the present profiles and shows the current one. Without any
    // profile: message 57678, then the profile creation; Cancel at either closes the tool.
    void LoadProfileList();
    // Shows the current profile: its list entry, its hosts and its local address; clean.
    void ShowCurrentProfile();

    // Validating exchange from the controls into the fields; on a broken rule the prompt is
    // shown, the focus goes to the control and the result is false.
    bool ExchangeFromControls();
    // Writes the fields into the controls (all of them, or only the new host's).
    void WriteFieldsToControls(bool bHostFieldsOnly = false);

    // Save enabled, document modified (only while a profile is current).
    void MarkModified();
    // Save disabled, document not modified.
    void MarkClean();

    // Command 111 and the control notifications.
    void OnReloadProfiles();
    void OnProfileSelChange();
    // The open profile list: browsing it switches nothing; the profile switches when the list
    // closes on a choice (a click, Enter), and closing it otherwise (Escape, a click elsewhere)
    // shows the current profile's entry again.
    void OnProfileDropDown();
    void OnProfileSelEndOk();
    void OnProfileSelEndCancel();
    void OnProfileCloseUp();
    void OnBind();
    void OnDnsClicked();
    void OnAutoDetectClicked();
    void OnAddressKillFocus();
    void OnLocalAddressChange();
    void OnHostSelChange();
    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnDeleteAll();
    void OnSave();

    // The address edits: "." moves to the next field, a dotted paste fills the address.
    void OnAddressDot(int nID) override;
    bool OnAddressPaste(int nID, const std::wstring& text) override;

    // Colours of the separators.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_COMMAND_MAP()

private:
    // Runs the profile creation dialog; true when a profile now exists and is current.
    bool CreateFirstProfile();
    // Declares each listed profile to the companion program.
    void DeclareProfile(const std::string& name);
    // Saves the current profile and shows 2007 or 2006; returns the outcome.
    bool SaveCurrentProfile();
    // Shows the prompt of a broken field rule, then gives the focus to control nIDFocus (0: the
    // field's own control).
    void ShowFieldPrompt(const EditorCheck& check, int nIDFocus = 0);
    // With unsaved edits of the current profile, asks 57346 (Yes, No, Cancel) and returns the
    // answer; 0 when nothing is unsaved. The typed local address is checked and committed
    // first: an invalid one shows its prompt and counts as Cancel.
    int AskAboutUnsavedEdits();
    // With unsaved edits, asks 57346 before Bind...: Yes keeps them for the bind's save, No
    // reads the stored profile again (the bind then saves only the binding); false on Cancel.
    bool KeepOrDropEditsBeforeBinding();
    // Reads the current profile from the registry again (or resets it when it cannot be
    // loaded) and shows it.
    void ReloadCurrentProfile();
    // Scrolls the host list so that line nIndex is visible.
    void ScrollHostIntoView(int nIndex);
    // Copies the local address fields into the profile when they changed; true when so.
    bool CommitLocalAddress();
    // Reads the typed local address with its rules and commits it; an invalid one shows the
    // prompt of its field (the focus goes there) and gives false, committing nothing.
    bool CommitTypedLocalAddress();
    // No to a save prompt: the current profile as stored replaces the edits in the document
    // (read again, else the copy kept when it was shown or saved) and is shown, clean.
    void DropEdits();
    // Keeps a copy of the current profile as stored (when shown, after a save).
    void KeepStoredCopy();
    // Tells the user once when the shown profile was cut at load (too many hosts, long names).
    void ReportLoadCut();
    // The name field's text when the ANSI code page holds it exactly; else its prompt is
    // shown, the focus goes to the field, and the result is false.
    bool HostNameFitsCodePage();
    // Enables the octet edits unless DNS is ticked; repaints their separators.
    void EnableOctets();
    // The current table when the entry fields pass the exchange and name no broadcast address
    // (else the prompt has been shown and the result is null): the start of Add and Update.
    CAddressAssocArray* ReadHostEntry();
    // The record of the entry fields for the table, line nSkip left out of the duplicate
    // test; a duplicate is a warning only.
    _ADDRESSASSOC HostFromEntry(const CAddressAssocArray& table, int nSkip);
    // Appends (nIndex -1) or inserts the line of host.
    void InsertHostLine(const _ADDRESSASSOC& host, int nIndex = -1);
    // Selects line nIndex of the host list and loads it into the entry fields.
    void SelectHost(int nIndex);
    // The selected host line, -1 when none.
    int SelectedHost() const;
    // The number of the profile the profile list's selected entry names; 0 when none.
    int SelectedProfileNumber() const;
    // The profile list's entry naming the current profile, selected again.
    void SelectCurrentProfileEntry();
    bool HasCurrentProfile() const;
    CAddressAssocArray* CurrentTable() const;

    EditorFields m_fields;
    // The local VELT address last committed to the document.
    std::int16_t m_nCommittedNet = 0;
    std::int16_t m_nCommittedStation = 0;
    // The current profile as last shown or saved: what No to a save prompt falls back to
    // when the store cannot be read again.
    struct StoredCopy {
        int slot = -1;
        std::uint16_t localVelt = 0;
        std::uint16_t adapter = 0;
        std::uint32_t ipFixed = 0;
        std::string adapterName;
        CAddressAssocArray hosts;
    } m_stored;
    // True while Save is disabled.
    bool m_bClean = true;
    // Writing the fields into the controls: their change notifications are not typing.
    bool m_bFilling = false;
    // An exchange is running (its prompt may be up): focus moves do not start another.
    bool m_bExchanging = false;
    // The open profile list was closed without a choice.
    bool m_bProfileListCancelled = false;
    // The address edits (VELT network and station, IP octets, local network and station).
    CAddressEdit m_addressEdits[8];
    // The text limits have been given to the edit controls.
    bool m_bLimitsSet = false;
    HFONT m_hFont = nullptr;
};
