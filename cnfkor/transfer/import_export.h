// The import and export commands of the main window's Configuration menu (handled by
// CMainFrame, implemented in import_export.cpp): the whole configuration or the current
// profile's remote hosts, to and from registry hive files.
#pragma once

#include <winsock2.h> // before <windows.h>, as everywhere in the tool
#include <windows.h>

#include <string>

// Default file names the dialogs propose.
constexpr wchar_t kExportAllFileName[] = L"KorConfigAll";
constexpr wchar_t kExportHostsFileName[] = L"KorProfile";
// The subkey of the application key that Import all keeps as installed.
constexpr char kVersionKeyName[] = "CurrentVersion";

// The platform's text for a result code in the user's default language; when it has none, a
// text of the program's string table with the number.
std::wstring ResultCodeText(LONG code);
