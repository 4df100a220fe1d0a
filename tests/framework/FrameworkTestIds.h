// Resource ids of the framework tests' own resource script.
#pragma once

#define IDR_ROUTING 128
#define ID_CMD_VIEW 32801
#define ID_CMD_DOC 32802
#include "tests/support/TestAppIds.h"  // ID_CMD_APP
#define ID_CMD_FRAME 32804
#define ID_CMD_NONE 32805
#define ID_CMD_DISABLED 32806
#define ID_CMD_CHECKED 32807
#define ID_CMD_RENAMED 32808
// First and last of a run of three ids, 32810 to 32812.
#define ID_CMD_RANGE_FIRST 32810
#define ID_CMD_RANGE_LAST 32812

#define IDD_DATA 200
// CDataDlg binds these seven ids in DoDataExchange, so each must name a control in the IDD_DATA
// template of the kind its DDX call expects.
#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_SHOW 1003
#define IDC_KIND 1004
#define IDC_PLACE 1005
#define IDC_RATIO 1006
#define IDC_AMOUNT 1007

#define IDR_VIEWS 129
#define IDD_FORM 210
#define IDC_FORM_NAME 1101
#define IDC_FORM_COUNT 1102
#define IDC_FORM_GO 1103
#define IDD_PAGE_ONE 220
#define IDD_PAGE_TWO 221
#define IDC_PAGE_VALUE 1201
#define IDS_SHEET_CAPTION 230
