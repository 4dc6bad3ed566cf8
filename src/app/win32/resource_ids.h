// Resource and control ids of the Windows program, shared by the resource script and the code
// (the code checks them against the window's control table).
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ISP_DIALOG 102
#define IDD_PRODUCTION 103
#define IDS_PRODUCTION 104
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

#define IDC_PROD_CODE_FILE 1100
#define IDC_PROD_LOAD_FILE 1101
#define IDC_PROD_IMAGE_INFO 1102
#define IDC_PROD_FORMAT 1103
#define IDC_PROD_PART 1104
#define IDC_PROD_SOCKETS 1105
#define IDC_PROD_LOG 1106
#define IDC_PROD_TILE_AREA 1107
#define IDC_PROD_START 1108
#define IDC_PROD_STOP 1109
#define IDC_PROD_NEXT_AUTO 1110
#define IDC_PROD_NEXT_SECONDS 1111
#define IDC_PROD_SECONDS_UNIT 1112
#define IDC_PROD_SOUND 1113
#define IDC_PROD_LOCK 1114
#define IDC_PROD_TOTALS 1115
#define IDC_PROD_STATUS 1116
#define IDC_PROD_HISTORY 1117

#define IDM_ABOUTBOX 0x0010
#define IDM_PRODUCTION 0x0030

// The window class of the hex view (control 1010).
#define HEX_VIEW_CLASS "VelmoraHexView"
