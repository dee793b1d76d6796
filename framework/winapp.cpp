/*
 * Keeps the single application object in a file-level pointer set by the CWinApp constructor; the
 * global Afx helpers reach the instance handle, main window and application name through it.
 * AfxWinMain fills the object's start-up fields, names the application and initialises the common
 * controls. It then calls InitInstance and, on success, Run, which pumps messages after giving
 * PreTranslateMessage the first look. ExitInstance then frees the templates and any sockets
 * started by AfxSocketInit and returns the stored WM_QUIT code. The remaining helpers load and
 * fill string-table texts, show owned message boxes, register window classes and bind
 * system-library entries when first used.
 */
#include "framework/winapp.h"

#include "framework/docview.h"
#include "framework/wnd.h"

#include <commctrl.h>

#include <cwchar>
#include <vector>

namespace
{
// Cleared by the destructor only while it still points at that object.
CWinApp* g_pApp = nullptr;
// True while exactly one WSAStartup is outstanding; ExitInstance balances it.
bool g_bSocketsStarted = false;

// Module name without folder and extension, the application's name when the string table
// has no title.
std::wstring ModuleBaseName(HINSTANCE hInstance)
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(hInstance, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut short, and the name is then left empty. Example:
    // "C:\Apps\Tool.exe" becomes "Tool".
    std::wstring name(path, n < MAX_PATH ? n : 0);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}
} // namespace

CWinApp::CWinApp()
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BEGIN_COMMAND_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_COMMAND_MAP()

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // Start-up left no window to work with: nothing to wait for.
    if (!m_pMainWnd || !::IsWindow(m_pMainWnd->m_hWnd))
        return ExitInstance();

    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // A result of -1 also ends the loop, but msg is then not WM_QUIT, so the exit code becomes
        // 0.
        if (got == 0 || got == -1)
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    m_quitCode = msg.message == WM_QUIT ? msg.wParam : 0;
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    // The templates are held by unique_ptr, so clearing the vector destroys them.
    m_templates.clear();
    if (g_bSocketsStarted) {
        ::WSACleanup();
        g_bSocketsStarted = false;
    }
    return static_cast<int>(m_quitCode);
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    HWND hWndStop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // Walks from the target window up through its parents, asking each window that has a permanent
    // CWnd object. Example: an edit box in a child dialog of the main window asks the edit box,
    // then the dialog, then the main window.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // The check comes after the call, so the main window gets its own turn before the walk
        // stops.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    m_strRegistryKey = AfxLoadString(nIDRegistryKey);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    m_templates.emplace_back(pTemplate);
}

