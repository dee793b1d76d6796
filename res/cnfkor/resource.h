// Resource ids of CnfKor, shared by cnfkor.rc and the code. Only #defines (the resource
// compiler reads this file too). The framework's own ids are in framework/framework_ids.h.
#pragma once

#include "framework/framework_ids.h"

// Main frame: menu, icon, accelerators and title string.
#define IDR_MAINFRAME 2

// Dialog templates.
#define IDD_PROPERTIES 104 // the editor's form

// Strings.
#define IDS_OPTIONS_CAPTION 2004
#define IDS_REGISTRY_COMPANY 2005
#define IDS_SAVE_FAILED 2006
#define IDS_SAVE_DONE 2007
#define IDS_WIN32_ONLY 2011
#define IDS_INSTALL_NOTICE 57675
#define IDS_NO_PROFILE 57678

// --- Import and export of the configuration ---
#define IDS_IMPORT_ERASES 57692         // confirmation of Import remote hosts
#define IDS_HIVE_NOT_WHOLE 2240         // Import all of a profile's remote hosts
#define IDS_HIVE_NOT_HOSTS 2241         // Import remote hosts of a whole configuration
#define IDS_HIVE_EMPTY 2242             // an empty file
#define IDS_HIVE_CUT_SHORT 2243         // an export cut short
#define IDS_HIVE_NOT_AN_EXPORT 2244     // any other file
#define IDS_VERSION_NOT_KEPT 2245       // CurrentVersion could not be set aside
#define IDS_NOTHING_TO_EXPORT 2246      // the key to export is not stored
#define IDS_NOTHING_TO_IMPORT_INTO 2247 // the key to import into is not stored
#define IDS_HIVE_ASIDE_KEPT 2248        // the old content could not be put back
#define IDS_RESULT_CODE 2249            // a result code the platform has no text for
// The windowless command line and the import's temporary copies.
#define IDS_CMD_USAGE 2340            // the command line is not understood
#define IDS_CMD_ALREADY_RUNNING 2341  // a windowless run while another copy runs
#define IDS_HIVE_NO_LAYOUT_KEY 2342   // Import all of a file without any configuration key
#define IDS_IMPORT_LEFT_BEHIND 2343   // temporary files or keys that could not be removed
#define IDS_IMPORT_NO_LOCAL_COPY 2344 // the chosen file could not be copied locally
// --- end of import and export ---

// --- What the user typed or stored, kept or told ---
#define IDS_HOST_NAME_CODE_PAGE 2300 // a station name outside the ANSI code page
#define IDS_PROFILE_CUT 2301         // a stored profile shown shortened (%s = profile)
#define IDS_PROFILE_CUT_HOSTS 2302   // its line: remote hosts beyond 64 (%u = stored count)
#define IDS_PROFILE_CUT_NAMES 2303   // its line: names beyond 128 characters (%u = names)
#define IDS_PROFILE_CUT_SAVE 2304    // its last line: a save writes what is shown
#define IDS_REMOVE_FAILED 2305       // the keys of a removed profile stay (%s = profile)
#define IDS_CV_CONFIG_FAILED 2306    // the companion program did not run (%s, %s)
// --- end ---

// Menu commands (their prompts are the strings of the same ids).
#define ID_TEST_MIRROR 3000
#define ID_TEST_PING 3001
#define ID_CONFIG_IMPORT_ALL 3002
#define ID_CONFIG_EXPORT_ALL 3003
#define ID_TEST_OPTIONS 3004
#define ID_KOR_START 3008
#define ID_KOR_STOP 3009
#define ID_KOR_RESET 3010
#define ID_PROFILE_CREATE 3014
#define ID_PROFILE_REMOVE 3015
#define ID_CONFIG_IMPORT_HOSTS 3018
#define ID_CONFIG_EXPORT_HOSTS 3019

// Command posted to the editor view: reload the profile list.
#define ID_RELOAD_PROFILES 111
// Command sent to the main frame: the current profile changed, show its driver-state icon.
#define ID_UPDATE_STATE_ICON 112

// Command posted to the main frame: a run of the companion program failed, say it.
#define ID_CV_CONFIG_FAILED 113

// Low word of the WM_COMMAND a driver monitor posts when its instance starts or ends.
#define ID_DRIVER_STATE_NOTIFY 0xFFFF

// Status bar: the driver-state pane (its indicator string is " ").
#define ID_INDICATOR_DRIVER 57670

