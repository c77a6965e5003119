// Control ids of the narrow dialog NARROW_DLG (narrow_dlg.rc), shared with its procedure.
#pragma once

#define IDC_NARROW_DATE 501
#define IDC_NARROW_NDC 502
#define IDC_NARROW_AUTHOR 503
#define IDC_NARROW_PUBLISHER 504
#define IDC_NARROW_ISBN 505
#define IDC_NARROW_YEAR_FROM 10
#define IDC_NARROW_MONTH_FROM 11
#define IDC_NARROW_YEAR_TO 12
#define IDC_NARROW_MONTH_TO 13
#define IDC_NARROW_NDC_TEXT 14
#define IDC_NARROW_AUTHOR_TEXT 15
#define IDC_NARROW_PUBLISHER_TEXT 16
#define IDC_NARROW_ISBN_TEXT 17
