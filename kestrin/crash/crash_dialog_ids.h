// Resource numbers of the crash dialog (crash_dialog.rc).
#pragma once

#define IDD_CRASH 200
#define IDC_CRASH_ICON 201
#define IDC_CRASH_MESSAGE 202
#define IDC_CRASH_STATUS 203
#define IDC_CRASH_SEND 204
#define IDC_CRASH_SHOW 205
#define IDC_CRASH_CONTINUE 206
#define IDC_CRASH_RESTART 207
#define IDC_CRASH_CLOSE 208
#define IDC_CRASH_REPORT 209
