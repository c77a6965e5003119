// Control ids of the look-up dialogs LOOK7_DLG, NDC_DLG, KCODE_DLG and LANG_DLG
// (lookup_dlg.rc), shared with their dialog procedures.
#pragma once

// Shared by every look-up dialog.
#define IDC_LOOKUP_LIST 74
#define IDC_LOOKUP_EDIT 75

// LOOK7_DLG
#define IDC_LOOK7_RESEARCH 30

// NDC_DLG
#define IDC_NDC_UP 70
#define IDC_NDC_DOWN 71
#define IDC_NDC_EXACT 76

// KCODE_DLG
#define IDC_KCODE_NEW 320
#define IDC_KCODE_OLD 321
#define IDC_KCODE_PREFECTURE 322
