/*
 * Fills the About dialog's four text lines when it opens. It loads the format strings from
 * resources as UTF-8 and gathers the program's own file version, the Windows version and service
 * pack, and the sockets versions held by the application object. The cnfkor line builders compose
 * each line, which is converted back to UTF-16 and written into its control.
 */
#include "cnfkor/about/about_box.h"

#include "cnfkor/about/about_texts.h"
#include "cnfkor/app/cnfkor_app.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "res/cnfkor/resource.h"

#include <cstring>
#include <string>

CAboutBox::CAboutBox(CWnd* pParentWnd) : CDialog(IDD_ABOUTBOX, pParentWnd) {}

BOOL CAboutBox::OnInitDialog()
{
    CDialog::OnInitDialog();

    // These strings stay in named locals because texts keeps only their c_str pointers, so they
    // must outlive every use of texts.
    const std::string prerelease = ToUtf8(AfxLoadString(IDS_ABOUT_PRERELEASE));
    const std::string debug = ToUtf8(AfxLoadString(IDS_ABOUT_DEBUG));
    const std::string versionFormat = ToUtf8(AfxLoadString(IDS_ABOUT_VERSION));
    const std::string socketsFormat = ToUtf8(AfxLoadString(IDS_ABOUT_SOCKETS));
    const std::string windowsFormat = ToUtf8(AfxLoadString(IDS_ABOUT_WINDOWS));
    const std::string extendedFormat = ToUtf8(AfxLoadString(IDS_ABOUT_EXTENDED));
    const std::string none = ToUtf8(AfxLoadString(IDS_ABOUT_NONE));
    const cnfkor::AboutTexts texts = {
        prerelease.c_str(),    debug.c_str(),          versionFormat.c_str(), socketsFormat.c_str(),
        windowsFormat.c_str(), extendedFormat.c_str(), none.c_str()};

    VS_FIXEDFILEINFO fixed = {};
    cnfkor::FileVersion version; // all 0 without a version resource
    // Without the program's own version resource, version stays all zero and the version line is
    // built from zeros.
    if (AfxGetOwnFileVersion(fixed))
        version = cnfkor::FileVersionFromFixed(fixed.dwFileVersionMS, fixed.dwFileVersionLS,
                                               fixed.dwFileFlags);

    // The size field must be set before GetVersionExA; if the call fails, the zero-filled fields
    // are what the lines show.
    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof(os);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(&os);
#pragma GCC diagnostic pop
    // The service-pack text is in the ANSI code page; the lines are built in UTF-8.
    const std::string csdVersion(os.szCSDVersion,
                                 strnlen(os.szCSDVersion, sizeof(os.szCSDVersion)));
    const std::string servicePack = ToUtf8(FromAnsi(csdVersion.c_str()));

    const WSADATA& wsa = theApp.m_wsaData;
    const std::string lines[4] = {
        cnfkor::AboutVersionLine(texts, version),
        cnfkor::AboutWindowsLine(texts, os.dwPlatformId, os.dwMajorVersion, os.dwMinorVersion,
                                 os.dwBuildNumber),
        cnfkor::AboutExtendedLine(texts, servicePack),
        cnfkor::AboutSocketsLine(texts, wsa.wVersion, wsa.wHighVersion),
    };
    // Same order as lines, so index i pairs each text with its control.
    const int controls[4] = {IDC_ABOUT_VERSION, IDC_ABOUT_WINDOWS, IDC_ABOUT_EXTENDED,
                             IDC_ABOUT_SOCKETS};
    for (int i = 0; i < 4; ++i)
        ::SetDlgItemTextW(m_hWnd, controls[i], FromUtf8(lines[i]).c_str());
    // TRUE lets the dialog give the first control the default focus.
    return TRUE;
}
