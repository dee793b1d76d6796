// CSurveyDialog: the survey of every remote host of the current profile (dialog 4100). One
// row per host in the table's order, coloured by its state and with the state in words; a plot
// of the selected row's round trips under the list; Start runs one pass (or passes until Stop
// with "Repeat until stopped"); Export writes the rows as CSV. The dialog is resizable and
// remembers its size.
//
// The run (CSurveyRun) tests the hosts on threads of its own and posts when rows changed and
// when it ended. Close and Esc during a run ask it to stop and close on its end, or after the
// longest time-out and one second at the latest: the run then finishes its requests alone.
#pragma once

#include "cnfkor/diagnostics/survey_run.h"

#include "framework/framework.h"

#include <memory>
#include <string>
#include <vector>

class CSurveyDialog : public CDialog
{
public:
    explicit CSurveyDialog(CWnd* pParentWnd = nullptr);
    // Lets a run still under way finish alone.
    ~CSurveyDialog() override;

protected:
    // The columns and rows, the remembered size, the first layout.
    BOOL OnInitDialog() override;
    // Close (button 1), Esc and the close box: stop a run and close.
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    void OnStart();
    void OnStop();
    void OnExport();

    DECLARE_COMMAND_MAP()

private:
    void Layout(int cx, int cy);
    void ShowRow(int nIndex);
    void ShowProgress();
    void UpdateButtons();
    void OnRowsChanged();
    void OnRunEnded();
    void CloseNow();
    void SaveSize();
    void DrawPlot(const DRAWITEMSTRUCT& item);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* pDraw);
    int SelectedRow() const;

    std::vector<_ADDRESSASSOC> m_hosts;
    std::vector<cnfkor::SurveyHostRow> m_rows;     // what the list shows (without histories)
    std::vector<std::vector<std::string>> m_shown; // the cells' texts as the list has them
    std::shared_ptr<CSurveyRun> m_run;
    bool m_bClosing = false;
    DWORD m_dwLastRefresh = 0;      // tick count of the last refresh of the rows
    bool m_bRefreshPending = false; // a refresh is put off to the refresh timer
    SIZE m_minSize = {0, 0};
    HFONT m_hBoldFont = nullptr; // the selected row
};
