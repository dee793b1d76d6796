// CAnimatedBmp: a child window that shows a sequence of bitmaps of the program's resources,
// one per timer period, centred in its rectangle (the picture of the test dialogs while a
// test runs).
#pragma once

#include "framework/framework.h"

#include <vector>

class CAnimatedBmp : public CWnd
{
public:
    CAnimatedBmp() = default;
    // Gives the memory context its bitmap back and frees the frame shown.
    ~CAnimatedBmp() override;

    // Makes a visible child window with an empty title over rect, keeps the bitmap ids (the
    // low 16 bits of each entry), loads the first bitmap, centres it in the client area and
    // prepares the memory context. FALSE when the window cannot be made.
    BOOL Create(const RECT& rect, CWnd* pParentWnd, const DWORD* pBitmaps, int nFrames,
                UINT_PTR nTimerId, UINT nPeriod);
    void StartTimer();
    void StopTimer();
    // Back to frame 0, shown at once.
    void Reset();
    int GetFrame() const { return m_nFrame; }

protected:
    // Own timer: the next frame. Other timers: default processing.
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    // WM_PAINT copies the memory context to the destination; WM_ERASEBKGND paints the face.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Loads frame m_nFrame, selects it into the memory context, frees the one shown before
    // and repaints at once. A bitmap that cannot be loaded shows nothing.
    void ShowFrame();
    void ReleaseMemoryContext();

    std::vector<DWORD> m_bitmaps;
    int m_nFrame = 0;
    UINT_PTR m_nTimerId = 0;
    UINT m_nPeriod = 0;
    HBITMAP m_hBitmap = nullptr; // the frame selected into the memory context
    HDC m_hMemDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr; // what the memory context held first
    SIZE m_size = {0, 0};           // the first bitmap's size
    RECT m_rcDest = {0, 0, 0, 0};   // where the frames are drawn, client coordinates
};
