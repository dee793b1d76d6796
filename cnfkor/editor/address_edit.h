// CAddressEdit: one edit of a dotted address in the editor's form (a VELT network or station,
// an IP octet), behaving as the platform's address control does: "." typed in it moves on to
// the next field of its address, a dotted address pasted into it fills the whole address.
// What moving on and filling mean is the owner's business (CAddressEditOwner): the edit only
// tells it.
#pragma once

#include "framework/framework.h"

#include <string>

class CAddressEditOwner
{
public:
    // "." was typed in field nID (instead of being inserted).
    virtual void OnAddressDot(int nID) = 0;
    // Text holding a "." is pasted into field nID: true when the owner took it (filled the
    // address or refused the text), false to paste it as an edit does.
    virtual bool OnAddressPaste(int nID, const std::wstring& text) = 0;

protected:
    ~CAddressEditOwner() = default;
};

class CAddressEdit : public CWnd
{
public:
    // Subclasses the form's edit nID; its "." and pastes go to pOwner.
    BOOL SubclassField(CWnd* pForm, int nID, CAddressEditOwner* pOwner);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CAddressEditOwner* m_pOwner = nullptr;
    int m_nID = 0;
};

// The clipboard's text, empty when it holds none (or cannot be opened).
std::wstring ClipboardText(HWND hOwner);
