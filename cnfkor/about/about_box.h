// CAboutBox: the about box (dialog 100): the tool's version, the Windows version and service
// pack, and the Windows Sockets version in use and available.
#pragma once

#include "framework/framework.h"

class CAboutBox : public CDialog
{
public:
    explicit CAboutBox(CWnd* pParentWnd = nullptr);

protected:
    // Reads the versions and fills the four lines.
    BOOL OnInitDialog() override;
};