// Driver-state icon frames, in the order they are shown.
#define IDI_STOPPED_0 4031
#define IDI_STOPPED_1 4056
#define IDI_STOPPED_2 4033
#define IDI_STOPPED_3 4057
#define IDI_STOPPED_4 4035
#define IDI_STOPPED_5 4058
#define IDI_STOPPED_6 4037
#define IDI_STOPPED_7 4059
#define IDI_RUNNING_0 4049
#define IDI_RUNNING_1 4060
#define IDI_RUNNING_2 4051
#define IDI_RUNNING_3 4061
#define IDI_RUNNING_4 4053
#define IDI_RUNNING_5 4062
#define IDI_RUNNING_6 4055
#define IDI_RUNNING_7 4063

// Controls of the editor's form (dialog 104).
#define IDC_HOST_LIST 1000
#define IDC_HOST_ADD 1001
#define IDC_HOST_DELETE 1002
#define IDC_HOST_DELETE_ALL 1003
#define IDC_HOST_UPDATE 1004
#define IDC_HOST_NAME 1006
#define IDC_HOST_NET 1007
#define IDC_HOST_STA 1008
#define IDC_HOST_IP1 1009
#define IDC_HOST_IP2 1010
#define IDC_HOST_IP3 1011
#define IDC_HOST_IP4 1012
#define IDC_HOST_SEP 1013
#define IDC_IP_SEP1 1014
#define IDC_IP_SEP2 1015
#define IDC_IP_SEP3 1016
#define IDC_LOCAL_NET 1024
#define IDC_LOCAL_STA 1026
#define IDC_LOCAL_SEP 1028
#define IDC_HOST_DNS 1035
#define IDC_PROFILE_LIST 1036
#define IDC_HOST_AUTO 1037
#define IDC_PROFILE_BIND 1049
#define IDC_PROFILE_SAVE 3006

// --- About box, test dialogs and test options -----------------------------------------------
// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_PING 101
#define IDD_MIRROR_OPTIONS 102
#define IDD_PING_OPTIONS 103
#define IDD_MIRROR 105

// Bitmaps of the test animation, in the order they are shown (drawn by make_bitmaps.py).
#define IDB_TEST_ANIM_0 4018
#define IDB_TEST_ANIM_1 4020
#define IDB_TEST_ANIM_2 4021
#define IDB_TEST_ANIM_3 4022
#define IDB_TEST_ANIM_4 4023

// About box (dialog 100).
#define IDC_ABOUT_VERSION 1041
#define IDC_ABOUT_WINDOWS 1042
#define IDC_ABOUT_EXTENDED 1043
#define IDC_ABOUT_SOCKETS 1044

// Mirror test (dialog 105).
#define IDC_MIRROR_STATION 1005
#define IDC_MIRROR_REPLY 1019
#define IDC_MIRROR_GATE 1037
#define IDC_MIRROR_PICTURE 1039
#define IDC_MIRROR_SUMMARY 1060
#define ID_MIRROR_RUN 3005

// Ping test (dialog 101).
#define IDC_PING_STATION 1017
#define IDC_PING_REPLY 1018
#define IDC_PING_PICTURE 1038
#define IDC_PING_SUMMARY 1061
#define ID_PING_RUN 3007

// Commands a test's worker posts to its dialog: the run ended, the run ended on a stop request.
#define ID_TEST_RUN_ENDED 3011
#define ID_TEST_RUN_STOPPED 3012

// Mirror options page (dialog 102): edits and their up-down controls.
#define IDC_MIRROR_OPT_COUNT 1020
#define IDC_MIRROR_OPT_TIMEOUT 1021
#define IDC_MIRROR_OPT_SIZE 1022
#define IDC_MIRROR_OPT_COUNT_SPIN 1023
#define IDC_MIRROR_OPT_SIZE_SPIN 1025
#define IDC_MIRROR_OPT_TIMEOUT_SPIN 1027

// Ping options page (dialog 103).
#define IDC_PING_OPT_COUNT 1029
#define IDC_PING_OPT_SIZE 1030
#define IDC_PING_OPT_TIMEOUT 1031
#define IDC_PING_OPT_COUNT_SPIN 1032
#define IDC_PING_OPT_SIZE_SPIN 1033
#define IDC_PING_OPT_TIMEOUT_SPIN 1034

// Strings of the about box (the same in both languages).
#define IDS_ABOUT_PRERELEASE 57679
#define IDS_ABOUT_DEBUG 57681
#define IDS_ABOUT_VERSION 57682
#define IDS_ABOUT_SOCKETS 57683
#define IDS_ABOUT_WINDOWS 57684
#define IDS_ABOUT_EXTENDED 57685
#define IDS_ABOUT_NONE 57686

// The run summary below the reply lists: with answers, without answer, nothing sent.
#define IDS_SUMMARY_ANSWERED 2040
#define IDS_SUMMARY_NO_ANSWER 2041
#define IDS_SUMMARY_NOTHING 2042

