// Control ids of the detail screens DETAILS_DLG and DETAILSR_DLG and the menu EDITMENU
// (details_dlg.rc), shared with their dialog procedure.
#pragma once

#define IDC_DETAIL_TEXT 92
#define IDC_DETAIL_POSITION 93
#define IDC_DETAIL_UP 86
#define IDC_DETAIL_DOWN 87
#define IDC_DETAIL_TOP 88
#define IDC_DETAIL_BOTTOM 89
#define IDC_DETAIL_SEARCH 80
#define IDC_DETAIL_LIST 81
#define IDC_DETAIL_SWITCH 30
#define IDC_DETAIL_PREVIOUS 36
#define IDC_DETAIL_NEXT 37
#define IDC_DETAIL_ADD 82
#define IDC_DETAIL_DOWNLOAD 83
#define IDC_DETAIL_PRINT 84
#define IDC_DETAIL_COPY 90
#define IDC_DETAIL_HELP 85
#define IDM_EDIT_COPY 1009