void CWinApp::OnFileNew()
{
    // With no template registered, the command does nothing.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit()
{
    // Sending WM_CLOSE runs the same close handling as the user closing the window.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Falls back to the executable's module when there is no application object or before
    // AfxWinMain stores the handle.
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : ::GetModuleHandleW(nullptr);
}

std::wstring AfxLoadString(UINT nID)
{
    // With a length of 0 LoadStringW hands out the resource's own read-only text.
    const wchar_t* text = nullptr;
    // The resource text need not end in a NUL, so the returned length bounds the copy.
    int length = ::LoadStringW(AfxGetInstanceHandle(), nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return std::wstring();
    return std::wstring(text, static_cast<size_t>(length));
}

std::wstring AfxFillText(std::wstring text, const wchar_t* token, const std::wstring& value)
{
    // A null token, or one not found, returns the text unchanged; only the first occurrence is
    // replaced.
    std::wstring::size_type at = token ? text.find(token) : std::wstring::npos;
    if (at != std::wstring::npos)
        text.replace(at, std::wcslen(token), value);
    return text;
}

std::wstring AfxFormatString(UINT nID, const std::wstring& arg1, const std::wstring& arg2)
{
    // Example: "Cannot open %1: %2" with "a.txt" and "denied" gives "Cannot open a.txt: denied".
    return AfxFillText(AfxFillText(AfxLoadString(nID), L"%1", arg1), L"%2", arg2);
}

HWND AfxGetMessageBoxOwner()
{
    CWnd* pMain = AfxGetMainWnd();
    HWND hMain = pMain && ::IsWindow(pMain->m_hWnd) ? pMain->m_hWnd : nullptr;
    if (!hMain)
        return nullptr;
    // A modal dialog over the main window owns the box, so that it stays disabled under it.
    HWND hPopup = ::GetLastActivePopup(hMain);
    // A hidden or disabled pop-up, or the main window itself, falls back to the main window as
    // owner.
    if (hPopup && hPopup != hMain && ::IsWindowVisible(hPopup) && ::IsWindowEnabled(hPopup))
        return hPopup;
    return hMain;
}

int AfxMessageBoxOwned(HWND hOwner, LPCWSTR lpszText, UINT nType)
{
    // Without an application object the caption is empty.
    std::wstring caption = g_pApp ? g_pApp->m_strAppName : std::wstring();
    if ((nType & MB_ICONMASK) == 0) {
        // As users expect: questions get the question mark, the others the exclamation mark.
        UINT buttons = nType & MB_TYPEMASK;
        // Only applies when the caller gave no icon. Example: MB_YESNO gets MB_ICONQUESTION, while
        // MB_OKCANCEL gets MB_ICONEXCLAMATION.
        nType |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION
                                                                    : MB_ICONEXCLAMATION;
    }
    // A handle to a window that no longer exists is replaced by no owner.
    return ::MessageBoxW(hOwner && ::IsWindow(hOwner) ? hOwner : nullptr, lpszText, caption.c_str(),
                         nType);
}

int AfxMessageBoxOwned(HWND hOwner, UINT nIDPrompt, UINT nType)
{
    std::wstring text = AfxLoadString(nIDPrompt);
    return AfxMessageBoxOwned(hOwner, text.c_str(), nType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp)
{
    (void)nIDHelp; // no help file: the context is accepted and not used
    return AfxMessageBoxOwned(AfxGetMessageBoxOwner(), lpszText, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    std::wstring text = AfxLoadString(nIDPrompt);
    // The default help id of -1 is replaced by the prompt's id before it is passed on.
    return AfxMessageBox(text.c_str(), nType,
                         nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass)
{
    WNDCLASSA existing;
    // An already registered class counts as success, so repeated calls are harmless.
    if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassA(lpWndClass) != 0;
}

BOOL AfxRegisterPlainClass(LPCWSTR lpszClassName)
{
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = lpszClassName;
    WNDCLASSW existing;
    // Short-circuit evaluation means RegisterClassW runs only when the lookup fails.
    return ::GetClassInfoW(wc.hInstance, lpszClassName, &existing) || ::RegisterClassW(&wc);
}

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    WSADATA data = {};
    if (::WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return FALSE;
    if (g_bSocketsStarted)
        ::WSACleanup(); // one start for the program: keep the count at one
    g_bSocketsStarted = true;
    if (lpwsaData)
        *lpwsaData = data;
    return TRUE;
}

FARPROC AfxSystemEntry(const char* lpszLibrary, const char* lpszEntry)
{
    HMODULE hModule = ::GetModuleHandleA(lpszLibrary);
    // A library already in the process is reused as it is; otherwise it is loaded only from the
    // system folder and never freed.
    if (!hModule)
        hModule = ::LoadLibraryExA(lpszLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return hModule ? ::GetProcAddress(hModule, lpszEntry) : nullptr;
}

BOOL AfxGetOwnFileVersion(VS_FIXEDFILEINFO& info)
{
    const auto pSize = AfxSystemEntry<decltype(&::GetFileVersionInfoSizeW)>(
        "version.dll", "GetFileVersionInfoSizeW");
    const auto pRead =
        AfxSystemEntry<decltype(&::GetFileVersionInfoW)>("version.dll", "GetFileVersionInfoW");
    const auto pQuery =
        AfxSystemEntry<decltype(&::VerQueryValueW)>("version.dll", "VerQueryValueW");
    if (!pSize || !pRead || !pQuery)
        return FALSE;
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short.
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    DWORD handle = 0;
    const DWORD size = pSize(path, &handle);
    if (size == 0)
        return FALSE;
    std::vector<BYTE> data(size);
    if (!pRead(path, 0, size, data.data()))
        return FALSE;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block "\\" holds the fixed file information; the size check rejects a block shorter
    // than the structure.
    if (!pQuery(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    // fixed points into data, which is freed on return, so the structure is copied out.
    info = *fixed;
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_strAppName = AfxLoadString(AFX_IDS_APP_TITLE);
    if (pApp->m_strAppName.empty())
        pApp->m_strAppName = ModuleBaseName(hInstance);

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);

    // When start-up fails, any main window it created is destroyed before ExitInstance supplies
    // the exit code.
    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd && ::IsWindow(pApp->m_pMainWnd->m_hWnd))
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}