// Messages of the remote-host editor.
#define IDS_HOSTS_FULL 2000
#define IDS_SELECT_TO_UPDATE 2001
#define IDS_SELECT_TO_DELETE 2002
#define IDS_DUPLICATE_HOST 2003
#define IDS_BAD_STATION 2009
#define IDS_BROADCAST_IP 57691

// --- Driver instance control ---
// Stop, Reset or profile removal while applications use the driver.
#define IDS_DRIVER_IN_USE 57676
// --- end of driver instance control ---

// --- Profile creation, removal and binding ---
#define IDD_CREATE_DEVICE 4068
#define IDD_REMOVE_DEVICE 4069
#define IDD_BIND 4070
#define IDC_ADAPTER_LIST 1045        // adapters (4068, 4070), in the system's order
#define IDC_REMOVE_PROFILE_LIST 1046 // existing profiles (4069)
#define IDC_DEVICE_NAME 1047         // profile name, read-only (4068, 4070)
#define IDS_NO_TCPIP_STACK 57687
#define IDS_TCPIP_NOT_INSTALLED 57688
// --- end of profile creation, removal and binding ---

// --- Survey of all remote hosts ---
#define ID_TEST_SURVEY 3100 // Test menu command (its prompt is the string of the same id)
#define IDD_SURVEY 4100
#define IDC_SURVEY_LIST 4101     // one row per remote host
#define IDC_SURVEY_PLOT 4102     // round trips of the selected row (owner-drawn)
#define IDC_SURVEY_PROGRESS 4103 // the pass
#define IDC_SURVEY_STATUS 4104   // "Pass n: k of m hosts"
#define IDC_SURVEY_REPEAT 4105   // "Repeat until stopped"
#define ID_SURVEY_START 4106
#define ID_SURVEY_STOP 4107
#define ID_SURVEY_EXPORT 4108
// Column titles of the list and of the CSV file (in the order of the CSV columns).
#define IDS_SURVEY_COL_TIME 2400
#define IDS_SURVEY_COL_PROFILE 2401
#define IDS_SURVEY_COL_STATION 2402
#define IDS_SURVEY_COL_VELT 2403
#define IDS_SURVEY_COL_TARGET 2404
#define IDS_SURVEY_COL_PING 2405
#define IDS_SURVEY_COL_MIRROR 2406
#define IDS_SURVEY_COL_SENT 2407
#define IDS_SURVEY_COL_ANSWERED 2408
#define IDS_SURVEY_COL_LOST 2409
#define IDS_SURVEY_COL_LOST_PERCENT 2410
#define IDS_SURVEY_COL_MIN 2411
#define IDS_SURVEY_COL_AVERAGE 2412
#define IDS_SURVEY_COL_MAX 2413
#define IDS_SURVEY_COL_STATE 2414
// State words, in the order of the states: not yet tested, answered, some lost, no answer.
#define IDS_SURVEY_STATE_NOT_TESTED 2420
#define IDS_SURVEY_STATE_ANSWERED 2421
#define IDS_SURVEY_STATE_SOME_LOST 2422
#define IDS_SURVEY_STATE_NONE 2423
#define IDS_SURVEY_PROGRESS 2430     // pass, hosts done, hosts
#define IDS_SURVEY_IDLE 2431         // before the first pass
#define IDS_SURVEY_STOPPING 2432     // Stop pressed, requests in flight
#define IDS_SURVEY_ENDED 2433        // passes run
#define IDS_SURVEY_PLOT_EMPTY 2434   // no row selected or nothing sent
#define IDS_SURVEY_PLOT_PING 2435    // legend
#define IDS_SURVEY_PLOT_MIRROR 2436  // legend
#define IDS_SURVEY_PLOT_LOST 2437    // legend
#define IDS_SURVEY_PLOT_TIME 2438    // x axis title
#define IDS_SURVEY_EXPORT_FAILED 2440 // the CSV file could not be written
#define IDS_SURVEY_CSV_NAME 2441      // proposed file name
// Command line.
#define IDS_SURVEY_LINE 2450          // one line per host on the console
#define IDS_SURVEY_NO_PROFILE 2451    // no profile exists
#define IDS_SURVEY_NO_SUCH_PROFILE 2452
#define IDS_SURVEY_ALREADY_RUNNING 2453
#define IDS_SURVEY_USAGE 2454
#define IDS_SURVEY_CSV_FAILED 2455
#define IDS_SURVEY_HEADER 2456        // profile, hosts, passes
// --- end of the survey ---
// --- Everyday keyboard use (2360-2379) ---
// Confirmation of a profile removal (%1 the profile, %2 its number of remote hosts).
#define IDS_CONFIRM_REMOVE 2360
// --- end of everyday keyboard use ---
