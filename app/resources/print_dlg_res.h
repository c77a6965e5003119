// Control ids of the print dialog PRINT_DLG (print_dlg.rc), shared with its procedure.
#pragma once

#define IDC_PRINT_FROM 303
#define IDC_PRINT_TO 304
#define IDC_PRINT_FORM 306
#define IDC_PRINT_RANGE 40
#define IDC_PRINT_SELECTION 41
#define IDC_PRINT_SETUP 300
#define IDC_PRINT_HELP 302
