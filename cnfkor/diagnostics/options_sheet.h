// COptionsSheet: the test options (caption string 2004), with the mirror page CMirrorOptions
// (dialog 102) and the ping page CPingOptions (dialog 103). Each page edits a copy of its
// three values (requests per run 1-10, request size 1-1024 bytes, time-out 1-10 s) and writes
// them into the document on Apply (and OK); a value out of range is refused with prompt 61714
// when the page is left or applied, so it never reaches the document. Cancel keeps what an
// earlier Apply wrote. The document's modified flag is not touched: the options are written
// to the registry when the document closes.
#pragma once

#include "framework/framework.h"

#include <cstdint>

// One page of three values, each an edit with its up-down control.
class CTestOptionsPage : public CPropertyPage
{
public:
    struct Field {
        int nEdit;
        int nSpin;
        int nMin;
        int nMax;
    };

protected:
    CTestOptionsPage(UINT nIDTemplate, const Field (&fields)[3], std::uint16_t& rCount,
                     std::uint16_t& rSize, std::uint16_t& rTimeout);

    // Up-down ranges; the values into the edits.
    BOOL OnInitDialog() override;
    // Each edit as an integer, held to its range.
    void DoDataExchange(CDataExchange* pDX) override;
    // Exchanges once more and writes the three values into the document.
    BOOL OnApply() override;
    // EN_CHANGE of an edit: the page is modified (the sheet's Apply is enabled).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

public:
    // The values being edited (count, size, time-out).
    std::int16_t m_nValues[3];

private:
    Field m_fields[3];
    std::uint16_t* m_pTargets[3];
    bool m_bFilled = false; // the edits hold the values: later changes are the user's
};

class CMirrorOptions : public CTestOptionsPage
{
public:
    // Copies m_wMirrorCount, m_wMirrorSize and m_wMirrorTimeout of the document.
    CMirrorOptions();
};

class CPingOptions : public CTestOptionsPage
{
public:
    // Copies m_wPingCount, m_wPingSize and m_wPingTimeout of the document.
    CPingOptions();
};

class COptionsSheet : public CPropertySheet
{
public:
    // The two pages, mirror first.
    COptionsSheet(LPCWSTR lpszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    CMirrorOptions m_mirrorPage;
    CPingOptions m_pingPage;
};
