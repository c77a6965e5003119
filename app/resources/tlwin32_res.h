// Resource ids of the application's icon and start-up bitmap (tlwin32.rc).
#pragma once

#define IDI_TLWIN32 8
#define IDB_STARTUP 1300
