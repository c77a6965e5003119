// Control ids of the information window INFORMATION_DLG (information_dlg.rc).
#pragma once

#define IDC_INFORMATION_TEXT 370
