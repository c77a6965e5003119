// Control ids of the result list TABLE_DLG (table_dlg.rc), shared with its dialog procedure.
#pragma once

#define IDC_TABLE_LIST 60
#define IDC_TABLE_COUNT 64
#define IDC_TABLE_BACK 2
#define IDC_TABLE_DETAIL 50
#define IDC_TABLE_DELETE 52
#define IDC_TABLE_NARROW 53
#define IDC_TABLE_SORT 54
#define IDC_TABLE_ADD 82
#define IDC_TABLE_DOWNLOAD 57
#define IDC_TABLE_PRINT 58
#define IDC_TABLE_HELP 59
