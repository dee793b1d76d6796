/*
 * Animates bitmaps of the program's resources in a child window. Create stores the ids, makes a
 * memory device context and shows frame 0. Each tick of the window's own timer steps m_nFrame
 * through NextAnimationFrame, and ShowFrame selects the new bitmap into the memory context and
 * frees the old one. WM_PAINT copies the frame to m_rcDest. OnDestroy and the destructor both
 * release the context.
 */
#include "cnfkor/about/animated_bmp.h"

#include "cnfkor/about/about_texts.h"

namespace
{
const wchar_t kClassName[] = L"KorAnimatedBmp";
}

CAnimatedBmp::~CAnimatedBmp()
{
    ReleaseMemoryContext();
}

BOOL CAnimatedBmp::Create(const RECT& rect, CWnd* pParentWnd, const DWORD* pBitmaps, int nFrames,
                          UINT_PTR nTimerId, UINT nPeriod)
{
    if (!AfxRegisterPlainClass(kClassName))
        return FALSE;
    if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect, pParentWnd, 0xFFFF))
        return FALSE;
    // A null array or a count below 1 leaves the list empty, and every frame then shows nothing.
    m_bitmaps.assign(pBitmaps, pBitmaps + (pBitmaps && nFrames > 0 ? nFrames : 0));
    m_nTimerId = nTimerId;
    m_nPeriod = nPeriod;
    m_nFrame = 0;

    HDC hDC = ::GetDC(m_hWnd);
    m_hMemDC = ::CreateCompatibleDC(hDC);
    ::ReleaseDC(m_hWnd, hDC);
    // ShowFrame returns at once without m_hMemDC and is what sets m_size, so it runs after the
    // context exists and before the centring.
    ShowFrame();
    // The first bitmap fixes the place of every frame.
    RECT client;
    GetClientRect(&client);
    cnfkor::Point at = cnfkor::CenterInRect(client.left, client.top, client.right, client.bottom,
                                            m_size.cx, m_size.cy);
    m_rcDest = {at.x, at.y, at.x + m_size.cx, at.y + m_size.cy};
    Invalidate(TRUE);
    UpdateWindow();
    return TRUE;
}

void CAnimatedBmp::StartTimer()
{
    if (m_hWnd)
        SetTimer(m_nTimerId, m_nPeriod);
}

void CAnimatedBmp::StopTimer()
{
    if (m_hWnd)
        KillTimer(m_nTimerId);
}

void CAnimatedBmp::Reset()
{
    m_nFrame = 0;
    ShowFrame();
}

void CAnimatedBmp::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != m_nTimerId) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    m_nFrame = cnfkor::NextAnimationFrame(m_nFrame, static_cast<int>(m_bitmaps.size()));
    ShowFrame();
}

void CAnimatedBmp::ShowFrame()
{
    if (!m_hMemDC)
        return;
    HBITMAP hNew = nullptr;
    if (m_nFrame >= 0 && m_nFrame < static_cast<int>(m_bitmaps.size())) {
        hNew = static_cast<HBITMAP>(
            ::LoadImageW(AfxGetInstanceHandle(),
                         MAKEINTRESOURCEW(LOWORD(m_bitmaps[static_cast<size_t>(m_nFrame)])),
                         IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    }
    if (hNew) {
        BITMAP info = {};
        ::GetObjectW(hNew, sizeof(info), &info);
        // The size is read only on the first load: after a failed load m_hOldBitmap stays set, so
        // later frames are drawn at that first size.
        if (!m_hBitmap && !m_hOldBitmap)
            m_size = {info.bmWidth, info.bmHeight};
        HGDIOBJ hPrev = ::SelectObject(m_hMemDC, hNew);
        // The context's original object is kept once, so it can be selected back before the
        // context is deleted.
        if (!m_hOldBitmap)
            m_hOldBitmap = hPrev;
    } else if (m_hOldBitmap) {
        ::SelectObject(m_hMemDC, m_hOldBitmap); // nothing to show
    }
    // The old frame is deleted only after another object has replaced it in the context, since GDI
    // does not delete a bitmap still selected into one.
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = hNew;
    Invalidate(TRUE);
    UpdateWindow();
}

LRESULT CAnimatedBmp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(m_hWnd, &ps);
        if (m_hBitmap && m_hMemDC) {
            ::BitBlt(hDC, m_rcDest.left, m_rcDest.top, m_size.cx, m_size.cy, m_hMemDC, 0, 0,
                     SRCCOPY);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CAnimatedBmp::OnDestroy()
{
    // The timer is killed first, so no tick can reach ShowFrame once the context is gone.
    KillTimer(m_nTimerId);
    ReleaseMemoryContext();
    CWnd::OnDestroy();
}

void CAnimatedBmp::ReleaseMemoryContext()
{
    if (m_hMemDC && m_hOldBitmap)
        ::SelectObject(m_hMemDC, m_hOldBitmap);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    // Clearing the handles makes a second call, from the destructor after OnDestroy, do nothing.
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    if (m_hMemDC)
        ::DeleteDC(m_hMemDC);
    m_hMemDC = nullptr;
}
