// Resource and control ids of the Windows program, shared by the resource script and the code
// (the code checks them against the window's control table).
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ISP_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_BANNER 129

#define IDC_LOAD_FILE 1000
#define IDC_UPDATE 1001
#define IDC_STATUS 1002
#define IDC_PROGRESS 1003
#define IDC_FILE_NAME 1004
#define IDC_CODE_SIZE 1005
#define IDC_CHECKSUM 1006
#define IDC_PART_LIST 1007
#define IDC_PORT_LIST 1008
#define IDC_PREVIOUS_PORT 1009
#define IDC_CODE_VIEW 1010
#define IDC_EXIT 1012

#define IDM_ABOUTBOX 0x0010

// The window class of the hex view (control 1010).
#define HEX_VIEW_CLASS "VelmoraHexView"
