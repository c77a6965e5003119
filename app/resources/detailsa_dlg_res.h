// Control ids of the local data screen DETAILSA_DLG (detailsa_dlg.rc), shared with its procedure.
#pragma once

#define IDC_LOCAL_TEXT 92
#define IDC_LOCAL_POSITION 93
#define IDC_LOCAL_UP 86
#define IDC_LOCAL_DOWN 87
#define IDC_LOCAL_TOP 88
#define IDC_LOCAL_BOTTOM 89
#define IDC_LOCAL_CLEAR 31
#define IDC_LOCAL_SWITCH 30
#define IDC_LOCAL_PREVIOUS 36
#define IDC_LOCAL_NEXT 37
#define IDC_LOCAL_SAVE 91
#define IDC_LOCAL_DOWNLOAD 83
#define IDC_LOCAL_PRINT 84
#define IDC_LOCAL_COPY 90
#define IDC_LOCAL_HELP 85
// Value boxes of tags 990-999 and code boxes of tags 992-999.
#define IDC_LOCAL_VALUE_FIRST 10
#define IDC_LOCAL_CODE_FIRST 20
