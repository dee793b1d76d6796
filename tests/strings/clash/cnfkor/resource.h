// Ids of the access-key fixture: a main window whose form takes menu-bar keys.
#pragma once
#define IDR_MAINFRAME 2
#define IDD_PROPERTIES 104
#define ID_APP_EXIT 57665
#define IDC_ADD 1001
#define IDC_DELETE_ALL 1003
#define IDC_SAVE 3006
