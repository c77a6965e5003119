// Control ids of the sort dialog SORT_DLG (sort_dlg.rc), shared with its procedure.
#pragma once

#define IDC_SORT_TITLE 501
#define IDC_SORT_AUTHOR 502
#define IDC_SORT_PUBLISHER 503
#define IDC_SORT_NDC 504
#define IDC_SORT_DATE 505
#define IDC_SORT_ASCENDING 507
#define IDC_SORT_DESCENDING 508
