// Dialog templates of the program looked up by name, also where the system's lookup fails.
#pragma once

#include <windows.h>

namespace app {

// The dialog template named name in instance's resources, or null. Some loaders search the
// sorted names with another collation than the linker sorted them with, so that "DETAILS_DLG"
// next to "DETAILSR_DLG" is not found; the names are then walked one by one.
const DLGTEMPLATE* dialogTemplate(HINSTANCE instance, const char* name);

}  // namespace app
