// Control ids of the download dialog DOWNLOAD_DLG (download_dlg.rc), shared with its procedure.
#pragma once

#define IDC_DOWNLOAD_FROM 313
#define IDC_DOWNLOAD_TO 314
#define IDC_DOWNLOAD_RANGE 40
#define IDC_DOWNLOAD_SELECTION 41
#define IDC_DOWNLOAD_FILE 315
#define IDC_DOWNLOAD_BROWSE 310
#define IDC_DOWNLOAD_APPEND 317
#define IDC_DOWNLOAD_OVERWRITE 318
#define IDC_DOWNLOAD_HELP 311
#define IDC_DOWNLOAD_FORMAT 319
